#pragma once
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

#include "runtime/datetime.h"

// Number text that reads back the same whatever the locale: files written on one system must
// read on another, so these never consult the regional settings.
namespace zam::runtime {

// '.' as the decimal point, no group separators, no leading blank or plus sign, at most 15
// significant digits without trailing zeros, no zero before the point of a fraction (".5");
// magnitudes of 1E+15 or more, or below 0.0001, in exponent form ("1E+15", "1.5E-05").
// The value must be finite.
std::string invariantNumberText(double value);
std::string invariantNumberText(int64_t value);

// ISO 8601: "yyyy-mm-dd", followed by "Thh:mm:ss" when the time of day is not midnight.
std::string isoDateText(DateTime date);
// Reads what isoDateText writes, and the older regional form "m/d/yyyy" with an optional
// "h:mm" or "h:mm:ss" and an optional AM or PM; nullopt for anything else.
std::optional<DateTime> readDateText(std::string_view text);

} // namespace zam::runtime
