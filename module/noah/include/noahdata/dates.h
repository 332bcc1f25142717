#pragma once
#include "noah/noah.h"
#include "runtime/datetime.h"

#include <chrono>
#include <optional>

namespace zam::noahdata {

// The platform keeps wall-clock dates as seconds from 1 January 1970, day 25569 of the run
// time's dates (day 0 is 30 December 1899).
inline runtime::DateTime toRunTimeDate(noah::Date d) {
    return {static_cast<double>(d.time_since_epoch().count()) / 86400.0 + 25569.0};
}

// A date the platform does not give (a client without a birth date) is the run time's empty
// date, day 0.
inline runtime::DateTime toRunTimeDate(const std::optional<noah::Date>& d) {
    return d ? toRunTimeDate(*d) : runtime::DateTime{};
}

// When the action was stored: its date with its time of day. The module stores the date of an
// audiogram at midnight and the time of day in the action's time (on day 0); a date that
// carries a time of day of its own keeps it.
inline runtime::DateTime actionDateAndTime(const noah::Action& action) {
    using namespace std::chrono;
    const noah::Date date = action.date();
    const noah::Date day = floor<days>(date);
    if (date != day) return toRunTimeDate(date);
    const noah::Date time = action.time();
    return toRunTimeDate(day + (time - floor<days>(time)));
}

} // namespace zam::noahdata
