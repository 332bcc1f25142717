// The session record and the window's data objects: the conversion rules, the binding cases,
// a round trip through a saved and reopened file, and an action built from the word tables.
#include "session_fixture.h"

#include "host/module_flags.h"
#include "runtime/error.h"

#include <cmath>

namespace zam::noahdata::testing {
namespace {

namespace b = binding;
using audiogram::earcol::AcHtl;

TEST(BindingRules, ReadAndShowTables) {
    b::setBoxDecimalPoint('.');
    struct Read {
        const char* text;
        int masking, speech;
        float score, speechogramScore;
    };
    const Read reads[] = {
        {"", 999, 999, 999.0f, 999.0f},          {"45", 45, 45, 45.0f, 45.0f},
        {"45.5", 46, 46, 45.5f, 46.0f},           {"44.5", 44, 44, 44.5f, 44.0f},
        {" 30 ", 30, 30, 30.0f, 30.0f},           {"abc", 999, 999, 999.0f, 999.0f},
        {"62.5", 62, 62, 62.5f, 62.0f},           {"-5", -5, -5, -5.0f, -5.0f},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(b::readMasking(r.text), r.masking);
        EXPECT_EQ(b::readSpeechNumber(r.text), r.speech);
        EXPECT_EQ(b::readScore(r.text), r.score);
        EXPECT_EQ(b::readSpeechogramScore(r.text), r.speechogramScore);
        EXPECT_EQ(b::readSpeechogramNumber(r.text), r.masking);
        EXPECT_EQ(b::readAverage(r.text), r.masking);
    }
    EXPECT_THROW(b::readMasking("40000"), runtime::Error);  // a 16-bit field
    EXPECT_EQ(b::readSpeechNumber("40000"), 40000);         // a 32-bit field

    EXPECT_EQ(b::readCellText(""), "999");
    EXPECT_EQ(b::readCellText("*70"), "*70");
    EXPECT_EQ(b::showCellText("999"), "");
    EXPECT_EQ(b::showCellText("*70"), "*70");
    EXPECT_EQ(b::showMasking(0), "");
    EXPECT_EQ(b::showMasking(999), "");
    EXPECT_EQ(b::showMasking(35), "35");
    EXPECT_EQ(b::showSpeechNumber(999), "");
    EXPECT_EQ(b::showSpeechNumber(0), "0");
    EXPECT_EQ(b::showScore(85.0f), "85");
    EXPECT_EQ(b::showScore(62.5f), "62.5");
    EXPECT_EQ(b::showScore(999.0f), "");
    EXPECT_EQ(b::showAverage(0), "0");
    EXPECT_EQ(b::showAverage(999), "");

    // A locale with a decimal comma: boxes read and show it, a "." is no number there.
    b::setBoxDecimalPoint(',');
    EXPECT_EQ(b::readScore("62,5"), 62.5f);
    EXPECT_EQ(b::readScore("62.5"), 999.0f);
    EXPECT_EQ(b::showScore(62.5f), "62,5");
    EXPECT_EQ(b::readSpeechNumber("45,5"), 46);
    b::setBoxDecimalPoint(0);
}

class BindingTest : public SessionTest {
public:
    BindingTest() { b::setBoxDecimalPoint('.'); }
    ~BindingTest() override { b::setBoxDecimalPoint(0); }
    SessionWindowData data() { return test.window(); }
};

TEST_F(BindingTest, CasesOnTheDataObjects) {
    auto& s = test.moduleAudioSession;
    // Speech tests that differ per ear: the shared lists show the binaural element's.
    s.srtUnaided[0].wordList = 2, s.srtUnaided[1].wordList = 4, s.srtUnaided[2].wordList = 5;
    s.uclUnaided[2].wordList = 77;           // no item carries it
    s.discriminationTest1[2].aidedCondition = 0;
    s.discriminationTest2[2].withNoise = 1;
    s.acMaskingLevel[0][3] = 0;              // a masking level 0 shows empty
    s.acThresholdText[1][5] = "*70";
    s.srtUnaided[2].maskLevel = 55;          // binaural: no masking box
    s.speechogram[0][2].intensity1 = 47;     // no item carries it
    s.speechogram[1][2].intensity1 = 50;     // the next ear selects it
    s.speechogram[0][2].words = 25;
    s.ptAverage2Freq[0] = 0;
    auto d = data();
    ASSERT_TRUE(displayAudiometricSession(s, d, window));
    EXPECT_EQ(speech.SrtWLCmb[0], 3);        // item data 5
    EXPECT_EQ(speech.SrtWLCmb[1], -1);
    EXPECT_FALSE(speech.dscrAidCond[0]);
    EXPECT_TRUE(speech.dscrAidCond[1]);
    EXPECT_TRUE(speech.SSCheckWN1[1]);
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(3, audiogram::earcol::AcMasking), "");
    EXPECT_EQ(grids.CrvGrid1.TextMatrix(5, AcHtl), "*70");
    EXPECT_EQ(speech.spcTxt1[5], "");        // UCL unaided right, after SRT masking 3..4
    EXPECT_EQ(speech.rowLevel(2), 50);
    EXPECT_EQ(speech.speechTxt[0][6], "25");
    EXPECT_EQ(averages.PtAvg2Text[0], "0");
    EXPECT_EQ(window.calls.back(), "checkAllCurveTypeBoxes");
    EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);

