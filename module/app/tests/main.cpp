// The module program's tests run the program's event loop (app::runModule) and drive it from its
// callbacks. A failed assertion there returns from one callback while the loop, and any tone
// hold or box under way, goes on: the program would wait for a pointer, an answer or a close that
// never comes. So a failure while an event loop runs ends the test process at once, after gtest
// has printed it.
#include "program_session.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class EndAtAFailureInTheLoop : public ::testing::EmptyTestEventListener {
    // Kept at the start: gtest holds its own lock while it reports a result.
    void OnTestStart(const ::testing::TestInfo& test) override {
        name_ = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || !qApp || QThread::currentThread() != qApp->thread()) return;
        if (QThread::currentThread()->loopLevel() == 0) return; // the test's own code: it goes on
        std::fflush(stdout);
        std::fprintf(stderr, "[  FAILED  ] %s: ended at this failure, inside the program's event loop\n",
                     name_.c_str());
        std::fflush(stderr);
        zam::apptest::stopSimulatorProcesses();
        std::_Exit(1); // no unwinding through the loop, the windows or the holds
    }

    std::string name_;
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // After the default printer, which has shown the failure by then.
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndAtAFailureInTheLoop);
    return RUN_ALL_TESTS();
}
