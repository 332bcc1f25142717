#include "controls/properties.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zam::controls {
namespace {

using namespace access;
using namespace effect;

constexpr uint32_t withNotify(PropType type, uint32_t effects) {
    // Every write notifies the container, except the item properties.
    return type == PropType::Indexed ? effects : effects | Notify;
}

#define ZAM_PROP_ROW(name, type, def, rd, wr, acc, eff, act, twin)                                              \
    PropertyInfo{Prop::name,  #name,        PropType::type, def, rd, wr, static_cast<uint8_t>(acc),              \
                 withNotify(PropType::type, static_cast<uint32_t>(eff)), Active::act, Twin::twin},
constexpr std::array<PropertyInfo, PropertyCount> table{{ZAM_MORPH_PROPERTIES(ZAM_PROP_ROW)}};
#undef ZAM_PROP_ROW

constexpr std::array<Prop, 76> keysRead{
    Prop::ListFont,           Prop::Picture,           Prop::DisPicture,          Prop::ArrowDownColor,
    Prop::ArrowUpColor,       Prop::BackAngle,         Prop::BackColor1,          Prop::BackColor2,
    Prop::BackMiddleOut,      Prop::BorderColor1,      Prop::BorderColor2,        Prop::BorderMiddleOut,
    Prop::BorderWidth,        Prop::ButtonColor1,      Prop::ButtonColor2,        Prop::CheckboxArrowColor,
    Prop::CheckBoxColor,      Prop::CheckStyle,        Prop::CircularGradient,    Prop::CurveTopLeft,
    Prop::CurveTopRight,      Prop::CurveBottomLeft,   Prop::CurveBottomRight,    Prop::DblClickBehavior,
    Prop::DisArrowDownColor,  Prop::DisArrowUpColor,   Prop::DisBackColor1,       Prop::DisBackColor2,
    Prop::DisBorderColor1,    Prop::DisBorderColor2,   Prop::DisButtonColor1,     Prop::DisButtonColor2,
    Prop::DisCheckboxArrowColor, Prop::DisCheckboxColor, Prop::DisFocusRectColor, Prop::DisPictureMode,
    Prop::DisSelColor1,       Prop::DisSelColor2,      Prop::DisSelTextColor,     Prop::DisTextColor,
    Prop::DisThumbBorderColor, Prop::DisThumbColor1,   Prop::DisThumbColor2,      Prop::DisTrackbarColor1,
    Prop::DisTrackbarColor2,  Prop::DragEnabled,       Prop::Enabled,             Prop::FocusBorderColor1,
    Prop::FocusBorderColor2,  Prop::FocusRectColor,    Prop::ItemImageSize,       Prop::MultiSelect,
    Prop::NewIndex,           Prop::PictureMode,       Prop::RedrawFlag,          Prop::RightToLeft,
    Prop::SelColor1,          Prop::SelColor2,         Prop::SelCount,            Prop::SelTextColor,
    Prop::ShowItemImages,     Prop::ShowSelectRect,    Prop::SortAsNumeric,       Prop::Sorted,
    Prop::Style,              Prop::Text,              Prop::TextColor,           Prop::Theme,
    Prop::ThumbBorderColor,   Prop::ThumbColor1,       Prop::ThumbColor2,         Prop::TopIndex,
    Prop::TrackBarColor1,     Prop::TrackBarColor2,    Prop::TrackClickColor1,    Prop::TrackClickColor2,
};

const std::array<Prop, 77> keysWritten = [] {
    std::array<Prop, 77> out{};
    std::copy(keysRead.begin(), keysRead.end(), out.begin());
    out[76] = Prop::ListIndex;
    return out;
}();

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::span<const PropertyInfo> PropertyTable() { return table; }
const PropertyInfo& PropertyRow(Prop id) { return table[size_t(id)]; }

const PropertyInfo* FindProperty(std::string_view name) {
    for (const PropertyInfo& row : table)
        if (sameName(row.name, name)) return &row;
    return nullptr;
}

std::span<const Prop> StoredKeysRead() { return keysRead; }
std::span<const Prop> StoredKeysWritten() { return keysWritten; }

} // namespace zam::controls
