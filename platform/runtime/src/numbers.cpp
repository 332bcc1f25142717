#include "runtime/numbers.h"

#include "runtime/error.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace zam::runtime {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A "&H" / "&O" literal: up to 4 hex digits (or 6 octal) are a signed 16-bit value, up to 8
// (11 octal) a signed 32-bit value; a trailing "&" forces 32 bits. Returns the value and how
// many characters it took; nullopt when `s` holds no such literal at its start.
struct Literal {
    double value;
    size_t length;
};
std::optional<Literal> radixLiteral(std::string_view s, bool requireWhole) {
    if (s.size() < 3 || s[0] != '&') return std::nullopt;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (!base) return std::nullopt;
    size_t i = 2;
    uint64_t v = 0;
    size_t digits = 0;
    while (i < s.size()) {
        const int c = std::toupper(static_cast<unsigned char>(s[i]));
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0 || d >= base) break;
        v = v * base + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) raise(err::Overflow);
        ++digits;
        ++i;
    }
    if (!digits) return std::nullopt;
    bool longForm = v > 0xFFFF;
    if (i < s.size() && s[i] == '&') {
        longForm = true;
        ++i;
    }
    if (requireWhole && i != s.size()) return std::nullopt;
    const double value = longForm ? static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)))
                                  : static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return Literal{value, i};
}

// Length of the decimal number at the start of `s` (sign, digits, point, exponent), 0 if none.
size_t decimalLength(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++expDigits;
        if (expDigits) i = j;
    }
    return i;
}

double parseDecimal(std::string_view s) {
    // Plain whole numbers, the usual stored values, need no general parse.
    if (s.size() <= 16) {
        size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
        int64_t whole = 0;
        bool digitsOnly = i < s.size();
        for (size_t j = i; j < s.size() && digitsOnly; ++j) {
            digitsOnly = s[j] >= '0' && s[j] <= '9';
            whole = whole * 10 + (s[j] - '0');
        }
        if (digitsOnly) return static_cast<double>(s[0] == '-' ? -whole : whole);
    }
    // from_chars reads '.' whatever the locale (strtod would follow LC_NUMERIC); it takes no '+'.
    std::string copy(s.substr(!s.empty() && s[0] == '+' ? 1 : 0));
    for (char& c : copy)
        if (c == 'd' || c == 'D') c = 'E';
    double v = 0;
    const auto [end, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), v);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; only a magnitude too large overflows.
        const size_t e = copy.find_first_of("eE");
        if (e != std::string::npos && copy.find('-', e) == e + 1) return 0.0;
        raise(err::Overflow);
    }
    return v;
}

template <typename T>
T toWhole(double value) {
    if (std::isnan(value)) raise(err::Overflow);
    const double r = roundHalfEven(value);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) || r > static_cast<double>(std::numeric_limits<T>::max()))
        raise(err::Overflow);
    return static_cast<T>(r);
}

std::string shortestText(double value, int precision) {
    if (value == 0) return "0";
    char buf[64];
    // to_chars is %G without the locale's decimal point.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    (void)ec;
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    // %G keeps exponents of at least two digits ("1E+20", "1.5E-05"), as the run time shows them.
    return s;
}

} // namespace

double roundHalfEven(double value) { return std::nearbyint(value); }

int16_t toInteger(double value) { return toWhole<int16_t>(value); }
int32_t toLong(double value) { return toWhole<int32_t>(value); }
uint8_t toByte(double value) { return toWhole<uint8_t>(value); }

int16_t checkedInteger(int64_t value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        raise(err::Overflow);
    return static_cast<int16_t>(value);
}

bool isNumeric(std::string_view text) {
    const std::string_view t = trim(text);
    if (t.empty()) return false;
    try {
        if (radixLiteral(t, true)) return true;
    } catch (const Error&) {
        return false;
    }
    return decimalLength(t) == t.size();
}

double val(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') packed += c;
    const std::string_view s(packed);
    if (auto lit = radixLiteral(s, false)) return lit->value;
    const size_t n = decimalLength(s);
    return n ? parseDecimal(s.substr(0, n)) : 0.0;
}

double toDouble(std::string_view text) {
    const std::string_view t = trim(text);
    if (auto lit = radixLiteral(t, true)) return lit->value;
    if (t.empty() || decimalLength(t) != t.size()) raise(err::TypeMismatch);
    return parseDecimal(t);
}

int16_t toInteger(std::string_view text) { return toInteger(toDouble(text)); }
int32_t toLong(std::string_view text) { return toLong(toDouble(text)); }
uint8_t toByte(std::string_view text) { return toByte(toDouble(text)); }

bool toBoolean(std::string_view text) {
    const std::string_view t = trim(text);
    if (ieq(t, "True")) return true;
    if (ieq(t, "False")) return false;
    return toDouble(t) != 0;
}

std::string toText(bool value) { return value ? "True" : "False"; }
std::string toText(int64_t value) { return std::to_string(value); }
void appendText(std::string& text, float value) {
    // Most singles shown are levels in tenths read from whole words. For a single that is
    // a whole number of tenths below a million tenths, its seven-digit text is those tenths
    // written out, which costs a fraction of the general conversion.
    const double tenths = std::nearbyint(static_cast<double>(value) * 10);
    if (tenths != 0 && std::fabs(tenths) < 1e6 && static_cast<float>(tenths) / 10 == value) {
        const auto whole = static_cast<int32_t>(std::fabs(tenths));
        char buf[16];
        char* at = buf;
        if (tenths < 0) *at++ = '-';
        at = std::to_chars(at, buf + sizeof buf, whole / 10).ptr;
        if (whole % 10) {
            *at++ = '.';
            *at++ = static_cast<char>('0' + whole % 10);
        }
        text.append(buf, at);
        return;
    }
    text += shortestText(value, 7);
}

std::string toText(float value) {
    std::string text;
    appendText(text, value);
    return text;
}
std::string toText(double value) { return shortestText(value, 15); }

} // namespace zam::runtime
