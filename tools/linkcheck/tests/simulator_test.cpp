// The built program with the driver library beside it, on a pseudo-terminal,
// against the instrument simulator linked as COM3.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "pty_process.h"
#include "testing/sim_fixture.h"

namespace linkcheck {
namespace {

using testing::PtyProcess;

const std::string program = PCHECK32_PATH;

class LinkCheckSimulatorTest : public zam::testing::SimulatorTest {
protected:
    korva::sim::Simulator& startCom3(bool silent = false)
    {
        korva::sim::Config config;
        config.portIndex = 2;
        config.silent = silent;
        config.identity.version = 620;
        config.identity.machineType = 135;
        config.identity.identityS = 0x00C0FFEE;
        return startSimulator(config);
    }

    static void quit(PtyProcess& p)
    {
        p.send("q");
        const auto status = p.wait();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        const termios after = p.terminalSettings();
        EXPECT_EQ(after.c_lflag, p.initialSettings().c_lflag);
        EXPECT_EQ(after.c_iflag, p.initialSettings().c_iflag);
        EXPECT_TRUE(p.screen().cursorVisible());
    }
};

TEST_F(LinkCheckSimulatorTest, LinkOnCom3IsOperational)
{
    korva::sim::Simulator& sim = startCom3();
    PtyProcess p(program, {"3", "Z"}, {{"PELLAR32_PATH", ""}});
    ASSERT_TRUE(p.waitForText("Success!   The Pellar RS232 communication link on COM 3 is operational."))
        << p.screen().dump();
    EXPECT_TRUE(p.screen().contains("TXA45  Ver 6.20"));
    EXPECT_TRUE(p.screen().contains("S:00C0FFEE"));
    EXPECT_EQ(p.screen().text(12, 4, 5), "V6.10");
    EXPECT_EQ(p.screen().text(12, 7, 9), "9600   QA");
    EXPECT_TRUE(sim.waitForCommand(33, std::chrono::seconds(1)));
    EXPECT_TRUE(sim.waitForCommand(28, std::chrono::seconds(1)));
    quit(p);
    EXPECT_EQ(p.screen().bells(), 0);
}

TEST_F(LinkCheckSimulatorTest, SilentInstrumentShowsTheNoPollError)
{
    startCom3(true);
    PtyProcess p(program, {"3", "Z"}, {{"PELLAR32_PATH", ""}});
    ASSERT_TRUE(p.waitForText("connected and that it has the RS232 option correctly installed."))
        << p.screen().dump();
    EXPECT_TRUE(p.screen().contains("** Error: No Poll being received **"));
    EXPECT_TRUE(p.screen().contains("Not receiving a poll is an indication that the Korva instrument is not"));
    EXPECT_TRUE(p.waitForText("NO POLL"));
    quit(p);
}

TEST_F(LinkCheckSimulatorTest, InstrumentRefusingTheEchoShowsAnIllegalPacket)
{
    korva::sim::Simulator& sim = startCom3();
    sim.setHandler(33, [](const korva::sim::Command&) {
        return std::optional<korva::sim::Reply>(korva::sim::Reply{0xFFFA, {}});
    });
    PtyProcess p(program, {"3", "Z"}, {{"PELLAR32_PATH", ""}});
    ASSERT_TRUE(p.waitForText("the Korva instrument may be failing.")) << p.screen().dump();
    EXPECT_TRUE(p.screen().contains("** Error: Illegal Packet **"));
    EXPECT_FALSE(p.screen().contains("Success!"));
    quit(p);
}

// The instrument goes away (its pseudo-terminal vanishes) and comes back on
// the same port: the tool finds it again without a key. Either the simulator
// hangs up (its link goes too), or the korva-sim program is killed (its link
// stays, dangling) and started again.
class LinkCheckReturningInstrumentTest : public LinkCheckSimulatorTest,
                                         public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<PtyProcess> startProgram()
    {
        auto sim = std::make_unique<PtyProcess>(
            KORVA_SIM_PATH, std::vector<std::string>{"--port", "3", "--dir", deviceDir().string()});
        EXPECT_TRUE(sim->waitForText("korva-sim: ")) << sim->output();
        return sim;
    }

    // The pseudo-terminal behind COM3, held open (never read) so that its number stays taken
    // once its program is killed: a freed number goes to the next terminal that any process
    // opens, tests running side by side included, and the dangling link would lead there.
    class HeldTerminal {
    public:
        explicit HeldTerminal(const std::filesystem::path& link)
            : fd_(::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
        ~HeldTerminal()
        {
            if (fd_ >= 0)
                ::close(fd_);
        }
        HeldTerminal(const HeldTerminal&) = delete;
        HeldTerminal& operator=(const HeldTerminal&) = delete;
        bool held() const { return fd_ >= 0; }

    private:
        int fd_;
    };
};

TEST_P(LinkCheckReturningInstrumentTest, IsFoundWithoutAKey)
{
    const bool killed = GetParam();
    // A loaded machine stretches each of the tool's runs; the vanishing and the return each
    // show only at the end of a run, so the waits are generous.
    constexpr auto kRuns = std::chrono::seconds(80);
    const std::string success = "Success!   The Pellar RS232 communication link on COM 3 is operational.";
    std::unique_ptr<PtyProcess> program;
    std::unique_ptr<HeldTerminal> held;
    korva::sim::Simulator* first = nullptr;
    if (killed) {
        program = startProgram();
        // Before the tool opens the port, which then keeps out other opens.
        held = std::make_unique<HeldTerminal>(deviceDir() / "COM3");
        ASSERT_TRUE(held->held());
    } else {
        first = &startCom3();
    }
    PtyProcess p(PCHECK32_PATH, {"3", "Z"}, {{"PELLAR32_PATH", ""}});
    ASSERT_TRUE(p.waitForText(success, kRuns)) << p.screen().dump();
    if (killed)
        program.reset();  // SIGKILL
    else
        first->hangUp();
    // The run ends and the next one finds no port, so the success line goes.
    ASSERT_TRUE(p.waitForText("** Error: Could not find COM 3 port hardware **", kRuns)) << p.screen().dump();
    EXPECT_FALSE(p.screen().contains(success));
    if (killed)
        program = startProgram();
    else
        startCom3();
    ASSERT_TRUE(p.waitForText(success, kRuns)) << p.screen().dump();
    quit(p);
}

INSTANTIATE_TEST_SUITE_P(Both, LinkCheckReturningInstrumentTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ProgramKilledAndRestarted" : "SimulatorHungUp"; });

TEST_F(LinkCheckSimulatorTest, MissingPortHardware)
{
    startCom3();
    PtyProcess p(program, {"4", "Z"}, {{"PELLAR32_PATH", ""}});
    ASSERT_TRUE(p.waitForText("that the MSDOS program was using in Windows 95.")) << p.screen().dump();
    EXPECT_TRUE(p.screen().contains("** Error: Could not find COM 4 port hardware **"));
    quit(p);
}

} // namespace
} // namespace linkcheck
