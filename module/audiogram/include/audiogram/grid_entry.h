#pragma once
#include "audiogram/data_grid_numbers.h"
#include "audiogram/data_grids.h"
#include "audiogram/entry_host.h"
#include "audiogram/pure_tone_average.h"

#include <cstdint>
#include <string>
#include <string_view>

// Typed entry on the three data grids: the rule for one key as a pure function, and the
// handlers of the grids' events that apply it to the current cell.
namespace zam::audiogram {

namespace key {
inline constexpr int16_t Backspace = 8;
inline constexpr int16_t Tab = 9;
inline constexpr int16_t Enter = 13;
inline constexpr int16_t Star = 42;
inline constexpr int16_t Minus = 45;
inline constexpr int16_t Delete = 46; // key code of the key-down handler
} // namespace key

enum class CellMove { None, Right, Down };

struct GridKeyResult {
    std::string text;     // the cell's new text
    bool gridCellEntered; // the flag after the key
    bool edited;          // the test was edited: mark it, recompute the averages, redraw
    CellMove move;
};

// The key-press rule of a data grid cell holding `text`. Digits append while the value stays
// within -20 to 200; "*" and "-" go in front ("-" only when the value stays in range); the
// first accepted key after a cell change replaces the old text; a cell of four characters
// takes only Backspace, Tab and Enter. Nothing happens while a listening loop runs.
GridKeyResult gridKeyPress(std::string_view text, bool gridCellEntered, bool listeningLoopActive, int16_t key);

// The event handlers of CrvGrid1, CrvGrid2 and Grid3 (grid number 1, 2, 3) and the window
// fields they keep. Listens to the grids' cell moves for the enter-cell and leave-cell events.
class GridEntry : private FlexGridListener {
public:
    GridEntry(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host);
    ~GridEntry() override;
    GridEntry(const GridEntry&) = delete;
    GridEntry& operator=(const GridEntry&) = delete;

    FlexGridModel& grid(int16_t number);

    // Whether a row of a data grid takes typed entry: only a row with its frequency does (the
    // grids' last row has none, and the save would drop what it held).
    static bool takesEntry(const FlexGridModel& grid, int row);
    // Key press with a character code; reports "Grid_KeyPress_ERR: " on a failure.
    void KeyPress(int16_t number, int16_t keyAscii);
    // Key down with a key code: Delete (46) empties the current cell, also while listening.
    // A failure is reported as "<grid>_KeyDown_ERR: ".
    void KeyDown(int16_t number, int16_t keyCode, int16_t shift);
    // Mouse down: the grid becomes activeDataGrid; true when the Edit menu is to pop up
    // (the right button, 2).
    bool MouseDown(int16_t number, int16_t button);

    bool gridCellEntered = false;
    int16_t activeDataGrid = datagrid::None;

private:
    void cellLeft(const FlexGridModel& grid, int row, int col) override;
    void cellEntered(const FlexGridModel& grid, int row, int col) override;
    void afterEdit();

    AudiogramDataGrids& grids_;
    PureToneAverages& averages_;
    EntryHost& host_;
};

} // namespace zam::audiogram
