/*
 * Ties the Noah server to the module's main window, from registration to release.
 * UserDocument_Initialize registers, hooks the server's events and opens either the test Noah
 * hands over or a new one; the settings and ports are read before the window is created. The event
 * handlers and the closing code share host::noahSession and the mainFormLoaded flag, which tells
 * them whether a window is there to act on. On closing, the window is unloaded before the ports
 * are closed, and the Noah objects are released last.
 */
#include "app/document.h"

#include "reports/print_windows.h"

#include "app/settings_windows.h"
#include "app/instrument_link.h"

#include "window/frmvelaud.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "noah/noah.h"
#include "noahdata/session_records.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace zam::app {

namespace {

// The order must match kDateFormats, because mnuYear_Click uses one index for both the menu item
// and the format.
const char* const kYearCaptions[6] = {
    "'mmm/dd/yyyy' (exp: Feb/14/2003)", "'dd/mmm/yyyy' (exp: 14/Feb/2003)", "'yyyy/mmm/dd' (exp: 2003/Feb/14)",
    "'mm/dd/yyyy' (exp: 02/14/2003)",   "'dd/mm/yyyy' (exp: 14/02/2003)",   "'yyyy/mm/dd' (exp: 2003/02/14)",
};

// Only an exact match counts; -1 stands for an unknown format, which selectDateFormat replaces and
// checkDateFormatItem shows as no tick.
int dateFormatIndex(const std::string& format) {
    for (int i = 0; i < 6; ++i)
        if (format == kDateFormats[i]) return i;
    return -1;
}

// A stored port: the COM number in the file, the index in memory.
int16_t readPort(const char* key, std::optional<runtime::ErrorInfo>& error) {
    // A missing entry is written back as COM 1 and read as index 0. Otherwise 1 is taken off: a
    // stored 5 gives 4.
    const host::IniValue v = host::readINIValue(host::iniFilePath, "Com Ports", key);
    if (host::isEmptyValue(v)) {
        host::writeINIValue(host::iniFilePath, "Com Ports", key, int16_t{1});
        return 0;
    }
    int32_t port = 0;
    try {
        // Text that is no number throws here. The error is kept only if none was noted before,
        // since the caller passes the same variable for both ports.
        port = static_cast<int32_t>(host::iniInteger(v)) - 1;
    } catch (...) {
        // Not a number: taken as out of range, and the reading goes on.
        if (!error) error = runtime::currentError();
        return 0;
    }
    // The highest index taken is 254, stored as 255; a stored 0 or 256 falls outside the range and
    // gives index 0.
    return port < 0 || port > 254 ? 0 : static_cast<int16_t>(port);
}

// Unloads the main window for the module's end: shown in front, for a question it may ask, and
// without its own closing of the module meanwhile.
void unloadForClose(window::frmvelaud& w) {
    // The flag is off only while Unload runs and is put back before returning, so the callers go
    // on to the saving of settings with the user's own value in place.
    auto& settings = host::audiometerSettings;
    const bool keep = settings.closeModuleOnExit;
    settings.closeModuleOnExit = false;
    w.raise();
    w.show();
    w.Unload();
    settings.closeModuleOnExit = keep;
}

} // namespace

// Only builds the widgets; registering with Noah and reading the settings wait for
// UserDocument_Initialize.
ZAMAudiometerUDMain::ZAMAudiometerUDMain(window::WindowSeams seams, NoahHost& noahHost, QWidget* parent)
    : QMainWindow(parent), seams_(seams), noahHost_(noahHost) {
    setObjectName("ZAMAudiometerUDMain");
    setWindowTitle(host::kApplicationTitle);
    buildMenus();
    auto* central = new QWidget(this);
    SSPanel1 = new QFrame(central);
    SSPanel1->setObjectName("SSPanel1");
    SSPanel1->setFrameShape(QFrame::Panel);
    SSPanel1->setFrameShadow(QFrame::Raised);
    SSPanel1->setFixedSize(360, 120);
    // The panel is in no layout, which leaves UserDocument_Resize free to move it sideways; the 24
    // pixels from the top stay.
    SSPanel1->move(0, 24);
    auto* label = new QLabel(host::kApplicationTitle, SSPanel1);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    auto* v = new QVBoxLayout(SSPanel1);
    v->addWidget(label);
    setCentralWidget(central);
    resize(420, 180);
}