    // Reading back: the masking 0 is 999, letters 999, 45.5 is 46, a speechogram score
    // 62.5 is 62 while a discrimination score keeps 62.5, a score box is read alone.
    speech.spcTxt1[0] = "abc";
    speech.spcTxt1[8] = "45.5";
    speech.spcDiscTxt1[0] = "62.5";
    speech.speechTxt[3][3 * 4 + 2] = "62.5";
    averages.PtAvg2Text[1] = "";
    ASSERT_TRUE(readDisplayedAudiometricSession(s, d, host::audiometerSettings));
    EXPECT_EQ(s.acMaskingLevel[0][3], 999);
    EXPECT_EQ(s.srtUnaided[0].level, 999);
    EXPECT_EQ(s.mclUnaided[0].level, 46);
    EXPECT_EQ(s.discriminationTest1[0].score, 62.5f);
    EXPECT_EQ(s.speechogram[3][4].scorePct, 62.0f);
    EXPECT_EQ(s.speechogram[3][4].words, 50);  // the default count the display wrote
    EXPECT_EQ(s.ptAverage2Freq[1], 999);
    EXPECT_EQ(s.srtUnaided[1].wordList, 5);  // one list for every ear
    EXPECT_EQ(s.srtUnaided[2].maskLevel, 55);  // not bound: kept

    // A number too large for its field stops the read and the save that called it.
    speech.speechTxt[0][0] = "99999";
    ui.messages().shown.clear();
    EXPECT_FALSE(readDisplayedAudiometricSession(s, d, host::audiometerSettings));
    EXPECT_TRUE(shown("readDisplayedAudiometricSession_ER: "));
    EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);
    EXPECT_FALSE(test.saveAudioSession());
    EXPECT_TRUE(stored().empty());
}

TEST_F(BindingTest, AnEmptyWindowStaysEmpty) {
    auto d = data();
    for (auto& c : speech.speechTxt) c.fill("");
    ASSERT_TRUE(readDisplayedAudiometricSession(test.moduleAudioSession, d, host::audiometerSettings));
    ASSERT_TRUE(displayAudiometricSession(test.moduleAudioSession, d, window));
    for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < 13; ++r)
            for (int c = 1; c < 6; ++c) EXPECT_EQ(g->TextMatrix(r, c), "") << g->name() << r << c;
    for (const auto& t : speech.spcTxt1) EXPECT_EQ(t, "");
    for (const auto& c : speech.speechTxt)
        for (const auto& t : c) EXPECT_EQ(t, "");
}

