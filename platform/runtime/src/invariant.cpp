#include "runtime/invariant.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace zam::runtime {

std::string invariantNumberText(double value) {
    if (value == 0) return "0";
    char buf[40];
    // to_chars never looks at the locale; "general" is %G's choice of fixed or exponent form.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc{}) return {};
    std::string text;
    text.reserve(static_cast<size_t>(end - buf));
    const char* p = buf;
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

std::optional<DateTime> readDateText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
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
