/*
 * Runs the dialog that measures ten REDD values on the connected analyzer and stores them for the
 * selected ear. The start button leads through StartRECDtest to SetUpAnalyzer and, on an MQ7, to
 * REDDtestMQ7, which fills the row of labels. Those labels are also the source for saving, either
 * by the save button or by the question asked on closing. The flags reddMeasured and reddWritten
 * decide whether that question appears. machineType_ has to be set before the analyzer is set up,
 * because ear codes and command words depend on it.
 */
#include "realear/redd_form.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/tax_audiometer.h"
#include "realear/recd.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"
#include "ui/pointer.h"

#include "measure_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zam::realear {

namespace {

int16_t analyzerPort() { return host::instrumentPorts.analyzerPort; }

// Takes at most two data words, the size of the local array. The length sent is the number of
// words given, so the zero padding is not counted as data.
void send(int16_t cmd, std::initializer_list<int16_t> data = {}) {
    link::ExchangeLock hold;
    std::array<int16_t, 2> words{};
    std::copy(data.begin(), data.end(), words.begin());
    link::sendCommand(cmd, static_cast<int16_t>(data.size()), words, analyzerPort());
}

// The lock covers command, reply and the reading of replyBuffer, which is shared. Releasing it
// earlier would let another exchange overwrite the word before it is returned.
int16_t ask(int16_t cmd) {
    link::ExchangeLock hold;
    std::array<int16_t, 1> none{};
    link::sendCommand(cmd, 0, none, analyzerPort());
    link::readReply(analyzerPort());
    return link::replyBuffer[0];
}

void sync() { link::sendSyncCommand(analyzerPort()); }

} // namespace

DSLREDDForm::DSLREDDForm(audiogram::RealEarValues& values, const audiogram::CurrentEar& ear,
                         std::function<void()> display, QWidget* parent)
    : QDialog(parent), values_(values), ear_(ear), display_(std::move(display)) {
    setObjectName("DSLREDDForm");
    setWindowTitle(" REDD Measurement (Real Ear To Dial Difference)");
    auto* outer = new QVBoxLayout(this);

    auto* row = new QGroupBox(this);
    row->setObjectName("SSFrame2");
    auto* grid = new QGridLayout(row);
    auto* label5 = new QLabel("Measurement @ 70 (dB HL)", row);
    label5->setObjectName("Label5");
    grid->addWidget(label5, 0, 0, 1, 11);
    auto* label1 = new QLabel("Frequencies", row);
    label1->setObjectName("Label1");
    grid->addWidget(label1, 1, 0);
    Label4 = new QLabel("REDD", row);
    Label4->setObjectName("Label4");
    Label4->setMinimumWidth(90);
    grid->addWidget(Label4, 2, 0);
    // Column 0 holds the row titles, so value i sits in column i + 1. That makes the eleven
    // columns the heading spans.
    for (int i = 0; i < 10; ++i) {
        grid->addWidget(frequencyCaption(i, row), 1, i + 1);
        auto* box = valueBox(QString("lblval2_%1").arg(i), 44, row);
        lblval2[static_cast<size_t>(i)] = box;
        grid->addWidget(box, 2, i + 1);
    }
    outer->addWidget(row);

    auto* frame1 = new QFrame(this);
    frame1->setObjectName("SSFrame1");
    auto* msgRow = new QHBoxLayout(frame1);
    msgRow->setContentsMargins(0, 0, 0, 0);
    const StatusRow statusRow = addStatusRow(msgRow, frame1);
    pnlMsg = statusRow.message;
    PnlCancel = statusRow.cancelPanel;
    BTCancel = statusRow.cancel;
    outer->addWidget(frame1);

    auto* buttons = new QHBoxLayout;
    const CommandButtons commands =
        addCommandButtons(buttons, this, "Start REDD measurement", "Save REDD masurement to the test environment");
    BtTest = commands.test;
    BtWrite = commands.write;
    outer->addLayout(buttons);

    connect(BtTest, &QPushButton::clicked, this, [this] { StartRECDtest(); });
    connect(BtWrite, &QPushButton::clicked, this, [this] { writeRECDToDSL(); });
    // The click just raises a flag and resets the pointer. resetREDDAudiometer tests the flag
    // after its exchange and then lets DoCANCEL do the work.
    connect(BTCancel, &QPushButton::clicked, this, [this] {
        cancelRequested = true;
        host::ResetPointer();
    });
    PnlCancel->hide();
    pnlMsg->hide();
    Form_Load();
}

