/*
 * Stands in for the main window's neighbours in tests: four fake seams write their calls as text
 * into one shared log, so a test can check the order of calls across seams. Settable fields decide
 * what the fakes answer, and a call named in the log raises an error instead of returning. The
 * listening fake also runs real procedures over a view of the window once one is attached. A
 * fixture gives each test its own module folder and puts the host's global state back before the
 * test begins.
 */
#pragma once
// Recording fakes of the main window's neighbours and a module folder for window tests.
#include "window/seams.h"
#include "window/tax_panel_view.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "runtime/error.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zam::window::fakes {

// Every call of every fake, in order; `failAt` names a call that raises instead.
struct CallLog {
    // The log entry is the method name followed by its arguments, such as "closeInstrumentPort 2".
    std::vector<std::string> calls;
    std::string failAt;
    // The entry is stored before the check, so a call that raises still shows in the log. The
    // match is on the whole text, arguments included: "closeInstrumentPort" alone would not stop
    // "closeInstrumentPort 2".
    void add(const std::string& call) {
        calls.push_back(call);
        if (!failAt.empty() && call == failAt) runtime::raise(5, "injected failure of " + call);
    }
    bool has(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

struct FakeLink : LinkSeam {
    explicit FakeLink(CallLog& l) : log(l) {}
    CallLog& log;
    bool connected = false;
    bool isAudiometerConnected() override { log.add("isAudiometerConnected"); return connected; }
    void releaseAudiometer() override { log.add("releaseAudiometer"); }
    void clearVORPClientInfo() override { log.add("clearVORPClientInfo"); }
    int16_t closeInstrumentPort(int16_t port) override {
        log.add("closeInstrumentPort " + std::to_string(port));
        return 0;
    }
    void getAUDControlPanelFromRegistery() override { log.add("getAUDControlPanelFromRegistery"); }
    void setAUDControlPanelToRegistery() override { log.add("setAUDControlPanelToRegistery"); }
    void getAUDControlPanelFromRegisteryVORP() override { log.add("getAUDControlPanelFromRegisteryVORP"); }
    void setAUDControlPanelToRegisteryVORP() override { log.add("setAUDControlPanelToRegisteryVORP"); }
};

struct FakeNoahSession : NoahSessionSeam {
    explicit FakeNoahSession(CallLog& l) : log(l) {}
    CallLog& log;
    bool saveResult = true;
    bool openResult = true;
    std::vector<int16_t> openedFormats; // format of each action handed to openExistingAudioSession
    void openNEWAudioSession(bool showLatest) override {
        log.add(std::string("openNEWAudioSession ") + (showLatest ? "true" : "false"));
    }
    // When failAt names this call, add raises first and no format is recorded. A null action or
    // one without a data type is recorded as 0, which keeps one entry for each call that gets past
    // the log.
    bool openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly) override {
        log.add(std::string("openExistingAudioSession ") + (publicOnly ? "true" : "false"));
        openedFormats.push_back(action && action->DataType() ? action->DataType()->Format() : 0);
        return openResult;
    }
    bool saveAudioSession() override {
        log.add("saveAudioSession");
        return saveResult;
    }
    void resetRECDREDDValues() override { log.add("resetRECDREDDValues"); }
};

struct FakeGraphics : GraphicsSeam {
    explicit FakeGraphics(CallLog& l) : log(l) {}
    CallLog& log;
    // OLE colours hold red in the low byte, so 0x0000FF is pure red and 0xFF0000 in the other list
    // is pure blue.
    std::vector<audiogram::OleColor> right{0x0000FFu, 0x0000C0u, 0x000080u, 0x800080u, 0x008000u, 0x404040u};
    std::vector<audiogram::OleColor> left{0xFF0000u, 0xC00000u, 0x800000u, 0x808000u, 0x008080u, 0x202020u};
    std::vector<audiogram::OleColor> LoadCurveColors(int16_t kind) override {
        log.add("LoadCurveColors " + std::to_string(kind));
        // Kind 17 selects the right list; every other value gets the left one.
        return kind == 17 ? right : left;
    }
    void placeGraphAxisLabels() override { log.add("placeGraphAxisLabels"); }
    void initCurveTypeSelection() override { log.add("initCurveTypeSelection"); }
    void placeGraphPositionLabels() override { log.add("placeGraphPositionLabels"); }
    void fillAmplitudeList(QComboBox& list, float step) override {
        // The step is cut to its first three characters: 5 is logged as "5.0", 2.5 as "2.5" and 10
        // as "10.".
        log.add("fillAmplitudeList " + list.objectName().toStdString() + " " + std::to_string(step).substr(0, 3));
        list.clear();
        // The step must be positive for the loop to end. A step of 5 gives 25 entries from -10 to
        // 110, and the item data holds the level in tenths, so 2.5 dB is stored as 25.
        for (float level = -10; level <= 110; level += step)
            list.addItem(QString::number(level) + " dB", static_cast<int>(level * 10));
    }
};

// Logs each call; the current-ear update and the panel lists run the listening library's
// procedures over the window, as the app's adapter does.
struct FakeListening : ListeningSeam {
    explicit FakeListening(CallLog& l) : log(l) {}
    CallLog& log;
    // Empty until attachWindow gets a window and again after it gets null; without it the calls
    // below are only logged.
    std::unique_ptr<TaxPanelView> view;
    void attachWindow(frmvelaud* w) override { view = w ? std::make_unique<TaxPanelView>(*w) : nullptr; }
    void updateCurrentEarLabels(int32_t ear) override {
        log.add("updateCurrentEarLabels " + std::to_string(ear));
        if (view) listening::updateCurrentEarLabels(*view, ear);
    }
    void fillFrequencyLevelCombos() override {
        log.add("fillFrequencyLevelCombos");
        if (view) listening::fillFrequencyLevelCombos(*view);
    }
    void taxListClick(int32_t list) override { log.add("taxListClick " + std::to_string(list)); }
    void SSOption1_Click(int32_t index) override { log.add("SSOption1_Click " + std::to_string(index)); }
    void Label2_Click(int32_t index) override {
        log.add("Label2_Click " + std::to_string(index));
        if (view) listening::Label2_Click(*view, index);
    }
    void VORPInitializeFrontPanel() override { log.add("VORPInitializeFrontPanel"); }
    int32_t vorpOutputDestination(int32_t) override { return 1; }
    // Stopping also clears the global loop flag, while starting leaves that flag as it is.
    void setListeningState(bool start) override {
        log.add(std::string("setListeningState ") + (start ? "true" : "false"));
        listening = start;
        if (!start) host::moduleFlags.listeningLoopActive = false;
    }
    // Answers from the flag that setListeningState keeps, without adding a log entry.
    bool listeningToAudiometer() override { return listening; }
    bool listening = false;
};

// The log is declared first because the fakes hold references to it: it is built before them and
// destroyed after them.
struct FakeSeams {
    CallLog log;
    FakeLink link{log};
    FakeNoahSession noah{log};
    FakeGraphics graphics{log};
    FakeListening listening{log};
    WindowSeams seams() { return {link, noah, graphics, listening}; }
};

// A module whose folder is a fresh temporary folder holding the built pictures, with the
// module's state back at its start and the settings of a first start read.
class ModuleFolder : public ::testing::Test {
protected:
    // The folder, its pictures and the cleared globals must be in place before the project load
    // and the settings read at the end. The globals outlive a test, so values from an earlier test
    // in the same process would otherwise remain.
    ModuleFolder() {
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
        host::setModulePaths();
        host::audiometerSettings = {};
        host::symbolPictures = {};
        host::generalDateFormat.clear();
        host::noahSession = {};
        host::moduleFlags.reset();
        host::instrumentPorts = {};
        host::ProjectLOAD();
        host::readInitializationFile();
    }
    // The session is dropped in the body, before the members are destroyed, so its hold on a
    // server ends while the temporary folder still exists.
    ~ModuleFolder() override {
        host::noahSession = {};
        unsetenv("ZAM_HOME");
    }

    // The Noah stand-in over a store in the module folder, as the module server.
    std::shared_ptr<noah::ModuleServer> startNoah() {
        noah::Config config;
        // The counter rises before use: the first store is noah1.sqlite, and a second start in the
        // same test gets noah2.sqlite instead of the first one's data.
        config.databasePath = dir / ("noah" + std::to_string(++stores_) + ".sqlite");
        auto server = std::make_shared<noah::ModuleServer>(config);
        host::noahSession.noahModuleServer = server;
        return server;
    }

    // Saves the widget as a PNG in the build folder when ZAM_SCREENSHOTS is set.
    static void screenshot(QWidget& w, const std::string& name) {
        // Any value turns this on, even an empty one, since only the variable's presence is
        // tested.
        if (!std::getenv("ZAM_SCREENSHOTS")) return;
        w.grab().save(QString::fromStdString(name + ".png"));
    }

    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : ui.messages().shown) out.push_back(m.text);
        return out;
    }

    testing::TempDir dir;
    ui::ScriptedUi ui;

private:
    int stores_ = 0;
};

} // namespace zam::window::fakes
