#pragma once
// Stores a format-200 session record in a Noah action: the public byte array (36128 bytes,
// every field one little-endian 16-bit word in declaration order), the module's private byte
// array (1506 bytes, in the private record's word map) and the action's data type, dates and
// description.
#include "noahdata/records.h"

#include "noah/store.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zam::noah {
class Action;
}

namespace zam::noahdata {

inline constexpr const char* kActionDescription = "Korva Audiometric Measurements ";
inline constexpr std::int32_t kAudiogramActionKind = 52;
// Words 6690 to 10311 (the ABLB, Stenger, DLI, DLF, SiSi and Decay groups) are always 0.
inline constexpr std::size_t kFirstUnusedWord = 6690;
inline constexpr std::size_t kLastUnusedWord = 10311;

// The two arrays of a record. A word outside -32768..32767 raises Overflow (6).
std::vector<std::uint8_t> publicBytes200(const TAudioSession200& session);
std::vector<std::uint8_t> privateBytes200(const TKorvaAUD200Private& record);

// Today's date as the action's dates carry it: formatted with generalDateFormat and read
// back, so without a time of day.
noah::Date todayAsActionDate();

// Writes the record into the action. A new action (updateExisting false) gets every
// property: code 1, actionTime, format 200, private version 3, today's date in both dates,
// 0 before the creator, then 52, the two arrays and the description. An overwrite writes
// only 52, the arrays and the description. Both arrays are built before the action is
// touched, and the writes are one transaction: a failure ("WRITEAud200_ToNOAH_ERROR: " with
// the number) leaves the stored action as it was and gives false. The busy-pointer stack is
// left as it was found.
bool WRITEAud200_ToNOAH(const TAudioSession200& session, const std::shared_ptr<noah::Action>& action,
                        bool updateExisting, noah::Date actionTime);

} // namespace zam::noahdata
