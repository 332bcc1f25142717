#pragma once
// The settings windows' home for tests: a module folder, the window's fakes with the redraws
// recorded, a loaded main window, and the file helpers that check what a save wrote.
#include "window/frmvelaud.h"
#include "window_fakes.h"

#include "help/help.h"
#include "host/paths.h"
#include "host/settings_file.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace zam::app::testing {

struct RecordingNoah : window::fakes::FakeNoahSession {
    using FakeNoahSession::FakeNoahSession;
    void refreshDisplayedAudioSession() override { log.add("refreshDisplayedAudioSession"); }
};

struct RecordingGraphics : window::fakes::FakeGraphics {
    using FakeGraphics::FakeGraphics;
    void displayAudioSessionCurves() override { log.add("displayAudioSessionCurves"); }
    void refreshSpeechogramCurves() override { log.add("refreshSpeechogramCurves"); }
};

class SettingsWindows : public window::fakes::ModuleFolder {
protected:
    SettingsWindows() { help::setHelpViewer(helpViewer); }
    ~SettingsWindows() override {
        main.reset();
        help::setHelpViewer(nullptr);
    }

    window::WindowSeams seams() { return {link, noah, graphics, listening}; }
    // The main window, loaded once.
    window::frmvelaud& mainWindow() {
        if (!main) {
            main = std::make_unique<window::frmvelaud>(seams());
            main->Form_Load();
            log.calls.clear();
        }
        return *main;
    }

    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string iniText() const { return fileText(host::iniFilePath); }
    // The lines of one section (without its header), as the file holds them.
    std::string section(const std::string& name) const {
        std::istringstream in(iniText());
        std::string line, out;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line.front() == '[') {
                inside = line == "[" + name + "]";
                continue;
            }
            if (inside && !line.empty()) out += line + "\n";
        }
        return out;
    }
    // The file without one section: what a save of that section must leave as it was.
    std::string withoutSection(const std::string& text, const std::string& name) const {
        std::istringstream in(text);
        std::string line, out;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.front() == '[') inside = line.rfind("[" + name + "]", 0) == 0;
            if (!inside) out += line + "\n";
        }
        return out;
    }

    // Runs `whileShown` once the modal window that `show` opens is up, then closes it by its
    // title bar.
    static void whileModal(const std::function<void()>& show, const std::function<void(QWidget&)>& whileShown) {
        bool ran = false;
        std::function<void()> poll;
        poll = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                QTimer::singleShot(1, poll);
                return;
            }
            ran = true;
            whileShown(*modal);
            modal->close();
        };
        QTimer::singleShot(0, poll);
        show();
        EXPECT_TRUE(ran);
    }

    window::fakes::CallLog log;
    window::fakes::FakeLink link{log};
    RecordingNoah noah{log};
    RecordingGraphics graphics{log};
    window::fakes::FakeListening listening{log};
    std::shared_ptr<help::ScriptedHelpViewer> helpViewer = std::make_shared<help::ScriptedHelpViewer>();
    std::unique_ptr<window::frmvelaud> main;
};

} // namespace zam::app::testing
