#pragma once
#include <string>
#include <vector>

// The reports chosen in "Audiometer Print Form Parameters": one rule for the quick print and
// the print options window.
namespace zam::reports {

struct PrintChoices {
    bool audiograms = false;
    bool numericData = false;
    bool speechAudiograms = false;
    bool generalOnePage = true;
    friend bool operator==(const PrintChoices&, const PrintChoices&) = default;
};
// Reads the four keys; a text that is not a Boolean takes the key's default.
PrintChoices readPrintChoices(const std::string& iniFile);
// Writes the four keys as "True" or "False" in one replacement of the file; false when the
// write did not reach the disk (the file then stays as it was).
bool writePrintChoices(const std::string& iniFile, const PrintChoices& choices);
enum class Report { OnePage, Audiogram, NumericData, SpeechAudiogram };
// The reports "print" prints, in order: the one-page report alone, else the audiograms,
// numeric data and speech audiograms reports that are chosen.
std::vector<Report> reportsToPrint(const PrintChoices& choices);

} // namespace zam::reports
