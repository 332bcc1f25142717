// Sessions of the shape the window holds go session, record, stored action, reopened file,
// session, and come back equal except at the lossy spots listed in expectedAfterRoundTrip.
#include "convert_fixture.h"

#include "runtime/codepage.h"
#include "runtime/numbers.h"

#include <random>

namespace zam::noahdata {

void PrintTo(const TModuleSpeechResult& r, std::ostream* os) {
    *os << "{level " << r.level << ", mask " << r.maskLevel << ", score " << r.score << ", list " << r.wordList
        << ", output " << r.output << ", aided " << r.aidedCondition << ", noise " << r.withNoise << "}";
}
void PrintTo(const TModuleSpeechogramPoint& p, std::ostream* os) {
    *os << "{" << p.intensity1 << ", " << p.intensity2 << ", words " << p.words << ", correct " << p.correctWords
        << ", score " << p.scorePct << "}";
}

namespace {

using testing::ConvertTest;
using testing::PrivateWords;
using testing::PublicWords;

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + between(0, static_cast<int>(values.size()) - 1));
    }

    std::string level() {
        const int dB = between(-10, 120);
        std::string text = chance(15) ? runtime::toText(dB + 0.5f) : std::to_string(dB);
        return chance(15) ? "*" + text : text;
    }
    // A free text of Windows-1252 characters, at times longer than its field or with blanks at its end.
    std::string text(std::size_t maxLength) {
        static const char* const pieces[] = {"a", "Z", "7", " ", "\xC3\xA9", "\xC3\x9F", "\xE2\x82\xAC", ",", "\xC3\x91"};
        std::string t;
        const int n = between(0, static_cast<int>(maxLength) + 20);
        for (int i = 0; i < n; ++i) t += pieces[between(0, 8)];
        return t;
    }

private:
    std::mt19937 rng_;
};

