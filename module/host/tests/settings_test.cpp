/*
 * Runs the start-up's loaders on a temporary settings file and checks the globals they fill, the
 * file they write and the messages they show. StartUp::start runs the loaders once; tests call it
 * again after saving settings, editing the file or storing a bad value, to see what the next start
 * makes of it. State passes between two starts through the file and the globals, so tests clear
 * the globals where a value left in memory could hide a failed read. The last test checks the baud
 * lookup on its own.
 */
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "host_fixture.h"
#include "profile/profile.h"

#include <algorithm>
#include <regex>

namespace host = zam::host;

namespace {

// The start-up's loading order: report settings, pictures and baud tables, then the record.
class StartUp : public HostFolder {
protected:
    void start() {
        // An error in the report settings comes back as a value instead of stopping the start, so
        // the loaders below still run. Each start overwrites the result of the one before.
        reportError = host::getReportParameters();
        host::ProjectLOAD();
        host::readInitializationFile();
        host::GetDSLEnvironment();
    }
    // Replaces the first line matching `pattern` (a regular expression) with `replacement`.
    void edit(const std::string& pattern, const std::string& replacement) {
        // Only the first match is replaced; a pattern without a match leaves the text as it was,
        // with no failure here.
        put(std::regex_replace(content(), std::regex(pattern), replacement, std::regex_constants::format_first_only));
    }
    std::optional<zam::runtime::ErrorInfo> reportError;
};

std::string golden() {
    // Read as bytes, so the comparison with content() also covers line ends. A changed default in
    // the written sections needs the same change in first_start.ini.
    std::ifstream in(ZAM_HOST_TEST_DATA "/first_start.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(StartUp, FirstStartWritesTheDefaultSectionsAndReadsDefaults) {
    start();
    EXPECT_EQ(content(), golden());
    EXPECT_TRUE(doubles.messages().shown.empty());
    // The baud tables were read before the defaults were written.
    EXPECT_TRUE(std::all_of(host::portBaudRates.begin(), host::portBaudRates.end(), [](int32_t b) { return b == 9600; }));
    EXPECT_TRUE(host::autoBaudSearch);

    const auto& s = host::audiometerSettings;
    EXPECT_TRUE(s.updateAudiometerControlsOnChange);
    EXPECT_TRUE(s.checkConnectionAtStart);
    EXPECT_EQ(s.symbolStandard, 1);
    EXPECT_TRUE(s.showGraphLines && s.showGraphSymbols && s.stimulusWhileMouseOver && s.showLatestAudiogram);
    EXPECT_FALSE(s.patientRspSwitch || s.eraseOnNoRsp || s.noRspOnMaxHL || s.sendSignalRightClickOnGraph);
    EXPECT_FALSE(s.closeModuleOnExit || s.saveSettingsOnExit);
    EXPECT_TRUE(s.showNoResponsePointOnListenMode);
    EXPECT_EQ(s.patientResponseDelayTime, 1);
    EXPECT_EQ(s.targetConversionRule, 1);
    EXPECT_EQ(s.speechDefaultAmplitude, (std::array<int16_t, 8>{30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(s.speechDefaultWordCount, (std::array<int16_t, 4>{50, 50, 50, 50}));
    EXPECT_EQ(s.speechDefaultSRTOrigin, 30);
    // Entries 2, 4 and 6 are selected by default, the same for the right ear, the left ear and
    // both.
    const std::array<bool, 12> avg{false, false, true, false, true, false, true, false, false, false, false, false};
    EXPECT_EQ(s.ptAvgFrequencies.Right, avg);
    EXPECT_EQ(s.ptAvgFrequencies.Left, avg);
    EXPECT_EQ(s.ptAvgFrequencies.Both, avg);
    EXPECT_EQ(s.ptAvgFrequencyCurve, 0);
    EXPECT_FLOAT_EQ(s.defaultAmplitudeIncrement, 5.0f);
    EXPECT_EQ(s.defaultOpeningScreenAudiometer, 0);
    EXPECT_FALSE(host::showMQ7AudiometerWindow);
    EXPECT_TRUE(host::showVORPAudiometerWindow);
    EXPECT_EQ(host::generalDateFormat, "yyyy/mm/dd");
    EXPECT_EQ(host::generalTimeFormat, "hh:mm");
    EXPECT_EQ(host::printPaperSize, 1);
    EXPECT_EQ(host::reportHeaderSettings.showLogo, 0);
}

TEST_F(StartUp, SecondStartReadsSavedSettingsBack) {
    start();
    // A reference to the global, so the checks after the second start see the reloaded values;
    // saved below is a copy, because the global is cleared in between.
    auto& s = host::audiometerSettings;
    s.ptAvgFrequencies.Both[3] = true;
    s.ptAvgFrequencies.Right[3] = false;
    s.defaultAmplitudeIncrement = 2.5f;
    // 999 is far from the default of 100 and must come back unchanged: loading does not limit it.
    s.speechDefaultAmplitude[7] = 999;
    s.saveSettingsOnExit = true;
    host::showMQ7AudiometerWindow = true;
    const host::AudiometricSettings saved = s;
    ASSERT_TRUE(host::setAudioEnvironment());
    // The line breaks in the search text make it match a whole line, so a longer key or value
    // cannot pass for it.
    EXPECT_NE(content().find("\nBOTH EAR PT Avg Frequency Selected 3=True\n"), std::string::npos);
    EXPECT_NE(content().find("\nshow MQ7 Audiometer Window =True\n"), std::string::npos);

    // The globals are cleared and the profile is told to forget the file, so that what is checked
    // below has to come from the saved text.
    host::audiometerSettings = {};
    host::showMQ7AudiometerWindow = false;
    zam::profile::forget(ini());
    start();
    EXPECT_TRUE(doubles.messages().shown.empty());
    EXPECT_TRUE(s.ptAvgFrequencies.Both[3]);
    EXPECT_FALSE(s.ptAvgFrequencies.Right[3]);
    EXPECT_FLOAT_EQ(s.defaultAmplitudeIncrement, 2.5f);
    EXPECT_EQ(s.speechDefaultAmplitude, saved.speechDefaultAmplitude);
    EXPECT_TRUE(s.saveSettingsOnExit);
    EXPECT_TRUE(host::showMQ7AudiometerWindow);
    // The first start found no stored entries and used 9600; now the stored 227 is loaded as it
    // stands. The table is not converted on loading; validateBaudRate is what answers 9600 for
    // 227.
    EXPECT_TRUE(std::all_of(host::portBaudRates.begin(), host::portBaudRates.end(), [](int32_t b) { return b == 227; }));
    EXPECT_TRUE(std::all_of(host::analyzerBaudRates.begin(), host::analyzerBaudRates.end(), [](int32_t b) { return b == 9600; }));
}

// One key per section decides whether the section's defaults are written again. Curve0 is removed,
// so the edited Curve1 goes back to its default as well; the section TA1 Resp still has its
// deciding key, so its edited Air stays.
TEST_F(StartUp, MissingProbeRewritesItsSectionAndEditsElsewhereSurvive) {
    start();
    edit("\\[Test Color Settings\\]\nCurve0=[^\n]*\nCurve1=[^\n]*", "[Test Color Settings]\nCurve1=&H123");
    edit("\\[TA1 Resp\\]\nAir=[^\n]*", "[TA1 Resp]\nAir=1 2 3");
    // Taking out Audiometer Port has the same effect on Com Ports: the edited Analyzer Port
    // returns from 5 to 2.
    edit("Analyzer Port=2\nAudiometer Port=2", "Analyzer Port=5");
    host::writeINIValue(ini(), "Audiometric", "Show Graph Lines", 0);
    start();
    EXPECT_EQ(host::readINIValue(ini(), "Test Color Settings", "Curve1"), host::IniValue(std::string("&H00C000C0")));
    EXPECT_EQ(host::readINIValue(ini(), "Test Color Settings", "Curve0"), host::IniValue(std::string("&H000000FF")));
    EXPECT_EQ(host::readINIValue(ini(), "TA1 Resp", "Air"), host::IniValue(std::string("1 2 3")));
    EXPECT_EQ(host::readINIValue(ini(), "Com Ports", "Analyzer Port"), host::IniValue(std::string("2")));
    EXPECT_FALSE(host::audiometerSettings.showGraphLines); // a stored 0 reads as False
}

struct BadValue {
    const char* section;
    const char* key;
    const char* value;
    const char* report; // the one report of the start
};
// GoogleTest finds this by the type's namespace and uses it to show the parameter in its output,
// where it would otherwise print raw bytes.
void PrintTo(const BadValue& c, std::ostream* os) { *os << c.key << "=" << c.value; }

class BadValues : public StartUp, public ::testing::WithParamInterface<BadValue> {};

// A value that does not convert takes its default; the keys after it still load.
TEST_P(BadValues, TakeTheDefaultAndReadingGoesOn) {
    const auto& c = GetParam();
    // The first start writes a complete file, so the value stored next is the only bad one.
    start();
    host::writeINIValue(ini(), c.section, c.key, std::string(c.value));
    host::writeINIValue(ini(), "Audiometric", "Speechogram Default Amplitude Level7", 95); // read last
    host::writeINIValue(ini(), "Report Parameters", "LogoPath2", std::string("logo.bmp"));
    // Entry 254 is the last of the 255, so it loads only if reading goes on to the end of the
    // table.
    host::writeINIValue(ini(), "BaudRates Audiometer", "BaudRate254", 4800);
    host::audiometerSettings = {};
    // Cleared so that the comparison below counts only the second start's messages.
    doubles.messages().shown.clear();
    start();
    // Comparing the whole list also catches a second report for the same bad value.
    EXPECT_EQ(messages(), std::vector<std::string>{c.report});
    const auto& s = host::audiometerSettings;
    EXPECT_EQ(s.speechDefaultAmplitude[7], 95);
    EXPECT_EQ(s.speechDefaultWordCount[3], 50);
    EXPECT_FLOAT_EQ(s.defaultAmplitudeIncrement, 5.0f);
    // The checks are the same for all cases: the key that was spoiled must show its default, here
    // False for "yes", and the others the values they normally load.
    EXPECT_FALSE(s.patientRspSwitch);
    EXPECT_TRUE(s.checkConnectionAtStart);
    EXPECT_EQ(host::reportHeaderSettings.logoPaths[2], "logo.bmp");
    EXPECT_EQ(host::reportHeaderSettings.showLogo, 0);
    EXPECT_EQ(host::audiometerBaudRates[254], 4800);
    EXPECT_EQ(host::analyzerBaudRates[10], 9600);
    EXPECT_TRUE(host::autoBaudSearch);
}

// The expected text tells which loader met the bad value: the settings record, the baud tables or
// the environment. The space at the end of "Audiometry: Standard Symbols " belongs to the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValues,
    ::testing::Values(
        BadValue{"Audiometric", "Patient Rsp Switch", "yes", "Problem occured while reading program initialization file."},
        BadValue{"Audiometric", "Default Amplitude Increment", "abc",
                 "Problem occured while reading program initialization file."},
        BadValue{"Dorvik System", "Audiometry: Standard Symbols ", "x", "Problem occured while reading program initialization file."},
        BadValue{"BaudRates Analyzer", "BaudRate10", "fast",
                 "GetBaudRates_Error: Problem occured while retriving Baud Rate List: 13. Type mismatch"},
        BadValue{"Korva Communication", "AutoBaudSearch", "maybe", "GetDSLEnvironment: 13. Type mismatch"}));

// ShowLogo=300 is more than the setting can hold, so it gives Overflow and showLogo stays 0. The
// keys after it still load, with the number in the name as the index: Header3 fills
// headerLines[3].
TEST_F(StartUp, BadReportSettingGivesOneErrorForTheStartUpAndTheRestLoads) {
    put("[Report Parameters]\nShowLogo=300\nShowHeader=1\nHeader3=Clinic\nShowLogoV1=True\n");
    start();
    ASSERT_TRUE(reportError);
    EXPECT_EQ(reportError->number, zam::runtime::err::Overflow);
    const auto& h = host::reportHeaderSettings;
    EXPECT_EQ(h.showLogo, 0);
    EXPECT_EQ(h.showHeader, 1);
    EXPECT_EQ(h.headerLines[3], "Clinic");
    EXPECT_TRUE(h.showLogoV[1]);
    EXPECT_EQ(host::audiometerSettings.symbolStandard, 1); // the start-up went on
}

// A value that is itself a rate stays, as 4800 does; otherwise it is looked up as a code, so 99
// gives 57600 and 3 gives 19200. 1234 is neither and falls back to 9600.
TEST(ValidateBaudRate, RatesFirstThenCodesElse9600) {
    host::GetBaudRates();
    for (auto [in, out] : std::vector<std::pair<int32_t, int32_t>>{
             {4800, 4800}, {99, 57600}, {1234, 9600}, {3, 19200}, {2400, 2400}, {227, 9600}, {131, 115200}, {0, 9600}})
        EXPECT_EQ(host::validateBaudRate(in), out) << in;
}

} // namespace
