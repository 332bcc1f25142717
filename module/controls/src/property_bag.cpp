/*
 * Converts property values to and from the text kept in one section of a profile file.
 * `StoredText` and `ParseStored` are counterparts that choose the form by property type.
 * `PropertyBag` joins the file to the model: on reading it hands the model a lookup by key, on
 * writing it takes the model's key and text pairs. Text that cannot be parsed gives an empty
 * result instead of an error, except that a picture that fails to load becomes no picture.
 */
#include "controls/property_bag.h"

#include "controls/list_model.h"
#include "profile/profile.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>

namespace zam::controls {
namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Works on the unsigned value, so the shift brings in zeros and the loop ends for negative colours
// too: -1 gives &HFFFFFFFF. The loop body runs at least once, so 0 gives &H0.
std::string hexColour(int32_t v) {
    static const char* digits = "0123456789ABCDEF";
    uint32_t u = uint32_t(v);
    std::string out;
    do {
        out.insert(out.begin(), digits[u & 0xF]);
        u >>= 4;
    } while (u);
    return "&H" + out;
}

// "&H" hexadecimal of up to eight digits (a trailing "&" allowed), or a decimal whole number
// within the 32-bit range (signed or unsigned).
std::optional<int32_t> parseColour(std::string_view t) {
    if (t.size() >= 3 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        uint64_t v = 0;
        size_t i = 2, digits = 0;
        for (; i < t.size(); ++i) {
            const int c = std::toupper(static_cast<unsigned char>(t[i]));
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) break;
            v = v * 16 + uint64_t(d);
            // Leading zeros count as digits, so nine digits are refused even when the value would
            // fit.
            if (++digits > 8) return std::nullopt;
        }
        if (i < t.size() && t[i] == '&') ++i;
        if (!digits || i != t.size()) return std::nullopt;
        // The bits are kept as they are: &HFFFFFFFF comes back as -1, matching `hexColour`.
        return int32_t(uint32_t(v));
    }
    try {
        const double d = runtime::toDouble(t);
        // Refuses fractions, values outside the range and also NaN, which is unequal to its own
        // floor.
        if (d != std::floor(d) || d < double(std::numeric_limits<int32_t>::min()) || d > 4294967295.0)
            return std::nullopt;
        // Goes through 64 bits because converting a negative double straight to an unsigned type
        // is undefined. Both -1 and 4294967295 give -1.
        return int32_t(uint32_t(int64_t(d)));
    } catch (const runtime::Error&) {
        return std::nullopt;
    }
}

// Turns the conversion error into an empty result, so callers can test several fields in one
// condition.
std::optional<bool> parseBool(std::string_view t) {
    try {
        return runtime::toBoolean(t);
    } catch (const runtime::Error&) {
        return std::nullopt;
    }
}

} // namespace

// `type` must be the one the value was made for, as `std::get` throws when the variant holds
// another alternative.
std::string StoredText(PropType type, const PropertyValue& value, const std::string& pictureFolder) {
    switch (type) {
    case PropType::Colour: return hexColour(std::get<int32_t>(value));
    case PropType::Boolean: return runtime::toText(std::get<bool>(value));
    case PropType::Long:
    case PropType::Integer: return runtime::toText(std::get<int32_t>(value));
    case PropType::Single: return runtime::toText(std::get<float>(value));
    case PropType::Text: return std::get<std::string>(value);
    case PropType::Font: {
        const FontInfo& f = std::get<FontInfo>(value);
        return f.family + "|" + runtime::toText(f.points) + "|" + runtime::toText(f.bold) + "|" +
               runtime::toText(f.italic) + "|" + runtime::toText(f.underline) + "|" + runtime::toText(f.strikeout);
    }
    // The path is stored, not the pixels, and is relative when the file lies under
    // `pictureFolder`.
    case PropType::Picture: return StoredPicturePath(std::get<PictureRef>(value), pictureFolder);
    default: return {};
    }
}

