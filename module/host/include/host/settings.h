#pragma once
#include "host/settings_file.h"
#include "runtime/error.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The module's settings record and the other settings read at start-up.
namespace zam::host {

struct AudiometricSettings {
    bool updateAudiometerControlsOnChange = false;
    bool audiometerConnected = false; // not stored: the last audiometer check found one
    bool checkConnectionAtStart = false;
    int32_t symbolStandard = 0; // 1 standard symbols, anything else British
    bool showGraphLines = false;
    bool showGraphSymbols = false;
    bool patientRspSwitch = false;
    int16_t patientResponseDelayTime = 0;
    bool eraseOnNoRsp = false;
    bool noRspOnMaxHL = false;
    int32_t targetConversionRule = 0;
    bool stimulusWhileMouseOver = false;
    bool sendSignalRightClickOnGraph = false;
    bool showLatestAudiogram = false;
    bool closeModuleOnExit = false;
    bool saveSettingsOnExit = false;
    bool showNoResponsePointOnListenMode = false;
    std::array<int16_t, 8> speechDefaultAmplitude{};
    std::array<int16_t, 4> speechDefaultWordCount{}; // right, left, binaural, unaided
    int16_t speechDefaultSRTOrigin = 0;
    struct PtAvgFrequencies {
        std::array<bool, 12> Right{};
        std::array<bool, 12> Left{};
        std::array<bool, 12> Both{}; // the frequencies of the pure-tone averages
    } ptAvgFrequencies;
    int16_t ptAvgFrequencyCurve = 0;
    float defaultAmplitudeIncrement = 0;
    bool mq7Found = false;           // not stored
    bool mq7AudiometerReady = false; // not stored
    int32_t defaultOpeningScreenAudiometer = 0;
};

extern AudiometricSettings audiometerSettings;
extern bool showMQ7AudiometerWindow;
extern bool showVORPAudiometerWindow;
extern std::string generalDateFormat;
extern std::string generalTimeFormat;
extern int16_t printPaperSize;

// Writes the default entries of missing sections, then reads the settings record, the panel
// flags and the "Dorvik System" settings. A value that does not convert takes its default and
// the reading goes on; one report at the end tells that the file had a problem.
void readInitializationFile();

// The keys and values that setAudioEnvironment writes into "Audiometric", in its order.
std::vector<std::pair<std::string, IniValue>> audioEnvironmentEntries();

// Writes the record's stored "Audiometric" fields and the two panel flags; true when every
// value reached the file.
bool setAudioEnvironment();

// Reports a settings write that did not reach the file as the caller's error trap reports an
// error (`trapText`, the number when `withNumber`): Path/File access error (75) naming the
// settings file.
void reportFailedSettingsWrite(const std::string& trapText, bool withNumber = false);

// Report header settings of the section "Report Parameters".
struct ReportHeaderSettings {
    uint8_t showLogo = 0;
    uint8_t showHeader = 0;
    std::array<std::string, 6> headerLines; // 1..5 used
    std::array<std::string, 3> logoPaths;
    std::array<bool, 3> showLogoV{};
};
extern ReportHeaderSettings reportHeaderSettings;

// Baud tables shared with the instrument link.
extern std::array<int32_t, 8> baudRateList;
extern std::array<int32_t, 8> baudCodeList;
extern std::array<int32_t, 255> portBaudRates;
extern std::array<int32_t, 255> analyzerBaudRates;
extern std::array<int32_t, 255> audiometerBaudRates;
extern bool autoBaudSearch;

// The instrument ports (0-based indexes, COM1 = 0, never equal after start-up) and what the
// instrument link found on the audiometer port.
struct InstrumentPorts {
    int16_t analyzerPort = 0;
    int16_t audiometerPort = 0;
    // The instrument on the audiometer port (100, 102, 108 TAX, 135 VORP, ...; -1 none).
    int16_t audiometerType = 0;
    // The analyzer's built-in audiometer was made ready for audiometry.
    bool mq7PreparedForAudiometry = false;
};
extern InstrumentPorts instrumentPorts;

// Reads the report header settings. A value that does not convert takes its default and the
// rest is still read; the first such error is returned for the start-up to report
// ("initializePROGRAM_ERR: ").
[[nodiscard]] std::optional<runtime::ErrorInfo> getReportParameters();
void GetBaudRates();
int32_t validateBaudRate(int32_t baud);
void GetDSLEnvironment();

// The default entries of missing sections (the first half of readInitializationFile).
void writeDefaultEntries();

} // namespace zam::host
