/*
 * Builds the communication setup dialog for the audiometer and analyzer ports and carries out its
 * buttons. Handlers put a choice or a step into the state record, mostly through the functions of
 * link::Ecomset, and then call showState, which redraws the widgets from that record. The widgets
 * are therefore only a picture of state, and a change made to a widget alone is lost at the next
 * redraw. The two check buttons also act on the instruments and the main window, and take the
 * exchange lock just for reading the shared instrument data.
 */
#include "app/comm_setup_form.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/mq7.h"
#include "link/vorp_client.h"
#include "ui/message_box.h"
#include "window/entry_views.h"
#include "window/frmvelaud.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zam::app {

namespace E = link::Ecomset;

namespace {

// Signals are blocked because clearing and refilling a list moves its current index. Callers set
// the wanted index afterwards; an empty vector leaves the list empty.
void fill(QComboBox* list, const std::vector<E::Item>& items) {
    const QSignalBlocker block(list);
    list->clear();
    for (const auto& item : items) list->addItem(QString::fromStdString(item.text), item.data);
}

// An empty text gives a button with only its icon; a null tip leaves the tooltip unset, as for
// SSCommand7.
QToolButton* checkButton(QWidget* parent, const char* name, const char* picture, const QString& text, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(modulePicture(picture)));
    b->setIconSize(QSize(24, 24));
    b->setText(text);
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (tip) b->setToolTip(tip);
    b->setMinimumHeight(36);
    return b;
}

} // namespace

