/*
 * Checks how initializeAudioSessionData empties the module's own session record and takes over the
 * current audiometer and panel settings. One test starts from a partly filled session and compares
 * the whole outcome, the other lets the panel fail midway. The results show the order inside the
 * function: the patient switch is set first, then the panel is asked, and the texts are cleared
 * after that.
 */
#include "convert_fixture.h"

#include "host/noah_refs.h"

namespace zam::noahdata {
namespace {

using testing::ConvertTest;

TEST_F(ConvertTest, TheEmptySessionHoldsNoValueEverywhere) {
    host::noahSession.sessionMode = host::kExistingTest;
    TModuleAudioSession s{};  // as at module start
    // The values set from here on are leftovers that have to disappear, except the current ear and
    // the session mode, which must survive the reset.
    s.currentEar = 1;
    s.acThresholdText[3][12] = "40";
    s.speechogram[3][7].correctWords = 12;
    s.earNotes[1] = "old";
    // In order: input left and right, output left and right, simulator left and right, then
    // pulsed, warble and reversed output. The checks below find them in the session, with true
    // stored as -1 and false as 0.
    panel.settings = {3, 4, 2, 1, 5, 6, true, false, true};
    host::audiometerSettings.patientRspSwitch = true;

    initializeAudioSessionData(s, host::audiometerSettings, panel);

    EXPECT_EQ(s.currentEar, 1);
    EXPECT_EQ(host::noahSession.sessionMode, host::kExistingTest);
    EXPECT_EQ(s.patientRspSwitch, -1);
    EXPECT_EQ(s.inputSourceL, 3);
    EXPECT_EQ(s.inputSourceR, 4);
    EXPECT_EQ(s.outputDestinationL, 2);
    EXPECT_EQ(s.outputDestinationR, 1);
    EXPECT_EQ(s.simulatorSelectionL, 5);
    EXPECT_EQ(s.simulatorSelectionR, 6);
    EXPECT_EQ(s.pulsed, -1);
    EXPECT_EQ(s.warble, 0);
    EXPECT_EQ(s.outputReversed, -1);
    for (std::size_t e = 0; e < 4; ++e) {  // the fourth slot like the others
        for (std::size_t i = 0; i < 13; ++i) {
            for (const auto* texts :
                 {&s.acThresholdText, &s.bcThresholdText, &s.uclText, &s.aidedText, &s.unaidedText, &s.otherText})
                EXPECT_EQ((*texts)[e][i], "999");
            EXPECT_EQ(s.acMaskingLevel[e][i], 999);
            EXPECT_EQ(s.bcMaskingLevel[e][i], 999);
        }
        struct Expected {
            const SpeechResults* results;
            std::int16_t aided, noise;
        };
        // The tables share the 999 marks and differ in the last two members alone: aided is 1 for
        // the three aided tests, and noise is 1 for the second discrimination test.
        for (const Expected& x : {Expected{&s.srtAided, 1, 0}, Expected{&s.uclAided, 1, 0}, Expected{&s.mclAided, 1, 0},
                                  Expected{&s.srtUnaided, 0, 0}, Expected{&s.uclUnaided, 0, 0},
                                  Expected{&s.mclUnaided, 0, 0}, Expected{&s.discriminationTest1, 0, 0},
                                  Expected{&s.discriminationTest2, 0, 1}})
            EXPECT_EQ((*x.results)[e], (TModuleSpeechResult{999, 999, 999.0f, 3, 1, x.aided, x.noise}));
        EXPECT_EQ(s.ptAverage2Freq[e], 999);
        EXPECT_EQ(s.ptAverage3Freq[e], 999);
        EXPECT_EQ(s.earNotes[e], "");
        EXPECT_EQ(s.reliabilityNotes[e], "");
        // The default settings: rows at 30 to 100 dB, 50 words per ear.
        for (std::size_t r = 0; r < 8; ++r)
            EXPECT_EQ(s.speechogram[e][r], (TModuleSpeechogramPoint{static_cast<Long>(30 + 10 * r), 999, 50, 999, 999.0f}));
    }
    EXPECT_EQ(s.specialTestNotes1, "");
    EXPECT_EQ(s.specialTestNotes2, "");
    EXPECT_TRUE(ui.messages().shown.empty());
}

// The error does not leave the function: it ends in one message box, and what was set before the
// failure stays.
TEST_F(ConvertTest, AFailingPanelProviderIsReportedAndKeepsWhatWasSet) {
    TModuleAudioSession s{};
    host::audiometerSettings.patientRspSwitch = true;
    panel.fail = true;
    initializeAudioSessionData(s, host::audiometerSettings, panel);
    EXPECT_EQ(s.patientRspSwitch, -1);
    // A fresh session has empty texts, so an empty string here instead of "999" proves that the
    // clearing was never started.
    EXPECT_EQ(s.acThresholdText[0][0], "");  // not reached
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, "initializeAudioSessionData_ERR: Object variable or With block variable not set");
}

} // namespace
} // namespace zam::noahdata