// One session of the window's shape: AC, BC and UCL of both ears, the three sound-field
// curves of both ears and the binaural field, speech tests of three ears sharing one set
// of lists and buttons, the four speechograms sharing one level list per row, the notes
// and averages of both ears, RECD and REDD of ear slots 0 and 1.
void fillSession(TModuleAudioSession& s, audiogram::RealEarValues& v, Generator& g) {
    for (std::size_t e = 0; e < 3; ++e) {
        std::vector<std::array<std::string, 13>*> kinds = {&s.aidedText[e], &s.unaidedText[e], &s.otherText[e]};
        if (e < 2) kinds.insert(kinds.end(), {&s.acThresholdText[e], &s.bcThresholdText[e], &s.uclText[e]});
        for (auto* texts : kinds) {
            if (g.chance(20)) continue;  // an empty curve
            for (auto& t : *texts)
                if (g.chance(60)) t = g.level();
        }
        if (e == 2) continue;
        for (auto [texts, masking] : {std::pair{&s.acThresholdText[e], &s.acMaskingLevel[e]},
                                      std::pair{&s.bcThresholdText[e], &s.bcMaskingLevel[e]}}) {
            if (!g.chance(50)) continue;
            for (std::size_t f = 0; f < 13; ++f)
                if (g.chance(60)) (*masking)[f] = static_cast<std::int16_t>(g.between(0, 110));
        }
    }

    // The lists and buttons are shared by the three ears of a test.
    auto shared = [&](SpeechResults& results, bool discrimination) {
        const Long wordList = g.pick<Long>({0, 1, 2, 3, 5, 8, 12, 21, 23, 999});
        const Long output = g.pick<Long>({1, 2, 3, 4, 999});
        const std::int16_t aided = static_cast<std::int16_t>(g.between(0, 1));
        const std::int16_t noise = static_cast<std::int16_t>(g.between(0, 1));
        for (std::size_t e = 0; e < 3; ++e) {
            results[e].wordList = wordList;
            results[e].output = output;
            if (discrimination) results[e].aidedCondition = aided, results[e].withNoise = noise;
        }
    };
    for (SpeechResults* r : {&s.srtAided, &s.srtUnaided, &s.uclAided, &s.uclUnaided, &s.mclAided, &s.mclUnaided}) {
        shared(*r, false);
        for (std::size_t e = 0; e < 3; ++e) {
            if (g.chance(25)) continue;
            (*r)[e].level = g.chance(10) ? g.pick<Long>({0, 1000, -99}) : g.between(-10, 120);
            if (e < 2 && (r == &s.srtAided || r == &s.srtUnaided) && g.chance(60))
                (*r)[e].maskLevel = g.chance(10) ? 0 : g.between(10, 110);
        }
    }
    for (SpeechResults* r : {&s.discriminationTest1, &s.discriminationTest2}) {
        shared(*r, true);
        for (std::size_t e = 0; e < 3; ++e) {
            if (g.chance(20)) continue;
            (*r)[e].level = g.chance(10) ? g.pick<Long>({0, 250}) : g.between(5, 110);
            (*r)[e].score = g.chance(10) ? 999.0f : static_cast<Single>(g.between(0, 200)) / 2;
            if (e < 2 && g.chance(60)) (*r)[e].maskLevel = g.chance(10) ? 0 : g.between(10, 110);
        }
    }

    for (std::size_t r = 0; r < 8; ++r) {
        const Long level = g.chance(15) ? 999 : 5 * g.between(0, 24);
        for (std::size_t e = 0; e < 4; ++e) {
            TModuleSpeechogramPoint& p = s.speechogram[e][r];
            p.intensity1 = level;
            if (g.chance(30)) continue;
            p.words = g.chance(10) ? 999 : g.between(0, 998);
            p.correctWords = g.chance(10) ? 999 : g.between(0, 60);
            p.scorePct = g.chance(10) ? 999.0f : static_cast<Single>(g.between(0, 100));
        }
    }

    for (std::size_t e = 0; e < 2; ++e) {
        s.earNotes[e] = g.text(100);
        s.reliabilityNotes[e] = g.text(20);
        if (g.chance(80)) s.ptAverage2Freq[e] = static_cast<std::int16_t>(g.between(-10, 120));
        if (g.chance(80)) s.ptAverage3Freq[e] = static_cast<std::int16_t>(g.between(-10, 120));
    }
    s.specialTestNotes1 = g.text(100);
    s.specialTestNotes2 = g.text(100);

    for (auto* table : {&v.RECDValues, &v.REDDValues})
        for (std::size_t k = 0; k < 2; ++k)
            for (double& x : (*table)[k])
                x = g.chance(15) ? g.pick<double>({999.0, -999.0}) : g.between(-400, 400) / 8.0;
}

std::string rightTrimmed(std::string t, std::size_t characters) {
    const std::u32string chars = runtime::utf8ToChars(t);
    std::u32string cut = chars.substr(0, characters);
    while (!cut.empty() && cut.back() == U' ') cut.pop_back();
    return runtime::charsToUtf8(cut);
}

// The stored ranges of the speech values.
bool thresholdRange(double v) { return v > -99 && v < 1000; }
bool discriminationLevelRange(double v) { return v > 0 && v <= 200; }
bool scoreRange(double v) { return v >= 0 && v <= 100; }