Ecomset::Ecomset(window::frmvelaud* mainWindow, QWidget* parent) : ModuleDialog(parent), main_(mainWindow) {
    setObjectName("Ecomset");
    setWindowTitle(" KORVA Communication Setup");
    auto* v = new QVBoxLayout(this);

    // The two frames: audiometer (index 1) above the analyzer (index 0).
    const char* portLabels[2] = {"Analyzer Port", "Audiometer Port"};
    QGroupBox* frames[2] = {};
    // The loop order decides only which frame stands on top. The index i stays the key into
    // Combo1, Combo2, Instext and state.frames, so the handlers capture it by value.
    for (int16_t i : {E::kAudiometer, E::kAnalyzer}) {
        frames[i] = new QGroupBox(this);
        auto* g = new QGridLayout(frames[i]);
        Combo1[i] = new QComboBox(frames[i]);
        Combo1[i]->setObjectName(QString("Combo1_%1").arg(i));
        Combo1[i]->setMaxVisibleItems(16);
        Combo2[i] = new QComboBox(frames[i]);
        Combo2[i]->setObjectName(QString("Combo2_%1").arg(i));
        Instext[i] = new QLineEdit(frames[i]);
        Instext[i]->setObjectName(QString("Instext_%1").arg(i));
        Instext[i]->setReadOnly(true);
        Instext[i]->setMinimumWidth(330);
        g->addWidget(new QLabel(portLabels[i], frames[i]), 0, 0);
        g->addWidget(new QLabel("Baud Rate", frames[i]), 0, 1);
        g->addWidget(new QLabel("Status", frames[i]), 0, 2);
        g->addWidget(Combo1[i], 1, 0);
        g->addWidget(Combo2[i], 1, 1);
        g->addWidget(Instext[i], 1, 2);
        g->setColumnStretch(2, 1);
        // Only a choice of the user writes (the same item included).
        connect(Combo1[i], &QComboBox::activated, this, [this, i](int index) {
            // The row is stored before listChoice runs, because that function gets only the record
            // and the frame's index. showState later hands the same number back to
            // setCurrentIndex.
            state.frames[size_t(i)].port = static_cast<int16_t>(index);
            E::listChoice(state, i);
            showState();
        });
        connect(Combo2[i], &QComboBox::activated, this, [this, i](int index) {
            state.frames[size_t(i)].baud = static_cast<int16_t>(index);
            E::listChoice(state, i);
            showState();
        });
        v->addWidget(frames[i]);
    }

    auto* checks = new QGroupBox("SET && CHECK Communication Ports", this); // "&&": a plain ampersand
    auto* c = new QHBoxLayout(checks);
    SSCommand1 = checkButton(checks, "SSCommand1", "ImageList2_8.png", "Audiometer",
                             "Check the communication with the audiometer");
    SSCommand2 = checkButton(checks, "SSCommand2", "ImageList2_8.png", "Analyzer", "Check the communication with the analyzer");
    c->addWidget(SSCommand1);
    c->addWidget(SSCommand2);
    c->addStretch();
    v->addWidget(checks);
    connect(SSCommand1, &QToolButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(SSCommand2, &QToolButton::clicked, this, [this] { SSCommand2_Click(); });

    auto* row = new QHBoxLayout;
    autoBaudChkBox = new QCheckBox("Enable Auto COM Port and Baud Rate search", this);
    autoBaudChkBox->setObjectName("autoBaudChkBox");
    autoBaudChkBox->setToolTip("Find communications port and baudrate automatically");
    // Connected to clicked and not toggled: the setChecked call in showState emits toggled on a
    // change, which would run the rule again without a user's click.
    connect(autoBaudChkBox, &QCheckBox::clicked, this, [this](bool ticked) {
        E::autoBaudChkBox_Click(state, ticked);
        showState();
    });
    cmdAdvancedSettings = new QPushButton("Advanced Settings", this);
    cmdAdvancedSettings->setObjectName("cmdAdvancedSettings");
    // A QPushButton in a QDialog is an auto-default button unless told otherwise, and Enter would
    // then press it.
    cmdAdvancedSettings->setAutoDefault(false);
    cmdAdvancedSettings->setDefault(false);
    connect(cmdAdvancedSettings, &QPushButton::clicked, this, [this] { cmdAdvancedSettings_Click(); });
    row->addWidget(autoBaudChkBox);
    row->addStretch();
    row->addWidget(cmdAdvancedSettings);
    v->addLayout(row);

    advancedSettingsFrame = new QGroupBox(this);
    advancedSettingsFrame->setObjectName("advancedSettingsFrame");
    auto* a = new QGridLayout(advancedSettingsFrame);
    pollDelayList = new QComboBox(advancedSettingsFrame);
    pollDelayList->setObjectName("pollDelayList");
    PollHoldoffList = new QComboBox(advancedSettingsFrame);
    PollHoldoffList->setObjectName("PollHoldoffList");
    // Filled once, here; showState only sets the current row of these two lists, so they need
    // their items before its first call.
    fill(pollDelayList, E::pollDelayItems());
    fill(PollHoldoffList, E::pollHoldoffItems());
    a->addWidget(new QLabel("Poll Delay", advancedSettingsFrame), 0, 0);
    a->addWidget(pollDelayList, 0, 1);
    a->addWidget(new QLabel("(ms)", advancedSettingsFrame), 0, 2);
    a->addWidget(new QLabel("Poll Holdoff", advancedSettingsFrame), 1, 0);
    a->addWidget(PollHoldoffList, 1, 1);
    a->addWidget(new QLabel("(ms)", advancedSettingsFrame), 1, 2);
    SSCommand7 = checkButton(advancedSettingsFrame, "SSCommand7", "ImageList2_9.png", "Set Analyzer", nullptr);
    SSCommand6 = checkButton(advancedSettingsFrame, "SSCommand6", "ImageList2_7.png", "Set to Defaults",
                             "Restore factory default settings");
    a->addWidget(SSCommand7, 0, 4);
    a->addWidget(SSCommand6, 1, 4);
    a->setColumnStretch(3, 1);
    v->addWidget(advancedSettingsFrame);
    connect(pollDelayList, &QComboBox::activated, this, [this](int index) {
        state.pollDelay = static_cast<int16_t>(index);
        showState();
    });
    connect(PollHoldoffList, &QComboBox::activated, this, [this](int index) {
        state.pollHoldoff = static_cast<int16_t>(index);
        showState();
    });
    connect(SSCommand7, &QToolButton::clicked, this, [this] { SSCommand7_Click(); });
    connect(SSCommand6, &QToolButton::clicked, this, [this] { SSCommand6_Click(); });
    v->addStretch();
    // The window keeps the size of its closed state; opening the advanced frame grows it.
    v->setSizeConstraint(QLayout::SetFixedSize);
    // This first drawing has to come last, as showState uses the widgets created above without
    // testing them for null.
    showState();
}

// Loading works on the record alone, so the help number is copied into the dialog's own field.
void Ecomset::SerialPortsLoad() {
    E::SerialPortsLoad(state);
    helpContext = state.helpContext;
    showState();
}

// Checks the audiometer, then follows the type found: a VORP is sent the client information even
// when no main window is loaded, and moves a loaded one to tab 6. A TAX100 or TAX102 moves it to
// tab 0; other types leave the tab as it is.
void Ecomset::SSCommand1_Click() {
    E::checkAudiometerStep(state);
    try {
        const bool loaded = host::moduleFlags.mainFormLoaded && main_;
        int16_t type = 0;
        {
            // The lock covers only the copying of the type and is released before the client
            // information is sent or the tab changes.
            link::ExchangeLock hold;
            type = host::instrumentPorts.audiometerType;
        }
        if (type == link::machine::VORP) {
            link::sendClientInfoToVORP();
            if (loaded) main_->selectTab(6);
        } else if ((type == link::machine::TAX100 || type == link::machine::TAX102) && loaded) {
            main_->selectTab(0);
        }
        E::fillFrame(state, E::kAudiometer);
    } catch (...) {
        host::showErrorMessage("SSCommand1_Click_ERR: ", false, 0);
    }
    // Stands after the catch so that the window shows the record after a failure too.
    showState();
}

// Checks the analyzer and, for an MQ7 that is not yet ready, offers to prepare it for audiometry
// with the main window's ear. Answering no changes nothing on the analyzer here.
void Ecomset::SSCommand2_Click() {
    E::checkAnalyzerStep(state);
    try {
        E::fillFrame(state, E::kAnalyzer);
        // Drawn before the question, because the message box waits for its answer and the new
        // status should already be visible.
        showState();
        bool ask = false;
        {
            // The result is copied out so that the lock ends with this block; otherwise it would
            // be held for as long as the user thinks about the question. The readiness test comes
            // last in the condition and runs only for an MQ7 not already marked as prepared.
            link::ExchangeLock hold;
            ask = link::identification.analyzerType == link::machine::MQ7 &&
                  !host::instrumentPorts.mq7PreparedForAudiometry && !link::isMQ7ReadyForAudiometry();
        }
        if (ask && ui::msgBox("Would you like to prepare KORVA MQ7 Analyzer for audiometric measurements?", ui::mb::YesNo,
                              host::kApplicationTitle) == ui::mb::Yes)
            link::prepareMQ7ForAudiometry(mainWindowEar());
    } catch (...) {
        host::showErrorMessage("SSCommand2_Click_ERR: ", false, 0);
    }
    showState();
}

void Ecomset::cmdAdvancedSettings_Click() {
    E::cmdAdvancedSettings_Click(state);
    showState();
}

void Ecomset::SSCommand7_Click() {
    E::setPollParameters(state);
    showState();
}

void Ecomset::SSCommand6_Click() {
    E::setDefaultPollParameters(state);
    showState();
}

// Ear 1 stands in when the dialog was opened without a main window.
int32_t Ecomset::mainWindowEar() const { return main_ ? main_->entry().ear.selectedEar : 1; }

// The answer is always true: this window never refuses to close, but the rules' own unload work is
// done first.
bool Ecomset::unload() {
    E::unload(state);
    showState();
    return true;
}

void Ecomset::keyReleaseEvent(QKeyEvent* event) {
    // Ctrl with B (key code 66) or keypad 2 (98) closes the window.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Qt gives both digit keys the code Key_2; the keypad modifier tells them apart, so Ctrl with
    // the 2 of the top row does not close the window.
    const bool keypad2 = event->key() == Qt::Key_2 && (event->modifiers() & Qt::KeypadModifier);
    if (ctrl && (event->key() == Qt::Key_B || keypad2)) {
        close();
        return;
    }
    ModuleDialog::keyReleaseEvent(event);
}

// Copies the record to the widgets and never the other way, so it can be called after any change,
// however small.
void Ecomset::showState() {
    for (int i = 0; i < 2; ++i) {
        const auto& f = state.frames[size_t(i)];
        // The count is compared first so that a full port list is not rebuilt at each redraw. This
        // works as long as portItems returns exactly kPortItems items.
        if (f.filled && Combo1[i]->count() != E::kPortItems) fill(Combo1[i], E::portItems());
        if (!f.filled && Combo1[i]->count()) fill(Combo1[i], {});
        if (Combo2[i]->count() == 0) fill(Combo2[i], E::baudItems());
        const QSignalBlocker b1(Combo1[i]), b2(Combo2[i]);
        // An unfilled frame has an empty port list, and -1 selects nothing in it.
        Combo1[i]->setCurrentIndex(f.filled ? f.port : -1);
        Combo2[i]->setCurrentIndex(f.baud);
        Instext[i]->setText(QString::fromStdString(f.status));
        // Setting the text leaves the cursor at its end; moving it back shows the beginning of a
        // status too long for the field.
        Instext[i]->setCursorPosition(0);
    }
    autoBaudChkBox->setChecked(state.autoBaud);
    cmdAdvancedSettings->setText(state.advancedOpen ? "Close Advanced Settings" : "Advanced Settings");
    advancedSettingsFrame->setVisible(state.advancedOpen);
    pollDelayList->setCurrentIndex(state.pollDelay);
    PollHoldoffList->setCurrentIndex(state.pollHoldoff);
    SSCommand7->setEnabled(E::canSetPollParameters(state));
}

} // namespace zam::app