ZAMAudiometerUDMain::~ZAMAudiometerUDMain() {
    if (mainWindow_) {
        // The handler is removed first, so that deleting the window cannot call back into this
        // object while it is being destroyed.
        mainWindow_->onUnloaded = nullptr;
        delete mainWindow_;
    }
    // What this module told of the pictures goes with it: a next start looks again.
    if (picturesChecked_) host::moduleFlags.missingPicturesTold = false;
}

void ZAMAudiometerUDMain::buildMenus() {
    mnuVost = menuBar()->addMenu("V&ost Tools");
    mnuSettings = mnuVost->addMenu("Settings");
    mnuPrintSettings = mnuSettings->addAction("Printing");
    connect(mnuPrintSettings, &QAction::triggered, this, [this] { mnuPrintSettings_Click(); });
    mnuDateTime = mnuSettings->addMenu("Date");
    mnuDateFormat = mnuDateTime->addMenu("Date format");
    for (int i = 0; i < 6; ++i) {
        mnuYear[i] = mnuDateFormat->addAction(kYearCaptions[i]);
        mnuYear[i]->setCheckable(true);
        // The triggered signal does not come from setChecked, so ticking an item in code never
        // writes the settings file.
        connect(mnuYear[i], &QAction::triggered, this, [this, i] { mnuYear_Click(i); });
    }
    mnuTimeformat = mnuDateTime->addAction("Time format");
    mnuHelpTool = mnuVost->addMenu("Help");
    mnuKorvaComm = mnuHelpTool->addAction("KORVA Communication");
    mnuHelp = mnuHelpTool->addAction("KORVA NOAH Module Help");
    connect(mnuHelp, &QAction::triggered, this, [this] { mnuHelp_Click(); });
    mnuAbout = mnuHelpTool->addAction("About Vost Module");
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
}

void ZAMAudiometerUDMain::UserDocument_Initialize() {
    try {
        // The paths come first because the folder and the settings file used later are found
        // through them.
        host::setModulePaths();
        // Without its folder the module could keep no settings: it ends as for a store it
        // cannot open.
        host::makeProgramFolder();
        host::PushBusyPointer();
        bActionAdded = false;
        chkSaveOnExit = false;
        NoahHost::Registration r = noahHost_.createAndRegister();
        ModSvr = r.server;
        moduleConnection = r.connection;
        auto& s = host::noahSession;
        s.noahModuleServer = ModSvr;
        s.currentAudiogramAction.reset();
        // The handlers capture this object, which is why UserDocument_Terminate empties events
        // before it lets go of the server.
        ModSvr->events.ActionAdded = [this](int32_t a, int32_t b) { ModSvr_ActionAdded(a, b); };
        ModSvr->events.ActionUpdated = [this](int32_t a, int32_t b) { ModSvr_ActionUpdated(a, b); };
        ModSvr->events.ActionRemoved = [this](int32_t a, int32_t b) { ModSvr_ActionRemoved(a, b); };
        ModSvr->events.ClientUpdated = [this] { ModSvr_ClientUpdated(); };
        ModSvr->events.SafeToClose = [this](int16_t& a, int16_t& b) { ModSvr_SafeToClose(a, b); };
        ModSvr->events.SessionRemoved = [this](int32_t index) { ModSvr_SessionRemoved(index); };
        const auto type = r.action ? r.action->DataType() : nullptr;
        // Only an action whose data type has code 1 is opened as an existing test. No action, an
        // action without a type, or another code leads to a new test.
        if (r.action && type && type->code() == 1) {
            s.currentAudiogramAction = r.action;
            openEXISTINGAction(0);
        } else {
            openNEWAction(0);
        }
        r.action.reset();
        r.other.reset();
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("Initializing_ERROR: ", true, 0);
    }
}