// What the round trip keeps of a session, with the reason for every loss.
TModuleAudioSession expectedAfterRoundTrip(const TModuleAudioSession& in) {
    TModuleAudioSession x = in;
    for (std::size_t e = 0; e < 3; ++e) {
        for (auto* texts : {&x.acThresholdText, &x.bcThresholdText, &x.uclText, &x.aidedText, &x.unaidedText,
                            &x.otherText})
            for (std::string& t : (*texts)[e]) {
                if (t == "999") continue;
                // Tone levels are stored as whole dB: 27.5 comes back 28.
                const bool noResponse = t[0] == '*';
                const double level = runtime::roundHalfEven(runtime::toDouble(noResponse ? t.substr(1) : t));
                t = (noResponse ? "*" : "") + runtime::toText(static_cast<float>(level));
            }
        for (auto [texts, masking] : {std::pair{&x.acThresholdText[e], &x.acMaskingLevel[e]},
                                      std::pair{&x.bcThresholdText[e], &x.bcMaskingLevel[e]}}) {
            bool masked = false;
            for (auto m : *masking) masked = masked || m != 999;
            for (std::size_t f = 0; f < 13; ++f) {
                // A masking level travels on its threshold's point: without a threshold it is lost.
                if ((*texts)[f] == "999") (*masking)[f] = 999;
                // A masked curve's frequency without a masking level comes back with masking 0.
                else if (masked && (*masking)[f] == 999) (*masking)[f] = 0;
            }
        }
    }

    auto speech = [](SpeechResults& r, bool withMasking) {
        for (std::size_t e = 0; e < 3; ++e) {
            // A level of exactly 0 dB is not read back; levels outside their range are dropped.
            if (r[e].level == 0 || !thresholdRange(r[e].level)) r[e].level = 999;
            // A masking level of 0 is not read back (the reader averages non-zero points only).
            if (!withMasking || r[e].level == 999 || r[e].maskLevel == 0) r[e].maskLevel = 999;
        }
    };
    speech(x.srtAided, true);
    speech(x.srtUnaided, true);
    for (SpeechResults* r : {&x.uclAided, &x.uclUnaided, &x.mclAided, &x.mclUnaided}) speech(*r, false);
    for (SpeechResults* r : {&x.discriminationTest1, &x.discriminationTest2})
        for (std::size_t e = 0; e < 3; ++e) {
            TModuleSpeechResult& d = (*r)[e];
            // Stored only with a level and a score, the score as a whole percent (62.5 comes back 62).
            const double score = runtime::roundHalfEven(d.score);
            if (!discriminationLevelRange(d.level) || !scoreRange(score)) {
                d.level = 999, d.score = 999.0f, d.maskLevel = 999;
                continue;
            }
            d.score = static_cast<Single>(score);
            if (!discriminationLevelRange(d.maskLevel)) d.maskLevel = 999;
        }
    // The fourth ear slot, which the window does not hold, takes the stored settings of the test.
    for (SpeechResults* r : {&x.srtAided, &x.srtUnaided, &x.uclAided, &x.uclUnaided, &x.mclAided, &x.mclUnaided,
                             &x.discriminationTest1, &x.discriminationTest2}) {
        (*r)[3].wordList = (*r)[0].wordList;
        (*r)[3].output = (*r)[0].output;
        (*r)[3].aidedCondition = (*r)[0].aidedCondition;
        (*r)[3].withNoise = (*r)[0].withNoise;
    }

    for (auto& ear : x.speechogram)
        for (TModuleSpeechogramPoint& p : ear) {
            // A speechogram level of 0 dB lies outside the stored range (above 0, up to 200).
            if (!discriminationLevelRange(p.intensity1)) p.intensity1 = 999;
        }

    // Trailing blanks are not kept; texts are cut at 100 (reliability 20) characters.
    for (std::size_t e = 0; e < 2; ++e) {
        x.earNotes[e] = rightTrimmed(x.earNotes[e], 100);
        x.reliabilityNotes[e] = rightTrimmed(x.reliabilityNotes[e], 20);
    }
    x.specialTestNotes1 = rightTrimmed(x.specialTestNotes1, 100);
    x.specialTestNotes2 = rightTrimmed(x.specialTestNotes2, 100);
    return x;
}

// RECD and REDD are stored as whole dB, and -999.0 comes back as 999.0.
audiogram::RealEarValues expectedRealEar(const audiogram::RealEarValues& in) {
    audiogram::RealEarValues x = in;
    for (auto* table : {&x.RECDValues, &x.REDDValues})
        for (auto& slot : *table)
            for (double& v : slot) v = audiogram::isNoRealEarValue(v) ? 999.0 : runtime::roundHalfEven(v);
    return x;
}

