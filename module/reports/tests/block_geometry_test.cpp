#include "reports/block_geometry.h"

#include "runtime/codepage.h"
#include "runtime/error.h"

#include <gtest/gtest.h>

using namespace zam::reports;

namespace zam::reports {
void PrintTo(const SizedText& t, std::ostream* os) { *os << '"' << t.text << "\" in size " << t.size; }
} // namespace zam::reports

namespace {

// Every character (not byte) 10 units wide.
double tenPerChar(const std::string& s) { return 10.0 * double(zam::runtime::utf8ToChars(s).size()); }

} // namespace

TEST(FitText, CutsWholeCharactersFromTheEndByTheCellsRule) {
    const FitRule list{16, true}, output{16, false}, table{8, false}, mclOutput{15, false}, srtList{8, true};
    struct Case {
        const char* text;
        double limit;
        FitRule rule;
        const char* printed;
    };
    const Case cases[] = {
        // Exactly as wide as the limit: whole.
        {"abcdefghij", 100, output, "abcdefghij"},
        // 20 characters cut to the limit's 17: the word list stops there, the output, still
        // 16 characters or more, loses one more.
        {"abcdefghijklmnopqrst", 170, list, "abcdefghijklmnopq"},
        {"abcdefghijklmnopqrst", 170, output, "abcdefghijklmnop"},
        // The speech tables' bound 8 and strict SRT List cell.
        {"abcdefghijklmnopqrst", 100, table, "abcdefghi"},
        {"abcdefghijklmnopqrst", 100, srtList, "abcdefghij"},
        // Never below the bound less one.
        {"Children's List of Body Parts", 30, list, "Children's List"},
        {"Children's List of Body Parts", 30, table, "Childre"},
        {"Insert Ear Phone", 20, mclOutput, "Insert Ear Pho"},
        {"Insert Ear Phone", 20, table, "Insert "},
        // A too wide text no longer than the bound loses one character, however wide the rest.
        {"abcdef", 0, table, "abcde"},
        {"Speaker", 10, output, "Speake"},
        {"", 0, table, ""},
        // Letters of two bytes go whole.
        {"ÄÖÜäöüßé", 0, table, "ÄÖÜäöüß"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitText(c.text, c.limit, c.rule, tenPerChar), c.printed) << c.text << " limit " << c.limit;
}

TEST(FitText, ComparesTheRoundedWidth) {
    // 100.5 rounds to 100 (half to even), which fits a limit of 100; 101.5 rounds to 102.
    auto plusHalf = [](const std::string& s) { return tenPerChar(s) + 0.5; };
    EXPECT_EQ(fitText("abcdefghij", 100, {8, false}, plusHalf), "abcdefghij");
    auto plusOneAndHalf = [](const std::string& s) { return tenPerChar(s) + 1.5; };
    EXPECT_EQ(fitText("abcdefghij", 100, {8, false}, plusOneAndHalf), "abcdefghi");
}

// Each character as wide as the type's size: a text too wide in size 6 may fit whole in a
// smaller size, down to 5; one too wide even then is cut in size 6 as the cell's rule says.
TEST(FitText, ShrinksTheTypeBeforeCuttingATextShort) {
    const FitRule table{8, false};
    auto sizePerChar = [](const std::string& s, double size) { return size * double(s.size()); };
    struct Case {
        const char* text;
        double limit;
        SizedText printed;
    };
    const Case cases[] = {
        {"Mono Syllabic", 78, {"Mono Syllabic", 6}},     // 13 characters: 78 in size 6
        {"Multi Syllabic ", 85, {"Multi Syllabic", 6}},  // the rule cuts only the blank
        {"Multi Syllabic ", 77, {"Multi Syllabic", 5.5}}, // 14 characters: 77 in 5.5
        {"Multi Syllabic ", 70, {"Multi Syllabic", 5}},
        {"Multi Syllabic ", 69, {"Multi Sylla", 6}},      // too wide in size 5: cut in size 6
        {"", 0, {"", 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitTextOrShrink(c.text, c.limit, table, 6, 5, sizePerChar), c.printed) << c.text << " " << c.limit;
}

TEST(FitRules, WhichCellTakesWhichBoundAndComparison) {
    EXPECT_EQ(wordRecognitionFitRule(FittedColumn::List), (FitRule{16, true}));
    EXPECT_EQ(wordRecognitionFitRule(FittedColumn::Output), (FitRule{16, false}));
    struct Case {
        bool aided;
        int row;
        FittedColumn column;
        FitRule rule;
    };
    const Case cases[] = {
        {false, 0, FittedColumn::List, {8, true}},    {false, 0, FittedColumn::Output, {8, false}},
        {false, 2, FittedColumn::List, {8, false}},   {false, 2, FittedColumn::Output, {8, false}},
        {false, 3, FittedColumn::List, {8, false}},   {false, 3, FittedColumn::Output, {15, false}},
        {true, 0, FittedColumn::List, {8, false}},    {true, 0, FittedColumn::Output, {8, false}},
        {true, 3, FittedColumn::List, {8, false}},    {true, 3, FittedColumn::Output, {8, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speechAudiometryFitRule(c.aided, c.row, c.column), c.rule)
            << c.aided << " row " << c.row << " column " << int(c.column);
}

TEST(TableGeometry, TheWorkedRectanglesOfBothReports) {
    struct Expect {
        std::array<int16_t, 2> a, e;
        int16_t c, inset, T, B, h, D, headerY, rowNameX, rowName0, cellY0;
        double F, titleY;
    };
    auto check = [](const TablePairGeometry& g, const Expect& x, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(g.a, x.a);
        EXPECT_EQ(g.e, x.e);
        EXPECT_EQ(g.c, x.c);
        EXPECT_EQ(g.inset, x.inset);
        EXPECT_EQ(g.T, x.T);
        EXPECT_EQ(g.B, x.B);
        EXPECT_EQ(g.h, x.h);
        EXPECT_EQ(g.D, x.D);
        EXPECT_EQ(g.headerY, x.headerY);
        EXPECT_EQ(g.rowNameX, x.rowNameX);
        EXPECT_EQ(g.rowNameY(0), x.rowName0);
        EXPECT_EQ(g.cellY(0), x.cellY0);
        EXPECT_DOUBLE_EQ(g.fitLimit, x.F);
        EXPECT_DOUBLE_EQ(g.titleY(9.5), x.titleY);
    };
    check(wordRecognitionGeometry(BlockVariant::OnePage, 515, 980, 540, 680),
          {{559, 778}, {758, 977}, 22, 2, 555, 670, 23, 578, 556, 518, 581, 581, 129, 555 - 3 - 9.5}, "one-page words");
    check(wordRecognitionGeometry(BlockVariant::Audiograms, 108, 1079, 1081, 1328),
          {{200, 655}, {616, 1071}, 46, 5, 1124, 1308, 37, 1161, 1129, 116, 1161, 1166, 268, 1092}, "audiograms words");
    check(speechAudiometryGeometry(BlockVariant::OnePage, 50, 515, 540, 680),
          {{94, 312}, {293, 511}, 22, 2, 555, 670, 23, 578, 556, 54, 581, 581, 62, 555 - 3 - 9.5}, "one-page speech");
    check(speechAudiometryGeometry(BlockVariant::Audiograms, 108, 1079, 1328, 1575),
          {{200, 655}, {616, 1071}, 46, 5, 1371, 1555, 37, 1408, 1376, 116, 1408, 1413, 130, 1339}, "audiograms speech");
    // Word recognition cells: the Score row of test I and "Word List" (unit 3).
    const auto g = wordRecognitionGeometry(BlockVariant::OnePage, 515, 980, 540, 680);
    EXPECT_EQ(g.cellX(0, 0), 562);
    EXPECT_EQ(g.cellX(0, 1), 584);
    EXPECT_EQ(g.cellX(0, 2), 606);
    EXPECT_EQ(g.cellX(0, 3), 628);
    EXPECT_EQ(g.cellY(3), 650);
}

TEST(TableGeometry, PositionsBeyondSixteenBitsOverflow) {
    try {
        (void)wordRecognitionGeometry(BlockVariant::Audiograms, 108, 1079, 32700, 32760);
        FAIL() << "no overflow";
    } catch (const zam::runtime::Error& e) {
        EXPECT_EQ(e.number(), zam::runtime::err::Overflow);
    }
}

TEST(NotesBoxes, TheWorkedRectanglesOfBothReports) {
    const auto one = notesBoxes(BlockVariant::OnePage, 720, 980, 720, 920, 10, 9);
    EXPECT_EQ(one[0], (NotesBox{730, 977, 740, 820, 733, 740 - 18 + 4, 730, 742, 818}));
    EXPECT_EQ(one[1], (NotesBox{730, 977, 840, 910, 733, 840 - 18 + 4, 730, 842, 908}));
    const auto two = notesBoxes(BlockVariant::Audiograms, 1079, 2050, 1081, 1328, 10, 9);
    EXPECT_EQ(two[0], (NotesBox{1120, 1557, 1124, 1308, 1128, 1092, 1120, 1129, 1303}));
    EXPECT_EQ(two[1], (NotesBox{1589, 2026, 1124, 1308, 1597, 1092, 1589, 1129, 1303}));
}

TEST(SpeechDataGeometry, TheSpeechReportsTable) {
    const auto g = speechDataGeometry(80, 860);
    EXPECT_EQ(g.left, 80);
    EXPECT_EQ(g.right, 860);
    EXPECT_EQ(g.c, 56);
    EXPECT_EQ(g.hc, 28);
    EXPECT_EQ(g.unitX(2), 192);
    EXPECT_EQ(g.unitX(13), 808);
}
