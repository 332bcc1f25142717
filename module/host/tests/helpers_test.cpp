/*
 * Tests the small helpers: frequency rows, unit conversion, dates, paths, grid text, help pages
 * and tab pages. The plain functions are compared with fixed values, the grid and help tests run
 * on the HostFolder fixture with its recorded messages, pointer and clipboard, and the tab test
 * starts a Qt application of its own.
 */
#include "help/help.h"
#include "host/error_report.h"
#include "host/helpers.h"
#include "host/tab_controls.h"
#include "host_fixture.h"
#include "runtime/error.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>

#include <cmath>

namespace host = zam::host;
namespace rt = zam::runtime;
namespace fs = std::filesystem;

namespace {

// Numbers and texts are both accepted, and blanks around a text do not matter. A frequency without
// a row gives -1, and so does a text that is no number.
TEST(FrequencyIndex, RowsOfTheAudiogramFrequencies) {
    for (auto [freq, index] : std::vector<std::pair<double, int16_t>>{
             {125, 0}, {1000, 4}, {8000, 10}, {12000, 11}, {16000, 12}, {10000, -1}, {100, -1}, {0, -1}, {1000.5, -1}})
        EXPECT_EQ(host::getFrequencyIndex(freq), index) << freq;
    EXPECT_EQ(host::getFrequencyIndex(" 750 "), 3);
    EXPECT_EQ(host::getFrequencyIndex("abc"), -1);
    EXPECT_EQ(host::getFrequencyIndex("1E400"), 0); // numeric but out of range: the error result
}

// A twip is 1/1440 inch, so at 96 dots per inch a pixel is 15 twips: 7.5 twips are 0.5 pixel and
// give 0, while 22.5 are 1.5 and give 2.
TEST(SmallHelpers, TwipsToPixelsHalvesToEven) {
    EXPECT_EQ(host::twipsToPixels(1440, 96), 96);
    EXPECT_EQ(host::twipsToPixels(7.5, 96), 0);  // 0.5 to even
    EXPECT_EQ(host::twipsToPixels(22.5, 96), 2); // 1.5 to even
    EXPECT_EQ(host::pixelsToTwips(96, 96), 1440);
}

// Exactly one character is wanted. '/' and ':' are the neighbours of '0' and '9' in ASCII, and
// "\xd9" is a byte outside it.
TEST(SmallHelpers, DigitCharIsOneDecimalDigit) {
    for (const char* t : {"0", "7", "9"}) EXPECT_TRUE(host::isDigitChar(t)) << t;
    for (const char* t : {"", "77", "a", " 7", "7 ", "-", "/", ":", "\xd9"}) EXPECT_FALSE(host::isDigitChar(t)) << t;
}

TEST(SmallHelpers, LogMonthsAndTrailingSeparator) {
    EXPECT_NEAR(host::Log10(1000), 3.0, 1e-12);
    EXPECT_THROW(host::Log10(0), rt::Error);
    EXPECT_THROW(host::Log10(-1), rt::Error);

    // A zero date, and one with only a time of day, give the fixed answer 100.
    EXPECT_EQ(host::monthsSinceDate(rt::DateTime{}), 100);
    EXPECT_EQ(host::monthsSinceDate(rt::DateTime{0.3}), 100);
    const auto today = rt::splitDate(rt::today());
    EXPECT_EQ(host::monthsSinceDate(rt::makeDate(today.year, today.month, 1)), 0);
    // Months are counted through from year 0, so that going back crosses a year correctly: from
    // March 2024, 24290 - 14 = 24276, which is January 2023. Day 28 shows that the day within the
    // month plays no part.
    const int back = today.year * 12 + (today.month - 1) - 14;
    EXPECT_EQ(host::monthsSinceDate(rt::makeDate(back / 12, back % 12 + 1, 28)), 14);
    // A month ahead gives a positive distance too.
    const int ahead = today.year * 12 + (today.month - 1) + 3;
    EXPECT_EQ(host::monthsSinceDate(rt::makeDate(ahead / 12, ahead % 12 + 1, 1)), 3);

    // Blanks after a name give way to the separator, but a path with a blank after its separator
    // stays as it is. A backslash at the end also counts as a separator.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"/opt/zam", "/opt/zam/"}, {"/opt/zam  ", "/opt/zam/"}, {"/opt/zam/", "/opt/zam/"},
             {"/opt/zam/ ", "/opt/zam/ "}, {"C:\\Zam\\", "C:\\Zam\\"}}) {
        std::string path = in;
        host::addTrailingBackslash(path);
        EXPECT_EQ(path, out) << "'" << in << "'";
    }
}