// Clearing the flags means that closing the dialog asks nothing until a measurement has succeeded.
// The ear stored here is a snapshot used by resetREDDAudiometer, while the analyzer methods read
// ear_.selectedEar when they run.
void DSLREDDForm::Form_Load() {
    helpContext = 42;
    cancelRequested = reddMeasured = reddWritten = false;
    ear = ear_.selectedEar;
}

// Lets pending repaints and clicks through while a button handler is still running. Other handlers
// can therefore run inside this call, so members may have changed when it returns.
void DSLREDDForm::pump() {
    QCoreApplication::processEvents();
    if (onPump) onPump();
}

void DSLREDDForm::status(const std::string& text) { pnlMsg->setText(QString::fromStdString(text)); }

void DSLREDDForm::StartRECDtest() {
    host::PushBusyPointer();
    try {
        // Must come before SetUpAnalyzer, which derives the ear codes from this value.
        machineType_ = link::GetMachineType(analyzerPort());
        if (!openSupportedAnalyzer(machineType_)) return;
        PnlCancel->show();
        pnlMsg->show();
        ResetCells();
        status("Resetting the analyzer...");
        // Without this the new status text would not be painted before the exchanges below occupy
        // the thread.
        pump();
        SetUpAnalyzer();
        if (machineType_ == link::machine::MQ7) {
            REDDtestMQ7();
            PnlCancel->hide();
            pnlMsg->hide();
        } else {
            ui::msgBox("Unable to measure REDD with the connected instrument.", ui::mb::OKOnly, host::kApplicationTitle);
        }
        host::ResetPointer();
    } catch (...) {
        host::showErrorMessage("StartRECDtest_ERR: ", false, ui::mb::OKOnly);
    }
}

// Used by both StartRECDtest and prepareREDDTest. An exception is caught and reported here, so it
// does not reach the caller as one.
void DSLREDDForm::SetUpAnalyzer() {
    try {
        pnlMsg->show();
        ResetCells();
        status("Preparing the analyzer for the REDD test...");
        sync();
        // The MQ7 reads its ear 2 right / 1 left; the others 1 right / 0 left.
        const bool mq7 = machineType_ == link::machine::MQ7;
        const int16_t wanted = ear_.selectedEar == 0 ? (mq7 ? 2 : 1) : (mq7 ? 1 : 0);
        // The word written with 75 is coded differently from the one read with 76. For selectedEar
        // 0 an MQ7 has to answer 2, yet it is sent 1 like the other models. Nothing is sent when
        // the analyzer already reports the wanted ear.
        if (ask(76) != wanted) send(75, {static_cast<int16_t>(ear_.selectedEar == 0 ? 1 : 0)});
        sync();
        if (mq7) send(112, {0});
        send(0, {0});
        send(52, {0});
        send(4, {0});
    } catch (...) {
        host::showErrorMessage("SetUpAnalyzer_ERR: ", false, ui::mb::OKOnly);
    }
}

// Without a result the method leaves labels and flags as they are. With one, reddWritten goes back
// to false, so that repeating the test after a save counts as unsaved again and closing asks once
// more.
void DSLREDDForm::REDDtestMQ7() {
    const auto r = runMq7Exchange(Mq7Member::ReddWindow, ear_.selectedEar, [this](const std::string& s) { status(s); });
    if (!r) return;
    showMq7Readings(*r, lblval2, Label4, "REDD");
    reddWritten = false;
    reddMeasured = true;
}

void DSLREDDForm::ResetCells() {
    try {
        for (QLabel* b : lblval2) {
            // Clearing the text does not reset the colour, so black is restored for the next
            // readings.
            setTextColor(b, Qt::black);
            b->clear();
        }
    } catch (...) {
        host::showErrorMessage("ResetCells_ERR: ", false, ui::mb::OKOnly);
    }
}

// Hands over the labels themselves, not a separate copy of the measurement, so ResetCells must not
// run between measuring and saving. The ear is the one selected at the time of this call.
void DSLREDDForm::writeRECDToDSL() { writeRow(lblval2, values_.REDDValues, ear_.selectedEar, reddWritten, display_); }

