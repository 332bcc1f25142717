/*
 * Pins down, character by character, the text that copying an audiogram grid puts on the
 * clipboard, and what is left there when no grid is chosen or the clipboard refuses the text. The
 * fixture fills a few scattered cells, the helpers spell out the expected text from the same
 * values, and the tests compare it with what the clipboard holds. Copying a whole grid and copying
 * a selection differ in how they treat a missing grid and a failure, so both are exercised.
 */
#include "audiogram/clipboard_copy.h"

#include "entry_fixture.h"

using namespace entrytest;

namespace {

struct ClipboardTest : EntryFixture {
    // The values sit in different rows and columns, including the first and last row, so a shifted
    // or swapped cell changes the text. The expected tables in the golden test must repeat them.
    ClipboardTest() {
        grids.CrvGrid2.setTextMatrix(0, 1, "10");
        grids.CrvGrid2.setTextMatrix(0, 2, "45");
        grids.CrvGrid2.setTextMatrix(2, 4, "*60");
        grids.CrvGrid2.setTextMatrix(13, 6, "20");
        grids.CrvGrid1.setTextMatrix(1, 3, "95");
        grids.Grid3.setTextMatrix(4, 3, "35");
        grids.Grid3.setTextMatrix(12, 8, "-5");
    }
    // The data rows as the golden text spells them: the frequency (none in row 13), then
    // one cell per column.
    static std::string rows(const std::vector<std::vector<std::string>>& filled, int cols) {
        static const char* freqs[14] = {"125",  "250",  "500",  "750",  "1000",  "1500",  "2000",
                                        "3000", "4000", "6000", "8000", "12000", "16000", ""};
        // Every row ends with a newline, and a tab precedes each cell even when it is empty. With
        // 7 columns, row 0 of the right ear becomes 125, tab, 10, tab, 45 and four more tabs.
        std::string out;
        for (int r = 0; r < 14; ++r) {
            out += freqs[r];
            for (int c = 1; c < cols; ++c) out += "\t" + filled[r][c];
            out += "\n";
        }
        return out;
    }
    // Index 0 of each row stays unused, so that the indexes match the grid's column numbers.
    static std::vector<std::vector<std::string>> empty(int cols) {
        return std::vector<std::vector<std::string>>(14, std::vector<std::string>(cols));
    }
};

} // namespace

TEST_F(ClipboardTest, CopyAllOfEachGridMatchesItsGoldenText) {
    auto right = empty(7);
    right[0][1] = "10";
    right[0][2] = "45";
    right[2][4] = "*60";
    right[13][6] = "20";
    auto left = empty(7);
    left[1][3] = "95";
    auto field = empty(10);
    field[4][3] = "35";
    field[12][8] = "-5";
    const std::string earHeading = "\tHTL\tM.Level\tUCL\tHTL\tM.Level\tTarget\n\t\t\t\t\t\t\n\n";
    struct Case {
        int16_t grid;
        std::string text;
    };
    const Case cases[] = {
        {datagrid::CrvGrid2, "RIGHT Ear\n" + earHeading + rows(right, 7) + "\n"},
        {datagrid::CrvGrid1, "LEFT Ear\n" + earHeading + rows(left, 7) + "\n"},
        {datagrid::Grid3, "Sound Field\n\t\tAided\t\tUnaided\t\t\tOther\n"
                          "\tRight\tLeft\tBinaural\tRight\tLeft\tBinaural\tRight\tLeft\tBinaural\n"
                          "\t\t\t\t\t\t\t\t\t\n\n" +
                              rows(field, 10) + "\n"},
    };
    for (const auto& c : cases) {
        copyAudiogramAsText(grids, c.grid);
        EXPECT_EQ(ui.clipboard().text(), c.text) << c.grid;
    }
    // The clipboard still holds the sound field text here, because Grid3 is the last case of the
    // loop.
    EXPECT_EQ(ui.clipboard().text().rfind("Sound Field\n\t\tAided\t\tUnaided\t\t\tOther\n\tRight\tLeft\tBinaural\tRight", 0), 0u);
    copyAudiogramAsText(grids, datagrid::CrvGrid2);
    EXPECT_EQ(ui.clipboard().text().rfind("RIGHT Ear\n\tHTL\tM.Level\tUCL\tHTL\tM.Level\tTarget\n\t\t\t\t\t\t\n\n125\t", 0), 0u);
}

TEST_F(ClipboardTest, NoPressGivesAnEmptyClipboard) {
    ui.clipboard().setText("earlier");
    copyAudiogramAsText(grids, datagrid::None);
    // Copying everything with no grid chosen wipes the earlier text, while copying a selection
    // with no grid leaves it alone.
    EXPECT_EQ(ui.clipboard().text(), "");
}

TEST_F(ClipboardTest, CopySelectionGivesTheSelectedCellsWithoutATitle) {
    // The selection runs from the current cell (4, 2) to row 5, column 3. Only (4, 3) is filled,
    // so the first line is an empty cell, a tab and 35, and the second is a lone tab.
    grids.Grid3.setCurrentCell(4, 2);
    grids.Grid3.setRowSel(5);
    grids.Grid3.setColSel(3);
    copySelectionToClipboard(grids, datagrid::Grid3);
    EXPECT_EQ(ui.clipboard().text(), "\t35\n\t\n");
    ui.clipboard().setText("kept");
    copySelectionToClipboard(grids, datagrid::None);
    EXPECT_EQ(ui.clipboard().text(), "kept");
}

namespace {

// A clipboard that refuses any text but the empty one.
class RefusingClipboard : public zam::ui::Clipboard {
public:
    void setText(const std::string& text) override {
        // The empty text must be accepted, otherwise the code under test could not blank the
        // clipboard when a copy fails.
        if (!text.empty()) zam::runtime::raise(zam::runtime::err::InternalError, "Clipboard busy");
        text_ = text;
    }
    std::string text() const override { return text_; }

private:
    std::string text_ = "earlier";
};

} // namespace

TEST_F(ClipboardTest, AFailedCopyLeavesAnEmptyClipboard) {
    auto board = std::make_shared<RefusingClipboard>();
    auto old = zam::ui::setClipboard(board);
    copyAudiogramAsText(grids, datagrid::CrvGrid1);
    EXPECT_EQ(board->text(), "");
    // Copying a whole grid fails without a message, while copying a selection reports the error
    // under its own name.
    EXPECT_TRUE(ui.messages().shown.empty());
    copySelectionToClipboard(grids, datagrid::CrvGrid2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"copySelectionToClipboard_ERR: Clipboard busy"});
    // The replaced clipboard goes back in, so that the refusing one does not stay installed.
    zam::ui::setClipboard(old);
}
