#pragma once
#include <array>
#include <cstdint>

// The VORP front panel's state: what the panel shows and what it sends to the audiometer.
namespace zam::listening {

// Channel arrays: index 0 the right channel, 1 the left channel. Switches are 16-bit words,
// -1 for on and 0 for off.
struct VORPPanelState {
    int16_t outputReverse = 0;
    int16_t interlock = 0;
    int16_t pulsed = 0;
    int16_t talkForward = 0;
    int16_t warble = 0;
    int16_t boost = 0;
    int16_t tracking = 0;
    int16_t talkbackVolume = 50;
    int16_t talkforwardVolume = 50;
    int16_t stereoMonitorVolume = 50;
    int16_t dBIncrement = 5;
    int32_t testOption = 0;
    std::array<int32_t, 2> outputDestination{1, 1};
    std::array<int32_t, 2> inputSource{0, 0};
    std::array<int16_t, 2> level{20, 20};
    std::array<int16_t, 2> channelFrequency{1000, 1000};
    int16_t frequency = 1000;
    int32_t unaided = 1;
    int32_t testType = 0;

    bool operator==(const VORPPanelState&) const = default;
};

inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;
inline int16_t boolWord(bool on) { return on ? kTrue : kFalse; }

} // namespace zam::listening
