#pragma once
#include "audiogram/change_signal.h"
#include "audiogram/current_ear.h"
#include "audiogram/data_grids.h"
#include "audiogram/real_ear_values.h"

#include <array>
#include <cstdint>
#include <string>

// The RECD and REDD rows of the curve data view: ten boxes each, one per frequency from 250 to
// 8000 Hz, showing the selected ear's values. The values live in RECDValues and REDDValues;
// the boxes' rules copy between the two.
namespace zam::audiogram {

namespace recdkind {
inline constexpr int16_t RECD = 4;
inline constexpr int16_t REDD = 5;
} // namespace recdkind

// 999.0, -999.0 and -32767.0 mean no value.
bool isAbsentRecdValue(double v);

// The texts of AudDataBoxRECD(0..9) and AudDataBoxREDD(0..9).
struct RecdReddBoxes {
    std::array<std::string, 10> AudDataBoxRECD;
    std::array<std::string, 10> AudDataBoxREDD;
    ChangeSignal changed;
};

class RecdReddEntry {
public:
    RecdReddEntry(RecdReddBoxes& boxes, RealEarValues& values, const CurrentEar& ear, AudiogramDataGrids& grids)
        : boxes_(boxes), values_(values), ear_(ear), grids_(grids) {}

    // The box's text becomes `text`; a change runs the box's change handling. Typed text
    // (byUser) marks the test.
    void setBoxText(int16_t kind, int16_t index, const std::string& text, bool byUser);
    // The change handling: a number at or beyond -100 or 200, or text that is no number (a
    // lone "-" excepted), empties the box; then the box is stored.
    void boxChanged(int16_t kind, int16_t index);
    // Stores box `index` of the kind into the selected ear's slot (999.0 for no number).
    // Reports "writeAudiometricCurveData_ERR: ".
    void writeAudiometricCurveData(int16_t index, int16_t kind);
    // Shows the selected ear's values, rounded to whole numbers, in all twenty boxes.
    void displayAudiometricCurveData();
    // Asks (unless quiet), marks the test, and clears the current test ear's RECD or REDD.
    void deleteAudiometricMeasurement(int16_t kind, bool quiet = false);

    std::string& box(int16_t kind, int16_t index);

private:
    RecdReddBoxes& boxes_;
    RealEarValues& values_;
    const CurrentEar& ear_;
    AudiogramDataGrids& grids_;
};

} // namespace zam::audiogram
