#pragma once
#include "host/settings_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The rules of the curve-colour window CrvColor: the ear of a mode, its curve list, the colour
// keys of the settings file and the default colours. Colours are 0x00BBGGRR.
namespace zam::app::curve_colors {

inline constexpr int32_t kRightEarMode = 17;
inline constexpr int32_t kLeftEarMode = 18;
inline constexpr int kCurves = 6; // the legend labels 0 Air HTL .. 5 Other

using Colors = std::array<uint32_t, kCurves>;

// True for the two modes the window acts on.
bool knownMode(int32_t mode);
// "Audio Color Settings R" (17) or "Audio Color Settings L" (18); none for another mode.
std::optional<std::string> sectionOf(int32_t mode);
// The default colours of the ear; none for another mode.
std::optional<Colors> defaultColors(int32_t mode);
// curve0 to curve5 with the colours as decimal text.
std::vector<std::pair<std::string, host::IniValue>> colorEntries(const Colors& colors);

// One legend label of the ear: its caption and whether it is shown.
struct Label {
    std::string caption;
    bool visible = false;
};
struct ListItem {
    std::string text;
    int32_t data; // the label's index, the curve type
};
// "Right Ear: " or "Left Ear: " and the caption of each visible label; nothing for another mode.
std::vector<ListItem> curveList(int32_t mode, const std::array<Label, kCurves>& labels);

} // namespace zam::app::curve_colors
