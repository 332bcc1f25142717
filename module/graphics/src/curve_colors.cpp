/*
 * Reads the colours of a chart's curves from the settings file. The chart kind picks a section
 * name and, for kinds 17 and 18, a table of default colours. For each curve index the stored text,
 * or its default, is parsed into a 32-bit number, and a negative result gives way to the default.
 * The caller gets as many entries as it asked for, even when reading fails.
 */
#include "graphics/curve_colors.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings_file.h"
#include "runtime/numbers.h"

namespace zam::graphics {

std::string curveColorSection(int16_t kind) {
    switch (kind) {
    case 11:
    case 12:
    case 13: return "Test Color Settings";
    case 17: return "Audio Color Settings R";
    case 18: return "Audio Color Settings L";
    case 19: return "DSLTest Color Settings";
    default: return "General Color Settings";
    }
}

std::string defaultCurveColorText(int16_t kind, int index) {
    static const char* const right[] = {"&HFF", "&HFF", "&H80", "&HC0", "&HC0", "&H2136CB", "&H2136CB", "&H2136CB"};
    static const char* const left[] = {"&HC00000", "&HC00000", "&H800080", "&HFF0000",
                                       "&HFF0000", "&H800000", "&H800000", "&H800000"};
    // The tables hold eight entries, so index 8 and above falls through to "&H0" like the other
    // kinds; kind 18 with index 2 gives "&H800080".
    if ((kind == 17 || kind == 18) && index >= 0 && index < 8) return kind == 17 ? right[index] : left[index];
    return "&H0";
}

namespace {

// "&H" and up to 8 hexadecimal digits, as a 32-bit value (so "&H00FF00" is 65280 and
// "&HFFFFFFFF" is -1), or a decimal number; anything else is 0.
int32_t colorOf(std::string text) {
    // A closing '&' is dropped first, so "&HFF&" reads as 255.
    if (!text.empty() && text.back() == '&') text.pop_back();
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        const std::string digits = text.substr(2);
        // The digit limit keeps the value within 32 bits, and the character check keeps std::stoul
        // from throwing here.
        if (digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
    }
    try {
        return runtime::toLong(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

std::vector<int32_t> LoadCurveColors(int16_t count, int16_t kind) {
    // A negative count gives an empty vector, and the loop below then does not run.
    std::vector<int32_t> colors(count > 0 ? static_cast<size_t>(count) : 0, 0);
    try {
        const std::string section = curveColorSection(kind);
        for (int i = 0; i < count; ++i) {
            const std::string def = defaultCurveColorText(kind, i);
            int32_t c = colorOf(host::iniText(host::readINIValue(host::iniFilePath, section, "Curve" + std::to_string(i), def)));
            if (c < 0) c = colorOf(def);
            colors[static_cast<size_t>(i)] = c;
        }
    } catch (...) {
        // Colours read before the failure are kept; the remaining entries stay 0.
        host::showErrorMessage("LoadCurveColors_ERR: ", false, 0);
    }
    return colors;
}

} // namespace zam::graphics