std::optional<PropertyValue> ParseStored(PropType type, std::string_view raw, const std::string& pictureFolder) {
    const std::string t = trim(raw);
    try {
        switch (type) {
        case PropType::Colour:
            if (auto c = parseColour(t)) return PropertyValue(*c);
            return std::nullopt;
        case PropType::Boolean:
            if (auto b = parseBool(t)) return PropertyValue(*b);
            return std::nullopt;
        case PropType::Long: return PropertyValue(runtime::toLong(t));
        // Checked as an Integer, then widened, because Integer and Long share the `int32_t`
        // alternative.
        case PropType::Integer: return PropertyValue(int32_t(runtime::toInteger(t)));
        case PropType::Single: {
            const double d = runtime::toDouble(t);
            // Checked before the cast, since narrowing a double beyond the float range is
            // undefined.
            if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
            return PropertyValue(float(d));
        }
        // Uses the untrimmed text, as spaces at either end may belong to the value.
        case PropType::Text: return PropertyValue(std::string(raw));
        case PropType::Font: {
            // family|points|bold|italic|underline|strikeout; the family may itself hold "|".
            std::vector<std::string> parts;
            std::string_view rest(t);
            // Takes five fields from the right, so whatever remains is the family.
            // "A|B|9|True|False|False|False" gives the family "A|B" and 9 points. Inserting at the
            // front puts the parts back in written order.
            for (int i = 0; i < 5; ++i) {
                const size_t bar = rest.rfind('|');
                if (bar == std::string_view::npos) return std::nullopt;
                parts.insert(parts.begin(), std::string(rest.substr(bar + 1)));
                rest = rest.substr(0, bar);
            }
            FontInfo f;
            f.family = std::string(rest);
            f.points = runtime::toDouble(parts[0]);
            auto b = parseBool(parts[1]), i = parseBool(parts[2]), u = parseBool(parts[3]), s = parseBool(parts[4]);
            // Written as a negated comparison so that a NaN size is refused along with zero and
            // negative ones.
            if (!b || !i || !u || !s || !(f.points > 0)) return std::nullopt;
            f.bold = *b;
            f.italic = *i;
            f.underline = *u;
            f.strikeout = *s;
            return PropertyValue(f);
        }
        case PropType::Picture:
            try {
                return PropertyValue(LoadPicture(t, pictureFolder));
            } catch (const runtime::Error&) {
                // A null picture is still a value, so the caller sees "no picture" and not "cannot
                // be parsed".
                return PropertyValue(PictureRef{});
            }
        default: return std::nullopt;
        }
    } catch (const runtime::Error&) {
        return std::nullopt;
    }
}

PropertyBag::PropertyBag(std::string file, std::string section, std::string pictureFolder)
    : file_(std::move(file)), section_(std::move(section)), pictureFolder_(std::move(pictureFolder)) {}

void PropertyBag::ReadProperties(MorphListModel& model) const {
    // Orders keys without regard to letter case, so a key is found however the file spells it.
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
            });
        }
    };
    std::map<std::string, std::string, NoCase> values;
    // `emplace` leaves an existing entry alone, so the first of two keys that differ in case or
    // outer spaces wins.
    for (auto& [key, value] : profile::readSection(file_, section_)) values.emplace(trim(key), value);
    // The lookup refers to the local map, so it is valid only while this call runs. A key that is
    // absent gives an empty result, which differs from a key with empty text.
    model.ReadProperties(
        [&](std::string_view key) -> std::optional<std::string> {
            auto it = values.find(std::string(key));
            if (it == values.end()) return std::nullopt;
            return it->second;
        },
        pictureFolder_);
}

// The result is that of the profile write.
bool PropertyBag::WriteProperties(const MorphListModel& model) const {
    profile::Entries entries;
    for (auto& [key, text] : model.WriteProperties(pictureFolder_)) entries.emplace_back(key, text);
    return profile::writeStrings(file_, section_, entries);
}

} // namespace zam::controls