// The question comes up just for readings that were measured and not yet written; after a save the
// dialog closes without it. The pointer is reset first so that the message box does not appear
// under a busy pointer.
void DSLREDDForm::REDDTest_Exit() {
    try {
        host::ResetPointer();
        if (reddMeasured && !reddWritten &&
            ui::msgBox("Do you want to save the REDD measurements to the current test session? ", ui::mb::YesNo,
                       host::kApplicationTitle) == ui::mb::Yes)
            writeRECDToDSL();
        if (parentWidget()) parentWidget()->window()->raise();
    } catch (...) {
        host::showErrorMessage("REDDTest_Exit: ", true, ui::mb::OKOnly);
    }
}

void DSLREDDForm::closeEvent(QCloseEvent* e) {
    // Runs before the base class handles the event, while the labels still hold the readings.
    // Answering No discards them and does not stop the closing.
    REDDTest_Exit();
    QDialog::closeEvent(e);
}

// Changes a few audiometer registers by reading all 14, altering some and writing the whole set
// back. One lock spans the read and the write, so no other exchange can change a register in
// between and have its change overwritten.
void DSLREDDForm::resetREDDAudiometer() {
    PnlCancel->show();
    pnlMsg->show();
    status("Resetting the audiometer...");
    const int16_t port = host::instrumentPorts.audiometerPort;
    {
        link::ExchangeLock hold;
        std::array<int16_t, 14> regs{};
        link::sendCommand(link::kReadRegisters, 0, regs, port);
        link::readReply(port);
        std::copy_n(link::replyBuffer.begin(), regs.size(), regs.begin());
        // Sets bits 7 and 15 and keeps the others: 0x0001 becomes 0x8081. The cast to an unsigned
        // type keeps a negative register value from being sign-extended.
        regs[0] = static_cast<int16_t>(static_cast<uint16_t>(regs[0]) | 0x8080u);
        if (ear == 0) {
            regs[10] = 0;
            regs[11] = 1;
        } else {
            regs[4] = 0;
            regs[5] = 1;
        }
        link::sendCommand(link::kWriteRegisters, 14, regs, port);
        link::sendSyncCommand(port);
    }
    // Tested after the block above has released its lock, since DoCANCEL sends a command under a
    // lock of its own.
    if (cancelRequested) DoCANCEL();
}

// Needs machineType_ from an earlier StartRECDtest, because the words for 77 and 12 depend on the
// model. The closing command 54 with 1 is the counterpart of the 54 with 0 in DoCANCEL. The result
// is true whenever the method returns; an exception from the sends after SetUpAnalyzer goes on to
// the caller.
bool DSLREDDForm::prepareREDDTest() {
    PnlCancel->show();
    pnlMsg->show();
    ResetCells();
    status("Preparing the analyzer for the REDD test...");
    SetUpAnalyzer();
    sync();
    send(77, {static_cast<int16_t>(machineType_ == link::machine::MQ8 ? 3 : 1)});
    sync();
    send(12, {static_cast<int16_t>(machineType_ == link::machine::MQ2 ? 1 : 0)});
    sync();
    send(0, {0});
    sync();
    send(54, {1});
    return true;
}

void DSLREDDForm::DoCANCEL() {
    try {
        send(54, {0});
        PnlCancel->hide();
        pnlMsg->hide();
        host::PopPointer();
        // Cleared last, so that the next run does not start out cancelled.
        cancelRequested = false;
    } catch (...) {
        host::showErrorMessage("DoCANCEL_ERR: ", false, ui::mb::OKOnly);
    }
}

// Asks twice with a sync between and discards the first reply. A result of 0 may be a real reply
// or mean that an exception was caught, so the value alone does not tell them apart.
int16_t DSLREDDForm::GetData() {
    try {
        status(" Reading the measurement data...");
        sync();
        ask(31);
        sync();
        return ask(31);
    } catch (...) {
        host::showErrorMessage("GetData_ERR: ", false, ui::mb::OKOnly);
        return 0;
    }
}

// Returns false once the reply to command 29 is 2 or more. Below that, OK asks the analyzer again,
// as often as needed, and Cancel returns true. An exception also gives true, so callers should
// read true as a reason to stop.
bool DSLREDDForm::StillLevelled() {
    try {
        while (true) {
            if (ask(29) >= 2) return false;
            if (ui::msgBox("Please make sure that the analyzer is UNLEVELED!", ui::mb::OKCancel | ui::mb::Exclamation,
                           "ZAM-DSL:   Warning") != ui::mb::OK) {
                host::PopPointer();
                return true;
            }
        }
    } catch (...) {
        host::showErrorMessage("StillLevelled_Error: ", true, ui::mb::OKOnly);
        return true;
    }
}

} // namespace zam::realear
