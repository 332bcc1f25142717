/*
 * Keeps what is known about each property in one macro, ZAM_MORPH_PROPERTIES, and expands it here
 * into the Prop enum, so ids and rows share one source and one order. A PropertyInfo carries a
 * row's columns: the type picks the kind of value and its text form, two bit masks hold the access
 * rules and the effects of a write, and the Active and Twin columns map several stored colours
 * onto one colour in use. Values travel as PropertyValue, whose alternative has to suit the row's
 * type. The lookups hand out pointers, references and spans to const rows, so callers read the
 * table but do not change it.
 */
#pragma once
#include "controls/picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The list control's property table: one row per property, in the order of the control's
// interface, with its type, default, whether it is stored, when it may be read and written,
// and what a write does after storing the value. Writes by name go through this table, and
// the stored key lists come from it.
namespace zam::controls {

// Family, size in points and style of the list font.
struct FontInfo {
    // Empty until a font is set; the ListFont row has an empty default text too, so the table
    // itself names no default family.
    std::string family;
    // A double, because sizes in points can be fractional, as the default 8.25 is; an int would
    // cut it to 8.
    double points = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    // Compares all six fields, the size exactly: 8.25 and 8.3 points are different fonts, and so
    // are two that differ only in strikeout.
    bool operator==(const FontInfo&) const = default;
};

// A property value. Colours, 32-bit and 16-bit whole numbers are int32_t; handles intptr_t.
using PropertyValue = std::variant<bool, int32_t, float, std::string, FontInfo, PictureRef, intptr_t>;

// Long and Integer both travel as int32_t in a PropertyValue, so only this type tells a 16-bit
// property such as BorderWidth from a 32-bit one such as Theme. Indexed marks the per-item
// properties ImageIndex, ItemData, List and Selected. Their rows, like the two Handle rows, are
// neither read from nor written to the stored form.
enum class PropType : uint8_t { Colour, Boolean, Long, Integer, Single, Text, Font, Picture, Handle, Indexed };

// Access rules; the error numbers are the container's.
namespace access {
// Zero means that no rule applies, so it cannot be tested with &; compare the whole mask instead.
// The other values are single bits that a row may combine.
inline constexpr uint8_t ReadWrite = 0;
// Holds in both modes, unlike the bits below, which each depend on run or design time. A read-only
// row can still be stored: SelCount, Text and TopIndex are written and read back.
inline constexpr uint8_t ReadOnly = 1;
inline constexpr uint8_t SetRunFails = 2;    // 382 when written at run time
inline constexpr uint8_t SetDesignFails = 4; // 387 when written at design time
// Appears in two rows, joined with a write rule in both: PictureMode also has SetRunFails, which
// bars it entirely at run time, while RedrawFlag also has SetDesignFails, so at run time it can be
// written but not read.
inline constexpr uint8_t GetRunFails = 8;    // 393 when read at run time
} // namespace access

// What a write does after storing the value, in the table's words.
namespace effect {
// No row of the macro names this bit, so an effects column of 0 does not by itself mean a silent
// write; see the effects field of PropertyInfo.
inline constexpr uint32_t Notify = 1u << 0;
// Redraw and Refresh are separate bits and neither implies the other: RightToLeft has Redraw
// alone, ThumbColor1 has Refresh without Redraw, and most of the plain colours have both.
inline constexpr uint32_t Redraw = 1u << 1;
inline constexpr uint32_t Refresh = 1u << 2;
// The gradient bits name the one gradient whose inputs changed. BackAngle, BackMiddleOut and
// CircularGradient carry this bit as well as the two back colours, since shape and direction alter
// the picture as much as the colours do.
inline constexpr uint32_t BackGradient = 1u << 3;
inline constexpr uint32_t SelectionGradient = 1u << 4;
inline constexpr uint32_t ButtonGradient = 1u << 5;
inline constexpr uint32_t ThumbGradient = 1u << 6;
inline constexpr uint32_t TrackGradient = 1u << 7;
inline constexpr uint32_t TrackClickGradient = 1u << 8;
inline constexpr uint32_t Border = 1u << 9;
// Only BorderWidth carries this bit. A wider border shortens the scroll track and moves the rows,
// so its row also has Border and RowLayout.
inline constexpr uint32_t ScrollTrack = 1u << 10;
inline constexpr uint32_t RowLayout = 1u << 11;
// Set by Enabled, ItemImageSize and ShowItemImages, whereas a change of font or border width sets
// RowLayout instead.
inline constexpr uint32_t ItemLayout = 1u << 12;
inline constexpr uint32_t ScrollBar = 1u << 13;
inline constexpr uint32_t Track = 1u << 14;
inline constexpr uint32_t PictureChanged = 1u << 15;
// Can stand alone, as for Sorted and Theme, or beside ordinary bits, as for Enabled and ListFont.
// A new row with this bit needs matching code of its own, because the bit does not say which rule
// is meant.
inline constexpr uint32_t Special = 1u << 16; // a rule of its own (selection update, sort, theme ...)
} // namespace effect

// Which member of the active colour set a colour feeds, and in which state.
enum class Active : int8_t {
    // The value -1 needs the signed base type and lets the real members start at 0, so they can
    // serve as array indexes. Test for None before indexing with a row's active column.
    None = -1,
    ArrowDownColor,
    ArrowUpColor,
    BackColor1,
    BackColor2,
    BorderColor1,
    BorderColor2,
    ButtonColor1,
    ButtonColor2,
    CheckboxArrowColor,
    CheckBoxColor,
    FocusRectColor,
    SelColor1,
    SelColor2,
    SelTextColor,
    TextColor,
    ThumbBorderColor,
    ThumbColor1,
    ThumbColor2,
    TrackBarColor1,
    TrackBarColor2,
    // Equals the number of members above, 20, as long as they are numbered without gaps from 0.
    // Add new colours before it.
    Count
};
// Says which state's colour a row supplies. ArrowDownColor and DisArrowDownColor both feed
// Active::ArrowDownColor, the first as Enabled and the second as Disabled. Focus is used only by
// the two FocusBorder colours, so each border colour has three sources. In the table, Twin is None
// exactly where Active is None.
enum class Twin : uint8_t { None, Enabled, Disabled, Focus };

// Columns: name, type, default text, read, written, access, effects, active colour, twin, read
// rank. They stay unqualified, so an expansion that uses them must add PropType::, Active:: and
// Twin:: and bring the access and effect names into scope. For example, DisBackColor1 starts as
// &H808080, is stored both ways, has no extra effects, feeds BackColor1 while disabled and is read
// 27th. Row order and read rank are independent: CurveBottomLeft precedes CurveTopLeft here but is
// read 22nd against 20th. A // comment inside the macro would swallow the rows after it, because
// each line continues into the next.
#define ZAM_MORPH_PROPERTIES(X)                                                                                \
    X(ArrowDownColor, Colour, "&H0", true, true, ReadWrite, Redraw | Refresh, ArrowDownColor, Enabled, 4)         \
    X(ArrowUpColor, Colour, "&HE0E0E0", true, true, ReadWrite, Redraw | Refresh, ArrowUpColor, Enabled, 5)        \
    X(AutoRedraw, Boolean, "", false, false, ReadWrite, 0, None, None, 0)                                         \
    X(BackAngle, Single, "45", true, true, ReadWrite, BackGradient | Redraw | Refresh, None, None, 6)            \
    X(BackColor1, Colour, "&H606060", true, true, ReadWrite, BackGradient | Redraw | Refresh, BackColor1, Enabled, 7) \
    X(BackColor2, Colour, "&HE0E0E0", true, true, ReadWrite, BackGradient | Redraw | Refresh, BackColor2, Enabled, 8) \
    X(BackMiddleOut, Boolean, "True", true, true, ReadWrite, BackGradient | Redraw | Refresh, None, None, 9)     \
    X(BorderColor1, Colour, "&H0", true, true, ReadWrite, Border | Redraw | Refresh, BorderColor1, Enabled, 10)              \
    X(BorderColor2, Colour, "&H0", true, true, ReadWrite, Border | Redraw | Refresh, BorderColor2, Enabled, 11)              \
    X(BorderMiddleOut, Boolean, "True", true, true, ReadWrite, 0, None, None, 12)                                 \
    X(BorderWidth, Integer, "1", true, true, ReadWrite, Border | ScrollTrack | RowLayout | Redraw | Refresh, None, None, 13) \
    X(ButtonColor1, Colour, "&H0", true, true, ReadWrite, ButtonGradient | Redraw | Refresh, ButtonColor1, Enabled, 14) \
    X(ButtonColor2, Colour, "&HC0C0C0", true, true, ReadWrite, ButtonGradient | Redraw | Refresh, ButtonColor2, Enabled, 15) \
    X(CheckboxArrowColor, Colour, "&H0", true, true, ReadWrite, Redraw | Refresh, CheckboxArrowColor, Enabled, 16) \
    X(CheckBoxColor, Colour, "&H0", true, true, ReadWrite, Redraw | Refresh, CheckBoxColor, Enabled, 17)          \
    X(CheckStyle, Long, "1", true, true, ReadWrite, Redraw | Refresh, None, None, 18)                             \
    X(CircularGradient, Boolean, "False", true, true, ReadWrite, BackGradient | Redraw, None, None, 19)           \
    X(CurveBottomLeft, Long, "0", true, true, ReadWrite, Redraw | Refresh, None, None, 22)                        \
    X(CurveBottomRight, Long, "0", true, true, ReadWrite, Redraw | Refresh, None, None, 23)                       \
    X(CurveTopLeft, Long, "0", true, true, ReadWrite, Redraw | Refresh, None, None, 20)                           \
    X(CurveTopRight, Long, "0", true, true, ReadWrite, Redraw | Refresh, None, None, 21)                          \
    X(DblClickBehavior, Long, "1", true, true, SetRunFails, 0, None, None, 24)                                    \
    X(DisArrowDownColor, Colour, "&HC0C0C0", true, true, ReadWrite, 0, ArrowDownColor, Disabled, 25)              \
    X(DisArrowUpColor, Colour, "&HC0C0C0", true, true, ReadWrite, 0, ArrowUpColor, Disabled, 26)                  \
    X(DisBackColor1, Colour, "&H808080", true, true, ReadWrite, 0, BackColor1, Disabled, 27)                      \
    X(DisBackColor2, Colour, "&HC0C0C0", true, true, ReadWrite, 0, BackColor2, Disabled, 28)                      \
    X(DisBorderColor1, Colour, "&H0", true, true, ReadWrite, 0, BorderColor1, Disabled, 29)                       \
    X(DisBorderColor2, Colour, "&H0", true, true, ReadWrite, 0, BorderColor2, Disabled, 30)                       \
    X(DisButtonColor1, Colour, "&H404040", true, true, ReadWrite, 0, ButtonColor1, Disabled, 31)                  \
    X(DisButtonColor2, Colour, "&H808080", true, true, ReadWrite, 0, ButtonColor2, Disabled, 32)                  \
    X(DisCheckboxArrowColor, Colour, "&H0", true, true, ReadWrite, 0, CheckboxArrowColor, Disabled, 33)           \
    X(DisCheckboxColor, Colour, "&H0", true, true, ReadWrite, 0, CheckBoxColor, Disabled, 34)                     \
    X(DisFocusRectColor, Colour, "&H808080", true, true, ReadWrite, 0, FocusRectColor, Disabled, 35)              \
    X(DisPicture, Picture, "", true, true, ReadWrite, PictureChanged | Redraw | Refresh, None, None, 3)          \
    X(DisPictureMode, Long, "0", true, true, ReadWrite, 0, None, None, 36)                                        \
    X(DisSelColor1, Colour, "&H808080", true, true, ReadWrite, 0, SelColor1, Disabled, 37)                        \
    X(DisSelColor2, Colour, "&HC0C0C0", true, true, ReadWrite, 0, SelColor2, Disabled, 38)                        \
    X(DisSelTextColor, Colour, "&H808080", true, true, ReadWrite, 0, SelTextColor, Disabled, 39)                  \
    X(DisTextColor, Colour, "&H404040", true, true, ReadWrite, 0, TextColor, Disabled, 40)                        \
    X(DisThumbBorderColor, Colour, "&H808080", true, true, ReadWrite, 0, ThumbBorderColor, Disabled, 41)          \
    X(DisThumbColor1, Colour, "&H404040", true, true, ReadWrite, 0, ThumbColor1, Disabled, 42)                    \
    X(DisThumbColor2, Colour, "&H808080", true, true, ReadWrite, 0, ThumbColor2, Disabled, 43)                    \
    X(DisTrackbarColor1, Colour, "&H808080", true, true, ReadWrite, 0, TrackBarColor1, Disabled, 44)              \
    X(DisTrackbarColor2, Colour, "&HC0C0C0", true, true, ReadWrite, 0, TrackBarColor2, Disabled, 45)              \
    X(DragEnabled, Boolean, "False", true, true, ReadWrite, 0, None, None, 46)                                    \
    X(Enabled, Boolean, "True", true, true, ReadWrite, Special | ItemLayout | Redraw | Refresh, None, None, 47)   \
    X(FocusBorderColor1, Colour, "&H0", true, true, ReadWrite, Border | Redraw | Refresh, BorderColor1, Focus, 48) \
    X(FocusBorderColor2, Colour, "&H0", true, true, ReadWrite, Border | Redraw | Refresh, BorderColor2, Focus, 49) \
    X(FocusRectColor, Colour, "&H0", true, true, ReadWrite, Redraw | Refresh, FocusRectColor, Enabled, 50)        \
    X(hdc, Handle, "", false, false, ReadOnly, 0, None, None, 0)                                                 \
    X(hwnd, Handle, "", false, false, ReadOnly, 0, None, None, 0)                                                \
    X(ImageIndex, Indexed, "-1", false, false, ReadWrite, Special, None, None, 0)                                \
    X(ItemData, Indexed, "0", false, false, ReadWrite, Special, None, None, 0)                                   \
    X(ItemImageSize, Long, "0", true, true, ReadWrite, ItemLayout | Redraw, None, None, 51)                       \
    X(List, Indexed, "", false, false, ReadOnly, 0, None, None, 0)                                               \
    X(ListCount, Long, "0", false, false, ReadOnly, 0, None, None, 0)                                            \
    X(ListFont, Font, "", true, true, ReadWrite, Special | RowLayout | Redraw | Refresh, None, None, 1)          \
    X(ListIndex, Long, "-1", false, true, SetDesignFails, Special, None, None, 0)                                \
    X(MultiSelect, Long, "0", true, true, SetRunFails, 0, None, None, 52)                                         \
    X(NewIndex, Long, "-1", true, true, SetDesignFails, 0, None, None, 53)                                        \
    X(Picture, Picture, "", true, true, ReadWrite, Special | PictureChanged | Redraw | Refresh, None, None, 2)   \
    X(PictureMode, Long, "0", true, true, SetRunFails | GetRunFails, Special | Redraw | Refresh, None, None, 54)  \
    X(RedrawFlag, Boolean, "True", true, true, SetDesignFails | GetRunFails, Redraw, None, None, 55)              \
    X(RightToLeft, Boolean, "False", true, true, ReadWrite, Redraw, None, None, 56)                               \
    X(ScaleHeight, Long, "", false, false, ReadOnly, 0, None, None, 0)                                           \
    X(ScaleMode, Integer, "3", false, false, ReadWrite, 0, None, None, 0)                                        \
    X(ScaleWidth, Long, "", false, false, ReadOnly, 0, None, None, 0)                                            \
    X(SelColor1, Colour, "&HC0FFFF", true, true, ReadWrite, SelectionGradient | Redraw | Refresh, SelColor1, Enabled, 57) \
    X(SelColor2, Colour, "&HC0FFFF", true, true, ReadWrite, SelectionGradient | Redraw | Refresh, SelColor2, Enabled, 58) \
    X(SelCount, Long, "0", true, true, ReadOnly, 0, None, None, 59)                                               \
    X(Selected, Indexed, "False", false, false, ReadWrite, Special, None, None, 0)                               \
    X(SelTextColor, Colour, "&H0", true, true, ReadWrite, Redraw | Refresh, SelTextColor, Enabled, 60)            \
    X(ShowItemImages, Boolean, "False", true, true, ReadWrite, ItemLayout | Redraw, None, None, 61)               \
    X(ShowSelectRect, Boolean, "True", true, true, ReadWrite, Redraw | Refresh, None, None, 62)                   \
    X(SortAsNumeric, Boolean, "False", true, true, ReadWrite, 0, None, None, 63)                                  \
    X(Sorted, Boolean, "True", true, true, ReadWrite, Special, None, None, 64)                                    \
    X(Style, Long, "0", true, true, SetRunFails, 0, None, None, 65)                                               \
    X(Text, Text, "", true, true, ReadOnly, 0, None, None, 66)                                                    \
    X(TextColor, Colour, "&H0", true, true, ReadWrite, Redraw | Refresh, TextColor, Enabled, 67)                  \
    X(Theme, Long, "2", true, true, ReadWrite, Special, None, None, 68)                                           \
    X(ThumbColor1, Colour, "&H0", true, true, ReadWrite, ThumbGradient | ScrollBar | Refresh, ThumbColor1, Enabled, 70) \
    X(ThumbColor2, Colour, "&H909090", true, true, ReadWrite, ThumbGradient | ScrollBar | Refresh, ThumbColor2, Enabled, 71) \
    X(ThumbBorderColor, Colour, "&HE0E0E0", true, true, ReadWrite, Redraw | Refresh, ThumbBorderColor, Enabled, 69) \
    X(TopIndex, Long, "0", true, true, ReadOnly, 0, None, None, 72)                                               \
    X(TrackBarColor1, Colour, "&H606060", true, true, ReadWrite, TrackGradient | ScrollBar | Refresh, TrackBarColor1, Enabled, 73) \
    X(TrackBarColor2, Colour, "&HE0E0E0", true, true, ReadWrite, TrackGradient | ScrollBar | Refresh, TrackBarColor2, Enabled, 74) \
    X(TrackClickColor1, Colour, "&H0", true, true, ReadWrite, TrackClickGradient | Track | Refresh, None, None, 75) \
    X(TrackClickColor2, Colour, "&HE0E0E0", true, true, ReadWrite, TrackClickGradient | Track | Refresh, None, None, 76)

// One enumerator per row, numbered from 0 in row order, so inserting or moving a row renumbers
// those after it. Save a property's name, not this number, where the value must outlast a change
// to the table. The uint8_t base leaves room for 255 rows besides Count.
enum class Prop : uint8_t {
#define ZAM_PROP_ENUM(name, ...) name,
    // The expansion uses only the first column and drops the rest through the variadic part, which
    // is why the type, access and effect words need not resolve at this point.
    ZAM_MORPH_PROPERTIES(ZAM_PROP_ENUM)
#undef ZAM_PROP_ENUM
        Count
};
// Follows the macro by itself: 88 rows give 88, since Count comes after the last of them.
inline constexpr size_t PropertyCount = size_t(Prop::Count);

// The fields after id and name follow the macro's column order, and id and name both come from its
// first column. Reordering fields here therefore means checking whatever fills the struct from the
// macro.
struct PropertyInfo {
    Prop id;
    std::string_view name;
    PropType type;
    // A view that owns nothing; the texts in the macro are string literals, which live as long as
    // the program. An empty text is thus no error: Picture, Text and ScaleHeight have one.
    std::string_view defaultText; // in the stored form; empty for "none" or a value the surface gives
    // Kept apart from written because the two differ for one row: ListIndex is written but not
    // read, so the stored selection is not among the keys loaded back.
    bool read;                    // read back from the stored properties
    bool written;                 // written to them
    uint8_t access;
    uint32_t effects; // every write notifies unless it says so; the Notify bit is added below
    Active active;    // the active colour this property feeds, if any
    Twin twin;        // in which state it feeds it
    // The ranks in use run from 1 to 76 without gaps or repeats: ListFont is 1, Picture 2,
    // DisPicture 3 and TrackClickColor2 76. A new row that is read needs a rank of its own, and
    // those behind it move up.
    uint8_t readRank; // position among the keys read (1 = first), 0 when not read
};

// The 88 rows, in the order of the control's interface.
std::span<const PropertyInfo> PropertyTable();
// Takes the id of a real row; Prop::Count is an end mark and has none.
const PropertyInfo& PropertyRow(Prop id);
// The row of a property name (case-insensitive), or nullptr.
const PropertyInfo* FindProperty(std::string_view name);

// The stored keys: 76 read (in reading order) and 77 written ("ListIndex" among them).
std::span<const Prop> StoredKeysRead();
// One longer than the read list because of ListIndex, so the two spans must not be walked side by
// side as pairs.
std::span<const Prop> StoredKeysWritten();

} // namespace zam::controls
