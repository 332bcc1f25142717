/*
 * Gives automation callers their way in by name and by number. CreateObject finds a maker function
 * in a fixed table by the class part of the program ID, and three small functions pass on the run
 * time's numbered files. Writing to a file goes from FreeFile through OpenFileForBinary to
 * CloseFile.
 */
#include "ledgerly/factory.h"

#include "ledgerly/classes.h"

#include "errors.h"

#include "runtime/files.h"

#include <cctype>

namespace ledgerly {
namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // std::tolower is undefined for negative values, which bytes above 127 become where char is
    // signed; hence the casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives each class a maker of the same signature, so that their addresses fit in one table.
template <class T>
std::shared_ptr<CObject> make() {
    return std::make_shared<T>();
}

struct Creatable {
    std::string_view name;
    std::shared_ptr<CObject> (*create)();
};

// A class can be created by name only if it has a row here.
constexpr Creatable creatable[] = {
    {"CClients", make<CClients>},         {"CClient", make<CClient>},
    {"CClientAid", make<CClientAid>},     {"CTestDefinition", make<CTestDefinition>},
    {"CExamination", make<CExamination>}, {"CCurve", make<CCurve>},
    {"CCurveDatum", make<CCurveDatum>},   {"CDistortionDatum", make<CDistortionDatum>},
    {"CSpeechMapDatum", make<CSpeechMapDatum>}, {"CStatus", make<CStatus>},
};

} // namespace

std::shared_ptr<CObject> CreateObject(std::string_view progId) {
    constexpr std::string_view prefix = "VostLedgerly.";
    // The size must exceed the prefix, so the prefix alone is refused. Case is ignored in both
    // parts.
    if (progId.size() > prefix.size() && equalNoCase(progId.substr(0, prefix.size()), prefix)) {
        const std::string_view name = progId.substr(prefix.size());
        for (const Creatable& c : creatable)
            if (equalNoCase(name, c.name)) return c.create();
    }
    detail::raiseRuntime(detail::err::CantCreateObject);
}

int16_t FreeFile() {
    return detail::translated([] { return static_cast<int16_t>(zam::runtime::freeFile()); });
}

void OpenFileForBinary(int16_t fileNumber, const std::string& path) {
    detail::translated([&] { zam::runtime::openForBinaryOutput(fileNumber, path); });
}

void CloseFile(int16_t fileNumber) { zam::runtime::closeFile(fileNumber); }

} // namespace ledgerly
