#pragma once
// The RECD and REDD values of the test: per ear slot (0 right, 1 left, 2 and 3 spare) and
// RECD frequency (250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000 Hz, the order of
// recdFrequencies), in dB. The window shows them, the real-ear measurement fills them and
// the Noah exchange stores ear slots 0 and 1. Data only.
#include <array>
#include <cstddef>

namespace zam::audiogram {

inline constexpr std::size_t kRealEarSlots = 4;
inline constexpr std::size_t kRealEarFrequencies = 10;
// Both 999.0 and -999.0 mean "no value".
inline constexpr double kNoRealEarValue = 999.0;
constexpr bool isNoRealEarValue(double v) { return v == 999.0 || v == -999.0; }

struct RealEarValues {
    using Table = std::array<std::array<double, kRealEarFrequencies>, kRealEarSlots>;
    Table RECDValues{};
    Table REDDValues{};
    bool operator==(const RealEarValues&) const = default;
};

} // namespace zam::audiogram
