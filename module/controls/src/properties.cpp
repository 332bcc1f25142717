/*
 * Builds the property table and the lists of stored keys at compile time from the single list
 * `ZAM_MORPH_PROPERTIES`. The key lists are derived from the table, so a property's row decides
 * whether and where it is stored. The functions at the end give read access to this constant data,
 * by id or by name.
 */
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

#define ZAM_PROP_ROW(name, type, def, rd, wr, acc, eff, act, twin, rank)                                        \
    PropertyInfo{Prop::name,  #name,        PropType::type, def, rd, wr, static_cast<uint8_t>(acc),              \
                 withNotify(PropType::type, static_cast<uint32_t>(eff)), Active::act, Twin::twin, rank},
constexpr std::array<PropertyInfo, PropertyCount> table{{ZAM_MORPH_PROPERTIES(ZAM_PROP_ROW)}};
#undef ZAM_PROP_ROW

// The stored keys come from the table: those read, by their rank; those written are the same
// keys followed by the ones written but not read ("ListIndex").
constexpr std::array<Prop, 76> keysRead = [] {
    // Ranks count from 1, and 0 means the key is not read: rank 1 lands in slot 0. A rank above 76
    // stops the build, since the array is filled in a constant expression.
    std::array<Prop, 76> out{};
    for (const PropertyInfo& row : table)
        if (row.readRank) out[size_t(row.readRank - 1)] = row.id;
    return out;
}();

constexpr std::array<Prop, 77> keysWritten = [] {
    std::array<Prop, 77> out{};
    // The 77 slots are the 76 keys read and one more; a second key written but not read would need
    // a larger array to compile.
    size_t n = 0;
    for (Prop id : keysRead) out[n++] = id;
    for (const PropertyInfo& row : table)
        if (row.written && !row.read) out[n++] = row.id;
    return out;
}();

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::span<const PropertyInfo> PropertyTable() { return table; }
// Indexes by the id itself, so the rows must stand in the same order as the `Prop` values.
const PropertyInfo& PropertyRow(Prop id) { return table[size_t(id)]; }

// Letter case is ignored, and an unknown name gives null.
const PropertyInfo* FindProperty(std::string_view name) {
    for (const PropertyInfo& row : table)
        if (sameName(row.name, name)) return &row;
    return nullptr;
}

std::span<const Prop> StoredKeysRead() { return keysRead; }
std::span<const Prop> StoredKeysWritten() { return keysWritten; }

} // namespace zam::controls
