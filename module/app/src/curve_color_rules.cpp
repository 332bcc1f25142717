/*
 * Gives each ear's curve colours their settings section, default values, file entries and list of
 * visible curves. A mode that is neither ear yields no section, no defaults and an empty list.
 */
#include "app/curve_color_rules.h"

namespace zam::app::curve_colors {

bool knownMode(int32_t mode) { return mode == kRightEarMode || mode == kLeftEarMode; }

std::optional<std::string> sectionOf(int32_t mode) {
    if (mode == kRightEarMode) return "Audio Color Settings R";
    if (mode == kLeftEarMode) return "Audio Color Settings L";
    return std::nullopt;
}

std::optional<Colors> defaultColors(int32_t mode) {
    if (mode == kRightEarMode) return Colors{0x0000FF, 0x000080, 0x0000C0, 0x2136CB, 0x2136CB, 0x2136CB};
    if (mode == kLeftEarMode) return Colors{0xC00000, 0x800080, 0xFF0000, 0x800000, 0x800000, 0x800000};
    return std::nullopt;
}

// Colours are written as decimal text: the right ear's first default, 0x0000FF, becomes curve0
// with the value 255.
std::vector<std::pair<std::string, host::IniValue>> colorEntries(const Colors& colors) {
    std::vector<std::pair<std::string, host::IniValue>> entries;
    for (int i = 0; i < kCurves; ++i)
        entries.emplace_back("curve" + std::to_string(i), std::to_string(colors[static_cast<size_t>(i)]));
    return entries;
}

std::vector<ListItem> curveList(int32_t mode, const std::array<Label, kCurves>& labels) {
    std::vector<ListItem> items;
    if (!knownMode(mode)) return items;
    const std::string ear = mode == kRightEarMode ? "Right Ear: " : "Left Ear: ";
    // Hidden curves are skipped but the curve's own index is kept: with only curves 0 and 3
    // visible, rows 0 and 1 carry 0 and 3.
    for (int i = 0; i < kCurves; ++i)
        if (labels[static_cast<size_t>(i)].visible) items.push_back({ear + labels[static_cast<size_t>(i)].caption, i});
    return items;
}

} // namespace zam::app::curve_colors
