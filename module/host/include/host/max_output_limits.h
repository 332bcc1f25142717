#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

// MaxOutputLimits: per audiometer model ("TA1 Resp", "TA2 Resp", "TA9 Resp") the highest level
// in dB HL of "Air", "Bone" and "Spkr" in 14 frequency bands, kept in the settings file.
namespace zam::host {

struct MaxOutputDefaults {
    const char* section;
    const char* air;
    const char* bone;
    const char* spkr;
};

// The default table, in the order the start-up seeds it.
const std::array<MaxOutputDefaults, 3>& maxOutputLimitDefaults();

// The default text of one key ("Air", "Bone", "Spkr") of a section; "" for any other.
std::string maxOutputLimitDefault(std::string_view section, std::string_view key);

// The stored limits of one key, read with its default and cut at blanks (empty pieces
// skipped), as text: callers convert the positions they use.
std::vector<std::string> readMaxOutputLimits(const std::string& section, const std::string& key);

} // namespace zam::host