// A 3 x 3 grid with one fixed row and column, cells named by row and column.
class Grid : public host::FlexGridCells {
public:
    std::string cells[3][3];
    Grid() {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) cells[r][c] = std::to_string(r) + std::to_string(c);
    }
    int rows() const override { return 3; }
    int cols() const override { return 3; }
    int fixedRows() const override { return 1; }
    int fixedCols() const override { return 1; }
    std::string cellText(int r, int c) const override { return cells[r][c]; }
    void setCellText(int r, int c, const std::string& t) override { cells[r][c] = t; }
    // A fixed text, unrelated to cells, so the copy test can tell that the grid's own selection
    // was used.
    std::string selectionText() const override { return "11\t12"; }
};

using GridHelpers = HostFolder;

// With start cell 1, 1 the fixed column is left empty but keeps its tab. A start outside the grid,
// 3, 7, gives the same as no start at all.
TEST_F(GridHelpers, SelectionTextClearAndCopy) {
    Grid g;
    EXPECT_EQ(host::getFlexGridSelectionText(g, 1, 1), "\t11\t12\n\t21\t22\n");
    EXPECT_EQ(host::getFlexGridSelectionText(g), "00\t01\t02\n10\t11\t12\n20\t21\t22\n");
    EXPECT_EQ(host::getFlexGridSelectionText(g, 3, 7), host::getFlexGridSelectionText(g));
    EXPECT_EQ(host::PointerDepth(), -1);
    host::copySelectionFromMSHFlexGRID(g);
    EXPECT_EQ(doubles.clipboard().text(), "11\t12");
    // Four texts and one copy have run by now, and each set the busy pointer and put it back: five
    // pairs.
    EXPECT_EQ(doubles.pointer().history, (std::vector<int16_t>{11, 0, 11, 0, 11, 0, 11, 0, 11, 0}));
    host::clearFlexGrid(g);
    // Clearing spares the fixed row and column.
    EXPECT_EQ(host::getFlexGridSelectionText(g), "00\t01\t02\n10\t\t\n20\t\t\n");
}

// The page is looked for in a folder named like the help file without its extension, as <id>.html.
// The first call finds none and reports it; once 37.html exists, the second opens it and adds no
// message.
TEST_F(GridHelpers, HelpOpensThePageOrReportsItMissing) {
    auto viewer = std::make_shared<zam::help::ScriptedHelpViewer>();
    auto old = zam::help::setHelpViewer(viewer);
    const std::string helpFile = (dir / "Help" / "KORVA_Audiometer_Module.chm").string();
    host::openHelpGENERAL(0, helpFile, 0, 37);
    ASSERT_EQ(doubles.messages().shown.size(), 1u);
    EXPECT_EQ(doubles.messages().shown[0].text.rfind("openHelpGENERAL_ERR: Help page not found: ", 0), 0u);
    fs::create_directories(dir / "Help" / "KORVA_Audiometer_Module");
    // The temporary stream closes at the end of the statement, so the page is complete before the
    // next call.
    std::ofstream(dir / "Help" / "KORVA_Audiometer_Module" / "37.html") << "<html></html>";
    host::openHelpGENERAL(0, helpFile, 0, 37);
    EXPECT_EQ(doubles.messages().shown.size(), 1u);
    ASSERT_EQ(viewer->opened.size(), 1u);
    EXPECT_EQ(viewer->opened[0].second, 37);
    // The viewer is shared by the whole program, so the former one is put back.
    zam::help::setHelpViewer(old);
}

TEST(TabControls, OnlyTheVisiblePageIsEnabled) {
    int argc = 1;
    char name[] = "helpers_test";
    char* argv[] = {name, nullptr};
    // The platform must be chosen before the application is made; a choice already in the
    // environment is kept. This lets the test run without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living application, so it is declared before tab and destroyed after it.
    QApplication app(argc, argv);
    QTabWidget tab;
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* la = new QLabel("a", a);
    auto* lb = new QLabel("b", b);
    tab.addTab(a, "A");
    tab.addTab(b, "B");
    tab.setCurrentIndex(1);
    host::EnableVisibleTabControls(tab);
    EXPECT_FALSE(la->isEnabled());
    EXPECT_TRUE(lb->isEnabled());
}

} // namespace
