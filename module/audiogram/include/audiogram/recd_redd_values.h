#pragma once
#include <array>

namespace zam::audiogram {

// RECD and REDD per ear slot 0 to 3 (0 right, 1 left) at the ten frequencies 250, 500, 750,
// 1000, 1500, 2000, 3000, 4000, 6000 and 8000 Hz, in dB. 999.0, -999.0 and -32767.0 mean
// no value.
struct RecdReddValues {
    using Table = std::array<std::array<double, 10>, 4>;
    Table RECDValues{};
    Table REDDValues{};
};

} // namespace zam::audiogram
