#include "runtime/invariant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace zam::runtime {

namespace {

// %.15G through to_chars: correct for every value, but slow.
std::string generalText(double value, char* buf, size_t size) {
    auto [end, ec] = std::to_chars(buf, buf + size, value, std::chars_format::general, 15);
    if (ec != std::errc{}) return {};
    return std::string(buf, end);
}

// The same text from the shortest digits that read back as the value: for a normal value
// whose shortest digits are 15 or fewer, rounding to 15 digits gives those digits, so only
// the layout of %G is left to do.
bool shortestGeneralText(double value, char* buf, size_t size, std::string& text) {
    auto [end, ec] = std::to_chars(buf, buf + size, value, std::chars_format::scientific);
    if (ec != std::errc{}) return false;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[24];
    size_t count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    if (count > 15 || p == end) return false;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    text.clear();
    if (negative) text += '-';
    if (exponent < -4 || exponent >= 15) {
        text += digits[0];
        if (count > 1) text.append(".").append(digits + 1, count - 1);
        text += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        text.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits, count);
    } else if (count <= static_cast<size_t>(exponent) + 1) {
        text.append(digits, count).append(static_cast<size_t>(exponent) + 1 - count, '0');
    } else {
        text.append(digits, static_cast<size_t>(exponent) + 1).append(".").append(digits + exponent + 1,
                                                                                  count - static_cast<size_t>(exponent) - 1);
    }
    return true;
}

} // namespace

std::string invariantNumberText(double value) {
    if (value == 0) return "0";
    // Whole numbers below 1E+15 are their integer text.
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return invariantNumberText(static_cast<int64_t>(value));
    // Most others are decimals of a few places ("80.25"). The first power of ten that makes the
    // value whole, checked by dividing back (one correctly rounded division, as reading the
    // text would do), gives the shortest digits: at most 15 of them here, so they are the
    // digits %G keeps, and they lie in its plain layout.
    if (const double a = std::fabs(value); a >= 1e-4 && a < 1e9) {
        static constexpr double kScale[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        for (int places = 1; places <= 6; ++places) {
            const double scale = kScale[places - 1];
            const double scaled = std::nearbyint(a * scale);
            if (scaled / scale != a) continue;
            auto whole = static_cast<int64_t>(scaled);
            char buf[32];
            char* const end = buf + sizeof buf;
            char* at = end;
            for (int i = 0; i < places; ++i, whole /= 10) *--at = static_cast<char>('0' + whole % 10);
            *--at = '.';
            for (; whole; whole /= 10) *--at = static_cast<char>('0' + whole % 10); // ".5", not "0.5"
            if (value < 0) *--at = '-';
            return std::string(at, end);
        }
    }
    char buf[40];
    // Most values are short decimals where %G lays the digits out without an exponent: there
    // the shortest digits in fixed layout are the text already, once they are 15 or fewer.
    if (const double a = std::fabs(value); std::isnormal(value) && a >= 1e-4 && a < 1e15) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (ec == std::errc{}) {
            const char* p = buf + (value < 0);
            const char* digits = p;
            while (digits < end && (*digits == '0' || *digits == '.')) ++digits;
            if (end - digits - (std::find(digits, static_cast<const char*>(end), '.') != end) <= 15) {
                std::string text;
                if (value < 0) text += '-';
                if (p[0] == '0') ++p;  // ".5", not "0.5"
                text.append(p, static_cast<size_t>(end - p));
                return text;
            }
        }
    }
    std::string general;
    // Subnormal values carry too few bits for the shortest digits to be the rounded ones.
    if (!std::isnormal(value) || !shortestGeneralText(value, buf, sizeof buf, general))
        general = generalText(value, buf, sizeof buf);
    std::string text;
    text.reserve(general.size());
    const char* p = general.data();
    const char* end = p + general.size();
    if (*p == '-') text += *p++;
    if (p[0] == '0' && p + 1 < end && p[1] == '.') ++p; // ".5", not "0.5"
    for (; p < end; ++p) text += *p == 'e' ? 'E' : *p;
    return text;
}

std::string invariantNumberText(int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, end);
}

} // namespace zam::runtime

namespace zam::runtime {

std::string isoDateText(DateTime date) {
    const DateParts p = splitDate(date);
    char buf[32];
    const int n = p.hour || p.minute || p.second
                      ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day,
                                      p.hour, p.minute, p.second)
                      : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return std::string(buf, static_cast<size_t>(n));
}

namespace {

// The forms that isoDateText writes, read without the general parser when every field is
// plainly in range (days up to 28, so that no month can refuse them); nullopt otherwise.
std::optional<DateTime> readPlainIsoDate(std::string_view t) {
    if (t.size() != 10 && t.size() != 19) return std::nullopt;
    const auto field = [&](size_t at, size_t width) {
        int v = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    if (t[4] != '-' || t[7] != '-') return std::nullopt;
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    int hour = 0, minute = 0, second = 0;
    if (t.size() == 19) {
        if (t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
        hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    }
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > 28 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return makeDateTime(year, month, day, hour, minute, second);
}

} // namespace

std::optional<DateTime> readDateText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (const auto date = readPlainIsoDate(text)) return date;
    // A 12-hour clock: strip the suffix, read the 24-hour rest, then move the hour.
    int shift = -1; // -1 none, 0 AM, 12 PM
    if (text.size() > 3 && text[text.size() - 3] == ' ') {
        const char a = static_cast<char>(text[text.size() - 2] | 0x20), m = static_cast<char>(text.back() | 0x20);
        if ((a == 'a' || a == 'p') && m == 'm') {
            shift = a == 'p' ? 12 : 0;
            text.remove_suffix(3);
        }
    }
    std::optional<DateTime> date = parseDate(text);
    if (!date || shift < 0) return date;
    if (text.find(':') == std::string_view::npos) return std::nullopt;
    DateParts p = splitDate(*date);
    if (p.hour < 1 || p.hour > 12) return std::nullopt;
    const int hour = p.hour % 12 + shift;
    return makeDateTime(p.year, p.month, p.day, hour, p.minute, p.second);
}

} // namespace zam::runtime
