#pragma once
// The module program's end-to-end tests on the simulated instruments: a fresh module folder
// with the built pictures, the demo client 1234 and a session selected as scripts/run selects
// them, the link library from the build, and the program's state as a fresh process has it.
#include "program_session.h"

#include "host/noah_refs.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zam::apptest {

class DemoClientProgram : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, home.path() / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        freshProgramState();
        tool("create-client 1234 Demo Client 1958-04-23");
        tool("select 1234 " + firstLine(tool("create-session 1234")));
    }
    void TearDown() override {
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        unsetenv("ZAM_HOME");
        freshProgramState();
        SimulatorTest::TearDown();
    }
    std::string tool(const std::string& args) {
        const std::string out =
            run(std::string(NOAH_TOOL) + " --db " + (home.path() / "noah.sqlite").string() + " " + args);
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }

    // The simulated audiometer as COM2, the port a first start names, polling every 100 ms.
    korva::sim::Simulator& startAudiometer() {
        korva::sim::Config c;
        c.portIndex = 1;
        c.pollInterval = std::chrono::milliseconds(100);
        return startSimulator(c);
    }

    // What noah-tool prints first: the number of what it made.
    static std::string firstLine(const std::string& out) { return out.substr(0, out.find_first_of("\r\n")); }

    zam::testing::TempDir home;
};

} // namespace zam::apptest
