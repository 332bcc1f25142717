// The built program on a pseudo-terminal, with the scripted driver library.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "pty_process.h"
#include "testing/temp_dir.h"

namespace linkcheck {
namespace {

using testing::PtyProcess;
namespace fs = std::filesystem;

const std::string program = PCHECK32_PATH;
const std::string fakeDriver = FAKE_DRIVER_PATH;
// Compared as it leaves the pseudo-terminal, hence the carriage return before the newline.
const std::string missingLine = "Error: could not find PELLAR32.DLL\r\n";
// Whichever way the program ends, the prompt starts below the screen.
const std::string belowTheScreen = "\x1b[25;1H\r\n";

// The size is checked first: with a text shorter than the tail the subtraction would wrap around
// and compare would throw.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares the flag words and the two control characters that govern reads without line editing,
// rather than the whole structure.
bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The port is a character because ports above 9 go by letter, C for COM 12. The std::string comes
// first, as adding a char to a bare literal would only move the pointer.
std::string success(char com)
{
    return std::string("Success!   The Pellar RS232 communication link on COM ") + com + " is operational.";
}

// Starts the built program on its own pseudo-terminal with the scripted driver library. The
// terminal settings found at the start are kept in before, so that a test can check at the end
// that the program put them back.
class TerminalTest : public ::testing::Test {
protected:
    std::unique_ptr<PtyProcess> start(const std::vector<std::string>& args,
                                      std::map<std::string, std::string> env = {})
    {
        // emplace leaves an existing entry alone, so a test that passes its own PELLAR32_PATH
        // keeps it.
        env.emplace("PELLAR32_PATH", fakeDriver);
        auto p = std::make_unique<PtyProcess>(program, args, env);
        before = p->initialSettings();
        return p;
    }
    termios before{};
};

TEST_F(TerminalTest, SucceedsThenQuitsAndRestoresTheTerminal)
{
    auto p = start({"3", "Z"});
    ASSERT_TRUE(p->waitForText(success('3'))) << p->screen().dump();
    // Taken while the program runs: keys must arrive one by one and without echo.
    const termios raw = p->terminalSettings();
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
    // Signals from the keyboard stay on, which is what lets Ctrl-C end the program in a later
    // test.
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_FALSE(p->screen().cursorVisible());
    EXPECT_TRUE(p->screen().contains("╔════════════════════╗"));

    p->send("q");
    const auto status = p->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(sameSettings(p->terminalSettings(), before));
    EXPECT_TRUE(p->screen().cursorVisible());
    EXPECT_EQ(p->screen().bells(), 0);
    EXPECT_TRUE(endsWith(p->output(), belowTheScreen));
}

TEST_F(TerminalTest, SuccessRingsTheBell)
{
    // C selects COM 12. There is no Z, so the success rings the bell.
    auto p = start({"C12"});
    ASSERT_TRUE(p->waitForText(success('C')));
    p->send("\x1b");  // Esc alone quits
    const auto status = p->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(p->screen().bells(), 1);
}

TEST_F(TerminalTest, CursorKeysDoNothingAndAPortKeyRestarts)
{
    auto p = start({"3"});
    // Waits until the run is under way, so that the keys arrive in the middle of it.
    ASSERT_TRUE(p->waitForText("Testing Pellar driver operation."));
    // Cursor up and two function keys. Each sequence begins with Esc, which quits when it comes
    // alone, so the program has to take a sequence as a whole and drop it.
    p->send("\x1b[A\x1bOP\x1b[24~");
    p->send("5");
    // Success on COM 5 shows both that the program outlived the sequences and that none of their
    // bytes was left over to be read as a key.
    ASSERT_TRUE(p->waitForText(success('5')));
    p->send("x");
    ASSERT_TRUE(p->wait());
}

TEST_F(TerminalTest, CtrlCEndsTheProgramAndRestoresTheTerminal)
{
    auto p = start({"3"});
    ASSERT_TRUE(p->waitForText("Testing Pellar driver operation."));
    // The terminal turns this byte into SIGINT, as the program leaves ISIG set.
    p->send("\x03");
    const auto status = p->wait();
    ASSERT_TRUE(status);
    // The program dies by the signal itself instead of exiting with a code, so its parent can tell
    // that it was interrupted. The terminal must be restored before that.
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGINT);
    EXPECT_TRUE(sameSettings(p->terminalSettings(), before));
    EXPECT_TRUE(p->screen().cursorVisible());
    EXPECT_TRUE(endsWith(p->output(), belowTheScreen));
}

// Keys from a pipe or a file instead of the terminal: the keys work, and at
// the end of the input the program ends by itself once the run has shown its result.
TEST_F(TerminalTest, KeysFromAPipeOrAFile)
{
    const struct {
        const char* name;
        // Run by /bin/sh, where "$0" is the program's path. The program is the last command of
        // each pipeline, so the shell's exit status is the program's own.
        std::string command;
        std::map<std::string, std::string> env;
        std::string shown;
    } cases[] = {
        {"q from a pipe", "printf q | \"$0\" 3 Z", {}, "Testing for presence of RS232 port hardware."},
        {"a port key, then the end", "printf 5 | \"$0\" 3 Z", {}, success('5')},
        {"nothing at all", "\"$0\" 3 Z </dev/null", {}, success('3')},
        {"a silent instrument", "\"$0\" 3 Z </dev/null", {{"FAKE_PELLAR_SILENT", "1"}},
         "connected and that it has the RS232 option correctly installed."},
        {"no standard input", "\"$0\" 3 Z <&-", {}, success('3')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the case is const and the driver path is still to be added.
        auto env = c.env;
        env.emplace("PELLAR32_PATH", fakeDriver);
        PtyProcess p("/bin/sh", {"-c", c.command, program}, env);
        // Nothing is sent to the terminal here. The wait succeeds only if the program ends by
        // itself.
        const auto status = p.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status) << p.screen().dump();
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        // For the q case just the first step is expected, since that key may end the run before
        // any result.
        EXPECT_TRUE(p.screen().contains(c.shown)) << p.screen().dump();
        EXPECT_TRUE(p.screen().cursorVisible());
        EXPECT_TRUE(sameSettings(p.terminalSettings(), p.initialSettings()));
        EXPECT_TRUE(endsWith(p.output(), belowTheScreen));
    }
}

TEST_F(TerminalTest, OutputPipeClosedEndsTheProgramWithTheTerminalRestored)
{
    // Keys from the terminal, the screen into a pipe whose reader stops early.
    auto p = std::make_unique<PtyProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "\"$0\" 3 Z | head -c 3000 >/dev/null", program},
        std::map<std::string, std::string>{{"PELLAR32_PATH", fakeDriver}});
    // Set by hand, as this process does not come from start().
    before = p->initialSettings();
    // The status is that of head, the last command of the pipeline, so the test checks only that
    // everything ends and not how.
    const auto status = p->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(sameSettings(p->terminalSettings(), before));
}

