#pragma once
#include "noah/noah.h"
#include "runtime/datetime.h"

namespace zam::noahdata {

// The platform keeps wall-clock dates as seconds from 1 January 1970, day 25569 of the run
// time's dates (day 0 is 30 December 1899).
inline runtime::DateTime toRunTimeDate(noah::Date d) {
    return {static_cast<double>(d.time_since_epoch().count()) / 86400.0 + 25569.0};
}

} // namespace zam::noahdata
