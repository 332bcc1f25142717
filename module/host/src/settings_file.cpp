#include "host/settings_file.h"

#include "profile/profile.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <cmath>
#include <limits>

namespace zam::host {
namespace {

std::string trimBlanks(std::string s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(' ');
    if (first == 0 && last + 1 == s.size()) return s;
    return s.substr(first, last - first + 1);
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

bool isEmptyValue(const IniValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    const auto* s = std::get_if<std::string>(&v);
    return s && s->empty();
}

IniValue readINIValue(const std::string& iniFile, const std::string& section, const std::string& key, const IniValue& def) {
    try {
        auto stored = profile::find(iniFile, section, key);
        std::string text = stored ? std::move(*stored) : iniText(def);
        if (text.size() > kMaxIniValueLength) text.resize(kMaxIniValueLength);
        if (text.empty()) return def;
        return trimBlanks(std::move(text));
    } catch (...) {
        return std::string();
    }
}

bool writeINIValue(const std::string& iniFile, const std::string& section, const std::string& key, const IniValue& value) {
    try {
        return profile::writeString(iniFile, section, key, iniText(value));
    } catch (...) {
        return false;
    }
}

bool iniBool(const IniValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return runtime::toBoolean(*s);
    return std::visit(ToDouble{}, v) != 0;
}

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

float iniSingle(const IniValue& v) {
    const double d = std::visit(ToDouble{}, v);
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) runtime::raise(runtime::err::Overflow);
    return static_cast<float>(d);
}

double iniDouble(const IniValue& v) { return std::visit(ToDouble{}, v); }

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
