#pragma once
// The converters between the Noah audiogram records and the module's session record.
// They reach neither the window nor the platform: the caller hands in the session record,
// the working Noah record, what the reader found and the test's RECD/REDD values.
//
// Reading expects the session in its empty state (initializeAudioSessionData) and writes
// only what it finds. Writing expects the Noah record in its unset state
// (initAudioSession200) and fills its tone and speech audiograms and its private record.
// Each pushes the busy pointer and pops it on success; a failure is reported through the
// common error report ("<operation>_ERR: " and the description), which empties the pointer
// stack, and gives false with what was written until then left in place.
#include "noahdata/module_session.h"
#include "noahdata/records.h"

#include "audiogram/real_ear_values.h"

namespace zam::noahdata {

// Format 200. The private record is taken only when privateDataFound (the reader found
// the module's own private data); it then fills the speech settings, notes, averages,
// speechograms and ear slots 0 and 1 of the RECD and REDD values. With the private data,
// a discrimination audiogram with Condition1 hc_NoCondition is test I of its ear and any
// other test II; without it the first of an ear is test I and the second test II.
bool convertNoahAUDtoKorvaAUD(TModuleAudioSession& session, const TAudioSession200& record, bool privateDataFound,
                              audiogram::RealEarValues& realEar);

// Format 100: tone threshold slots 0 to 5, no private record.
bool convertNoahAUD100toKorvaAUD(TModuleAudioSession& session, const TAudioSession100& record);

// Every value put into a 16-bit field is checked: one that does not fit (a tone level
// above 3276 dB, a RECD value of 40000) fails the conversion, so that a save stores nothing.
bool convertKorvaAUDtoNoahAUD(const TModuleAudioSession& session, TAudioSession200& record,
                              const audiogram::RealEarValues& realEar);

} // namespace zam::noahdata
