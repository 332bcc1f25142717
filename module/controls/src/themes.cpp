/*
 * Holds the eight built-in colour schemes as data and applies one of them to the model. One table
 * lists the values the schemes share, the other has a row per property with a column per scheme.
 * `applyTheme` writes both tables into the properties, takes over the colours of the current
 * state, then rebuilds the images and redraws. The rebuild has to come after the colours, because
 * the gradient images are made from them.
 */
#include "controls/list_model.h"

#include <array>
#include <utility>

namespace zam::controls {
namespace {

// Members every scheme sets alike (besides the two pictures).
struct Common {
    Prop id;
    // Must hold the type the property is read as, which is why the entries spell out `int32_t` or
    // a float literal. BackAngle, for example, is read with `std::get<float>`, which would throw
    // on an int.
    PropertyValue value;
};
// The colours of the disabled state are here, so a disabled control looks the same in all eight
// schemes. No property stands in both tables, so the order in which the tables are stored does not
// matter.
const std::array<Common, 38> common{{
    {Prop::BackAngle, 45.0f},
    {Prop::BackMiddleOut, true},
    {Prop::BorderMiddleOut, true},
    {Prop::BorderWidth, int32_t(16)},
    {Prop::CheckStyle, int32_t(1)},
    {Prop::CircularGradient, false},
    {Prop::CurveTopLeft, int32_t(0)},
    {Prop::CurveTopRight, int32_t(0)},
    {Prop::CurveBottomLeft, int32_t(0)},
    {Prop::CurveBottomRight, int32_t(0)},
    {Prop::MultiSelect, int32_t(0)},
    {Prop::Style, int32_t(0)},
    {Prop::Sorted, false},
    {Prop::SortAsNumeric, false},
    {Prop::ShowItemImages, false},
    {Prop::ShowSelectRect, true},
    {Prop::RightToLeft, false},
    {Prop::TextColor, int32_t(0x0)},
    {Prop::DisArrowDownColor, int32_t(0xC0C0C0)},
    {Prop::DisArrowUpColor, int32_t(0xC0C0C0)},
    {Prop::DisBackColor1, int32_t(0x808080)},
    {Prop::DisBackColor2, int32_t(0xC0C0C0)},
    {Prop::DisBorderColor1, int32_t(0x0)},
    {Prop::DisBorderColor2, int32_t(0x0)},
    {Prop::DisButtonColor1, int32_t(0x404040)},
    {Prop::DisButtonColor2, int32_t(0x808080)},
    {Prop::DisCheckboxArrowColor, int32_t(0x0)},
    {Prop::DisCheckboxColor, int32_t(0x0)},
    {Prop::DisFocusRectColor, int32_t(0x808080)},
    {Prop::DisSelColor1, int32_t(0x808080)},
    {Prop::DisSelColor2, int32_t(0xC0C0C0)},
    {Prop::DisSelTextColor, int32_t(0x808080)},
    {Prop::DisTextColor, int32_t(0x404040)},
    {Prop::DisThumbBorderColor, int32_t(0x808080)},
    {Prop::DisThumbColor1, int32_t(0x404040)},
    {Prop::DisThumbColor2, int32_t(0x808080)},
    {Prop::DisTrackbarColor1, int32_t(0x808080)},
    {Prop::DisTrackbarColor2, int32_t(0xC0C0C0)},
}};

// The colours that differ by scheme, schemes 1 to 8 (teal, grey, blue, red, green, purple,
// olive and yellow, brown and orange).
struct Row {
    Prop id;
    // Column 0 belongs to scheme 1. Colours hold blue in the high byte and red in the low one:
    // 0xC00000 is the blue of scheme 3 and 0x80 the red of scheme 4.
    std::array<int32_t, 8> values;
};
// Reading down a column gives one whole scheme: theme 3 takes BackColor1 0xC00000, BackColor2
// 0xFFC0C0 and so on. A new scheme needs another value in each row, a wider array and a higher
// limit in `applyTheme`.
const std::array<Row, 23> schemes{{
    {Prop::ArrowDownColor, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x800080, 0x8080, 0x4080}},
    {Prop::ArrowUpColor, {0xFFFF00, 0xE0E0E0, 0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFF00FF, 0xFFFF, 0xC0E0FF}},
    {Prop::BackColor1, {0x808000, 0x606060, 0xC00000, 0x80, 0x8000, 0x800080, 0x8080, 0x4080}},
    {Prop::BackColor2, {0xFFFF80, 0xE0E0E0, 0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFF80FF, 0x80FFFF, 0x80C0FF}},
    {Prop::BorderColor1, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x404080}},
    {Prop::BorderColor2, {0xFFFF00, 0xE0E0E0, 0xFF8080, 0x8080FF, 0x80FF80, 0xFF80FF, 0x80FFFF, 0x80C0FF}},
    {Prop::ButtonColor1, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x404080}},
    {Prop::ButtonColor2, {0x808000, 0xC0C0C0, 0xFF8080, 0x8080FF, 0x80FF80, 0x800080, 0x8080, 0x80FF}},
    {Prop::CheckboxArrowColor, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x0}},
    {Prop::CheckBoxColor, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x0}},
    {Prop::FocusBorderColor1, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x404080}},
    {Prop::FocusBorderColor2, {0xC0C000, 0x808080, 0xFF0000, 0xFF, 0xC000, 0xC000C0, 0xC0C0, 0x80FF}},
    {Prop::FocusRectColor, {0xFFFFC0, 0xFFFFFF, 0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFFC0FF, 0xC0FFFF, 0xC0E0FF}},
    {Prop::SelColor1, {0x808000, 0x404040, 0x800000, 0x80, 0x8000, 0x800080, 0x8080, 0x4080}},
    {Prop::SelColor2, {0x808000, 0x404040, 0x800000, 0x80, 0x8000, 0x800080, 0x8080, 0x4080}},
    {Prop::SelTextColor, {0xFFFFC0, 0xE0E0E0, 0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFFC0FF, 0xC0FFFF, 0xC0E0FF}},
    {Prop::ThumbBorderColor, {0xFFFF00, 0xE0E0E0, 0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFF00FF, 0xFFFF, 0x80FF}},
    {Prop::ThumbColor1, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x404080}},
    {Prop::ThumbColor2, {0x808000, 0x909090, 0xFF8080, 0x8080FF, 0xFF00, 0x800080, 0x8080, 0x40C0}},
    {Prop::TrackBarColor1, {0x808000, 0x606060, 0x800000, 0x80, 0x8000, 0x800080, 0x8080, 0x4080}},
    {Prop::TrackBarColor2, {0xFFFFC0, 0xE0E0E0, 0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFFC0FF, 0xC0FFFF, 0xC0E0FF}},
    {Prop::TrackClickColor1, {0x404000, 0x0, 0x400000, 0x40, 0x4000, 0x400040, 0x4040, 0x404080}},
    {Prop::TrackClickColor2, {0xFFFF80, 0xE0E0E0, 0xFF8080, 0x8080FF, 0x80FF80, 0xFF80FF, 0x80FFFF, 0x80C0FF}},
}};

} // namespace

