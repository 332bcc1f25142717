// The program tests' harness: a failure inside the event loop ends the run at once with its
// message, instead of leaving the loop to wait for what the failed test would have done. Tried
// on this test program itself, as a process of its own (gtest's death tests would silence the
// listener that ends the run).
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Run only from the test below.
TEST(ProgramHarness, DISABLED_AFailureInsideALoopThatNothingQuits) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { ADD_FAILURE() << "a planted failure"; });
    loop.exec();
}

TEST(ProgramHarness, AFailureInsideTheEventLoopEndsTheRunWithItsMessage) {
    // Bounded: a harness that lets the loop go on fails here, not hangs.
    const std::string command = "timeout 60 /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_also_run_disabled_tests"
                                " --gtest_filter=ProgramHarness.DISABLED_AFailureInsideALoopThatNothingQuits 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (const size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("a planted failure"), std::string::npos) << out;
    EXPECT_NE(out.find("AFailureInsideALoopThatNothingQuits: ended at this failure, inside the program's event loop"),
              std::string::npos)
        << out;
}

} // namespace
