// korva-sim as a user runs it: the device folder, what stands at COM<n>, a
// second simulator on the same port, and where its help goes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One korva-sim process, its standard output and error kept in files.
class Sim {
public:
    Sim(const zam::testing::TempDir& scratch, std::vector<std::string> args) {
        // Counts across all Sim objects, so several simulators in one scratch folder never share
        // an output file.
        static int serial = 0;
        const std::string tag = std::to_string(++serial);
        out_ = scratch / ("out" + tag);
        err_ = scratch / ("err" + tag);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The program path becomes argv[0]. It goes in before the pointers are taken, because argv
        // points into the strings of args and inserting later would leave those pointers stale.
        args.insert(args.begin(), KORVA_SIM_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KORVA_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Sim() {
        // A process already reaped is left alone, since its pid may by then belong to another. One
        // still running is killed and then waited for, so a test that stops early leaves no
        // simulator or zombie behind.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    // The wait status once the program has ended, or nothing after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The status is kept because a process can be reaped only once; later calls return it at
        // once. WNOHANG makes waitpid return 0 while the program runs, and the deadline is looked
        // at only after that check, so even a zero limit polls once.
        while (!status_) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = st;
            else if (std::chrono::steady_clock::now() > end)
                break;
            else
                std::this_thread::sleep_for(5ms);
        }
        return status_;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    std::string out() const { return slurp(out_); }
    std::string err() const { return slurp(err_); }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    fs::path out_, err_;
};

// Waits until the program reports its port on standard output.
bool reported(const Sim& sim, std::chrono::milliseconds limit = 10s) {
    // Polls the captured output, so a program that ends without reporting still costs the full
    // limit before this returns false.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (sim.out().find("korva-sim: ") == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A timeout and a death by signal both give -1, which no real exit code (0 to 255) can equal.
// Expecting 0 after SIGTERM therefore also checks that the program handled the signal and left by
// itself.
int exitCode(const std::optional<int>& status) { return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1; }

// Members initialise in order, so scratch must stay ahead of the paths built from it. The device
// folder is only named here, not created; each test decides whether it exists beforehand.
class KorvaSimProgram : public ::testing::Test {
protected:
    zam::testing::TempDir scratch;
    fs::path dev = scratch / "com";
    fs::path com3 = dev / "COM3";
};

TEST_F(KorvaSimProgram, MakesAMissingDeviceFolderButNotItsParents) {
    {
        Sim sim(scratch, {"--port", "3", "--dir", dev.string()});
        ASSERT_TRUE(reported(sim)) << sim.err();
        EXPECT_TRUE(fs::is_symlink(com3));
        sim.signal(SIGTERM);
        EXPECT_EQ(exitCode(sim.wait()), 0);
        // symlink_status looks at the link itself. A plain exists would follow it and report a
        // dangling link as gone, hiding a failed cleanup.
        EXPECT_FALSE(fs::exists(fs::symlink_status(com3)));
    }
    // Two levels are absent here, against one above: the program must exit with 1, name the folder
    // and create neither level.
    const fs::path deep = scratch / "missing" / "com";
    Sim sim(scratch, {"--port", "3", "--dir", deep.string()});
    EXPECT_EQ(exitCode(sim.wait()), 1);
    EXPECT_NE(sim.err().find(deep.string()), std::string::npos) << sim.err();
    EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST_F(KorvaSimProgram, ARegularFileAtTheNameIsLeftAndRefused) {
    fs::create_directory(dev);
    const std::string notes = "a user's file, not a port\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // simulator starts.
    std::ofstream(com3, std::ios::binary) << notes;
    Sim sim(scratch, {"--port", "3", "--dir", dev.string()});
    EXPECT_EQ(exitCode(sim.wait()), 1);
    EXPECT_NE(sim.err().find(com3.string()), std::string::npos) << sim.err();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(com3)));
    EXPECT_EQ(slurp(com3), notes);
}

TEST_F(KorvaSimProgram, ASecondSimulatorOnOnePortIsRefusedAndTheFirstKeepsItsLink) {
    Sim first(scratch, {"--port", "3", "--dir", dev.string()});
    ASSERT_TRUE(reported(first)) << first.err();
    // The link's target is remembered, so a link that the second simulator replaced with its own
    // would show up as a different path.
    const fs::path link = fs::read_symlink(com3);
    {
        Sim second(scratch, {"--port", "3", "--dir", dev.string()});
        EXPECT_EQ(exitCode(second.wait()), 1);
        EXPECT_NE(second.err().find(com3.string()), std::string::npos) << second.err();
    }
    EXPECT_EQ(fs::read_symlink(com3), link);
    // This exists follows the link, so it holds only while the target is still there.
    EXPECT_TRUE(fs::exists(com3)) << "the first simulator's pty went away";

    // Killed, the first leaves its link behind: the next simulator replaces it.
    first.signal(SIGKILL);
    // Reaping the first simulator makes sure it has ended before the next one tries the same port.
    first.wait();
    Sim next(scratch, {"--port", "3", "--dir", dev.string()});
    ASSERT_TRUE(reported(next)) << next.err();
    EXPECT_TRUE(fs::exists(com3));
    next.signal(SIGINT);
    EXPECT_EQ(exitCode(next.wait()), 0);
}

TEST_F(KorvaSimProgram, HelpGoesToStandardOutputAndABadArgumentToStandardError) {
    Sim help(scratch, {"--help"});
    // Each run checks both streams: the usage text must appear on the expected one and the other
    // must stay empty.
    EXPECT_EQ(exitCode(help.wait()), 0);
    EXPECT_NE(help.out().find("usage: korva-sim"), std::string::npos);
    EXPECT_EQ(help.err(), "");

    Sim bad(scratch, {"--port", "999"});
    // Bad arguments and scripts end with 2, while a port that can't be set up ends with 1 in the
    // tests above.
    EXPECT_EQ(exitCode(bad.wait()), 2);
    EXPECT_NE(bad.err().find("usage: korva-sim"), std::string::npos);
    EXPECT_EQ(bad.out(), "");
}

TEST_F(KorvaSimProgram, AScriptNeedsAModelAndAFaultyOneIsRefusedByLine) {
    const fs::path script = scratch / "test.script";
    std::ofstream(script) << "set 8 1000 4000 0 1\nafter 2 jump\n";
    Sim noModel(scratch, {"--dir", dev.string(), "--script", script.string()});
    EXPECT_EQ(exitCode(noModel.wait()), 2);
    EXPECT_NE(noModel.err().find("--model"), std::string::npos) << noModel.err();

    Sim faulty(scratch, {"--dir", dev.string(), "--model", "tax100", "--script", script.string()});
    EXPECT_EQ(exitCode(faulty.wait()), 2);
    EXPECT_NE(faulty.err().find("line 2"), std::string::npos) << faulty.err();
    // No port is given in this test, so COM1 is the name checked: a refused script must not leave
    // even a dangling link there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dev / "COM1")));

    // Opening the stream again truncates the file, leaving just the valid first line, so the same
    // arguments must now start the simulator.
    std::ofstream(script) << "set 8 1000 4000 0 1\n";
    Sim good(scratch, {"--dir", dev.string(), "--model", "tax100", "--script", script.string()});
    ASSERT_TRUE(reported(good)) << good.err();
    good.signal(SIGTERM);
    EXPECT_EQ(exitCode(good.wait()), 0);
}

} // namespace