// A number outside 1 to 8 is stored and notified like the others but changes no other property;
// the redraw still follows.
void MorphListModel::applyTheme(int32_t t) {
    store(Prop::Theme, t);
    if (t >= 1 && t <= 8) {
        // Members are written directly: no other property's rule runs (Sorted False does not
        // sort, MultiSelect and Style change even at run time).
        store(Prop::Picture, PictureRef{});
        // Both pictures are dropped, since one left in place would be painted over the scheme's
        // background.
        store(Prop::DisPicture, PictureRef{});
        for (const Common& c : common) store(c.id, c.value);
        // `t` counts from 1 and the columns from 0; the test above keeps the index within the
        // array.
        for (const Row& r : schemes) store(r.id, r.values[size_t(t - 1)]);
    }
    // One notice covers the whole change: the container hears of Theme, not of the many members
    // written here.
    notify(Prop::Theme);
    // The colours of the current state: a disabled control keeps looking disabled.
    applyStateColours();
    // Makes the layout and images from the new border width, style and colours. `Redraw` then
    // settles the rows shown for that layout, so the two cannot change places.
    RebuildSurface();
    Redraw();
    // `Redraw` returns at once while redrawing is off, so the refresh is asked for here as well.
    refreshSurface();
}

} // namespace zam::controls