void expectSame(const TModuleAudioSession& a, const TModuleAudioSession& x, unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(a.acThresholdText, x.acThresholdText);
    EXPECT_EQ(a.acMaskingLevel, x.acMaskingLevel);
    EXPECT_EQ(a.bcThresholdText, x.bcThresholdText);
    EXPECT_EQ(a.bcMaskingLevel, x.bcMaskingLevel);
    EXPECT_EQ(a.uclText, x.uclText);
    EXPECT_EQ(a.aidedText, x.aidedText);
    EXPECT_EQ(a.unaidedText, x.unaidedText);
    EXPECT_EQ(a.otherText, x.otherText);
    EXPECT_EQ(a.srtAided, x.srtAided);
    EXPECT_EQ(a.srtUnaided, x.srtUnaided);
    EXPECT_EQ(a.uclAided, x.uclAided);
    EXPECT_EQ(a.uclUnaided, x.uclUnaided);
    EXPECT_EQ(a.mclAided, x.mclAided);
    EXPECT_EQ(a.mclUnaided, x.mclUnaided);
    EXPECT_EQ(a.discriminationTest1, x.discriminationTest1);
    EXPECT_EQ(a.discriminationTest2, x.discriminationTest2);
    EXPECT_EQ(a.speechogram, x.speechogram);
    EXPECT_EQ(a.earNotes, x.earNotes);
    EXPECT_EQ(a.reliabilityNotes, x.reliabilityNotes);
    EXPECT_EQ(a.specialTestNotes1, x.specialTestNotes1);
    EXPECT_EQ(a.specialTestNotes2, x.specialTestNotes2);
    EXPECT_EQ(a.ptAverage2Freq, x.ptAverage2Freq);
    EXPECT_EQ(a.ptAverage3Freq, x.ptAverage3Freq);
    EXPECT_TRUE(a == x);  // the fields above and the panel fields
}

TEST_F(ConvertTest, GeneratedSessionsComeBackEqualButForTheListedLosses) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        emptySession();
        Generator g(seed);
        session.currentEar = static_cast<Long>(seed % 2);
        fillSession(session, realEar, g);
        const TModuleAudioSession expected = expectedAfterRoundTrip(session);
        const audiogram::RealEarValues expectedValues = expectedRealEar(realEar);
        ASSERT_TRUE(save()) << seed;
        ASSERT_TRUE(reopenSaved()) << seed;
        expectSame(session, expected, seed);
        EXPECT_EQ(realEar, expectedValues) << seed;
        EXPECT_TRUE(ui.messages().shown.empty());
    }
}

// ---- Ears: distinct values in every ear and kind land in their own slots and come back there.

constexpr int kFrequencies[13] = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};

// A level of its own for each ear, kind and frequency.
int levelOf(std::size_t kind, std::size_t ear, std::size_t f) { return static_cast<int>(1 + 40 * kind + 13 * ear + f); }

