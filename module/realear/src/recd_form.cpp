/*
 * Drives the RECD measurement dialog, with a real ear, a coupler and an RECD row of ten
 * frequencies each. StartRECDtest picks the route by analyzer type: an MQ7 goes through
 * runMq7Exchange, an MQ3 or MQ4 delivers a finished curve, and the others are measured frequency
 * by frequency for one portion, after which UpdateRECD subtracts coupler from real ear. The Cancel
 * button only sets cancelRequested, which the run sees because pump() lets Qt deliver events
 * between commands. The flags recdMeasured, recdWritten and couplerNotSaved decide which questions
 * RECDTest_Exit asks on closing.
 */
#include "realear/recd_form.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "realear/recd.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include "measure_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace zam::realear {

namespace {

constexpr std::array<int16_t, 10> kFrequencies{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
// Marks readings that are the mean of two neighbouring frequencies.
const QColor kCyan(0x00, 0xFF, 0xFF); // &HFFFF00
const QColor kBlue(0x00, 0x00, 0xFF); // &HFF0000

int16_t port() { return host::instrumentPorts.analyzerPort; }

// Carries the link code of a failed command out of nested calls to StartRECDtest, where it becomes
// a message. Handlers in between must rethrow it ahead of their catch-all.
struct Failed {
    link::LinkResultCode code;
};

// A command (its reply read when `read`), ending the run on a failed send or read.
int16_t exchange(int16_t cmd, std::initializer_list<int16_t> data, bool read, std::array<int16_t, 20>* words = nullptr) {
    link::ExchangeLock hold;
    std::array<int16_t, 2> d{};
    std::copy(data.begin(), data.end(), d.begin());
    if (const auto r = link::sendCommand(cmd, static_cast<int16_t>(data.size()), d, port()); r != 0) throw Failed{r};
    if (!read) return 0;
    if (const auto r = link::readReply(port()); r != 0) throw Failed{r};
    if (words) std::copy_n(link::replyBuffer.begin(), words->size(), words->begin());
    return link::replyBuffer[0];
}
void send(int16_t cmd, std::initializer_list<int16_t> data = {}) { exchange(cmd, data, false); }
int16_t ask(int16_t cmd, std::initializer_list<int16_t> data = {}) { return exchange(cmd, data, true); }
void sync() { link::sendSyncCommand(port()); }

// A reading in hundredths as the box shows it: none for -32768, one decimal (halves to even).
std::optional<std::string> boxText(float hundredths) {
    if (hundredths == -32768.0f) return std::nullopt;
    if (hundredths == 0) return "0";
    const float v = static_cast<float>(runtime::roundHalfEven(hundredths / 10.0f) / 10.0);
    return runtime::toText(v);
}

bool numeric(const QLabel* l) { return runtime::isNumeric(l->text().toStdString()); }
// Callers test numeric() on the same label first.
double number(const QLabel* l) { return runtime::toDouble(l->text().toStdString()); }

// Asks Retry or Cancel while the screen command is refused; false on Cancel.
bool audiometerScreen() {
    std::array<int16_t, 20> w{};
    exchange(60, {}, true, &w);
    if (w[0] == link::screen::MQ7Audiometer && w[1] == 0) return true;
    while (true) {
        link::LinkResultCode r;
        {
            link::ExchangeLock hold;
            std::array<int16_t, 2> d{link::screen::MQ7Audiometer, 0};
            r = link::sendCommand(59, 2, d, port());
        }
        if (r == 0) return true;
        host::PopPointer();
        if (ui::msgBox("Could not communicate with a KORVA instrument.", ui::mb::RetryCancel | ui::mb::Critical,
                       "Communication Error") != ui::mb::Retry)
            return false;
    }
}

} // namespace

FrmRECD::FrmRECD(audiogram::RealEarValues& values, const audiogram::CurrentEar& ear, std::function<void()> display,
                 QWidget* parent, std::string path)
    : QDialog(parent), couplerPath(std::move(path)), values_(values), ear_(ear), display_(std::move(display)) {
    setObjectName("FrmRECD");
    setWindowTitle(" RECD Measurement (Real Ear To Coupler Difference)");
    auto* outer = new QVBoxLayout(this);

    auto* captions = new QWidget(this);
    auto* cg = new QGridLayout(captions);
    cg->setContentsMargins(10, 0, 10, 0);
    auto* label1 = new QLabel("Frequency", captions);
    label1->setObjectName("Label1");
    label1->setMinimumWidth(90);
    cg->addWidget(label1, 0, 0);
    for (int i = 0; i < 10; ++i) {
        auto* c = frequencyCaption(i, captions);
        c->setMinimumWidth(48);
        cg->addWidget(c, 0, i + 1);
    }
    cg->setColumnMinimumWidth(11, 150);
    outer->addWidget(captions);

    const char* titles[] = {"Real  Ear", "Coupler", "RECD"};
    // Lets the loop below fill the three label arrays by row number, so row r + 1 in an object
    // name matches lblval1 to lblval3.
    std::array<std::array<QLabel*, 10>*, 3> rows{&lblval1, &lblval2, &lblval3};
    for (int r = 0; r < 3; ++r) {
        auto* frame = new QGroupBox(this);
        frame->setObjectName(QString("SSFrame2_%1").arg(r));
        SSFrame2[static_cast<size_t>(r)] = frame;
        auto* g = new QGridLayout(frame);
        Label4[static_cast<size_t>(r)] = new QLabel(titles[r], frame);
        Label4[static_cast<size_t>(r)]->setObjectName(QString("Label4_%1").arg(r));
        Label4[static_cast<size_t>(r)]->setMinimumWidth(90);
        g->addWidget(Label4[static_cast<size_t>(r)], 0, 0);
        for (int i = 0; i < 10; ++i) {
            auto* box = valueBox(QString("lblval%1_%2").arg(r + 1).arg(i), 48, frame);
            (*rows[static_cast<size_t>(r)])[static_cast<size_t>(i)] = box;
            g->addWidget(box, 0, i + 1);
        }
        // Only the real ear and coupler rows have a source level and an option button. The RECD
        // row is a result, so SSOption1 and Text1 have no entry for it.
        if (r < 2) {
            auto* levelRow = new QHBoxLayout;
            SSOption1[static_cast<size_t>(r)] = new QRadioButton(frame);
            SSOption1[static_cast<size_t>(r)]->setObjectName(QString("SSOption1_%1").arg(r));
            levelRow->addWidget(SSOption1[static_cast<size_t>(r)]);
            auto* text = new QLineEdit("70", frame);
            text->setObjectName(QString("Text1_%1").arg(r));
            text->setFixedWidth(40);
            // Sends the box's key and focus events through eventFilter, which restricts typing and
            // limits the level.
            text->installEventFilter(this);
            Text1[static_cast<size_t>(r)] = text;
            levelRow->addWidget(text);
            auto* up = new QToolButton(frame);
            up->setArrowType(Qt::UpArrow);
            auto* down = new QToolButton(frame);
            down->setArrowType(Qt::DownArrow);
            levelRow->addWidget(up);
            levelRow->addWidget(down);
            levelRow->addWidget(new QLabel("(dB SPL)", frame));
            g->addLayout(levelRow, 0, 11);
            // The row number is captured by value, because the loop variable is gone by the time a
            // button is clicked.
            connect(up, &QToolButton::clicked, this, [this, r] { SpinButton1_SpinUp(r); });
            connect(down, &QToolButton::clicked, this, [this, r] { SpinButton1_SpinDown(r); });
        } else {
            g->setColumnMinimumWidth(11, 150);
        }
        outer->addWidget(frame);
    }
    // One option chosen at a time.
    connect(SSOption1[0], &QRadioButton::toggled, this, [this](bool on) { if (on) SSOption1[1]->setChecked(false); });
    connect(SSOption1[1], &QRadioButton::toggled, this, [this](bool on) { if (on) SSOption1[0]->setChecked(false); });
    SSOption1[0]->setAutoExclusive(false);
    SSOption1[1]->setAutoExclusive(false);

    auto* msgRow = new QHBoxLayout;
    const StatusRow statusRow = addStatusRow(msgRow, this);
    pnlMsg = statusRow.message;
    PnlCancel = statusRow.cancelPanel;
    BTCancel = statusRow.cancel;
    outer->addLayout(msgRow);

    auto* frame3 = new QWidget(this);
    frame3->setObjectName("SSFrame3");
    auto* buttons = new QHBoxLayout(frame3);
    buttons->setContentsMargins(0, 0, 0, 0);
    const CommandButtons commands =
        addCommandButtons(buttons, frame3, "Start RECD measurement", "Write measurements to the test environment");
    BtTest = commands.test;
    BtWrite = commands.write;
    outer->addWidget(frame3);

    connect(BtTest, &QPushButton::clicked, this, [this] { StartRECDtest(); });
    connect(BtWrite, &QPushButton::clicked, this, [this] { writeRECDToDSL(); });
    // Nothing is stopped here: the run ends at its next test of the flag, after the command in
    // progress.
    connect(BTCancel, &QPushButton::clicked, this, [this] { cancelRequested = true; });
    PnlCancel->hide();
    pnlMsg->hide();
    // Has to come last, since it fills and hides widgets created above.
    Form_Load();
}

void FrmRECD::Form_Load() {
    helpContext = 41;
    cancelRequested = recdMeasured = recdWritten = couplerNotSaved = false;
    CouplerRow row = couplerRow();
    // If the file cannot be read, the coupler boxes stay empty and the level keeps the 70 it was
    // built with.
    if (ReadFromFile(row, couplerPath)) {
        for (size_t i = 0; i < 10; ++i) lblval2[i]->setText(QString::fromStdString(row.values[i]));
        Text1[1]->setText(QString::fromStdString(row.level));
    }
    SSOption1[0]->setChecked(true);
    // Compact: only the RECD row shows; the hidden rows keep their values.
    SSFrame2[0]->hide();
    SSFrame2[1]->hide();
}

// Takes the values as shown in the boxes, so what is saved is the rounded text and not the raw
// reading.
CouplerRow FrmRECD::couplerRow() const {
    CouplerRow row;
    for (size_t i = 0; i < 10; ++i) row.values[i] = lblval2[i]->text().toStdString();
    row.level = Text1[1]->text().toStdString();
    return row;
}

// Called between commands to keep the window alive during a run. Without it a click on Cancel
// would wait until the measurement was over. The hook onPump is optional.
void FrmRECD::pump() {
    QCoreApplication::processEvents();
    if (onPump) onPump();
}

void FrmRECD::status(const std::string& text) { pnlMsg->setText(QString::fromStdString(text)); }

void FrmRECD::StartRECDtest() {
    host::PushBusyPointer();
    try {
        machineType_ = link::GetMachineType(port());
        // Portion 0 is the real ear and 1 the coupler, the same numbers as the rows and the
        // indexes of Text1.
        const int16_t portion = SSOption1[0]->isChecked() ? 0 : 1;
        if (!openSupportedAnalyzer(machineType_)) return;
        using namespace link::machine;
        const int16_t t = machineType_;
        PnlCancel->show();
        pnlMsg->show();
        // Clears the RECD row only; the real ear and coupler values must survive, as a run
        // measures one portion and subtracts it from or with the other.
        ResetCells(2);
        status("Resetting the analyzer...");
        pump();
        bool filled = false;
        try {
            send(52, {0});
            pump();
            sync();
            // Catches a cancel that arrived during the reset, before a measuring routine is
            // entered.
            if (cancelRequested) {
                cancelMeasurement();
            } else if (t == MQ7) {
                filled = RECDtestMQ7();
            } else if (t == MQ3 || t == MQ4) {
                filled = RECDtestMQ3();
            } else {
                filled = RECDtestAnalyzers(portion);
            }
        } catch (const Failed& f) {
            host::ResetPointer();
            ui::msgBox(link::commErrorText(f.code) + "\nRECD measurement has been aborted.", ui::mb::OKOnly,
                       host::kApplicationTitle);
        }
        PnlCancel->hide();
        pnlMsg->hide();
        // The flags change only after a complete run, so a cancelled or failed one does not lead
        // to a question about saving. Coupler values count as unsaved only when portion 1 was
        // chosen.
        if (filled) {
            recdWritten = false;
            recdMeasured = true;
            if (portion == 1) couplerNotSaved = true;
        }
        host::ResetPointer();
    } catch (...) {
        host::showErrorMessage("StartRECDtest_ERR: ", false, ui::mb::OKOnly);
    }
}

// Both levels are set to 70 for this analyzer. An empty result has already been explained to the
// user by the run itself, so it is passed on as a plain false and the RECD row remains blank.
bool FrmRECD::RECDtestMQ7() {
    Text1[0]->setText("70");
    Text1[1]->setText("70");
    const auto r = runMq7Exchange(Mq7Member::RecdWindow, ear_.selectedEar);
    if (!r) return false;
    showMq7Readings(*r, lblval3, Label4[2], "RECD");
    return true;
}

// Asks for curve 4, up to 21 times, until the analyzer reports it, and then reads the curve in one
// block. If it is not reached, the method returns false without a message and the row stays empty.
bool FrmRECD::RECDtestMQ3() {
    host::PushBusyPointer();
    try {
        Text1[0]->setText("70");
        Text1[1]->setText("70");
        if (!audiometerScreen()) return false;
        sync();
        link::waitSeconds(1);
        // The ear word is reversed here as well: selectedEar 0 is sent as 1.
        send(75, {static_cast<int16_t>(ear_.selectedEar == 0 ? 1 : 0)});
        sync();
        link::waitSeconds(1);
        bool selected = false;
        for (int i = 0; i < 21 && !selected; ++i) {
            sync();
            send(112, {4});
            sync();
            selected = ask(113) == 4;
            sync();
        }
        bool filled = false;
        if (selected) {
            send(112, {4, 1});
            send(54, {1});
            sync();
            send(54, {0});
            sync();
            if (getCurrentRECDCurve(4)) {
                // Exact comparison with the ten whole-number averages: a single value that
                // differs, even by 0.1, labels the row as measured.
                Label4[2]->setText(curve == averageRECD ? "RECD Avg" : "RECD Meas");
                for (size_t i = 0; i < 10; ++i) lblval3[i]->setText(QString::fromStdString(runtime::toText(curve[i])));
                filled = true;
            }
        }
        host::PopPointer();
        return filled;
    } catch (const Failed&) {
        // Passed on so that StartRECDtest can show the text for the link code; the catch-all below
        // would lose it.
        throw;
    } catch (...) {
        host::showErrorMessage("RECDtestMQ3_Error: ", true, ui::mb::OKOnly);
        return false;
    }
}

// Fills the member curve for RECDtestMQ3 and returns true only when the reply is of the expected
// kind. On false the caller must not use curve, which may still hold an earlier run's values.
bool FrmRECD::getCurrentRECDCurve(int16_t curveNumber) {
    try {
        while (true) {
            link::LinkResultCode r;
            {
                link::ExchangeLock hold;
                std::array<int16_t, 1> d{curveNumber};
                r = link::sendCommand(25, 1, d, port());
            }
            if (r == 0) break;
            if (ui::msgBox("Could not communicate with the KORVA instrument.", ui::mb::RetryCancel, "Communication Error") !=
                ui::mb::Retry) {
                cancelRequested = true;
                return false;
            }
        }
        std::array<int16_t, 20> w{};
        {
            link::ExchangeLock hold;
            if (const auto r = link::readReply(port()); r != 0) throw Failed{r};
            std::copy_n(link::replyBuffer.begin(), w.size(), w.begin());
        }
        // Looks only at bits 10 to 12 of the second word, which must hold the value 2: 0x0800
        // passes, 0x0C00 is turned down. The other bits do not matter.
        if ((static_cast<uint16_t>(w[1]) & 0x1C00) != 0x0800) return false;
        for (size_t i = 0; i < 10; ++i) {
            const int16_t v = w[10 + i];
            // Rounds to tenths, halves to even: 345 becomes 34.5, then 34, then 3.4. A missing
            // value, -32768, becomes -999, and words 10 to 19 follow the order of kFrequencies.
            curve[i] = v == 0 ? 0.0f
                     : v == -32768 ? -999.0f
                                   : static_cast<float>(runtime::roundHalfEven(static_cast<float>(v) / 10.0f) / 10.0);
        }
        return true;
    } catch (const Failed&) {
        throw;
    } catch (...) {
        host::showErrorMessage("getCurrentRECDCurve_ERROR: ", false, ui::mb::OKOnly);
        return false;
    }
}

// Measures one portion. The order is preparation, levelling check, source level, ten readings, and
// only then the display. A false result means the user stopped it or an error was shown; link
// failures leave as Failed.
bool FrmRECD::RECDtestAnalyzers(int16_t portion) {
    host::PushBusyPointer();
    try {
        link::ExitToMainState();
        send(59, {6, 0});
        sync();
        pump();
        if (cancelRequested) {
            cancelMeasurement();
            return false;
        }
        if (StillLevelled()) return false;
        send(52, {0});
        pump();
        const int16_t w35 = ask(35);
        pump();
        if (portion == 0 && w35 == 0) {
            send(59, {6, 0});
            sync();
            pump();
        }
        const bool mq8 = machineType_ == link::machine::MQ8;
        if (mq8) {
            send(77, {3});
        } else {
            send(2, {500});
            send(12, {0});
        }
        send(54, {1});
        pump();

        // The source level, matched to the other portion's when the professional agrees.
        QLineEdit* mine = Text1[static_cast<size_t>(portion)];
        QLineEdit* other = Text1[static_cast<size_t>(1 - portion)];
        // The opposite row: a real ear run looks at the coupler values and the other way round.
        const auto& otherRow = portion == 0 ? lblval2 : lblval1;
        // The levels are compared only if the other portion holds at least one number above 0;
        // otherwise there is nothing to match.
        const bool otherHeld = std::ranges::any_of(otherRow, [](QLabel* l) { return numeric(l) && number(l) > 0; });
        int16_t level = runtime::toInteger(mine->text().toStdString());
        const int16_t otherLevel = runtime::toInteger(other->text().toStdString());
        if (otherHeld && otherLevel != 0 && otherLevel != level) {
            const std::string text = portion == 0 ? "The coupler portion of the RECD was made at a different source level, and "
                                                    "continuing with this setup will give bad test results. Would you like to "
                                                    "change the source level to match that of the coupler measurement? "
                                                  : "The real ear portion of the RECD was made at a different source level, and "
                                                    "continuing with this setup will give bad test results. Would you like to "
                                                    "change the source level to match that of the coupler measurement? ";
            const int answer = ui::msgBox(text, ui::mb::YesNoCancel, "Warning!");
            if (answer == ui::mb::Cancel) return false;
            // Yes takes over the other level in both the box and the command, No goes on with the
            // level entered, and Cancel gives up the run.
            if (answer == ui::mb::Yes) {
                mine->setText(other->text());
                level = otherLevel;
            }
        }
        status(" Setting the sound pressure level to: " + std::to_string(level));
        // The command takes hundredths, so a level of 70 is sent as 7000. The product is formed in
        // 64 bits, so it cannot overflow before checkedInteger narrows it.
        send(0, {runtime::checkedInteger(int64_t{level} * 100)});
        pump();

        auto& row = portion == 0 ? lblval1 : lblval2;
        // These analyzers have 250 and 750 replaced by the mean of the readings 50 below and 50
        // above: 250 is taken from 200 and 300, 750 from 700 and 800.
        const bool mean = machineType_ == link::machine::MQ2 || (mq8 && link::identification.machineVersion < 330);
        // Results are collected here and shown after the loop, so a run cancelled halfway does not
        // leave a row mixing new and old values.
        std::array<std::optional<std::string>, 10> texts;
        std::array<bool, 10> cyan{};
        for (size_t i = 0; i < 10; ++i) {
            if (cancelRequested) {
                cancelMeasurement();
                return false;
            }
            pump();
            const int16_t f = kFrequencies[i];
            float reading = 0;
            if (mean && (f == 250 || f == 750)) {
                const int16_t a = GetData(static_cast<int16_t>(f - 50)), b = GetData(static_cast<int16_t>(f + 50));
                // One missing neighbour makes the whole mean missing. Otherwise 5000 and 5200 give
                // 5100, which the box shows as 51 units.
                reading = a == -32768 || b == -32768 ? -32768.0f : (static_cast<float>(a) + static_cast<float>(b)) / 2.0f;
                cyan[i] = true;
            } else {
                reading = GetData(f);
            }
            texts[i] = boxText(reading);
        }
        for (size_t i = 0; i < 10; ++i) {
            if (cyan[i]) setTextColor(row[i], kCyan);
            row[i]->setText(texts[i] ? QString::fromStdString(*texts[i]) : QString());
        }
        send(0, {0});
        send(54, {0});
        // Must follow the filling of the row, because the difference is worked out from the text
        // in the boxes.
        UpdateRECD();
        host::PopPointer();
        return true;
    } catch (const Failed&) {
        throw;
    } catch (...) {
        host::showErrorMessage("RECDtestAnalyzers_ERR: ", false, ui::mb::OKOnly);
        return false;
    }
}

// Sets the frequency and returns the reading in hundredths, with -32768 for none. Command 31 goes
// out twice with a sync between, and only the reply to the second is read. The status texts appear
// once events are next processed.
int16_t FrmRECD::GetData(int16_t frequency) {
    status(" Setting the frequency to " + std::to_string(frequency) + " ");
    send(2, {frequency});
    sync();
    status(" Reading the measurement data...");
    send(31);
    sync();
    return ask(31);
}

// Real ear minus coupler, made whole by toInteger: 75 and 68 give 7. The difference is blank
// unless both boxes hold numbers, so after the first portion alone the row stays empty.
void FrmRECD::UpdateRECD() {
    try {
        const bool mq2 = machineType_ == link::machine::MQ2;
        for (size_t i = 0; i < 10; ++i) {
            // On an MQ2 the 250 and 750 cells keep the colour they already have.
            if (!(mq2 && (kFrequencies[i] == 250 || kFrequencies[i] == 750))) setTextColor(lblval3[i], kBlue);
            if (numeric(lblval1[i]) && numeric(lblval2[i]))
                lblval3[i]->setText(QString::fromStdString(
                    runtime::toText(runtime::toInteger(number(lblval1[i]) - number(lblval2[i])))));
            else
                lblval3[i]->clear();
        }
    } catch (...) {
        host::showErrorMessage("UpdateRECD_ERR: ", false, ui::mb::OKOnly);
    }
}

// True means the user gave up and the run must stop; a reply of 2 or more lets it go on. Each OK
// asks the analyzer again, so confirming the message without acting brings it back.
bool FrmRECD::StillLevelled() {
    while (true) {
        sync();
        if (ask(29) >= 2) return false;
        if (ui::msgBox("Please make sure that the analyzer is UNLEVELED!", ui::mb::OKCancel | ui::mb::Exclamation,
                       "ZAM-DSL:   Warning") != ui::mb::OK) {
            host::PopPointer();
            return true;
        }
    }
}

// The argument selects rows: 1 clears real ear and coupler, 2 clears RECD, and other values clear
// all three.
void FrmRECD::ResetCells(int16_t which) {
    try {
        for (size_t i = 0; i < 10; ++i) {
            if (which != 2)
                for (QLabel* l : {lblval1[i], lblval2[i]}) {
                    setTextColor(l, Qt::black);
                    l->clear();
                }
            if (which != 1) {
                setTextColor(lblval3[i], kBlue);
                lblval3[i]->clear();
            }
        }
    } catch (...) {
        host::showErrorMessage("ResetCells_ERR: ", false, ui::mb::OKOnly);
    }
}

// Sends the command directly rather than through send(), so a failure here does not throw while
// the run is being wound up. The flag is reset last, otherwise the next run would end at its first
// test.
void FrmRECD::cancelMeasurement() {
    {
        link::ExchangeLock hold;
        std::array<int16_t, 1> d{0};
        link::sendCommand(54, 1, d, port());
    }
    PnlCancel->hide();
    pnlMsg->hide();
    host::PopPointer();
    cancelRequested = false;
}

void FrmRECD::writeRECDToDSL() { writeRow(lblval3, values_.RECDValues, ear_.selectedEar, recdWritten, display_); }

// Asks up to two questions, coupler first. Each message box stands last in its condition, so it
// appears only when there is something to save.
void FrmRECD::RECDTest_Exit() {
    try {
        host::PopPointer();
        using namespace link::machine;
        // An MQ7, MQ3 or MQ4 supplies the RECD curve directly and measures no coupler row, so
        // there is nothing of it to save.
        if (couplerNotSaved && machineType_ != MQ7 && machineType_ != MQ3 && machineType_ != MQ4 &&
            ui::msgBox("Do you want to save the coupler measurement values?", ui::mb::YesNo, "ZAM-DSL:   Question") ==
                ui::mb::Yes) {
            // The flag stays set if saving fails, so the coupler values still count as unsaved.
            if (SaveToFile(couplerRow(), machineType_, couplerPath)) couplerNotSaved = false;
        }
        if (recdMeasured && !recdWritten &&
            ui::msgBox("Do you want to save the RECD measurements to the current test session? ", ui::mb::YesNo,
                       host::kApplicationTitle) == ui::mb::Yes)
            writeRECDToDSL();
        if (parentWidget()) parentWidget()->window()->raise();
    } catch (...) {
        host::showErrorMessage("RECDTest_Exit: ", true, ui::mb::OKOnly);
    }
}

// The questions cannot keep the window open: whatever the answers, the event goes on to QDialog.
void FrmRECD::closeEvent(QCloseEvent* e) {
    RECDTest_Exit();
    QDialog::closeEvent(e);
}

void FrmRECD::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && !(e->modifiers() & Qt::ShiftModifier)) {
        host::openHelpGENERAL(intptr_t(winId()), host::helpFilePath, 0, helpContext);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Returning true swallows a key before the level box sees it. That also covers keys without text,
// such as the arrows, and the empty test has to come first because t[0] needs a character. Focus
// events are acted on and then passed along.
bool FrmRECD::eventFilter(QObject* watched, QEvent* e) {
    for (int i = 0; i < 2; ++i) {
        if (watched != Text1[static_cast<size_t>(i)]) continue;
        if (e->type() == QEvent::KeyPress) {
            // Digits only (Backspace too is refused, as the box always did).
            const QString t = static_cast<QKeyEvent*>(e)->text();
            if (t.isEmpty() || !t[0].isDigit()) return true;
        } else if (e->type() == QEvent::FocusOut) {
            Text1_LostFocus(i);
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Steps by 5 with 70 as the top: 62 gives 67 and 65 gives 70, while 68 is already too close and
// stays.
void FrmRECD::SpinButton1_SpinUp(int index) {
    QLineEdit* t = Text1[static_cast<size_t>(index)];
    double v = runtime::val(t->text().toStdString());
    if (v <= 65) v += 5;
    if (v > 70) v = 70;
    t->setText(QString::fromStdString(runtime::toText(v)));
}

// Mirror of the step up, with 50 as the bottom: 58 gives 53 and 55 gives 50.
void FrmRECD::SpinButton1_SpinDown(int index) {
    QLineEdit* t = Text1[static_cast<size_t>(index)];
    double v = runtime::val(t->text().toStdString());
    if (v >= 55) v -= 5;
    if (v < 50) v = 50;
    t->setText(QString::fromStdString(runtime::toText(v)));
}

// Typed digits are not limited while editing, so the range is applied on leaving the box: 45
// becomes 50, 90 becomes 70, and 63 stays as entered.
void FrmRECD::Text1_LostFocus(int index) {
    QLineEdit* t = Text1[static_cast<size_t>(index)];
    const double v = runtime::val(t->text().toStdString());
    if (v < 50) t->setText("50");
    else if (v > 70) t->setText("70");
}

} // namespace zam::realear
