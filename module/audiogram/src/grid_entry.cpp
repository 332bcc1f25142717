#include "audiogram/grid_entry.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

namespace zam::audiogram {

namespace {

constexpr double kLowest = -20, kHighest = 200;

bool inRange(double v) { return v >= kLowest && v <= kHighest; }

double rounded(std::string_view text) { return runtime::roundHalfEven(runtime::toDouble(text)); }

bool isDigit(int16_t k) { return k >= '0' && k <= '9'; }

// A key the grid takes: one whose character reads as a number, "-" or "*".
bool accepted(int16_t k) {
    if (k == key::Minus || k == key::Star) return true;
    if (k <= 0 || k > 127) return false;
    return runtime::isNumeric(std::string(1, static_cast<char>(k)));
}

// The value the text holds once the digit is appended, or false when it is refused.
bool digitFits(std::string& t, char d) {
    double v = 0;
    if (runtime::isNumeric(t)) {
        v = rounded(t + d);
    } else if (t.size() >= 2) {
        const std::string rest1 = t.substr(1), rest2 = t.substr(2);
        if (runtime::isNumeric(rest1))
            v = rounded(rest1 + d);
        else if (runtime::isNumeric(rest2))
            v = rounded(rest2 + d);
        else if (rest2.empty())
            v = d - '0';
        else {
            t = "0";
            v = d - '0';
        }
    }
    return inRange(v);
}

// A minus sign in front keeps the range: the level it gives must stay within -20 to 200.
bool minusFits(const std::string& withMinus) {
    std::string_view level(withMinus);
    if (!level.empty() && level.front() == '*') level.remove_prefix(1);
    if (!runtime::isNumeric(level)) return true; // no number yet ("-", "*-")
    return inRange(rounded(level));
}

} // namespace

GridKeyResult gridKeyPress(std::string_view text, bool gridCellEntered, bool listeningLoopActive, int16_t k) {
    GridKeyResult r{std::string(text), gridCellEntered, false, CellMove::None};
    if (listeningLoopActive) return r;
    const bool newEntry = gridCellEntered;
    if (newEntry) {
        r.edited = true;
        r.gridCellEntered = false;
    }
    std::string& t = r.text;
    if (!newEntry && k != key::Backspace && t.size() > 3) {
        if (k == key::Tab) r.move = CellMove::Right;
        if (k == key::Enter) r.move = CellMove::Down;
        return r;
    }
    switch (k) {
    case key::Backspace:
        if (!t.empty()) {
            r.edited = true;
            t.pop_back();
        }
        return r;
    case key::Tab: r.move = CellMove::Right; return r;
    case key::Enter: r.move = CellMove::Down; return r;
    default: break;
    }
    if (!accepted(k)) {
        if (newEntry) r.gridCellEntered = true;
        return r;
    }
    r.edited = true;
    if (newEntry) t.clear();
    const char c = static_cast<char>(k);
    if ((c == '*' || c == '-') && t.find(c) != std::string::npos) return r;
    if (c == '*') {
        t = "*" + t;
    } else if (c == '-') {
        std::string withMinus = t.find('*') != std::string::npos ? "*-" + t.substr(1) : "-" + t;
        if (minusFits(withMinus)) t = std::move(withMinus);
    } else if (isDigit(k)) {
        std::string candidate = t;
        if (digitFits(candidate, c)) t = candidate + c;
    }
    return r;
}

GridEntry::GridEntry(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host)
    : grids_(grids), averages_(averages), host_(host) {
    for (int16_t n : {datagrid::CrvGrid1, datagrid::CrvGrid2, datagrid::Grid3}) grid(n).addListener(this);
}

GridEntry::~GridEntry() {
    for (int16_t n : {datagrid::CrvGrid1, datagrid::CrvGrid2, datagrid::Grid3}) grid(n).removeListener(this);
}

FlexGridModel& GridEntry::grid(int16_t number) {
    switch (number) {
    case datagrid::CrvGrid1: return grids_.CrvGrid1;
    case datagrid::CrvGrid2: return grids_.CrvGrid2;
    case datagrid::Grid3: return grids_.Grid3;
    default: runtime::raise(runtime::err::SubscriptOutOfRange);
    }
}

bool GridEntry::takesEntry(const FlexGridModel& g, int row) {
    return row >= g.FixedRows() && row < g.Rows() && g.FixedCols() > 0 && !g.TextMatrix(row, 0).empty();
}

void GridEntry::cellLeft(const FlexGridModel&, int, int) { gridCellEntered = true; }

void GridEntry::cellEntered(const FlexGridModel& g, int, int) {
    gridCellEntered = true;
    // Entering a cell of the left-ear grid marks the test; the other two grids do not.
    if (&g == &grids_.CrvGrid1) grids_.setModifiedFlag();
}

void GridEntry::afterEdit() {
    showPTAverage(grids_, averages_);
    host_.displayAudioSessionCurves();
}

void GridEntry::KeyPress(int16_t number, int16_t keyAscii) {
    try {
        FlexGridModel& g = grid(number);
        if (!takesEntry(g, g.Row())) return;
        const GridKeyResult r =
            gridKeyPress(g.Text(), gridCellEntered, host::moduleFlags.listeningLoopActive, keyAscii);
        gridCellEntered = r.gridCellEntered;
        if (r.edited) grids_.setModifiedFlag();
        g.setText(r.text);
        if (r.edited) afterEdit();
        // A move changes the current cell as the arrow key would; at the edge nothing moves.
        if (r.move == CellMove::Right && g.Col() < g.Cols() - 1) g.setCol(g.Col() + 1);
        if (r.move == CellMove::Down && takesEntry(g, g.Row() + 1)) g.setRow(g.Row() + 1);
    } catch (...) {
        host::showErrorMessage("Grid_KeyPress_ERR: ", false, 0);
    }
}

void GridEntry::KeyDown(int16_t number, int16_t keyCode, int16_t) {
    if (keyCode != key::Delete) return;
    FlexGridModel& g = grid(number);
    if (!takesEntry(g, g.Row())) return;
    try {
        grids_.setModifiedFlag();
        g.setText({});
        // The averages and graphs follow the grids, as after every other typed edit.
        afterEdit();
    } catch (...) {
        // Reported rather than left to the event loop, which cannot take it.
        host::showErrorMessage(g.name() + "_KeyDown_ERR: ", false, 0);
    }
}

bool GridEntry::MouseDown(int16_t number, int16_t button) {
    grid(number); // an unknown grid raises
    activeDataGrid = number;
    return button == 2;
}

} // namespace zam::audiogram
