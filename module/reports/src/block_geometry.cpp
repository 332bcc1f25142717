/*
 * Works out where the table and notes blocks stand on the page and how much of a text fits in a
 * cell; nothing here draws. A caller passes a rectangle and a BlockVariant and gets a geometry
 * whose methods turn row and column numbers into page units. Edges are rounded to 16-bit integers
 * as they are found and later ones build on them, so the order of the assignments affects the
 * result.
 */
#include "reports/block_geometry.h"

#include "audiogram/speech_entries.h"
#include "runtime/codepage.h"
#include "runtime/numbers.h"

namespace zam::reports {

namespace {

using runtime::checkedInteger;
int16_t nearest(double v) { return runtime::toInteger(v); }

// The edges shared by both table blocks: each table 9/21 of the rectangle, the first 2/21 in,
// the second 12/21 in less `shift`; one column unit from the first.
void placeTables(TablePairGeometry& g, int16_t left, int16_t right, int shift) {
    // With left 0, right 1000 and shift 3 the tables span 95 to 524 and 568 to 997. c is 429 / 9
    // rounded to 48, so nine units make 432 and not the exact table width.
    const double W = double(right) - left;
    g.a[0] = nearest(2 * W / 21 + left);
    g.e[0] = nearest(9 * W / 21 + g.a[0]);
    g.a[1] = nearest(12 * W / 21 + left - shift);
    g.e[1] = nearest(9 * W / 21 + g.a[1]);
    g.c = nearest((double(g.e[0]) - g.a[0]) / 9);
    g.inset = nearest(g.c / 10.0);
}

template <size_t N>
std::string itemText(const std::array<audiogram::ListItem, N>& items, int16_t index) {
    // A negative index means that no item is chosen and gives an empty text; an index past the
    // list makes at() throw.
    if (index < 0) return {};
    return items.at(static_cast<size_t>(index)).text;
}

} // namespace

std::string speechLevelText(const audiogram::SpeechEntries& speech, int row) {
    return itemText(audiogram::speechLevelItems(), speech.speechAmpCmb.at(static_cast<size_t>(row)));
}
std::string wordListText(const audiogram::SpeechEntries& speech, int k) {
    return itemText(audiogram::wordListItems(), speech.SrtWLCmb.at(static_cast<size_t>(k)));
}
std::string outputText(const audiogram::SpeechEntries& speech, int k) {
    return itemText(audiogram::outputItems(), speech.SrtOutputCmb.at(static_cast<size_t>(k)));
}

std::string fitText(const std::string& text, double limit, FitRule rule,
                    const std::function<double(const std::string&)>& width) {
    std::u32string s = runtime::utf8ToChars(text);
    auto widthOf = [&] { return double(runtime::roundHalfEven(width(runtime::charsToUtf8(s)))); };
    double w = widthOf();
    if (w <= limit) return text;
    auto goOn = [&] {
        // Cutting stops once fewer than lengthBound characters are left, even if the text is still
        // too wide: a bound of 8 can leave 7. A rule that is not strict also goes on when the
        // width equals the limit.
        if (int(s.size()) < rule.lengthBound) return false;
        return rule.strict ? w > limit : w >= limit;
    };
    // The first character goes before goOn is asked, so a too wide text of 5 characters under a
    // bound of 8 ends with 4.
    do {
        if (s.empty()) break;
        s.pop_back();
        w = widthOf();
    } while (goOn());
    return runtime::charsToUtf8(s);
}

SizedText fitTextOrShrink(const std::string& text, double limit, FitRule rule, double size, double smallest,
                          const std::function<double(const std::string&, double)>& width) {
    const auto visible = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
    const std::string shown = visible(text);
    std::string cut = fitText(text, limit, rule, [&](const std::string& t) { return width(t, size); });
    // Losing nothing but trailing spaces does not count as a cut, so the full size is kept.
    if (visible(cut) == shown) return {std::move(cut), size};
    // A smaller type keeps the text whole where it can: a word list cut short misnames it.
    for (double s = size - 0.5; s >= smallest; s -= 0.5)
        if (runtime::roundHalfEven(width(shown, s)) <= limit) return {shown, s};
    // No size down to `smallest` fits the whole text, so the cut text is used at the full size.
    return {std::move(cut), size};
}

FitRule wordRecognitionFitRule(FittedColumn column) {
    return column == FittedColumn::List ? FitRule{16, true} : FitRule{16, false};
}

FitRule speechAudiometryFitRule(bool aided, int row, FittedColumn column) {
    if (!aided && row == 3 && column == FittedColumn::Output) return {15, false};
    if (!aided && row == 0 && column == FittedColumn::List) return {8, true};
    return {8, false};
}

double TablePairGeometry::titleY(double titleHeight) const {
    return onePage ? T - 3 - titleHeight : double(checkedInteger(int64_t(T) - h + 5));
}

// The sum is formed in 64 bits so that it cannot wrap before it is narrowed to 16. Row 0 starts at
// D.
int16_t TablePairGeometry::rowNameY(int r) const { return checkedInteger(int64_t(D) + int64_t(r) * h + rowNameDy); }
int16_t TablePairGeometry::cellX(int table, int unit) const {
    return checkedInteger(int64_t(a[table]) + int64_t(unit) * c + dx);
}
int16_t TablePairGeometry::cellY(int r) const { return checkedInteger(int64_t(D) + int64_t(r) * h + dy); }

namespace {

// Both table blocks: on the one-page report the tables, the row names and the cells stand
// `onePageInset` in; the fitted texts end `fitUnits` column units after their cell's start.
TablePairGeometry tablePairGeometry(BlockVariant variant, int16_t left, int16_t right, int16_t top, int16_t bottom,
                                    int16_t onePageInset, double fitUnits) {
    TablePairGeometry g;
    if (variant == BlockVariant::OnePage) {
        // A header row and four data rows of equal height share T to B: top 100 and bottom 325
        // give T 115, B 315, h 40 and D 155.
        g.T = checkedInteger(int64_t(top) + 15);
        g.B = checkedInteger(int64_t(bottom) - 10);
        g.h = nearest((double(g.B) - g.T) / 5);
        g.D = nearest(double(g.T) + g.h);
        placeTables(g, left, right, onePageInset);
        g.headerY = checkedInteger(int64_t(g.T) + 1);
        g.rowNameX = checkedInteger(int64_t(left) + onePageInset);
        g.rowNameDy = 3;
        g.dx = onePageInset;
        g.dy = 3;
    } else {
        // Here D is fixed first and the header row is laid above it: top 100 and bottom 400 give D
        // 180, B 380, h 50 and T 130.
        g.D = checkedInteger(int64_t(top) + 80);
        g.B = checkedInteger(int64_t(bottom) - 20);
        g.h = nearest((double(g.B) - g.D) / 4);
        g.T = checkedInteger(int64_t(g.D) - g.h);
        placeTables(g, left, right, 8);
        g.onePage = false;
        g.headerY = checkedInteger(int64_t(g.T) + 5);
        g.rowNameX = checkedInteger(int64_t(left) + 8);
        g.rowNameDy = 0;
        g.dx = 8;
        g.dy = 5;
    }
    // Texts start dx inside their cell, so dx comes off the width. This needs c from placeTables:
    // c 48, 6 units and dx 3 give 285.
    g.fitLimit = fitUnits * g.c - g.dx;
    return g;
}

} // namespace

TablePairGeometry wordRecognitionGeometry(BlockVariant variant, int16_t left, int16_t right, int16_t top,
                                          int16_t bottom) {
    return tablePairGeometry(variant, left, right, top, bottom, 3, 6.0);
}

TablePairGeometry speechAudiometryGeometry(BlockVariant variant, int16_t left, int16_t right, int16_t top,
                                           int16_t bottom) {
    return tablePairGeometry(variant, left, right, top, bottom, 4, 3.0);
}

std::array<NotesBox, 2> notesBoxes(BlockVariant variant, int16_t left, int16_t right, int16_t top, int16_t bottom,
                                   double letterHeight, double titleHeight) {
    std::array<NotesBox, 2> boxes{};
    const double W = double(right) - left;
    if (variant == BlockVariant::OnePage) {
        // The boxes stand one above the other, each with two letter heights kept free above it:
        // top 100, bottom 300 and a letter height of 10 give 120 to 200 and 220 to 290.
        const int16_t bl = nearest(left + W / 20 - 3);
        const int16_t br = checkedInteger(int64_t(right) - 3);
        const double t = letterHeight;
        boxes[0] = {bl, br, nearest(top + 2 * t), nearest(top + (double(bottom) - top) / 2)};
        boxes[1] = {bl, br, nearest(top + (double(bottom) - top) / 2 + 2 * t), checkedInteger(int64_t(bottom) - 10)};
        for (auto& b : boxes) {
            b.titleX = b.left + 3;
            b.titleY = b.top - 2 * titleHeight + 4;
            b.textX = b.left;
            b.textY = checkedInteger(int64_t(b.top) + 2);
            b.bottomBound = checkedInteger(int64_t(b.bottom) - 2);
        }
    } else {
        // q equals the row height that tablePairGeometry finds for the same rectangle, so boxes
        // and titles stand level with those of the tables: top 100 and bottom 400 give q 50, box
        // top 130 and title 85.
        const int16_t q = nearest((double(bottom) - 20 - (double(top) + 80)) / 4);
        const int16_t bl0 = nearest(left + W / 20 - 8);
        const int16_t bl1 = nearest(left + 11 * W / 20 - 24);
        const int16_t bt = checkedInteger(int64_t(top) + 80 - q);
        const int16_t bb = checkedInteger(int64_t(bottom) - 20);
        boxes[0] = {bl0, nearest(bl0 + 9 * W / 20), bt, bb};
        boxes[1] = {bl1, nearest(bl1 + 9 * W / 20), bt, bb};
        for (auto& b : boxes) {
            b.titleX = b.left + 8;
            b.titleY = double(b.top) + 5 - q;
            b.textX = b.left;
            b.textY = checkedInteger(int64_t(b.top) + 5);
            b.bottomBound = checkedInteger(int64_t(b.bottom) - 5);
        }
    }
    return boxes;
}

int16_t SpeechDataGeometry::unitX(int u) const { return checkedInteger(int64_t(left) + int64_t(u) * c); }

SpeechDataGeometry speechDataGeometry(double speechGraphLeft, double speechGraphRight) {
    SpeechDataGeometry g;
    g.left = nearest(speechGraphLeft);
    g.right = nearest(speechGraphRight);
    // Fourteen units make up the width, but c is rounded: for 0 to 710 it is 51, so unitX(14)
    // gives 714.
    g.c = nearest((double(g.right) - g.left) / 14);
    g.hc = nearest(g.c / 2.0);
    return g;
}

} // namespace zam::reports
