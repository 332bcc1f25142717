// The one-page, speech and audiograms drivers: page set-up, shared geometry, report texts and
// the blocks they call in order.
#include "report_fixture.h"

#include "reports/drivers.h"

#include "ui/file_dialog.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace zam::reports {
namespace {

using test::ReportTest;

// One paper's expected numbers: the code goes into host::printPaperSize, the next three are page
// units the drivers must compute, and pdfW and pdfH are the upright sheet in points, 612 by 792
// for Letter.
struct PaperCase {
    int16_t code;
    double graph1Right, speechRight, squareHeight, pdfW, pdfH;
};

class Drivers : public ReportTest, public ::testing::WithParamInterface<PaperCase> {};

// Drops the arguments, so that one comparison checks which blocks ran, how often and in what
// order.
std::vector<std::string> names(const std::vector<BlockCall>& calls) {
    std::vector<std::string> n;
    for (const auto& c : calls) n.push_back(c.name);
    return n;
}

// Runs three drivers in one test, so each also starts from the geometry, texts and printer state
// its predecessor left. The PDFs count up as the reports are printed: 1 is the one-page report, 2
// the speech report, 3 and 4 the audiograms.
TEST_P(Drivers, GeometryAndBlocksInOrder) {
    const PaperCase p = GetParam();
    host::printPaperSize = p.code;
    withClient("Ann", "Lee");
    // A reference, not a copy: after each later report it shows the geometry which that driver has
    // just set.
    const ReportGeometry& g = reportContext().geometry;

    ASSERT_TRUE(printAUDIOOnePage());
    EXPECT_DOUBLE_EQ(g.audGraph1Right, p.graph1Right);
    EXPECT_DOUBLE_EQ(g.speechGraphRight, p.speechRight);
    EXPECT_DOUBLE_EQ(g.audGraph2Right, p.speechRight);
    EXPECT_EQ(reportContext().texts.reportOperator, "Dr. Jane Roe");
    const auto& calls = blockCallLog().calls;
    // This stops the test on a mismatch, because the lines below index the first three calls and
    // read their arguments.
    ASSERT_EQ(names(calls), (std::vector<std::string>{"drawOnePageSpeechAudGRID", "drawOnePageSpeechDiscrGRID",
                                                      "drawOnePageAudioNotes", "PrnOnePageAudCurves", "PrnAudCurve1"}));
    EXPECT_EQ(calls[0].args, (std::vector<double>{50, 515, 540, 680}));
    EXPECT_EQ(calls[1].args, (std::vector<double>{515, 980, 540, 680}));
    // The left edge of the notes depends on the paper, since the speech graph ends at 674 or 722,
    // so it is only required to lie beyond that graph. The right edge is 980 on both papers.
    EXPECT_GT(calls[2].args[0], p.speechRight);
    EXPECT_EQ(calls[2].args[1], 980);
    EXPECT_EQ(calls[2].args[2], 720);
    EXPECT_EQ(calls[2].args[3], 920);
    auto info = test::pdfInfo(pdf(1));
    EXPECT_NEAR(info.width, p.pdfW, 0.5);
    EXPECT_NEAR(info.height, p.pdfH, 0.5);
    test::keepScreenshot(pdf(1), p.code == 1 ? "report-onepage-letter" : "report-onepage-a4");
    // The legend's heading row: "Audiogram Legends: " ends before " RIGHT" starts, on the
    // page's record and on the printed page; Letter keeps the size the tables left.
    const auto textOp = [&](const std::string& text) -> const PageOperation* {
        // Finds the first text operation that matches exactly, blanks included. The pointer leads
        // into lastPage, so it is used before the next report is printed.
        for (const auto& op : reportContext().lastPage)
            if (op.kind == PageOperation::Kind::Text && op.text == text) return &op;
        return nullptr;
    };
    const PageOperation* heading = textOp("Audiogram Legends: ");
    const PageOperation* right = textOp(" RIGHT");
    ASSERT_TRUE(heading && right);
    EXPECT_EQ(heading->y1, right->y1);
    EXPECT_LE(heading->x2, right->x1);
    // On A4 the heading may have been made smaller to fit, but not below 5; on Letter it must be
    // exactly 7.
    EXPECT_GE(heading->font.size, 5);
    if (p.code == 1) {
        EXPECT_EQ(heading->font.size, 7);
    }
    // The same row is checked again in the PDF itself, where the text comes back as single words:
    // "Legends:" is the second word of the heading.
    const auto words = test::pdfWords(pdf(1));
    const auto legends = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == "Legends:"; });
    ASSERT_NE(legends, words.end());
    // The word alone does not identify the legend's RIGHT, so it must also sit within 1 of the
    // height of "Legends:".
    const auto rightWord = std::find_if(words.begin(), words.end(), [&](const auto& w) {
        return w.text == "RIGHT" && std::abs(w.yMin - legends->yMin) < 1;
    });
    ASSERT_NE(rightWord, words.end());
    EXPECT_LT(legends->xMax, rightWord->xMin);

    // Empties the log so that the next comparison sees the speech report's calls alone; calls
    // refers to this same list.
    blockCallLog().calls.clear();
    ASSERT_TRUE(PrintSpeechAudiograms());
    // The one-page report left "Dr. Jane Roe" here, so an empty text shows that this driver resets
    // it.
    EXPECT_EQ(reportContext().texts.reportOperator, "");
    EXPECT_EQ(names(calls), (std::vector<std::string>{"PrnAudCurve1", "PrnSpeechAudiogramDATA"}));
    EXPECT_DOUBLE_EQ(g.speechGraphLeft, 80);
    EXPECT_DOUBLE_EQ(g.speechGraphRight, 860);
    test::keepScreenshot(pdf(2), p.code == 1 ? "report-speech-letter" : "report-speech-a4");

    // Twice in a row: the landscape page the first left does not distort the second.
    for (int n : {3, 4}) {
        blockCallLog().calls.clear();
        ASSERT_TRUE(PrnAudGraph_1());
        // Height of the landscape scale, 2100 units wide divided by the paper's ratio: 2100 / 1.3
        // = 1615.4 for Letter and 2100 / 1.4 = 1500 for A4. The streamed n tells which of the two
        // runs failed.
        EXPECT_DOUBLE_EQ(g.squareScaleHeight, p.squareHeight) << n;
        EXPECT_EQ(reportContext().texts.reportOperator, "");
        info = test::pdfInfo(pdf(n));
        // Width and height change places against the table: a Letter page must come out 792 wide
        // and 612 high.
        EXPECT_NEAR(info.width, p.pdfH, 0.5) << "landscape";
        EXPECT_NEAR(info.height, p.pdfW, 0.5);
        ASSERT_EQ(names(calls), (std::vector<std::string>{"drawSpeechAudGRID", "drawSpeechDiscrGRID", "drawAudioNotes",
                                                          "PrnAudCurves"}));
    }
    // The left margin is a fifteenth of the height, 100 on A4. The 1680 to the far edge are two
    // graphs of 800 with a gap of 80, so A4 ends at 1780.
    EXPECT_DOUBLE_EQ(g.audGraph1Left, p.squareHeight / 15);
    EXPECT_DOUBLE_EQ(g.audGraph2Right, g.audGraph1Left + 1680);
    test::keepScreenshot(pdf(4), p.code == 1 ? "report-audiograms-letter" : "report-audiograms-a4");
    // The landscape axis labels at their offsets under the frame.
    const auto& ops = reportContext().lastPage;
    const std::pair<const char*, double> offsets[] = {{" 125 ", 15}, {" 250 ", 30}, {" 16000 ", 40}};
    for (const auto& [label, offset] : offsets) {
        // The init-capture turns label into an ordinary variable, since C++17 does not let a
        // lambda capture a structured binding.
        const auto it = std::find_if(ops.begin(), ops.end(), [&, label = label](const PageOperation& op) {
            return op.kind == PageOperation::Kind::Text && op.text == label;
        });
        ASSERT_NE(it, ops.end()) << label;
        EXPECT_DOUBLE_EQ(it->y1, 1015) << label;
    }
    EXPECT_TRUE(messages().empty());
}

