#pragma once
#include <cstdint>

namespace zam::audiogram {

// The ear selected in the main window (0 right, 1 left) and its module-wide copy, which the
// real-ear code reads. updateCurrentEarLabels is the only writer of selectedEar; the RECD
// button also sets currentTestEar. The window loads with the left ear.
struct CurrentEar {
    int32_t selectedEar = 1;
    int32_t currentTestEar = 1;
};

} // namespace zam::audiogram
