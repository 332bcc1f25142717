/*
 * Supplies the maximum output limits as lists of number texts. readMaxOutputLimits takes the text
 * from the settings file, handing over the built-in default for that section and key, and splits
 * it at blanks.
 */
#include "host/max_output_limits.h"

#include "host/paths.h"
#include "host/settings_file.h"

namespace zam::host {

namespace {
constexpr const char* kAir1 = "70 90 110 110 110 110 110 110 110 110 90 90 90 90";
constexpr const char* kAir2 = "70 90 120 120 120 120 120 120 120 110 100 90 90 90";
constexpr const char* kBone = "40 40 60 60 60 70 70 70 60 50 50 50 50 50";
constexpr const char* kSpkr = "120 120 120 120 120 120 120 120 120 120 120 120 120 120";
} // namespace

const std::array<MaxOutputDefaults, 3>& maxOutputLimitDefaults() {
    static const std::array<MaxOutputDefaults, 3> table{{
        {"TA1 Resp", kAir1, kBone, kSpkr},
        {"TA2 Resp", kAir2, kBone, kSpkr},
        {"TA9 Resp", kAir2, kBone, kSpkr},
    }};
    return table;
}

std::string maxOutputLimitDefault(std::string_view section, std::string_view key) {
    for (const auto& d : maxOutputLimitDefaults()) {
        if (section != d.section) continue;
        if (key == "Air") return d.air;
        if (key == "Bone") return d.bone;
        if (key == "Spkr") return d.spkr;
    }
    // An unknown section or key has an empty default.
    return {};
}

std::vector<std::string> readMaxOutputLimits(const std::string& section, const std::string& key) {
    // The added blank ends the last number, so the loop needs no extra step after it: "70 90 "
    // yields "70" and "90".
    const std::string text =
        iniText(readINIValue(iniFilePath, section, key, IniValue(maxOutputLimitDefault(section, key)))) + " ";
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', start)) {
        // Leading or repeated blanks give an empty piece, which is skipped; an empty text gives an
        // empty list.
        if (blank > start) out.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    return out;
}

} // namespace zam::host