// The horizontal edges follow from the paper's ratio, 1.3 for Letter and 1.4 for A4: 50 + 400 *
// 1.3 = 570 and 50 + 480 * 1.3 = 674. The last argument names the runs Letter and A4 instead of 0
// and 1.
INSTANTIATE_TEST_SUITE_P(Papers, Drivers,
                         ::testing::Values(PaperCase{1, 570, 674, 1615.4, 612, 792},
                                           PaperCase{9, 610, 722, 1500, 595.3, 841.9}),
                         [](const auto& info) { return std::string(info.param.code == 1 ? "Letter" : "A4"); });

using ClientTexts = ReportTest;

// One ReportTexts is filled again and again, so each call must overwrite what the previous client
// left, also when the new date is empty.
TEST_F(ClientTexts, FromTheCurrentClient) {
    ReportTexts t;
    fillClientTexts(t);
    EXPECT_EQ(t.reportClientName, "No Client");
    EXPECT_EQ(t.reportClientNumber, " ");
    // Without a client the date is a single blank, whereas a client without a birth date gets an
    // empty string.
    EXPECT_EQ(t.reportClientDOB, " ");
    using namespace std::chrono;
    struct Case {
        const char* first;
        const char* last;
        std::optional<noah::Date> birth;
        std::string name, dob;
    };
    // 30 December 1899 is the zero of OLE dates. The last case expects it to print as no date at
    // all.
    const noah::Date dayZero = sys_days(year{1899} / 12 / 30);
    // Formats the expectation with the default locale, so the test holds whatever short date
    // format the machine uses.
    const auto shortDob = [](int y, int m, int d) {
        return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat).toStdString();
    };
    // Without a birth date, none; 1 January 1970 (the platform's day 0) and the days around it
    // are dates like any other.
    const Case cases[] = {
        {"Ann", "Lee", sys_days(year{1950} / 6 / 1), "Ann Lee", shortDob(1950, 6, 1)},
        {"Ann", "Lee", std::nullopt, "Ann Lee", ""},
        {"Ann", "Lee", sys_days(year{1969} / 12 / 31), "Ann Lee", shortDob(1969, 12, 31)},
        {"Ann", "Lee", sys_days(year{1970} / 1 / 1), "Ann Lee", shortDob(1970, 1, 1)},
        {"Ann", "Lee", sys_days(year{1970} / 1 / 2), "Ann Lee", shortDob(1970, 1, 2)},
        {"Jörg", "O'Brien \"Jr\"", dayZero, "Jörg O'Brien \"Jr\"", ""},
    };
    for (const Case& c : cases) {
        // The server and the session are let go before the database file is deleted, so withClient
        // starts afresh for each case. In the first round the file may not exist; remove then just
        // returns false.
        server.reset();
        host::noahSession = {};
        std::filesystem::remove(printerFixture.dir / "noah.sqlite");
        withClient(c.first, c.last, c.birth);
        fillClientTexts(t);
        EXPECT_EQ(t.reportClientNumber, "1234");
        EXPECT_EQ(t.reportClientName, c.name);
        EXPECT_EQ(t.reportClientDOB, c.dob) << c.name;
    }
    // On the audiograms report's client box, non-ASCII letters and quotes intact.
    ASSERT_TRUE(PrnAudGraph_1());
    // The session still holds the client of the last case, hence the name with the umlaut and the
    // quotes.
    const std::string text = test::pdfText(pdf());
    EXPECT_NE(text.find("Jörg O'Brien \"Jr\""), std::string::npos) << text;
    EXPECT_NE(text.find("CLIENT"), std::string::npos);
    // The client's number right after "No:" on the audiograms and one-page reports' boxes.
    ASSERT_TRUE(printAUDIOOnePage());
    for (int n : {1, 2}) {
        const auto words = test::pdfWords(pdf(n));
        const auto no = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == "No:"; });
        ASSERT_NE(no, words.end()) << n;
        // The word that follows in the list need not stand beside the label on paper, so its line
        // and its position to the right are checked too.
        const auto next = no + 1;
        ASSERT_NE(next, words.end()) << n;
        EXPECT_EQ(next->text, "1234") << n;
        EXPECT_NEAR(next->yMax, no->yMax, 1) << n << ": on the same line";
        EXPECT_GT(next->xMin, no->xMax) << n;
    }
}

