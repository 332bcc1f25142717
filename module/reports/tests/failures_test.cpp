// A report with a failed part prints nothing and tells it once, in the failing part's words.
#include "report_fixture.h"

#include "audiogram/flex_grid.h"
#include "reports/blocks.h"
#include "reports/drivers.h"
#include "reports/page_helpers.h"
#include "host/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace zam::reports {
namespace {

using test::ReportTest;
using Failures = ReportTest;

// Each block's trap text on a failure of its first operation; the job is marked, the block's
// page prints nothing, and a second block on the failed page neither draws nor reports.
TEST_F(Failures, EachBlockReportsInItsOwnWords) {
    audiogram::FlexGridModel small("CrvGrid2", 5, 7, 1, 1);
    struct Case {
        const char* block;
        std::function<void(ReportPage&)> run;
        const char* message;
    };
    ReportContext& c = reportContext();
    const std::vector<Case> cases = {
        {"header", [](ReportPage& p) { SetGenericGraphHeader1(p, "a", "b"); }, "SetGenericGraphHeader1_Error: Out of memory"},
        {"audiograms header", [&](ReportPage& p) { SetAudGraphHeader1(p, c); }, "SetAudGraphHeader1_Error: Out of memory"},
        {"curve data", [&](ReportPage& p) { PrnAudCrvData_New(p, grids.CrvGrid2, grids.CrvGrid1); },
         "PrnAudCrvData_New_Error: 7. Out of memory"},
        {"sound field", [&](ReportPage& p) { PrnAudSF_New(p, grids.Grid3, c.texts, realEar); },
         "PrnAudSF_New_ERROR: 7. Out of memory"},
        {"one-page frame", [&](ReportPage& p) { PrnOnePageAudGraphlines(p, c); },
         "PrnOnePageAudGraphlines_ERR: 7. Out of memory"},
        {"speech frame", [&](ReportPage& p) { PrnSpeechAudiogramGraphLines(p, c); },
         "PrnSpeechAudiogramGraphLines_ERR: 7. Out of memory"},
        {"audiograms frames", [&](ReportPage& p) { PrnAudGraphlines_1_New(p, c); },
         "PrnAudGraphlines_1_New_ERR: 7. Out of memory"},
        {"text", [](ReportPage& p) { int16_t m = 0; GeneralTextPrint(p, "t", 900, 900, m); },
         "GeneralTextPrint_ERR: 7. Out of memory"},
    };
    // Each case starts with an empty message list and a page of its own, since a failed page stays
    // failed and would silence the next block.
    for (const Case& k : cases) {
        printerFixture.ui.messages().shown.clear();
        ReportPage page(printerFixture.printer);
        // The refusal is set before the block runs, so operation 1 is the block's own first one.
        // The same error goes to every case: the two headers are expected to leave its number out,
        // the other blocks to put "7. " before the text.
        page.refuseOperation(1, runtime::Error(7, "Out of memory"));
        k.run(page);
        EXPECT_TRUE(page.failed()) << k.block;
        // The count is taken after the failure, so the check below measures only what the two
        // later blocks add to the record.
        const size_t drawn = page.operations().size();
        PrnAudCrvData_New(page, grids.CrvGrid2, grids.CrvGrid1);
        SetGenericGraphHeader1(page, "a", "b");
        EXPECT_EQ(page.operations().size(), drawn) << k.block;
        // Comparing whole vectors checks the number of messages as well as the text: a report from
        // either later block would make the list longer.
        EXPECT_EQ(messages(), std::vector<std::string>{k.message}) << k.block;
        EXPECT_FALSE(page.endDoc()) << k.block;
    }
    // A grid with fewer rows than the 13 frequencies: the error with its number.
    printerFixture.ui.messages().shown.clear();
    // No refusal is set on this page; the error comes from the block itself when it is given the
    // short grid.
    ReportPage page(printerFixture.printer);
    PrnAudCrvData_New(page, small, grids.CrvGrid1);
    // This has to stop the test on a mismatch, because the next line reads element 0.
    ASSERT_EQ(messages().size(), 1u);
    // rfind with position 0 can match only at the start, so the result 0 means the text begins
    // with the block's name and 381. The words after the number are left open.
    EXPECT_EQ(messages()[0].rfind("PrnAudCrvData_New_Error: 381. ", 0), 0u) << messages()[0];
    EXPECT_FALSE(page.endDoc());
    EXPECT_TRUE(nothingWritten());
}

// A driver step that fails gives the driver's text; the printer's error its message; a failed
// header stops the report with one message. None leaves a PDF.
TEST_F(Failures, DriversDiscardTheJobAndTellOnce) {
    withClient("Ann", "Lee");
    const std::string printer =
        "There is a problem with your windows system printer settings. Please check your printer settings.";
    struct Case {
        const char* what;
        std::function<bool()> driver;
        // The position decides whose words are expected: in PrnNumericDataReport a refusal at
        // operation 3 gives the driver's PrnAudio1_Error, and one at 7 gives the header's
        // SetGenericGraphHeader1_Error.
        int refuseAt; // 0: none
        std::function<void()> arrange;
        std::string message; // a prefix
    };
    const std::vector<Case> cases = {
        {"numeric scale", PrnNumericDataReport, 3, {}, "PrnAudio1_Error: Out of memory"},
        {"numeric header", PrnNumericDataReport, 7, {}, "SetGenericGraphHeader1_Error: Out of memory"},
        {"numeric end", PrnNumericDataReport, 0, [&] { printerFixture.printer->failNextEnd = true; }, printer},
        {"one-page scale", printAUDIOOnePage, 3, {}, "printAUDIOOnePage_ERR: Out of memory"},
        {"one-page client", printAUDIOOnePage, 0, [&] { server->hooks().failCurrentClient = true; },
         "printAUDIOOnePage_ERR: The current client cannot be read"},
        {"speech scale", PrintSpeechAudiograms, 3, {}, "PrintSpeechAudiograms_ERR: Out of memory"},
        {"speech client", PrintSpeechAudiograms, 0, [&] { server->hooks().failCurrentClient = true; },
         "PrintSpeechAudiograms_ERR: The current client cannot be read"},
        {"audiograms orientation", PrnAudGraph_1, 2, {}, "PrnAudGraph_1_Error: Out of memory"},
        {"audiograms end", PrnAudGraph_1, 0, [&] { printerFixture.printer->failNextEnd = true; }, printer},
    };
    for (const Case& k : cases) {
        printerFixture.ui.messages().shown.clear();
        // This flag is put back by hand, or a client case would spoil the ones after it.
        // failNextEnd gets no such reset: the report after the loop must succeed right after the
        // last case sets it, so the test relies on one failed end using it up.
        server->hooks().failCurrentClient = false;
        if (k.arrange) k.arrange();
        // The drivers make their pages themselves, so the refusal can reach a page only through
        // this hook. It refers to locals of the test and must be cleared before they go.
        reportContext().onNewPage = [&](ReportPage& p) {
            if (k.refuseAt) p.refuseOperation(k.refuseAt, runtime::Error(7, "Out of memory"));
        };
        EXPECT_FALSE(k.driver()) << k.what;
        EXPECT_EQ(messages(), std::vector<std::string>{k.message}) << k.what;
        EXPECT_TRUE(nothingWritten()) << k.what;
        // Either an empty folder or the absence of job 1's file is enough; other files in the
        // folder do not fail the case.
        EXPECT_TRUE(std::filesystem::is_empty(printerFixture.dir.path()) ||
                    !std::filesystem::exists(printerFixture.printer->pathOf(1)))
            << k.what;
        // A failure path that leaves the pointer depth changed is caught here, in the case that
        // caused it, and not in a later one.
        EXPECT_EQ(host::PointerDepth(), -1) << k.what;
    }
    reportContext().onNewPage = nullptr;
    server->hooks().failCurrentClient = false;
    // After the failures the next report prints.
    printerFixture.ui.messages().shown.clear();
    EXPECT_TRUE(PrnNumericDataReport());
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace zam::reports
