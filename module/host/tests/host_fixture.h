/*
 * Gives each host test its own program folder and fresh global state. The constructor points
 * ZAM_HOME at a temporary folder, derives the module's paths from it and clears the globals that
 * the loaders fill; a test then prepares the settings file with put, runs host code and compares
 * content or messages.
 */
#pragma once
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// A module whose program folder is a fresh temporary folder, with the scripted message box
// and pointer installed and the settings globals back at their process-start state.
class HostFolder : public ::testing::Test {
protected:
    HostFolder() {
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        // The paths are derived from ZAM_HOME at this call, so the variable must be set first.
        zam::host::setModulePaths();
        zam::host::audiometerSettings = {};
        zam::host::symbolPictures = {};
        zam::host::reportHeaderSettings = {};
        zam::host::showMQ7AudiometerWindow = zam::host::showVORPAudiometerWindow = false;
        zam::host::generalDateFormat.clear();
        zam::host::generalTimeFormat.clear();
        zam::host::printPaperSize = 0;
        zam::host::autoBaudSearch = false;
    }
    ~HostFolder() override { unsetenv("ZAM_HOME"); }

    std::string ini() const { return zam::host::iniFilePath; }
    std::string content() const {
        std::ifstream in(ini(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(const std::string& text) const { std::ofstream(ini(), std::ios::binary) << text; }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : doubles.messages().shown) out.push_back(m.text);
        return out;
    }

    // Members exist before the constructor's body reads the path, and the folder goes last, after
    // doubles.
    zam::testing::TempDir dir;
    zam::ui::ScriptedUi doubles;
};