// The one-page report's client box: "DOB:" with the short date on its line, and nothing after it
// for a client without a birth date.
TEST_F(ClientTexts, TheOnePageReportPrintsTheDateOfBirthOrNone) {
    using namespace std::chrono;
    // Each birth date comes with the text expected to the right of "DOB:".
    const std::pair<std::optional<noah::Date>, std::string> births[] = {
        {sys_days(year{1970} / 1 / 1), QLocale().toString(QDate(1970, 1, 1), QLocale::ShortFormat).toStdString()},
        {std::nullopt, ""}};
    int n = 0;
    for (const auto& [birth, dob] : births) {
        server.reset();
        host::noahSession = {};
        std::filesystem::remove(printerFixture.dir / "noah.sqlite");
        withClient("Ann", "Lee", birth);
        ASSERT_TRUE(printAUDIOOnePage());
        const auto words = test::pdfWords(pdf(++n));
        const auto label = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == "DOB:"; });
        ASSERT_NE(label, words.end()) << n;
        // Joins everything to the right of the label on its line, so a stray word fails the test
        // as surely as a wrong date, and an empty result proves that nothing was printed there.
        std::string after;
        for (const auto& w : words)
            if (std::abs(w.yMax - label->yMax) < 1 && w.xMin > label->xMax) after += (after.empty() ? "" : " ") + w.text;
        EXPECT_EQ(after, dob) << n;
    }
    test::keepScreenshot(pdf(1), "report-onepage-born-1970");
    test::keepScreenshot(pdf(2), "report-onepage-no-birth-date");
    EXPECT_TRUE(messages().empty());
}