// The caller must have set currentAudiogramAction. The session mode is set before loadMainWindow,
// because that call runs Form_Load at once.
void ZAMAudiometerUDMain::openEXISTINGAction(int16_t) {
    try {
        selectDateFormat();
        initializePROGRAM();
        noahdata::createInitConditions();
        host::noahSession.sessionMode = host::kExistingTest;
        loadMainWindow();
        showMainWindow();
    } catch (...) {
        host::showErrorMessage("openEXISTINGAction_ERR: ", true, 0);
    }
}

// With the main window already loaded, nothing is initialised again and the window is just brought
// to the front.
void ZAMAudiometerUDMain::openNEWAction(int16_t) {
    try {
        if (!host::moduleFlags.mainFormLoaded) {
            initializeNOAHObjects();
            host::noahSession.sessionMode = host::kNewTest;
            loadMainWindow();
        }
        showMainWindow();
        // A minimised window comes back at its normal size.
        if (mainWindow_) mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    } catch (...) {
        host::showErrorMessage("openNEWAction_ERR: ", true, 0);
    }
}

// Drops the current action first, so that a new test does not start out with the last one.
// selectDateFormat and initializePROGRAM report their own errors; an exception from the other
// calls ends the preparation quietly, and openNEWAction still loads the window.
void ZAMAudiometerUDMain::initializeNOAHObjects() {
    try {
        host::noahSession.currentAudiogramAction.reset();
        selectDateFormat();
        initializePROGRAM();
        noahdata::createInitConditions();
        host::GetDSLEnvironment();
    } catch (...) {
        // Silent by design.
    }
}

void ZAMAudiometerUDMain::initializePROGRAM() {
    try {
        host::PushBusyPointer();
        // Holds the first error met in the report parameters or the port entries. It is told only
        // at the end, so one bad entry does not keep the rest from being read.
        std::optional<runtime::ErrorInfo> error = host::getReportParameters();
        host::ProjectLOAD();
        if (!picturesChecked_) {
            // Told once: the module goes on, and points of the missing kind show no symbol.
            picturesChecked_ = true;
            if (const auto missing = host::firstMissingSymbolPicture()) {
                host::moduleFlags.missingPicturesTold = true;
                ui::msgBox("The pictures folder " + host::picturesPath + " lacks " + *missing +
                               ": the graphs draw the points it stands for without a symbol.",
                           ui::mb::Exclamation, host::kApplicationTitle);
            }
        }
        host::readInitializationFile();
        auto& ports = host::instrumentPorts;
        ports.analyzerPort = readPort("Analyzer Port", error);
        ports.audiometerPort = readPort("Audiometer Port", error);
        // The two instruments must not share a port, so the analyzer moves to the next one: if
        // both are 0, it gets 1. At the top there is no next: if both are 254, it gets 253. The
        // change is made in memory and not written to the file here.
        if (ports.analyzerPort == ports.audiometerPort)
            ports.analyzerPort = ports.analyzerPort + 1 == 255 ? ports.analyzerPort - 1 : ports.analyzerPort + 1;
        host::PopPointer();
        // The date menu shows the format now in effect.
        checkDateFormatItem();
        if (error) host::showErrorMessage("initializePROGRAM_ERR: ", false, 0, *error);
    } catch (...) {
        host::showErrorMessage("initializePROGRAM_ERR: ", false, 0);
    }
}