// Distinct values in each ear and curve type, each speech box and list, saved, the file
// reopened and the action opened again. Lossy spots: a masking level 0 shows empty, speech
// levels are whole (45.5 becomes 46), speechogram scores are whole (62.5 becomes 62); the
// averages are computed again from the grids when a test is shown; the TAX panel's state is
// the panel settings', not the action's.
TEST_F(BindingTest, RoundTripThroughTheWindow) {
    struct GridColumn {
        audiogram::FlexGridModel* grid;
        int col;
        int base;
    };
    const GridColumn columns[] = {
        {&grids.CrvGrid2, audiogram::earcol::AcHtl, 10},  {&grids.CrvGrid2, audiogram::earcol::AcUcl, 70},
        {&grids.CrvGrid2, audiogram::earcol::BcHtl, 20},  {&grids.CrvGrid1, audiogram::earcol::AcHtl, 30},
        {&grids.CrvGrid1, audiogram::earcol::AcUcl, 80},  {&grids.CrvGrid1, audiogram::earcol::BcHtl, 40},
        {&grids.Grid3, 1, 1}, {&grids.Grid3, 2, 3}, {&grids.Grid3, 3, 5}, {&grids.Grid3, 4, 7}, {&grids.Grid3, 5, 9},
        {&grids.Grid3, 6, 11}, {&grids.Grid3, 7, 13}, {&grids.Grid3, 8, 15}, {&grids.Grid3, 9, 17},
    };
    for (const GridColumn& c : columns)
        for (int r = 0; r < 13; ++r) c.grid->setTextMatrix(r, c.col, std::to_string(c.base + r));
    grids.CrvGrid2.setTextMatrix(1, AcHtl, "*95");
    for (int r = 0; r < 13; r += 2) {
        grids.CrvGrid2.setTextMatrix(r, audiogram::earcol::AcMasking, std::to_string(40 + r));
        grids.CrvGrid1.setTextMatrix(r, audiogram::earcol::BcMasking, std::to_string(50 + r));
    }
    grids.CrvGrid2.setTextMatrix(4, audiogram::earcol::AcMasking, "0");

    // Speech levels: every box of spcTxt1 but the binaural masking slots, distinct.
    for (int i = 0; i < 22; ++i) speech.spcTxt1[i] = std::to_string(20 + i);
    speech.spcTxt1[9] = "45.5";
    for (int i = 0; i < 8; ++i) {
        speech.SrtWLCmb[i] = static_cast<std::int16_t>(i + 1);
        speech.SrtOutputCmb[i] = static_cast<std::int16_t>(i % 4);
    }
    speech.spcDiscTxt1 = {"80", "72", "64", "50", "55", "60", "35", "36"};
    speech.spcDiscTxt2 = {"90", "82", "74", "65", "70", "75", "45", "46"};
    speech.dscrAidCond = {true, false, false, true};
    speech.SSCheckWN1 = {false, true};
    for (int r = 0; r < 8; ++r) {
        speech.speechAmpCmb[r] = static_cast<std::int16_t>(2 * r + 3);
        for (int c = 0; c < 4; ++c) {
            speech.speechTxt[c][3 * r] = std::to_string(20 + c + r);
            speech.speechTxt[c][3 * r + 1] = std::to_string(10 + c + r);
            speech.speechTxt[c][3 * r + 2] = std::to_string(40 + 5 * c + r);
        }
    }
    speech.speechTxt[1][3 * 5 + 2] = "62.5";
    notes.notesText = {"right notes", "left notes"};
    notes.reliabilityText = {"good", "fair"};
    notes.STtext = {"Stenger negative", "ABLB"};
    taxPanel.InputListL.ListIndex = 3, taxPanel.InputListR.ListIndex = 5;
    taxPanel.OutputListL.ListIndex = 2, taxPanel.OutputListR.ListIndex = 4;
    taxPanel.SimulatorListL.ListIndex = 6, taxPanel.SimulatorListR.ListIndex = 7;
    taxPanel.SSOption1 = {true, false, false, true, true, false};
    for (std::size_t j = 0; j < 10; ++j) realEar.RECDValues[1][j] = static_cast<double>(j + 3);
    realEar.REDDValues[1][2] = -4;
    ear.selectedEar = 1;

    ASSERT_TRUE(test.saveAudioSession());
    std::vector<std::string> cells;
    for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < 13; ++r)
            for (int c = 1; c < g->Cols(); ++c) cells.push_back(c == 6 && g != &grids.Grid3 ? "" : g->TextMatrix(r, c));
    const auto speechBefore = speech.speechTxt;
    const auto spcBefore = speech.spcTxt1;
    const auto disc1 = speech.spcDiscTxt1, disc2 = speech.spcDiscTxt2;
    const auto levels = speech.speechAmpCmb;
    const auto lists = speech.SrtWLCmb, outputs = speech.SrtOutputCmb;

    // Another test in the window, then the stored one from a reopened file.
    test.openNEWAudioSession(false);
    open();
    auto action = fetch(sessionNumber, 1);
    ASSERT_TRUE(test.openExistingAudioSession(action, false));

    std::size_t k = 0;
    for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < 13; ++r)
            for (int c = 1; c < g->Cols(); ++c) {
                std::string expected = cells[k++];
                if (g == &grids.CrvGrid2 && r == 4 && c == audiogram::earcol::AcMasking) expected = "";
                if (c == 6 && g != &grids.Grid3) continue;  // the target column is not bound
                EXPECT_EQ(g->TextMatrix(r, c), expected) << g->name() << " row " << r << " col " << c;
            }
    for (int i = 0; i < 22; ++i) {
        std::string expected = spcBefore[i];
        if (i == 9) expected = "46";
        EXPECT_EQ(speech.spcTxt1[i], expected) << "spcTxt1 " << i;
    }
    EXPECT_EQ(speech.spcDiscTxt1, disc1);
    EXPECT_EQ(speech.spcDiscTxt2, disc2);
    EXPECT_EQ(speech.SrtWLCmb, lists);
    EXPECT_EQ(speech.SrtOutputCmb, outputs);
    EXPECT_EQ(speech.dscrAidCond, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(speech.SSCheckWN1, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(speech.speechAmpCmb, levels);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 24; ++i) {
            std::string expected = speechBefore[c][i];
            if (c == 1 && i == 3 * 5 + 2) expected = "62";
            EXPECT_EQ(speech.speechTxt[c][i], expected) << "condition " << c << " box " << i;
        }
    EXPECT_EQ(notes.notesText, (std::array<std::string, 2>{"right notes", "left notes"}));
    EXPECT_EQ(notes.reliabilityText, (std::array<std::string, 2>{"good", "fair"}));
    EXPECT_EQ(notes.STtext, (std::array<std::string, 2>{"Stenger negative", "ABLB"}));
    // The TAX panel's lists and options are not carried by the action: a test shows the
    // panel settings in effect.
    EXPECT_EQ(taxPanel.InputListL.ListIndex, 0);
    EXPECT_EQ(taxPanel.OutputListL.ListIndex, 1);
    for (std::size_t j = 0; j < 10; ++j) EXPECT_EQ(recdBoxes.AudDataBoxRECD[j], std::to_string(j + 3));
    EXPECT_EQ(recdBoxes.AudDataBoxREDD[2], "-4");
}

