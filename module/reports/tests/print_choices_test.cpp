// The print choices of "Audiometer Print Form Parameters": what the quick print and the print
// options window read and store.
#include "host/settings_file.h"
#include "reports/print_choices.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zam::reports {
namespace {

TEST(PrintChoices, ReadWithDefaultsAndTheOrderOfPrinting) {
    zam::testing::TempDir dir;
    const std::string ini = (dir.path() / "a.ini").string();
    const char* section = "Audiometer Print Form Parameters";
    using R = std::vector<Report>;
    EXPECT_EQ(reportsToPrint(readPrintChoices(ini)), R{Report::OnePage}) << "nothing stored";
    for (const char* k : {"Audiograms", "Numeric Data", "Speech Audiograms", "General OnePage"})
        host::writeINIValue(ini, section, k, true);
    EXPECT_EQ(reportsToPrint(readPrintChoices(ini)), R{Report::OnePage});
    for (const char* k : {"Audiograms", "Numeric Data", "General OnePage"}) host::writeINIValue(ini, section, k, false);
    EXPECT_EQ(reportsToPrint(readPrintChoices(ini)), R{Report::SpeechAudiogram});
    host::writeINIValue(ini, section, "Speech Audiograms", false);
    EXPECT_EQ(reportsToPrint(readPrintChoices(ini)), R{});
    // A text that is not a Boolean takes the key's default.
    host::writeINIValue(ini, section, "General OnePage", std::string("maybe"));
    EXPECT_EQ(reportsToPrint(readPrintChoices(ini)), R{Report::OnePage});
    EXPECT_EQ(reportsToPrint({true, true, true, false}),
              (R{Report::Audiogram, Report::NumericData, Report::SpeechAudiogram}));
}

// The four keys come back exactly "True" or "False".
TEST(PrintChoices, WrittenAsTrueOrFalse) {
    zam::testing::TempDir dir;
    const std::string ini = (dir.path() / "a.ini").string();
    ASSERT_TRUE(writePrintChoices(ini, {true, false, true, false}));
    std::ifstream in(ini);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[Audiometer Print Form Parameters]\nAudiograms=True\nNumeric Data=False\n"
                          "Speech Audiograms=True\nGeneral OnePage=False\n");
    EXPECT_EQ(readPrintChoices(ini), (PrintChoices{true, false, true, false}));
    EXPECT_FALSE(writePrintChoices((dir.path() / "missing" / "a.ini").string(), {}));
}

} // namespace
} // namespace zam::reports
