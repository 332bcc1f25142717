/*
 * Checks how errors are shown and how the stack of mouse pointers behaves, with a scripted user
 * interface that records messages and pointer changes. The two belong together because an error
 * report also empties the pointer stack.
 */
#include "host/error_report.h"
#include "host/paths.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host = zam::host;
namespace rt = zam::runtime;
namespace ui = zam::ui;

namespace {

// The title is set before each test because the captions are compared with it. The stack outlives
// a test, so it is reset afterwards.
class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override { host::moduleTitle = host::kModuleTitle; }
    void TearDown() override { host::ResetPointer(); }
    ui::ScriptedUi doubles;
};

struct ReportCase {
    const char* text;
    bool withNumber;
    int16_t buttons;
    const char* shown;
};
// Found by GoogleTest through its name; it makes a failing case print the expected text.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.shown; }

class ErrorReportText : public ErrorReport, public ::testing::WithParamInterface<ReportCase> {};

// No error is passed, so the report has to be made inside the handler, from the exception being
// handled.
TEST_P(ErrorReportText, ShowsTextNumberAndDescriptionUnderTheTitle) {
    const auto& c = GetParam();
    try {
        rt::raise(91, "D");
    } catch (...) {
        host::showErrorMessage(c.text, c.withNumber, c.buttons);
    }
    ASSERT_EQ(doubles.messages().shown.size(), 1u);
    EXPECT_EQ(doubles.messages().shown[0].text, c.shown);
    EXPECT_EQ(doubles.messages().shown[0].style, c.buttons);
    EXPECT_EQ(doubles.messages().shown[0].caption, "KORVA NOAH Audiometer Module");
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorReportText,
                         ::testing::Values(ReportCase{"openNEWAction_ERR: ", true, 0, "openNEWAction_ERR: 91. D"},
                                           ReportCase{"openNEWAction_ERR: ", false, 0, "openNEWAction_ERR: D"},
                                           ReportCase{"GetDSLEnvironment: ", true, 48, "GetDSLEnvironment: 91. D"}));

// A standard exception gets a number and description of its own: out_of_range becomes 9, and its
// text "index" is not shown.
TEST_F(ErrorReport, StandardFailuresCarryTheRunTimeNumbers) {
    try {
        throw std::out_of_range("index");
    } catch (...) {
        host::showErrorMessage("x_ERR: ", true);
    }
    EXPECT_EQ(doubles.messages().shown.at(0).text, "x_ERR: 9. Subscript out of range");
}

using PointerStack = ErrorReport;

// The depth is the index of the top entry: -1 when empty, 1 after two pushes. Each push and each
// pop that finds an entry sets the pointer once, which makes four changes; the last pop adds none.
TEST_F(PointerStack, NestedPushesRestoreInOrder) {
    doubles.pointer().set(ui::pointer::Cross); // the pointer before the first push
    doubles.pointer().history.clear();
    host::PushBusyPointer();
    host::PushArrowPointer();
    EXPECT_EQ(host::PointerDepth(), 1);
    host::PopPointer();
    host::PopPointer();
    EXPECT_EQ(doubles.pointer().history,
              (std::vector<int16_t>{ui::pointer::Hourglass, ui::pointer::Arrow, ui::pointer::Hourglass, ui::pointer::Cross}));
    EXPECT_EQ(host::PointerDepth(), -1);
    host::PopPointer(); // empty stack: harmless
    EXPECT_EQ(doubles.pointer().current(), ui::pointer::Cross);
    EXPECT_EQ(doubles.pointer().history.size(), 4u);
}

// Here the error is handed over, so no exception is needed.
TEST_F(PointerStack, ErrorReportEmptiesTheStack) {
    for (int i = 0; i < 3; ++i) host::PushBusyPointer();
    EXPECT_EQ(host::PointerDepth(), 2);
    host::showErrorMessage("x_ERR: ", false, 0, rt::ErrorInfo{5, "E", ""});
    EXPECT_EQ(host::PointerDepth(), -1);
    EXPECT_EQ(doubles.pointer().current(), ui::pointer::Default);
    host::PopPointer();
    EXPECT_EQ(doubles.pointer().current(), ui::pointer::Default);
}

// Unwinding destroys busy before the handler runs, so the stack is already empty afterwards.
TEST_F(PointerStack, BusyScopePopsOnEveryExit) {
    try {
        host::BusyPointer busy;
        EXPECT_EQ(doubles.pointer().current(), ui::pointer::Hourglass);
        throw rt::Error(6);
    } catch (...) {
    }
    EXPECT_EQ(host::PointerDepth(), -1);
    EXPECT_EQ(doubles.pointer().current(), ui::pointer::Default);
}

} // namespace
