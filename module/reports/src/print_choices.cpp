/*
 * Keeps the four print choices in one section of an INI file and turns them into the list of
 * reports to print. The keys used for reading and writing must stay the same, or a stored choice
 * is not found again.
 */
#include "reports/print_choices.h"

#include "host/settings_file.h"
#include "runtime/numbers.h"

#include <variant>

namespace zam::reports {
namespace {

constexpr const char* kSection = "Audiometer Print Form Parameters";

bool printChoice(const std::string& iniFile, const char* key, bool def) {
    const auto v = host::readINIValue(iniFile, kSection, key, def);
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    // A value that is not a bool is judged by its text, in any letter case. Other numbers count as
    // true unless zero, so "2" is true and "0.0" false; anything else gives the default.
    const std::string text = host::iniText(v);
    std::string lower;
    for (char c : text) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true" || lower == "-1") return true;
    if (lower == "false" || lower == "0") return false;
    if (runtime::isNumeric(text)) return runtime::val(text) != 0;
    return def;
}

} // namespace

PrintChoices readPrintChoices(const std::string& iniFile) {
    PrintChoices c;
    c.audiograms = printChoice(iniFile, "Audiograms", false);
    c.numericData = printChoice(iniFile, "Numeric Data", false);
    c.speechAudiograms = printChoice(iniFile, "Speech Audiograms", false);
    c.generalOnePage = printChoice(iniFile, "General OnePage", true);
    return c;
}

bool writePrintChoices(const std::string& iniFile, const PrintChoices& c) {
    return host::writeINIValues(iniFile, kSection,
                                {{"Audiograms", c.audiograms},
                                 {"Numeric Data", c.numericData},
                                 {"Speech Audiograms", c.speechAudiograms},
                                 {"General OnePage", c.generalOnePage}});
}

std::vector<Report> reportsToPrint(const PrintChoices& c) {
    // The one-page report shuts out the other three, even if they are set too. With no choice set
    // the list is empty.
    if (c.generalOnePage) return {Report::OnePage};
    std::vector<Report> r;
    if (c.audiograms) r.push_back(Report::Audiogram);
    if (c.numericData) r.push_back(Report::NumericData);
    if (c.speechAudiograms) r.push_back(Report::SpeechAudiogram);
    return r;
}

} // namespace zam::reports
