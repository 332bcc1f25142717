/*
 * Loads the program's settings from the INI file at iniFilePath into the globals below and gives
 * the audiometric ones back for writing. Reads go through TolerantReader, so a value that does not
 * convert costs only that one setting, and the caller hears of it once. readInitializationFile
 * first has the missing defaults written, then reads; audioEnvironmentEntries names the same
 * audiometric keys again for setAudioEnvironment. GetBaudRates fills the rate and code tables that
 * validateBaudRate looks through, so it has to run before a validation can recognise more than
 * 9600.
 */
#include "host/settings.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings_file.h"
#include "profile/profile.h"
#include "runtime/files.h"
#include "ui/message_box.h"


namespace zam::host {

AudiometricSettings audiometerSettings;
bool showMQ7AudiometerWindow = false;
bool showVORPAudiometerWindow = false;
std::string generalDateFormat;
std::string generalTimeFormat;
int16_t printPaperSize = 0;

ReportHeaderSettings reportHeaderSettings;
// Paired by index: the code at i stands for the rate at i, as 227 and 9600 do at index 2. Both
// lists hold zeros until GetBaudRates fills them.
std::array<int32_t, 8> baudRateList{};
std::array<int32_t, 8> baudCodeList{};
// In these three tables index n holds the value of key BaudRate<n>, n from 0 to 254.
std::array<int32_t, 255> portBaudRates{};
std::array<int32_t, 255> analyzerBaudRates{};
std::array<int32_t, 255> audiometerBaudRates{};
bool autoBaudSearch = false;

namespace {

// Section names. Key texts, trailing blanks included, are spelled the same where they are read and
// where they are written.
const std::string kAudiometric = "Audiometric";
const std::string kDorvik = "Dorvik System";

// Reads keys with their defaults; a stored text that does not convert gives the default,
// and the first such failure is kept for the caller's one report.
class TolerantReader {
public:
    // T is deduced from both field and def, so the two need exactly the same type, as with
    // uint8_t{0} for showLogo. The default passes through convert too when the key is missing.
    template <typename T, typename Convert>
    void read(const std::string& section, const std::string& key, T& field, T def, Convert convert) {
        take(readINIValue(iniFilePath, section, key, IniValue(def)), field, def, convert);
    }
    // A value already read, converted as read() converts it.
    template <typename T, typename Convert>
    void take(const IniValue& value, T& field, T def, Convert convert) {
        // The conversion may throw; the field then gets def, and later reads go on. Only the first
        // failure is kept, so that one bad entry is not hidden by those after it.
        try {
            field = convert(value);
        } catch (...) {
            if (!error) error = runtime::currentError();
            field = def;
        }
    }
    // From here the type of the field picks the converter: bool, int16_t, int32_t, float and text
    // each have their own. Other types, such as uint8_t, pass a converter themselves.
    void read(const std::string& section, const std::string& key, bool& field, bool def) {
        read(section, key, field, def, iniBool);
    }
    void read(const std::string& section, const std::string& key, int16_t& field, int16_t def) {
        read(section, key, field, def, iniInteger);
    }
    void read(const std::string& section, const std::string& key, int32_t& field, int32_t def) {
        read(section, key, field, def, iniLong);
    }
    void read(const std::string& section, const std::string& key, float& field, float def) {
        read(section, key, field, def, iniSingle);
    }
    void read(const std::string& section, const std::string& key, std::string& field, const std::string& def) {
        read(section, key, field, def, iniText);
    }

