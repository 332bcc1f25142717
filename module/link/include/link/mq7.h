#pragma once
#include <cstdint>
#include <string>

namespace zam::audiogram {
class AudiogramDataGrids;
}

// The MQ7 analyzer's built-in audiometer on the analyzer port: whether it is ready (version,
// audiometer screen, output device, levelled), bringing it there with the professional's
// consent, and presenting and stopping a tone on the curve that the ear's curve type asks for.
namespace zam::link {

// The MQ7 tab's label of the output device (curOutputDeviceLbl). The main window implements it.
class OutputDeviceLabel {
public:
    virtual ~OutputDeviceLabel() = default;
    virtual void setCaption(const std::string& caption) = 0;
};

// What the MQ7 procedures use of the main window; the app wires both. Without grids no curve is
// asked for; without a label the caption goes nowhere.
struct Mq7WindowLink {
    const audiogram::AudiogramDataGrids* grids = nullptr; // currentCurveType of each ear
    OutputDeviceLabel* outputDeviceLabel = nullptr;
};
extern Mq7WindowLink mq7WindowLink;

inline constexpr int16_t kMQ7MinimumVersion = 360;
inline constexpr int16_t kMQ7CurveSelectVersion = 630; // curve selection above this version

// 1 "Speaker", 2 "One insert earphone", 3 "Two insert earphones", 5 "TDH39", else
// "Unknown device".
std::string mq7OutputDeviceName(int16_t device);
// The MQ7 curve that an ear's curve type asks for: 1 (HTL) for Air-HTL, 2 (UCL) for Air-UCL,
// 0 (none) for any other.
int16_t mq7WantedCurve(int16_t curveType);

bool isMQ7ReadyForAudiometry();
bool isMQ7Levelled();
bool prepareMQ7ForAudiometry(int32_t ear);
bool presentMQ7AudioSignal(int16_t level, int16_t frequency, int32_t ear);
// The tone-off write's code (0 when it went); kNoMQ7Answer when no MQ7 is identified.
inline constexpr int16_t kNoMQ7Answer = -9020;
int16_t stopMQ7AudioSignal();

} // namespace zam::link
