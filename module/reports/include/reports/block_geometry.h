#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Where the speech tables, the word recognition tables, the test notes and the speech data
// table put their lines and texts, and how a chooser's text is shortened to its cell. Pure
// functions of the block's rectangle and the text measure; positions the page keeps as 16-bit
// numbers raise Overflow when they do not fit.
namespace zam::audiogram {
struct SpeechEntries;
}

namespace zam::reports {

// The report a block is printed on: the one-page report or the audiograms report.
enum class BlockVariant { OnePage, Audiograms };

// --- Fitting a chooser's text into its cell --------------------------------------------------

// How far a too wide text may be shortened: it loses characters from its end while it still
// has at least `lengthBound` characters and is wider than the limit (strict) or at least as
// wide (not strict).
struct FitRule {
    int lengthBound = 8;
    bool strict = false;
    bool operator==(const FitRule&) const = default;
};

// The text as printed: whole when its width, rounded, is at most `limit`; else shortened by
// whole characters (never bytes of one) as `rule` says, at least one. `width` measures a text
// in the cell's font.
std::string fitText(const std::string& text, double limit, FitRule rule,
                    const std::function<double(const std::string&)>& width);

// A chooser's text as printed and its type size: whole in `size` when the rule leaves it whole
// (trailing blanks aside); else whole in the largest smaller size, half a point at a time down
// to `smallest`, in which it is at most `limit` wide; else shortened in `size` by `rule`.
// `width` measures a text in the cell's font at a size.
struct SizedText {
    std::string text;
    double size = 0;
    bool operator==(const SizedText&) const = default;
};
SizedText fitTextOrShrink(const std::string& text, double limit, FitRule rule, double size, double smallest,
                          const std::function<double(const std::string&, double)>& width);

// The word recognition tables: the word list keeps 16 characters and stops at the limit, the
// output loses one more when it reaches the limit exactly.
enum class FittedColumn { List, Output };
FitRule wordRecognitionFitRule(FittedColumn column);
// The speech audiometry tables (rows 0 SRT, 2 UCL, 3 MCL): bound 8 and "at least as wide",
// but 15 in the unaided MCL Output cell and "wider" in the unaided SRT List cell.
FitRule speechAudiometryFitRule(bool aided, int row, FittedColumn column);

// The texts the speech choosers show: the selected item's, empty with none selected; a
// selection beyond the items raises Subscript out of range.
std::string speechLevelText(const audiogram::SpeechEntries& speech, int row);
std::string wordListText(const audiogram::SpeechEntries& speech, int k);
std::string outputText(const audiogram::SpeechEntries& speech, int k);

// --- The pair of tables of the word recognition and speech audiometry blocks -----------------

// One table pair: table 0 (test I, unaided) on the left, table 1 (test II, aided) on the
// right, the row names once to the left of table 0.
struct TablePairGeometry {
    std::array<int16_t, 2> a{}; // left edges
    std::array<int16_t, 2> e{}; // right edges
    int16_t c = 0;              // column unit
    int16_t inset = 0;          // header text inset
    int16_t T = 0;              // top of the header row
    int16_t B = 0;              // lowest line
    int16_t h = 0;              // row height
    int16_t D = 0;              // bottom of the header row, the first data line
    int16_t headerY = 0;
    int16_t rowNameX = 0;
    int16_t rowNameDy = 0;      // row r's name at D + r h + rowNameDy
    int16_t dx = 0, dy = 0;     // cell text offsets
    double fitLimit = 0;        // F
    bool onePage = true;
    // A title's y: on the one-page report 3 units plus the title's height above the header
    // row (not rounded), on the audiograms report a row height above it plus 5.
    double titleY(double titleHeight) const;
    int16_t rowNameY(int r) const;
    int16_t cellX(int table, int unit) const;
    int16_t cellY(int r) const;
};

TablePairGeometry wordRecognitionGeometry(BlockVariant variant, int16_t left, int16_t right, int16_t top,
                                          int16_t bottom);
TablePairGeometry speechAudiometryGeometry(BlockVariant variant, int16_t left, int16_t right, int16_t top,
                                           int16_t bottom);

// --- The test notes boxes --------------------------------------------------------------------

struct NotesBox {
    int16_t left = 0, right = 0, top = 0, bottom = 0;
    double titleX = 0, titleY = 0;
    int16_t textX = 0, textY = 0;
    int16_t bottomBound = 0;
    bool operator==(const NotesBox&) const = default;
};
// The RIGHT (0) and LEFT (1) boxes in the rectangle. `letterHeight` is the height of "T" in
// size 7 regular, `titleHeight` that of "Test notes" in bold size 7.
std::array<NotesBox, 2> notesBoxes(BlockVariant variant, int16_t left, int16_t right, int16_t top, int16_t bottom,
                                   double letterHeight, double titleHeight);

// --- The speech audiogram data table ---------------------------------------------------------

struct SpeechDataGeometry {
    int16_t left = 0, right = 0;
    int16_t c = 0, hc = 0;
    static constexpr int16_t kTitleY = 450;
    static constexpr int16_t kBandTop = 470, kBandBottom = 530, kHeaderLine = 20;
    static constexpr int16_t kDataBottom = 810, kRowHeight = 35;
    // The x of unit u from the left edge.
    int16_t unitX(int u) const;
};
SpeechDataGeometry speechDataGeometry(double speechGraphLeft, double speechGraphRight);

} // namespace zam::reports
