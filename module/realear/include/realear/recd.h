#pragma once
#include "audiogram/real_ear_values.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The RECD measured through the MQ7 analyzer: the one exchange that the RECD command and the
// RECD and REDD windows run (each a member of it), the conversion of its readings and the store
// of an ear's RECD and REDD, and StartRECDtest, the RECD command's entry.
namespace zam::realear {

// The analyzer's average RECD, 250 to 8000 Hz: a curve that equals it is no measurement.
extern const std::array<float, 10> averageRECD;

// The insert earphones' transducer correction (the only output devices measured), for the
// device codes 2 and 3; the same ten values for any code passed.
std::array<float, 10> getREDDCorrection(int16_t outputDevice);

// A reply word in hundredths as a reading: -32768 (no reading) and 0 stay, any other word is
// divided by 100 and rounded to a whole number, halves to even.
float convertReading(int16_t word);

// The members of the exchange: the RECD command's, the RECD window's and the REDD window's.
enum class Mq7Member { RecdCommand, RecdWindow, ReddWindow };

struct Mq7Readings {
    std::array<float, 10> readings{};
    bool blockValuesFound = false;
    int16_t outputDevice = 3;
};

// The exchange on the analyzer port for `ear` (0 right, 1 left). None when it ended early
// (Cancel, No, a version below 220 in a window, the RECD curve never selected, a failed
// exchange), after saying why; the analyzer's curve selection is always ended (command 62
// [0]) once it was begun. `status` gets the REDD window's status texts.
std::optional<Mq7Readings> runMq7Exchange(Mq7Member member, int32_t ear,
                                          const std::function<void(const std::string&)>& status = {});

// Step 16: the ear's ten RECD values and REDD values (the RECD plus the correction, halves to
// even); -999.0 in both where there was no reading.
void storeRecd(const Mq7Readings& r, int32_t ear, audiogram::RealEarValues& values);

// Whether the ten readings are the analyzer's average curve.
bool isAverageCurve(const std::array<float, 10>& readings);

// The RECD command: identifies the analyzer, measures on an MQ7 of version 220 or later into
// the `ear` slot of `values`, then calls `display` (the main window's RECD and REDD boxes).
// Other analyzers say why not. Reports "StartRECDtest_ERR: ".
void StartRECDtest(audiogram::RealEarValues& values, int32_t ear, const std::function<void()>& display);

} // namespace zam::realear