// An unknown format becomes kDateFormats[3], in memory only. This runs before the settings are
// read, so initializePROGRAM ticks the menu again afterwards for the format then in effect.
void ZAMAudiometerUDMain::selectDateFormat() {
    try {
        int index = dateFormatIndex(host::generalDateFormat);
        if (index < 0) {
            host::generalDateFormat = kDateFormats[3];
            index = 3;
        }
        for (auto* item : mnuYear) item->setChecked(false);
        mnuYear.at(index)->setChecked(true);
    } catch (...) {
        host::showErrorMessage("selectDateFormat_ERR: ", false, 0);
    }
}

// With an unknown format the index is -1, no item matches and the whole menu is left without a
// tick.
void ZAMAudiometerUDMain::checkDateFormatItem() {
    const int index = dateFormatIndex(host::generalDateFormat);
    for (int i = 0; i < 6; ++i) mnuYear[i]->setChecked(i == index);
}

// Each step runs in its own try block, so a failure in one does not stop those after it. An index
// outside 0 to 5 ticks nothing, as at() throws, but still selects format 3.
void ZAMAudiometerUDMain::mnuYear_Click(int index) {
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([&] {
        for (auto* item : mnuYear) item->setChecked(false);
    });
    // Choosing the item that is already ticked makes Qt clear its tick; this sets it again.
    step([&] { mnuYear.at(index)->setChecked(true); });
    step([&] { host::generalDateFormat = kDateFormats[index >= 0 && index <= 5 ? index : 3]; });
    step([&] { host::writeINIValue(host::iniFilePath, "Dorvik System", "General Date Format", host::generalDateFormat); });
}

void ZAMAudiometerUDMain::showHelp() {
    host::openHelpGENERAL(static_cast<intptr_t>(winId()), host::helpFilePath, 0, 37);
}

void ZAMAudiometerUDMain::mnuAbout_Click() { showAboutFrm(this); }

void ZAMAudiometerUDMain::mnuPrintSettings_Click() { reports::GetPrintSetup(nullptr, 0); }

// The removed action is let go before a new session is opened in the loaded window; without a
// window that is all that happens. The callers look at the action through a reference to this same
// pointer, which is null afterwards, so they must not use it after this call.
void ZAMAudiometerUDMain::dropRemovedAction() {
    auto& s = host::noahSession;
    s.currentAudiogramAction.reset();
    if (host::moduleFlags.mainFormLoaded) seams_.noah.openNEWAudioSession(host::audiometerSettings.showLatestAudiogram);
}

// Noah's two arguments are not used. The current action decides by itself: it is dropped if its
// number is 0 and its data type has code 1.
void ZAMAudiometerUDMain::ModSvr_ActionRemoved(int32_t, int32_t) {
    try {
        const auto& a = host::noahSession.currentAudiogramAction;
        if (!a || a->number() != 0) return;
        const auto type = a->DataType();
        if (type && type->code() == 1) dropRemovedAction();
    } catch (...) {
        host::showErrorMessage("ModSvr_ActionRemoved_ERR: ", false, 0);
    }
}

void ZAMAudiometerUDMain::ModSvr_SessionRemoved(int32_t index) {
    try {
        const auto& a = host::noahSession.currentAudiogramAction;
        if (!a) return;
        // A removed action belongs to no session any more: then its number and type decide.
        const auto session = a->session();
        // An action that still belongs to a session with another index is not concerned and stays.
        if (session && session->info()->property("index") != index) return;
        if (a->number() != 0) return;
        const auto type = a->DataType();
        if (type && type->code() == 1) dropRemovedAction();
    } catch (...) {
        // Silent by design.
    }
}

void ZAMAudiometerUDMain::ModSvr_ClientUpdated() {}

