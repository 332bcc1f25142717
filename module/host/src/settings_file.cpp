/*
 * Carries values between the INI file and their types, on top of the profile functions. A read
 * gives the stored text, cut and trimmed by valueOf, and the ini... converters turn it into a
 * number or a bool; a write goes the other way through iniText. The reading and writing functions
 * catch every exception and answer with empty texts or false. The converters let theirs out, and
 * callers that want a default instead must catch them.
 */
#include "host/settings_file.h"

#include "profile/profile.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace zam::host {
namespace {

// What a read gives for a text: at most 254 characters, trimmed of blanks; `def` for none.
IniValue valueOf(std::string_view text, const IniValue& def) {
    // The cut comes before the trim, so leading blanks count towards the limit.
    text = text.substr(0, kMaxIniValueLength);
    // An empty text gives def with its own type, but a text of blanks alone gives an empty text
    // and not the default.
    if (text.empty()) return def;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    // For "  ab c " the first character is at 2 and the last at 5, so four characters stay: "ab
    // c".
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// What a read gives for the stored text, or for the default's text when nothing is stored.
IniValue valueOf(const std::optional<std::string>& stored, const IniValue& def) {
    // The default's text is a temporary that lasts to the end of this expression; that is enough,
    // as the result holds its own copy.
    return stored ? valueOf(std::string_view(*stored), def) : valueOf(std::string_view(iniText(def)), def);
}

// Only A to Z are folded, whatever the locale. The sizes are compared first, which keeps the index
// within both names.
bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

struct ToDouble {
    double operator()(std::monostate) const { return 0; }
    double operator()(const std::string& s) const { return runtime::toDouble(s); }
    double operator()(bool b) const { return b ? -1 : 0; }
    template <typename T>
    double operator()(T n) const {
        return static_cast<double>(n);
    }
};

} // namespace

// The bool case must stay ahead of the last one, which would write it as a whole number. Whole
// numbers of each width go through int64_t.
std::string iniText(const IniValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, bool>) return runtime::toText(x);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return runtime::toText(x);
            else return runtime::toText(static_cast<int64_t>(x));
        },
        v);
}

// Zero and false are values, not empty ones.
bool isEmptyValue(const IniValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    const auto* s = std::get_if<std::string>(&v);
    return s && s->empty();
}

// A missing key gives the default in text form, so the result of a number default is a text as
// well. A read that throws gives an empty text, not def.
IniValue readINIValue(const std::string& iniFile, const std::string& section, const std::string& key, const IniValue& def) {
    try {
        return valueOf(profile::find(iniFile, section, key), def);
    } catch (...) {
        return std::string();
    }
}

// Starts with the default in every place and overwrites those found in one pass over the section.
// The result has count elements even after a failure, so callers may index it without a check.
std::vector<IniValue> readNumberedINIValues(const std::string& iniFile, const std::string& section,
                                            std::string_view stem, size_t count, const IniValue& def) {
    try {
        // The first key of each number wins, as a single read finds it; names match without
        // regard to ASCII case, and only the number's own digits ("7", not "07" or "+7") count.
        std::vector<IniValue> out(count, valueOf(std::nullopt, def));
        std::vector<bool> found(count);
        profile::forEachEntry(iniFile, section, [&](std::string_view key, std::string_view value) {
            // The stem alone, with no number after it, is not a numbered key.
            if (key.size() <= stem.size() || !sameName(key.substr(0, stem.size()), stem)) return;
            const std::string_view digits = key.substr(stem.size());
            if (digits.size() > 1 && digits.front() == '0') return;
            size_t n = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            // The whole rest must be digits, so "7a" is passed over. The range is tested before
            // found[n] is looked at: with a count of 255, 254 is the last number taken.
            if (ec != std::errc() || end != digits.data() + digits.size() || n >= count || found[n]) return;
            // Marked even when the stored text is empty, so a later key of the same number cannot
            // replace the default given for it.
            found[n] = true;
            out[n] = valueOf(value, def);
        });
        return out;
    } catch (...) {
        return std::vector<IniValue>(count, std::string());
    }
}

bool writeINIValue(const std::string& iniFile, const std::string& section, const std::string& key, const IniValue& value) {
    try {
        return profile::writeString(iniFile, section, key, iniText(value));
    } catch (...) {
        return false;
    }
}

// Texts follow the rules of runtime::toBoolean; of the other values, whatever is not zero is true.
bool iniBool(const IniValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return runtime::toBoolean(*s);
    return std::visit(ToDouble{}, v) != 0;
}

// A text is converted directly, other values by way of double. iniLong and iniByte work the same
// way.
int16_t iniInteger(const IniValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return runtime::toInteger(*s);
    return runtime::toInteger(std::visit(ToDouble{}, v));
}

int32_t iniLong(const IniValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return runtime::toLong(*s);
    return runtime::toLong(std::visit(ToDouble{}, v));
}

uint8_t iniByte(const IniValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return runtime::toByte(*s);
    return runtime::toByte(std::visit(ToDouble{}, v));
}

// A finite number beyond the float range, such as 1e39, raises Overflow, as the cast would be
// undefined for it. Infinity and NaN pass through.
float iniSingle(const IniValue& v) {
    const double d = std::visit(ToDouble{}, v);
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) runtime::raise(runtime::err::Overflow);
    return static_cast<float>(d);
}

double iniDouble(const IniValue& v) { return std::visit(ToDouble{}, v); }

// All values become text before the file is touched, so a failing conversion writes nothing.
bool writeINIValues(const std::string& iniFile, const std::string& section,
                    const std::vector<std::pair<std::string, IniValue>>& entries) {
    try {
        profile::Entries texts;
        texts.reserve(entries.size());
        for (const auto& [key, value] : entries) texts.emplace_back(key, iniText(value));
        return profile::writeStrings(iniFile, section, texts);
    } catch (...) {
        return false;
    }
}

bool writeINISections(const std::string& iniFile, const std::vector<IniSection>& sections) {
    try {
        std::vector<profile::SectionEntries> texts;
        texts.reserve(sections.size());
        for (const auto& [section, entries] : sections) {
            // The reference is good only until the next emplace_back on texts, so it is taken anew
            // for each section.
            auto& out = texts.emplace_back(section, profile::Entries{}).second;
            out.reserve(entries.size());
            for (const auto& [key, value] : entries) out.emplace_back(key, iniText(value));
        }
        return profile::writeSections(iniFile, texts);
    } catch (...) {
        return false;
    }
}

} // namespace zam::host