TEST_F(TerminalTest, SilentInstrumentIsExplained)
{
    // The variable reaches the scripted library through the program's environment and makes its
    // instrument silent.
    auto p = start({"3"}, {{"FAKE_PELLAR_SILENT", "1"}});
    // The message comes first, then the explanation lines.
    ASSERT_TRUE(p->waitForText("connected and that it has the RS232 option correctly installed."))
        << p->screen().dump();
    EXPECT_TRUE(p->screen().contains("Not receiving a poll is an indication that the Korva instrument is not"));
    EXPECT_TRUE(p->screen().contains("** Error: No Poll being received **"));
    p->send("q");
    ASSERT_TRUE(p->wait());
}

TEST_F(TerminalTest, MissingLibraryPrintsTheLineAndItsCauseAndExitsWithOne)
{
    // The library is looked for before anything is drawn: the whole output is the two lines below,
    // without a single cursor sequence.
    auto p = start({"3"}, {{"PELLAR32_PATH", "/nonexistent/libPellar32.so"}});
    const auto status = p->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    // The line as it stands, then the path tried and the loader's reason.
    EXPECT_EQ(p->output(), missingLine +
                               "Tried /nonexistent/libPellar32.so: cannot open shared object file: No such file or "
                               "directory\r\n");
    EXPECT_TRUE(sameSettings(p->terminalSettings(), before));
}

TEST_F(TerminalTest, ALibraryWithoutTheEntryIsExplained)
{
    zam::testing::TempDir dir;
    const fs::path notADriver = dir / "libPellar32.so";
    {
        // The stream is a temporary and closes at the end of the statement, so the text is in the
        // file before the program starts.
        std::ofstream(notADriver) << "not a library";
    }
    auto p = start({"3"}, {{"PELLAR32_PATH", notADriver.string()}});
    ASSERT_TRUE(p->wait());
    // rfind with position 0 tests only the start of the text, so a result of 0 means that the
    // output begins with the line.
    ASSERT_EQ(p->output().rfind(missingLine, 0), 0u) << p->output();
    const std::string second = p->output().substr(missingLine.size());
    // The loader's own reason after the path is not compared. It must be there as one line, which
    // the newline count below checks.
    EXPECT_EQ(second.rfind("Tried " + notADriver.string() + ": ", 0), 0u) << second;
    EXPECT_TRUE(endsWith(second, "\r\n"));
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1);
}

TEST(DriverLoaderTest, TakesTheLibraryBesideTheProgramNeverFromTheSearchPath)
{
    zam::testing::TempDir dir;
    fs::create_directory(dir / "bin");
    fs::create_directory(dir / "elsewhere");
    const fs::path copy = dir / "bin" / "PCheck32";
    // The program is copied without its driver, and the driver goes into the other directory,
    // which the library search path names. The first start must fail all the same.
    fs::copy_file(program, copy);
    fs::copy_file(fakeDriver, dir / "elsewhere" / "libPellar32.so");
    const std::map<std::string, std::string> env = {
        {"PELLAR32_PATH", ""}, {"LD_LIBRARY_PATH", (dir / "elsewhere").string()}};
    {
        PtyProcess p(copy.string(), {"3"}, env, (dir / "elsewhere").string());
        const auto status = p.wait();
        ASSERT_TRUE(status);
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        // The path in the message is the one beside the copied program, which shows where it
        // looked.
        EXPECT_EQ(p.output().rfind(missingLine + "Tried " + copy.parent_path().string() + "/libPellar32.so: ", 0), 0u)
            << p.output();
    }
    // With the driver beside the program the same environment now leads to success, so the missing
    // file was the only reason for the failure above.
    fs::copy_file(fakeDriver, dir / "bin" / "libPellar32.so");
    PtyProcess p(copy.string(), {"3", "Z"}, env);
    ASSERT_TRUE(p.waitForText(success('3')));
    p.send("q");
    const auto status = p.wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace
} // namespace linkcheck