// An action made by the test from the format's word table, not by the writer.
TEST_F(BindingTest, AnActionFromTheWordTableFillsItsCellsAndBoxes) {
    PublicWords p;
    p.tone(g200::ToneTHR, 0, so_ACR);
    p.tonePoint(g200::ToneTHR, 0, 0, 1000, 350);
    p.tonePoint(g200::ToneTHR, 0, 1, 4000, 600, ps_NoResponse);
    p.tone(g200::ToneTHR, 1, so_BCL);
    p.tonePoint(g200::ToneTHR, 1, 0, 500, 200);
    p.speech(g200::SpeechSRT, 0, so_ACR, hc_NoCondition, ta_SpondaicWords);
    p.speechPoint(g200::SpeechSRT, 0, 0, 300);
    PrivateWords w;
    w.text(116, {72, 105});  // right notes "Hi"
    w.text(PrivateWords::speechogramWord(0, 1), {12, 40, kUnsetWord, 48, 25});
    storeAudiogram(200, p.w, w.w);
    open();
    auto action = fetch(sessionNumber, 1);
    ASSERT_TRUE(test.openExistingAudioSession(action, false));
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(4, AcHtl), "35");
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(8, AcHtl), "*60");
    EXPECT_EQ(grids.CrvGrid1.TextMatrix(2, audiogram::earcol::BcHtl), "20");
    EXPECT_EQ(speech.spcTxt1[11], "30");  // no condition: the aided SRT
    EXPECT_EQ(speech.SrtWLCmb[3], 1);     // the private record's word list 3
    EXPECT_EQ(notes.notesText[0], "Hi");
    EXPECT_EQ(speech.rowLevel(1), 40);
    EXPECT_EQ(speech.speechTxt[0][3], "25");
    EXPECT_EQ(speech.speechTxt[0][4], "12");
    EXPECT_EQ(speech.speechTxt[0][5], "48");
}

} // namespace
} // namespace zam::noahdata::testing
