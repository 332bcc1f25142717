/*
 * Fills the INI file with default entries where they are missing. For most sections one probe key
 * decides: if it reads as empty, the whole list of that section is queued, while the baud-rate
 * sections are checked key by key. The queue is gathered in a fixed order, listSections, baud
 * rates, laterSections, and then handed to writeINISections in one call.
 */
#include "host/settings.h"

#include "host/max_output_limits.h"
#include "host/paths.h"
#include "host/settings_file.h"
#include "profile/profile.h"

#include <string>
#include <utility>
#include <vector>

namespace zam::host {
namespace {

using Entry = std::pair<std::string, IniValue>;

// The probe has to be one of the entries and have a value that is not empty; otherwise the section
// would count as missing at each start. Entries beside a probe that is present are not checked, so
// a key added to a list later does not reach files that already have the section.
struct DefaultSection {
    const char* section;
    const char* probe;
    std::vector<Entry> entries;
};

// Numbers the keys by position from 0: the stem "Curve" with two values gives Curve0 and Curve1. A
// value put in the middle therefore shifts the keys of those after it. The std::string is made
// explicitly so that the entry surely holds text.
std::vector<Entry> numbered(const char* stem, std::vector<const char*> values) {
    std::vector<Entry> out;
    for (size_t i = 0; i < values.size(); ++i) out.emplace_back(stem + std::to_string(i), std::string(values[i]));
    return out;
}

// Built at the first call and kept for the life of the program. The numbers are stored as their
// decimal digits.
const std::vector<DefaultSection>& listSections() {
    static const std::vector<DefaultSection> s{
        {"Aid Type", "Linear", {{"Linear", 1}, {"Compression", 2}, {"Programmable", 3}, {"Digital", 4}, {"Other", 5}}},
        {"Aid SubType", "ITE", {{"ITE", 1}, {"BTE", 2}, {"Canal", 3}, {"CIC", 4}, {"Body", 5}}},
        // "Hearing Aid" is written twice, as it always was; the second value stays.
        {"Manufacturer Type",
         "Hearing Aid",
         {{"Hearing Aid", 1}, {"Analyzer", 2}, {"Audiometer", 3}, {"Audiometer & Analyzers", 4}, {"Hearing Aid", 5}, {"All", 6}}},
        {"Battery Type",
         "Zinc-Air",
         {{"Zinc-Air", 1}, {"High Output Zinc-Air", 2}, {"Silver", 3}, {"Alkaline", 4}, {"Mercury", 5}, {"Other", 6}}},
        {"Battery Size", "13", {{"13", 1}, {"312", 2}, {"10A", 3}, {"5", 4}, {"675", 5}, {"AA", 6}, {"Other", 7}}},
        {"Instrument Type", "Audiometer", {{"Audiometer", 1}, {"Analyzer", 2}, {"Aid Programmer", 3}, {"Audiometer & Analyzer", 4}}},
        {"Com Ports", "Audiometer Port", {{"Analyzer Port", 2}, {"Audiometer Port", 2}}},
    };
    return s;
}

// Needs at least three entries in the limits, whose texts are copied when the table is first
// built. Section names are kept as bare pointers and must outlive it. "Report Parameters" is
// probed by ShowHeader because its "0" is not empty, while the header lines are empty by default
// and would look missing each time. A blank at the end of a colour goes when it is read:
// "&H00C00000 " comes back as "&H00C00000".
const std::vector<DefaultSection>& laterSections() {
    const auto& limits = maxOutputLimitDefaults();
    auto resp = [](const MaxOutputDefaults& d) {
        return DefaultSection{d.section, "Air", {{"Air", std::string(d.air)}, {"Bone", std::string(d.bone)}, {"Spkr", std::string(d.spkr)}}};
    };
    static const std::vector<DefaultSection> s{
        {"Audiometric", "Audiometer", {{"Audiometer", 1}, {"Conversion", 0}}},
        resp(limits[0]),
        resp(limits[1]),
        resp(limits[2]),
        {"Korva Latest Version",
         "MQ8",
         {{"MQ8", std::string("3.4")}, {"MQ2", std::string("4.51")}, {"MQ7", std::string("2.0")}, {"TA2", std::string("1")},
          {"TA1", std::string("1")}}},
        {"Report Parameters",
         "ShowHeader",
         {{"LogoPath", std::string()}, {"Header1", std::string()}, {"Header2", std::string()}, {"Header3", std::string()},
          {"Header4", std::string()}, {"Header5", std::string()}, {"ShowHeader", std::string("0")}, {"ShowLogo", std::string("0")}}},
        {"Audio Color Settings R", "Curve0",
         numbered("Curve", {"&H80000012", "&HFF", "&HFF", "&H80", "&HC0", "&HC0", "&H2136CB&", "&H2136CB&", "&H2136CB&", "&H0"})},
        {"Audio Color Settings L", "Curve0",
         numbered("Curve", {"&H80000012", "&HC00000&", "&HC00000&", "&H800080&", "&HFF0000&", "&HFF0000&", "&H800000&",
                            "&H800000&", "&H800000&", "&H0"})},
        {"General Color Settings", "Curve0",
         numbered("Curve", {"&H00404040", "&H00800080", "&H00C00000 ", "&H000000FF", "&H00800000", "&H00FF00FF", "&H00004080",
                            "&H000080FF", "&H00008080", "&H00FF0000", "&H00808000", "&H00C00000"})},
        {"Test Color Settings", "Curve0", numbered("Curve", {"&H000000FF", "&H00C000C0", "&H00C00000 ", "&H00800000", "&H00000000"})},
        {"DSLTest Color Settings", "Curve0",
         numbered("Curve", {"&H00404040", "&H00800080", "&H00C00000 ", "&H800000", "&HFF",       "&H00A65428", "&H00A65428",
                            "&H00008000", "&H00008000", "&H00404000",  "&H00404000", "&H000000FF", "&H000000FF", "&HFF0000",
                            "&H800000",   "&HFF8080",   "&H404040",    "&H9A721F",   "&H404040 ", "&H9A721F",   "&HFF",
                            "&H800000 ",  "&HFF0000",   "&H800000",    "&HFF8080"})},
        {"DSLTest NAL General Curve Color Settings", "Curve0",
         numbered("Curve", {"&H00A65428", "&H00008000", "&H00404000", "&H000040C0"})},
    };
    return s;
}

// A probe that is stored but empty, or holds only blanks, counts as missing just as an absent one
// does. The whole list is then queued, whichever of its keys are present.
void addWhenMissing(const DefaultSection& s, std::vector<IniSection>& missing) {
    if (isEmptyValue(readINIValue(iniFilePath, s.section, s.probe))) missing.emplace_back(s.section, s.entries);
}

} // namespace

// readInitializationFile calls this inside its own scope on the same file, so the two scopes nest.
void writeDefaultEntries() {
    profile::ReadScope scope(iniFilePath);
    // Every missing section goes in one replacement of the file: a first start flushes once,
    // not once per section. Each section has its own probe and no two share a name, so the
    // probes see what they saw when each section was written on its own.
    std::vector<IniSection> missing;
    for (const auto& s : listSections()) addWhenMissing(s, missing);
    // Each baud-rate key is its own probe; the missing ones of a section go together.
    for (const std::string section : {"BaudRates", "BaudRates Analyzer", "BaudRates Audiometer"}) {
        std::vector<Entry> keys;
        // No default is given, so an absent number comes back empty and can be told from a stored
        // one.
        const auto stored = readNumberedINIValues(iniFilePath, section, "BaudRate", 255);
        // A section that holds only BaudRate0 gets the 254 keys from BaudRate1 to BaudRate254. The
        // value is a code, which validateBaudRate turns into 9600.
        for (size_t i = 0; i < stored.size(); ++i)
            if (isEmptyValue(stored[i])) keys.emplace_back("BaudRate" + std::to_string(i), 227);
        // A complete section is left out of the queue altogether.
        if (!keys.empty()) missing.emplace_back(section, std::move(keys));
    }
    for (const auto& s : laterSections()) addWhenMissing(s, missing);
    // When nothing is missing, the file is not written at all.
    if (!missing.empty()) writeINISections(iniFilePath, missing);
}

} // namespace zam::host
