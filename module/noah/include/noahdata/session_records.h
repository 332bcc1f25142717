#pragma once
// The unset records, the module's working Noah records and their readers.
#include "noahdata/records.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace zam::noah {
class Action;
}

namespace zam::noahdata {

// One unset record of each kind, filled once at start-up by createInitConditions.
struct InitConditions {
    TMeasCond measCond;
    TMeasCond100 measCond100;
    TTonePoint tonePoint;
    TDLIPoint dliPoint;
    TDLFPoint dlfPoint;
    TSiSiPoint sisiPoint;
    TDecayPoint decayPoint;
    TSpeechPoint speechPoint;
};

extern InitConditions initConditions;
void createInitConditions();

// Every audiogram slot (and the listed parts of the private record) to the unset state
// of initConditions; notes, averages, speech settings and Impedance keep their values.
void initAudioSession200(TAudioSession200& session);
void initAudioSession100(TAudioSession100& session);

// One measurement condition from and to the word array. Both leave index at the
// condition's last word. A condition that does not fit raises "Subscript out of range".
void ReadMeasCond(TMeasCond& measCond, const std::vector<std::int16_t>& Data16Bit, std::int32_t& index);
void WriteMeasCond(TMeasCond& measCond, std::vector<std::int32_t>& Data16Bit, std::int32_t& index);
void ReadMeasCondAUD100(TMeasCond100& measCond, const std::vector<std::int16_t>& Data16Bit, std::int32_t& index);

inline constexpr std::size_t kPublicBytes200 = 36128;
inline constexpr std::size_t kPrivateBytes200 = 1506;
inline constexpr std::size_t kPublicBytes100 = 19472;

// The module's working records and what the last format-200 read found.
extern TAudioSession200 noahAudioSession200;
extern TAudioSession100 noahAudioSession100;
extern bool privateDataFound;
// The identifier the platform assigned to the module; start-up sets it from the server.
extern std::int32_t moduleIdentifier;

// The trace log that every read rewrites: "KorvaNoah.Log" in the program folder.
std::filesystem::path traceLogPath();

// Read an audiogram action into the record; false after the error report.
bool READAud200_fromNOAH(TAudioSession200& session, const std::shared_ptr<noah::Action>& Act, bool publicOnly);
bool READAud100_fromNOAH(TAudioSession100& session, const std::shared_ptr<noah::Action>& act);

} // namespace zam::noahdata
