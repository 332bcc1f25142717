#pragma once
#include "link/command_layer.h"

#include <cstdint>
#include <span>

// What answers on a port: the identify command (28) and the instrument codes (MachineType).
// The code of the audiometer port's instrument, audiometerType, is host::instrumentPorts'.
namespace zam::link {

namespace machine {
inline constexpr int16_t None = -1;
inline constexpr int16_t MQ2 = 0;
inline constexpr int16_t MQ1 = 1;
inline constexpr int16_t MQ7 = 35;
inline constexpr int16_t MQ8 = 40;
inline constexpr int16_t TAX100 = 100;
inline constexpr int16_t TAX102 = 102;
inline constexpr int16_t TAX108 = 108;
inline constexpr int16_t VORP = 135;
inline constexpr int16_t MQ3 = 7000;
inline constexpr int16_t MQ4 = 8000; // answers as 7000 with sub-model 8000
} // namespace machine

inline constexpr int16_t kIdentifyCommand = 28;

// The last identification results.
struct Identification {
    int16_t machineType = 0;    // of the instrument identified last
    int16_t machineVersion = 0; // its software version; -1 after finding nothing
    int16_t analyzerType = 0;   // of the analyzer port's instrument; -1 none, 0 until identified
};
extern Identification identification;

// The words of an identify reply that the module reads.
struct IdentifyReply {
    int16_t version = kNoValue;  // word 0
    int16_t type = kNoValue;     // word 5
    int16_t subModel = kNoValue; // word 7
};
IdentifyReply identifyReply(std::span<const int16_t, kRecordDataWords> words = replyBuffer);

// The kind a reply names: type 7000 with sub-model 8000 is the MQ4 (8000), type 0 below
// version 2 is no instrument (-1), any other type is itself.
int16_t instrumentKind(const IdentifyReply& reply);
// The identification routines' code: the kind when it is one they know (0, 35, 40, 100, 102,
// 108, 135, 7000, 8000), else -1.
int16_t machineTypeOf(const IdentifyReply& reply);

// Opens the port for the analyzer side at its stored baud, identifies what answers (the
// identify command twice, the second reply read) and leaves the port open. Sets machineType
// and machineVersion; -1 when nothing answered.
int16_t GetMachineType(int16_t port);
// The same through openAudiometerPort, with one identify exchange whose send and read must
// both succeed.
int16_t GetMachineTypeAudiometer(int16_t port);

} // namespace zam::link