// Both values are the answer to Noah: 1 allows closing and 0 refuses it. The window goes first
// because it may ask the user and stay open, and the ports are closed only when it is gone. With
// no window loaded, the ports are closed at once and the answer is yes.
void ZAMAudiometerUDMain::ModSvr_SafeToClose(int16_t& a, int16_t& b) {
    try {
        if (host::moduleFlags.mainFormLoaded && mainWindow_) {
            unloadForClose(*mainWindow_);
            if (host::audiometerSettings.saveSettingsOnExit && !host::setAudioEnvironment())
                host::reportFailedSettingsWrite("ModSvr_SafeToClose_ERR: ");
            // The user kept the window: not safe, and its ports stay open.
            if (host::moduleFlags.mainFormLoaded) {
                a = 0;
                b = 0;
                return;
            }
        }
        const auto& ports = host::instrumentPorts;
        seams_.link.closeInstrumentPort(ports.analyzerPort);
        seams_.link.closeInstrumentPort(ports.audiometerPort);
        a = 1;
        b = 1;
    } catch (...) {
        host::showErrorMessage("ModSvr_SafeToClose_ERR: ", false, 0);
    }
}

void ZAMAudiometerUDMain::UserDocument_Resize() {
    auto* panel = SSPanel1;
    const int width = centralWidget()->width();
    int left = 0;
    // Centres the panel: a width of 420 leaves 60 beside its 360 and puts it at 30. Halves go to
    // the even number, so a width of 365 gives 2. In a narrower window the panel stays at 0 and
    // keeps its left edge visible.
    if (width > panel->width())
        left = static_cast<int>(runtime::roundHalfEven(static_cast<double>(width - panel->width()) / 2));
    panel->move(left, panel->y());
}

void ZAMAudiometerUDMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    UserDocument_Resize();
}

void ZAMAudiometerUDMain::closeEvent(QCloseEvent* event) {
    // Noah closes the module: main asks whether it is safe and ends it itself.
    event->ignore();
    // Without a handler in onHostClose the request to close has no effect.
    if (onHostClose) onHostClose();
}

void ZAMAudiometerUDMain::UserDocument_Terminate() {
    try {
        // After a closing that ModSvr_SafeToClose has allowed, the window is gone, its settings
        // are dealt with and the ports are closed, so this block is skipped and only the Noah
        // objects remain to be released.
        if (host::moduleFlags.mainFormLoaded && mainWindow_) {
            // Unload first: its release has to reach the audiometer through the open port.
            unloadForClose(*mainWindow_);
            if (host::audiometerSettings.saveSettingsOnExit && !host::setAudioEnvironment())
                host::reportFailedSettingsWrite("ZALinkActXExeMain_Terminate_ERR: ", true);
            const auto& ports = host::instrumentPorts;
            seams_.link.closeInstrumentPort(ports.audiometerPort);
            seams_.link.closeInstrumentPort(ports.analyzerPort);
        }
        auto& s = host::noahSession;
        s.currentAudiogramAction.reset();
        moduleConnection.reset();
        s.noahModuleServer.reset();
        // The handlers are cleared while the server is still held: another owner could keep it
        // alive, and its events would then reach an object that has ended.
        if (ModSvr) ModSvr->events = {};
        ModSvr.reset();
        terminated_ = true;
    } catch (...) {
        host::showErrorMessage("ZALinkActXExeMain_Terminate_ERR: ", true, 0);
    }
}

void ZAMAudiometerUDMain::loadMainWindow() {
    // There is one main window at a time; a second call keeps the existing one and does not run
    // Form_Load again.
    if (mainWindow_) return;
    mainWindow_ = new window::frmvelaud(seams_);
    wireMq7Window(mainWindow_);
    // Runs when the window unloads itself, so its own code may still be on the stack; deleteLater
    // waits until that has returned. The pointer is cleared first, and the next opening creates a
    // fresh window.
    mainWindow_->onUnloaded = [this] {
        auto* w = mainWindow_;
        mainWindow_ = nullptr;
        wireMq7Window(nullptr);
        if (w) w->deleteLater();
    };
    // Comes last, so that a window unloading itself during its loading finds the handler above in
    // place.
    mainWindow_->Form_Load();
}

void ZAMAudiometerUDMain::showMainWindow() {
    // No window is left if it was unloaded while loading.
    if (!mainWindow_) return;
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

} // namespace zam::app