    // Empty as long as everything converted. readInitializationFile also puts here a failure that
    // came from outside the reads.
    std::optional<runtime::ErrorInfo> error;
};

// Indexed by ear in the order of ptAvgArray: 0 right, 1 left, 2 both. The frequency index follows
// the trailing blank, as in "LEFT EAR PT Avg Frequency Selected 4".
const std::string kPtAvgStem[3] = {"RIGHT EAR PT Avg Frequency Selected ", "LEFT EAR PT Avg Frequency Selected ",
                                   "BOTH EAR PT Avg Frequency Selected "};
// Index i names the key of speechDefaultWordCount[i].
const std::string kWordCount[4] = {"Speechogram Default Word Count for R", "Speechogram Default Word Count for L",
                                   "Speechogram Default Word Count for B", "Speechogram Default Word Count for U"};

// Of the twelve frequency indexes, 2, 4 and 6 are selected when the file says nothing.
bool defaultPtAvg(int i) { return i == 2 || i == 4 || i == 6; }

// Points into s, so what is read through it lands in the settings themselves. An ear other than 0
// and 1 means both ears.
std::array<bool, 12>* ptAvgArray(AudiometricSettings& s, int ear) {
    return ear == 0 ? &s.ptAvgFrequencies.Right : ear == 1 ? &s.ptAvgFrequencies.Left : &s.ptAvgFrequencies.Both;
}

} // namespace

// The defaults are written before the first read, so that a first start already finds them. An
// exception that reaches the outer handler, from writeDefaultEntries for instance, ends the
// reading there: the settings not yet read keep the values they had. A value that fails to convert
// does not get that far, as the reader deals with it.
void readInitializationFile() {
    profile::ReadScope scope(iniFilePath);
    TolerantReader r;
    try {
        writeDefaultEntries();
        auto& s = audiometerSettings;
        r.read(kDorvik, "General Date Format", generalDateFormat, std::string("yyyy/mm/dd"));
        r.read(kDorvik, "General Time Format", generalTimeFormat, std::string("hh:mm"));
        r.read(kDorvik, "PRINTING: PaperSize ", printPaperSize, int16_t{1});
        r.read(kDorvik, "Audiometry: Standard Symbols ", s.symbolStandard, int32_t{1});
        // Called only once symbolStandard has been read, since it is given the settings that hold
        // it.
        changeAudiometricSymbols(s);

        r.read(kAudiometric, "Show Graph Lines", s.showGraphLines, true);
        r.read(kAudiometric, "Show Graph Symbols", s.showGraphSymbols, true);
        r.read(kAudiometric, "Patient Rsp Switch", s.patientRspSwitch, false);
        r.read(kAudiometric, "No Rsp on Max HL", s.noRspOnMaxHL, false);
        r.read(kAudiometric, "Erase On No Rsp", s.eraseOnNoRsp, false);
        r.read(kAudiometric, "Target Conversion Rule", s.targetConversionRule, int32_t{1});
        r.read(kAudiometric, "Stimulus While MouseOver ON", s.stimulusWhileMouseOver, true);
        r.read(kAudiometric, "Show Latest Audiogram", s.showLatestAudiogram, true);
        r.read(kAudiometric, "Patient Response Delay Time", s.patientResponseDelayTime, int16_t{1});
        r.read(kAudiometric, "Close Module On Exit", s.closeModuleOnExit, false);
        r.read(kAudiometric, "Save settings On Exit", s.saveSettingsOnExit, false);
        r.read(kAudiometric, "Check Connection At Start", s.checkConnectionAtStart, true);
        r.read(kAudiometric, "Default Amplitude Increment", s.defaultAmplitudeIncrement, 5.0f);
        r.read(kAudiometric, "Show No Response Point On Listen Mode", s.showNoResponsePointOnListenMode, true);
        r.read(kAudiometric, "Send Signal Right Click On Graph", s.sendSignalRightClickOnGraph, false);
        r.read(kAudiometric, "show MQ7 Audiometer Window ", showMQ7AudiometerWindow, false);
        r.read(kAudiometric, "show VORP Audiometer Window ", showVORPAudiometerWindow, true);
        r.read(kAudiometric, "Update KORVA Audiometer Controls On Change ", s.updateAudiometerControlsOnChange, true);
        r.read(kAudiometric, "Default Opening Screen Audiometer", s.defaultOpeningScreenAudiometer, int32_t{0});
        // Twelve frequencies for three ears make 36 keys. For i = 4 and ear = 1 the value goes to
        // ptAvgFrequencies.Left[4], with true as its default.
        for (int i = 0; i < 12; ++i)
            for (int ear = 0; ear < 3; ++ear)
                r.read(kAudiometric, kPtAvgStem[ear] + std::to_string(i), (*ptAvgArray(s, ear))[static_cast<size_t>(i)],
                       defaultPtAvg(i));
        r.read(kAudiometric, "PT Avg Frequency Curve ", s.ptAvgFrequencyCurve, int16_t{0});
        r.read(kAudiometric, "Speechogram Default SRT Origin", s.speechDefaultSRTOrigin, int16_t{30});
        for (size_t i = 0; i < 4; ++i) r.read(kAudiometric, kWordCount[i], s.speechDefaultWordCount[i], int16_t{50});
        // The defaults rise with the index in steps of ten: 30 for i = 0, 40 for i = 1, up to 100
        // for i = 7.
        for (size_t i = 0; i < 8; ++i)
            r.read(kAudiometric, "Speechogram Default Amplitude Level" + std::to_string(i), s.speechDefaultAmplitude[i],
                   static_cast<int16_t>((i + 3) * 10));
    } catch (...) {
        // An earlier conversion failure is kept in preference to this one.
        if (!r.error) r.error = runtime::currentError();
    }
    // One message however many values failed; what r.error holds only decides whether it appears.
    // The box is opened directly and not by showErrorMessage, so the pointer is reset here.
    if (r.error) {
        ResetPointer();
        ui::msgBox("Problem occured while reading program initialization file.", ui::mb::OKOnly, moduleTitle);
    }
}

// Gives the current values under the keys that readInitializationFile reads from the same section,
// 69 entries in all. A setting added to one of the two needs its line in the other, or it is not
// kept between runs. The settings of the "Dorvik System" section are not among them.
std::vector<std::pair<std::string, IniValue>> audioEnvironmentEntries() {
    const auto& s = audiometerSettings;
    std::vector<std::pair<std::string, IniValue>> e{
        {"Show Graph Lines", s.showGraphLines},
        {"Show Graph Symbols", s.showGraphSymbols},
        {"No Rsp on Max HL", s.noRspOnMaxHL},
        {"Patient Rsp Switch", s.patientRspSwitch},
        {"Erase On No Rsp", s.eraseOnNoRsp},
        {"Target Conversion Rule", s.targetConversionRule},
        {"Stimulus While MouseOver ON", s.stimulusWhileMouseOver},
        {"Show Latest Audiogram", s.showLatestAudiogram},
        {"Patient Response Delay Time", s.patientResponseDelayTime},
        {"Close Module On Exit", s.closeModuleOnExit},
        {"Save settings On Exit", s.saveSettingsOnExit},
        {"Check Connection At Start", s.checkConnectionAtStart},
        {"Default Amplitude Increment", s.defaultAmplitudeIncrement},
        {"Show No Response Point On Listen Mode", s.showNoResponsePointOnListenMode},
        {"Send Signal Right Click On Graph", s.sendSignalRightClickOnGraph},
        {"show MQ7 Audiometer Window ", showMQ7AudiometerWindow},
        {"show VORP Audiometer Window ", showVORPAudiometerWindow},
        {"Update KORVA Audiometer Controls On Change ", s.updateAudiometerControlsOnChange},
        {"Default Opening Screen Audiometer", s.defaultOpeningScreenAudiometer},
    };
    // The settings are const here, so ptAvgArray cannot be used; the order of the ears must still
    // match kPtAvgStem.
    const std::array<const std::array<bool, 12>*, 3> ears{&s.ptAvgFrequencies.Right, &s.ptAvgFrequencies.Left,
                                                          &s.ptAvgFrequencies.Both};
    for (size_t i = 0; i < 12; ++i)
        for (size_t ear = 0; ear < 3; ++ear) e.emplace_back(kPtAvgStem[ear] + std::to_string(i), (*ears[ear])[i]);
    e.emplace_back("PT Avg Frequency Curve ", s.ptAvgFrequencyCurve);
    e.emplace_back("Speechogram Default SRT Origin", s.speechDefaultSRTOrigin);
    for (size_t i = 0; i < 4; ++i) e.emplace_back(kWordCount[i], s.speechDefaultWordCount[i]);
    for (size_t i = 0; i < 8; ++i)
        e.emplace_back("Speechogram Default Amplitude Level" + std::to_string(i), s.speechDefaultAmplitude[i]);
    return e;
}

// writeINIValues answers a failed write with false and does not throw, so the handler here is for
// a failure while the entries are gathered. After a failed write, no message has been shown yet.
bool setAudioEnvironment() {
    try {
        return writeINIValues(iniFilePath, kAudiometric, audioEnvironmentEntries());
    } catch (...) {
        showErrorMessage("setAudioEnvironment_ERR: ", false, 0);
        return false;
    }
}

// The write functions keep their exceptions to themselves, so the error is made from the file's
// path and handed over explicitly.
void reportFailedSettingsWrite(const std::string& trapText, bool withNumber) {
    showErrorMessage(trapText, withNumber, 0, runtime::pathFileAccessError(iniFilePath));
}

// Fills every field even when some values do not convert, and returns the first such failure
// without showing it; the message is left to the caller. Header lines count from 1 and leave
// headerLines[0] alone, while the logos count from 0.
std::optional<runtime::ErrorInfo> getReportParameters() {
    profile::ReadScope scope(iniFilePath);
    TolerantReader r;
    const std::string section = "Report Parameters";
    auto& h = reportHeaderSettings;
    r.read(section, "ShowLogo", h.showLogo, uint8_t{0}, iniByte);
    r.read(section, "ShowHeader", h.showHeader, uint8_t{0}, iniByte);
    for (size_t i = 1; i <= 5; ++i) r.read(section, "Header" + std::to_string(i), h.headerLines[i], std::string());
    for (size_t i = 0; i < 3; ++i) {
        r.read(section, "LogoPath" + std::to_string(i), h.logoPaths[i], std::string());
        r.read(section, "ShowLogoV" + std::to_string(i), h.showLogoV[i], false);
    }
    return r.error;
}

// The two lists come first: the default rate is taken from them, and validateBaudRate searches
// them inside the loop.
void GetBaudRates() {
    profile::ReadScope scope(iniFilePath);
    baudRateList = {2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200};
    baudCodeList = {163, 195, 227, 3, 35, 67, 99, 131};
    TolerantReader r;
    const int32_t def = baudRateList[2];
    // 255 numbered keys in each of three sections: each section is read in one pass.
    const auto values = [&](const char* section) {
        return readNumberedINIValues(iniFilePath, section, "BaudRate", portBaudRates.size(), IniValue(def));
    };
    const auto port = values("BaudRates"), analyzer = values("BaudRates Analyzer"),
               audiometer = values("BaudRates Audiometer");
    // Analyzer and audiometer values may be stored as a rate or as a code and end up as a rate, so
    // 195 becomes 4800. The port values stay as the file has them.
    for (size_t i = 0; i < portBaudRates.size(); ++i) {
        r.take(port[i], portBaudRates[i], def, iniLong);
        r.take(analyzer[i], analyzerBaudRates[i], def, iniLong);
        r.take(audiometer[i], audiometerBaudRates[i], def, iniLong);
        analyzerBaudRates[i] = validateBaudRate(analyzerBaudRates[i]);
        audiometerBaudRates[i] = validateBaudRate(audiometerBaudRates[i]);
    }
    if (r.error)
        showErrorMessage("GetBaudRates_Error: Problem occured while retriving Baud Rate List: ", true, 0, *r.error);
}

// Looks among the rates first, then among the codes: 19200 stays 19200, 99 gives 57600 by its
// index 6, and 14400, being in neither list, gives 9600.
int32_t validateBaudRate(int32_t baud) {
    for (int32_t rate : baudRateList)
        if (rate == baud) return rate;
    for (size_t i = 0; i < baudCodeList.size(); ++i)
        if (baudCodeList[i] == baud) return baudRateList[i];
    return 9600;
}

// The flag starts as false, but a file without the key turns it on.
void GetDSLEnvironment() {
    TolerantReader r;
    r.read("Korva Communication", "AutoBaudSearch", autoBaudSearch, true);
    if (r.error) showErrorMessage("GetDSLEnvironment: ", true, 0, *r.error);
}

} // namespace zam::host