TEST_F(ConvertTest, EveryEarAndKindKeepsItsOwnSlotAndRoute) {
    enum Kind { AC, BC, Aided, Unaided, Other, UCL };
    struct Curve {
        Kind kind;
        std::size_t ear;
        std::array<std::string, 13>* texts;
        std::array<std::int16_t, 13>* masking;  // AC and BC of ears 0 and 1
        bool ucl;
        std::size_t slot;
        EnTSignalOutput route, maskingRoute;
    };
    auto& s = session;
    const Curve curves[] = {
        {AC, 0, &s.acThresholdText[0], &s.acMaskingLevel[0], false, 0, so_ACR, so_ACL},
        {BC, 0, &s.bcThresholdText[0], &s.bcMaskingLevel[0], false, 1, so_BCR, so_BCL},
        {Aided, 0, &s.aidedText[0], nullptr, false, 2, so_FFR, so_NoSignalOutput},
        {Unaided, 0, &s.unaidedText[0], nullptr, false, 3, so_FFR, so_NoSignalOutput},
        {Other, 0, &s.otherText[0], nullptr, false, 4, so_FFR, so_NoSignalOutput},
        {UCL, 0, &s.uclText[0], nullptr, true, 0, so_ACR, so_NoSignalOutput},
        {AC, 1, &s.acThresholdText[1], &s.acMaskingLevel[1], false, 5, so_ACL, so_ACR},
        {BC, 1, &s.bcThresholdText[1], &s.bcMaskingLevel[1], false, 6, so_BCL, so_BCR},
        {Aided, 1, &s.aidedText[1], nullptr, false, 7, so_FFL, so_NoSignalOutput},
        {Unaided, 1, &s.unaidedText[1], nullptr, false, 8, so_FFL, so_NoSignalOutput},
        {Other, 1, &s.otherText[1], nullptr, false, 9, so_FFL, so_NoSignalOutput},
        {UCL, 1, &s.uclText[1], nullptr, true, 1, so_ACL, so_NoSignalOutput},
        {Aided, 2, &s.aidedText[2], nullptr, false, 10, so_FFBin, so_NoSignalOutput},
        {Unaided, 2, &s.unaidedText[2], nullptr, false, 11, so_FFBin, so_NoSignalOutput},
        {Other, 2, &s.otherText[2], nullptr, false, 12, so_FFBin, so_NoSignalOutput},
    };
    for (const Curve& c : curves)
        for (std::size_t f = 0; f < 13; ++f) {
            (*c.texts)[f] = std::to_string(levelOf(c.kind, c.ear, f));
            if (c.masking) (*c.masking)[f] = static_cast<std::int16_t>(500 + levelOf(c.kind, c.ear, f));
        }
    // Speech: a level of its own per test and ear; masking for the right and left ears.
    SpeechResults* const tests[] = {&s.srtAided, &s.srtUnaided, &s.uclAided, &s.uclUnaided,
                                    &s.mclAided, &s.mclUnaided, &s.discriminationTest1, &s.discriminationTest2};
    for (std::size_t t = 0; t < 8; ++t)
        for (std::size_t e = 0; e < 3; ++e) {
            (*tests[t])[e].level = static_cast<Long>(10 + 10 * t + e);
            (*tests[t])[e].score = static_cast<Single>(t + e);
            if (e < 2 && (t < 2 || t >= 6)) (*tests[t])[e].maskLevel = static_cast<Long>(100 + 10 * t + e);
        }
    for (std::size_t e = 0; e < 4; ++e)
        for (std::size_t r = 0; r < 8; ++r) s.speechogram[e][r] = {static_cast<Long>(5 + 5 * r), 999,
                                                                   static_cast<Long>(100 * e + r), static_cast<Long>(e + r),
                                                                   static_cast<Single>(10 * e + r)};
    s.earNotes = {"right", "left", "", ""};
    s.reliabilityNotes = {"R", "L", "", ""};
    s.ptAverage2Freq = {21, 22, 999, 999};
    s.ptAverage3Freq = {31, 32, 999, 999};
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t j = 0; j < 10; ++j) {
            realEar.RECDValues[k][j] = static_cast<double>(100 * k + j);
            realEar.REDDValues[k][j] = static_cast<double>(-(100 * static_cast<int>(k) + static_cast<int>(j)) - 1);
        }
    const TModuleAudioSession original = session;
    const audiogram::RealEarValues originalValues = realEar;
    ASSERT_TRUE(save());

    for (const Curve& c : curves) {
        SCOPED_TRACE(std::to_string(c.kind) + " ear " + std::to_string(c.ear));
        const auto& a = c.ucl ? record200->ToneUCLAudiogram[c.slot] : record200->ToneTHRAudiogram[c.slot];
        EXPECT_EQ(a.measCond.SignalOuput1, c.route);
        EXPECT_EQ(a.measCond.SignalOuput2, c.maskingRoute);
        for (std::size_t f = 0; f < 13; ++f) {
            EXPECT_EQ(a.curve[f].Freq1, kFrequencies[f]);
            EXPECT_EQ(a.curve[f].Intensity1, 10 * levelOf(c.kind, c.ear, f));
            EXPECT_EQ(a.curve[f].Intensity2, c.masking ? 10 * (500 + levelOf(c.kind, c.ear, f)) : kUnsetWord);
        }
    }
    // Speech: aided SRTs of the right, left and binaural ears in slots 0 to 2, unaided 3 to 5;
    // the others in the order written, each pass ear by ear.
    const auto& r = *record200;
    for (std::size_t e = 0; e < 3; ++e) {
        const EnTSignalOutput route = std::array{so_ACR, so_ACL, so_ACBin}[e];
        const EnTSignalOutput maskingRoute = std::array{so_ACL, so_ACR, so_ACBin}[e];
        EXPECT_EQ(r.SpeechSRTAudiogram[e].measCond.SignalOuput1, route);
        EXPECT_EQ(r.SpeechSRTAudiogram[e].curve[0].Intensity1, 10 * (10 + e));
        EXPECT_EQ(r.SpeechSRTAudiogram[e + 3].curve[0].Intensity1, 10 * (20 + e));
        EXPECT_EQ(r.SpeechUCLAudiogram[e].curve[0].Intensity1, 10 * (30 + e));
        EXPECT_EQ(r.SpeechUCLAudiogram[e + 3].curve[0].Intensity1, 10 * (40 + e));
        EXPECT_EQ(r.SpeechMCLAudiogram[e + 3].measCond.SignalOuput1, route);
        EXPECT_EQ(r.SpeechDLAudiogram[e].curve[0].Intensity1, 10 * (70 + e));
        EXPECT_EQ(r.SpeechDLAudiogram[e + 3].curve[0].Intensity1, 10 * (80 + e));
        EXPECT_EQ(r.SpeechDLAudiogram[e + 3].curve[0].ScorePct, 100 * (7 + e));
        if (e < 2) {
            EXPECT_EQ(r.SpeechSRTAudiogram[e].measCond.SignalOuput2, maskingRoute);
            EXPECT_EQ(r.SpeechSRTAudiogram[e + 3].curve[0].Intensity2, 10 * (110 + e));
            EXPECT_EQ(r.SpeechDLAudiogram[e].curve[0].Intensity2, 10 * (160 + e));
        }
    }
    // The private words of each ear sit where the map puts them.
    const PrivateWords w = PrivateWords::of(r.KORVAPrivateDATA);
    EXPECT_EQ(w.w[116], 'r');  // right notes
    EXPECT_EQ(w.w[16], 'l');   // left notes
    EXPECT_EQ(w.w[236], 'R');
    EXPECT_EQ(w.w[216], 'L');
    EXPECT_EQ(w.w[11], 21);    // right, then left in its own word
    EXPECT_EQ(w.w[10], 22);
    EXPECT_EQ(w.w[13], 31);
    EXPECT_EQ(w.w[12], 32);
    for (std::size_t e = 0; e < 4; ++e)
        EXPECT_EQ(w.w[PrivateWords::speechogramWord(e, 3) + 4], 100 * e + 3);  // Words of row 3
    EXPECT_EQ(w.w[648 + 9], 9);
    EXPECT_EQ(w.w[658], 100);
    EXPECT_EQ(w.w[668], -1);
    EXPECT_EQ(w.w[687], -110);

    ASSERT_TRUE(reopenSaved());
    for (const Curve& c : curves) EXPECT_EQ(*c.texts, *(&original.acThresholdText[0] + (c.texts - &s.acThresholdText[0])));
    EXPECT_EQ(s.acMaskingLevel, original.acMaskingLevel);
    EXPECT_EQ(s.bcMaskingLevel, original.bcMaskingLevel);
    for (std::size_t t = 0; t < 8; ++t)
        for (std::size_t e = 0; e < 3; ++e) {
            EXPECT_EQ((*tests[t])[e].level, 10 + 10 * t + e) << t << " " << e;
            EXPECT_EQ((*tests[t])[e].maskLevel, e < 2 && (t < 2 || t >= 6) ? 100 + 10 * t + e : 999) << t << " " << e;
        }
    EXPECT_EQ(s.speechogram, original.speechogram);
    EXPECT_EQ(s.earNotes, original.earNotes);
    EXPECT_EQ(s.reliabilityNotes, original.reliabilityNotes);
    EXPECT_EQ(s.ptAverage2Freq, original.ptAverage2Freq);
    EXPECT_EQ(s.ptAverage3Freq, original.ptAverage3Freq);
    EXPECT_EQ(realEar, originalValues);
}

} // namespace
} // namespace zam::noahdata