// On the PDF file output each report proposes "<client number> <report>.pdf", the numeric
// report too, though its page prints no client; without a client, "<report>.pdf", whatever
// number an earlier report left.
TEST_F(ClientTexts, EachReportProposesItsFileName) {
    // With the PDF file printer as the only one installed, each report has to ask for a file name,
    // and the scripted dialog records the proposal.
    print::installPrinters({print::makePdfFilePrinter()});
    auto files = std::make_shared<ui::ScriptedFileDialog>(); // cancels each: nothing is written
    const auto before = ui::setFileDialog(files);
    const std::pair<bool (*)(), const char*> reports[] = {{printAUDIOOnePage, "General Audiometric Test"},
                                                          {PrnAudGraph_1, "Audiograms"},
                                                          {PrnNumericDataReport, "Numeric Data"},
                                                          {PrintSpeechAudiograms, "Speech Audiograms"}};
    for (const bool client : {true, false}) {
        if (client) withClient("Ann", "Lee");
        else host::noahSession.noahModuleServer = nullptr;
        for (const auto& [print, report] : reports) {
            // Plants a stale number before each report: "977" in a proposed name would mean that
            // the driver had not refreshed the client texts.
            reportContext().texts.reportClientNumber = "977";
            files->requests.clear();
            // A cancelled dialog makes the driver return false, and the final check requires that
            // no message is shown for it.
            EXPECT_FALSE(print()) << report;
            ASSERT_EQ(files->requests.size(), 1u) << report;
            // Compares the name without its folder: "1234 Audiograms.pdf" with the client,
            // "Audiograms.pdf" without.
            EXPECT_EQ(std::filesystem::path(files->requests[0].proposedName).filename(),
                      (client ? "1234 " : "") + std::string(report) + ".pdf");
        }
    }
    ui::setFileDialog(before);
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace zam::reports
