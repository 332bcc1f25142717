/*
 * Carries test audiograms through storage and conversion in both directions. PublicWords and
 * PrivateWords lay out 16-bit word arrays from the offset tables, and ConvertTest stores them as
 * an action, fetches it through a newly opened server, reads it into a record and converts that
 * into the session. The way back fills a record from the session, encodes it with the same tables
 * and opens it again. Because the tables stand apart from the module's own reader, a wrong offset
 * on either side shows up as a wrong value. One session, one set of real-ear values and one record
 * per format are shared by these steps, so each step resets what it fills.
 */
#pragma once
// Noah arrays built field by field from the word tables of the formats (never through a
// writer of the module), a stand-in file reopened before every read, and the session
// record and RECD/REDD values that the converters fill.
#include "fixture.h"

#include "noahdata/converters.h"
#include "noahdata/module_session.h"

#include "host/error_report.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "runtime/error.h"

#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

namespace zam::noahdata::testing {

// ---- Word tables.

// An audiogram group of a public array: first word, slots, words per slot, points, words per point.
struct Group {
    // Two sums tie the tables together: recordWords is the condition length plus points times
    // pointWords, and the next group begins at first plus slots times recordWords. Changing one
    // number therefore moves each later group.
    std::size_t first, slots, recordWords, points, pointWords;
};
namespace g200 {
// With 103 condition words a threshold slot takes 103 + 24 * 5 = 223 words, and 18 such slots put
// ToneMCL at word 4014.
inline constexpr Group ToneTHR{0, 18, 223, 24, 5}, ToneMCL{4014, 6, 223, 24, 5}, ToneUCL{5352, 6, 223, 24, 5},
    ABLB{6690, 1, 1063, 192, 5}, Stenger{7753, 1, 223, 24, 5}, DLI{7976, 2, 247, 24, 6}, DLF{8470, 2, 247, 24, 6},
    SiSi{8964, 2, 271, 24, 7}, Decay{9506, 2, 403, 50, 6}, SpeechDL{10312, 12, 199, 24, 4},
    SpeechSRT{12700, 12, 199, 24, 4}, SpeechMCL{15088, 12, 107, 1, 4}, SpeechUCL{16372, 12, 107, 1, 4};
// The PublicWords constructor walks this list; a group left out of it would keep zeros instead of
// the unset values.
inline constexpr Group all[] = {ToneTHR, ToneMCL, ToneUCL, ABLB, Stenger, DLI, DLF, SiSi, Decay,
                                SpeechDL, SpeechSRT, SpeechMCL, SpeechUCL};
// The last group ends at 16372 + 12 * 107 = 17656, so 408 words follow it that belong to no group
// and stay 0. The condition length is 35 single words plus four texts of 17 words each, together
// 103.
inline constexpr std::size_t kWords = 18064, kConditionWords = 103;
} // namespace g200
// Format 100: 34-word conditions, six threshold slots carried.
namespace g100 {
// The points are as wide as in format 200 and only the condition is shorter, so a threshold slot
// takes 34 + 24 * 5 = 154 words.
inline constexpr Group ToneTHR{0, 6, 154, 24, 5}, ToneMCL{924, 6, 154, 24, 5}, ToneUCL{1848, 6, 154, 24, 5},
    ABLB{2772, 1, 994, 192, 5}, Stenger{3766, 1, 154, 24, 5}, DLI{3920, 2, 178, 24, 6}, DLF{4276, 2, 178, 24, 6},
    SiSi{4632, 2, 202, 24, 7}, Decay{5036, 2, 334, 50, 6}, SpeechDL{5704, 12, 130, 24, 4},
    SpeechSRT{7264, 12, 130, 24, 4}, SpeechMCL{8824, 12, 38, 1, 4}, SpeechUCL{9280, 12, 38, 1, 4};
inline constexpr Group all[] = {ToneTHR, ToneMCL, ToneUCL, ABLB, Stenger, DLI, DLF, SiSi, Decay,
                                SpeechDL, SpeechSRT, SpeechMCL, SpeechUCL};
// Here the last group fills the array exactly: 9280 + 12 * 38 = 9736.
inline constexpr std::size_t kWords = 9736, kConditionWords = 34;
} // namespace g100

// Word offsets within a measurement condition.
namespace cond {
// Offsets 0 to 33 hold for both formats. From 34 on they exist only in format 200; in a format-100
// slot, word 34 is already the first word of the first point, so setting a text length there would
// overwrite curve data.
inline constexpr std::size_t SignalType1 = 0, SignalType2 = 1, AUXParm1 = 6, AUXParm2 = 7, SignalOuput1 = 8,
                             SignalOuput2 = 9, PresentType1 = 10, PresentType2 = 11, AMModSize1 = 16,
                             TransType1 = 26, TransCalStand1 = 28, dBWeighting1 = 30, dBWeighting2 = 31,
                             Condition1 = 32, Condition2 = 33, speechThresholdType = 34, lenTransDescr = 35,
                             lenHIDescr = 52, hiDescr = 53, lenAuxParmDescr = 69, auxparmDescr = 70,
                             lenWordListName = 86;
// The enumeration fields among words 0 to 33; the others are Integer.
inline bool isEnum(std::size_t w) { return w <= 1 || (w >= 6 && w <= 11) || (w >= 26 && w <= 33); }
} // namespace cond
namespace tone { inline constexpr std::size_t Freq1 = 0, Intensity1 = 1, Freq2 = 2, Intensity2 = 3, Status = 4; }
namespace speech { inline constexpr std::size_t Intensity1 = 0, Intensity2 = 1, ScorePct = 2, Words = 3; }

// A public array in its unset state, with setters by group, slot and word offset.
class PublicWords {
public:
    // Everything starts at 0 and the groups are then overwritten slot by slot. What is not
    // overwritten keeps its 0: in format 200 the threshold type and the descriptor texts, words 34
    // to 102 of each condition.
    explicit PublicWords(bool format100 = false) : format100_(format100) {
        w.assign(format100 ? g100::kWords : g200::kWords, 0);
        for (const Group& g : format100 ? std::span<const Group>(g100::all) : std::span<const Group>(g200::all))
            for (std::size_t i = 0; i < g.slots; ++i) {
                const std::size_t at = slot(g, i);
                // An unset enumeration is stored as 1, an unset number as kUnsetWord, so the two
                // kinds of field need different fillers.
                for (std::size_t c = 0; c < 34; ++c) w[at + c] = cond::isEnum(c) ? 1 : kUnsetWord;
                for (std::size_t p = at + conditionWords(); p < at + g.recordWords; ++p) w[p] = kUnsetWord;
            }
    }
    std::size_t conditionWords() const { return format100_ ? g100::kConditionWords : g200::kConditionWords; }
    std::size_t slot(const Group& g, std::size_t i) const { return g.first + i * g.recordWords; }
    // In format 200, Intensity1 of point 2 in ToneTHR slot 1 is word 223 + 103 + 2 * 5 + 1 = 337.
    // The condition length comes from this object and the rest from the group, so the group must
    // be taken from the table of the same format.
    std::size_t pointWord(const Group& g, std::size_t i, std::size_t p, std::size_t field) const {
        return slot(g, i) + conditionWords() + p * g.pointWords + field;
    }
    // The range check covers the whole array only, so a slot number that is too large lands
    // unnoticed in the next group. The function shares its name with the namespace cond; before a
    // double colon the compiler does not consider functions, so both can be used side by side.
    void cond(const Group& g, std::size_t i, std::size_t field, int value) { w.at(slot(g, i) + field) = word(value); }
    void point(const Group& g, std::size_t i, std::size_t p, std::size_t field, int value) {
        w.at(pointWord(g, i, p, field)) = word(value);
    }

    // A tone audiogram in use: its routes, condition and weighting.
    void tone(const Group& g, std::size_t i, int route, int condition = hc_UnAided, int route2 = so_NoSignalOutput,
              int weighting = dw_HTL) {
        // Sets only what marks the slot as used. The curve stays unset until tonePoint is called,
        // so a used slot without data can be built as well.
        cond(g, i, cond::SignalType1, st_Tone);
        cond(g, i, cond::SignalOuput1, route);
        cond(g, i, cond::SignalOuput2, route2);
        cond(g, i, cond::dBWeighting1, weighting);
        cond(g, i, cond::Condition1, condition);
        cond(g, i, cond::Condition2, hc_NoCondition);
    }
    // Levels are in tenths of a decibel. By default there is no masking level, so a masked point
    // needs intensity2 here and a second route in tone.
    void tonePoint(const Group& g, std::size_t i, std::size_t p, int freq, int intensity, int status = ps_NoStatus,
                   int freq2 = 0, int intensity2 = kUnsetWord) {
        point(g, i, p, tone::Freq1, freq);
        point(g, i, p, tone::Intensity1, intensity);
        point(g, i, p, tone::Freq2, freq2);
        point(g, i, p, tone::Intensity2, intensity2);
        point(g, i, p, tone::Status, status);
    }
    // A speech audiogram in use.
    void speech(const Group& g, std::size_t i, int route, int condition, int wordList = ta_MonoSyllabicWords) {
        // The second route is left at its unset value, and the points are added separately with
        // speechPoint.
        cond(g, i, cond::SignalType1, st_AUX);
        cond(g, i, cond::SignalOuput1, route);
        cond(g, i, cond::dBWeighting1, dw_HTL);
        cond(g, i, cond::Condition1, condition);
        cond(g, i, cond::Condition2, hc_NoCondition);
        cond(g, i, cond::AUXParm1, wordList);
    }
    // The Words field is not written and keeps kUnsetWord in a new array; a test that needs it
    // calls point directly.
    void speechPoint(const Group& g, std::size_t i, std::size_t p, int intensity1, int intensity2 = kUnsetWord,
                     int score = kUnsetWord) {
        point(g, i, p, speech::Intensity1, intensity1);
        point(g, i, p, speech::Intensity2, intensity2);
        point(g, i, p, speech::ScorePct, score);
    }

    // A value outside 16 bits fails the test but does not stop it; the narrowed value is still
    // returned and stored.
    static std::int16_t word(int v) {
        EXPECT_TRUE(v >= -32768 && v <= 32767) << v;
        return static_cast<std::int16_t>(v);
    }

    // The parts of a format-200 record that the converters fill, by the word table.
    static PublicWords of(const TAudioSession200& r) {
        // Starts from the unset array, so the groups not copied below, from ABLB to Decay, keep
        // their unset state.
        PublicWords out;
        out.putGroup(g200::ToneTHR, r.ToneTHRAudiogram);
        out.putGroup(g200::ToneMCL, r.ToneMCLAudiogram);
        out.putGroup(g200::ToneUCL, r.ToneUCLAudiogram);
        out.putGroup(g200::SpeechDL, r.SpeechDLAudiogram);
        out.putGroup(g200::SpeechSRT, r.SpeechSRTAudiogram);
        out.putGroup(g200::SpeechMCL, r.SpeechMCLAudiogram);
        out.putGroup(g200::SpeechUCL, r.SpeechUCLAudiogram);
        return out;
    }

    std::vector<std::int16_t> w;

private:
    // The slot and point counts come from the record's own types and the group's counts are not
    // consulted. Group and array must therefore match, or the copy would run into the next group.
    template <class A, std::size_t N>
    void putGroup(const Group& g, const std::array<A, N>& slots) {
        for (std::size_t i = 0; i < N; ++i) {
            const TMeasCond& c = slots[i].measCond;
            const std::size_t at = slot(g, i);
            // The position in this list is the word offset, so AUXParm1 as the seventh entry goes
            // to word 6. The order must stay in step with the offsets in the cond namespace.
            const int scalars[] = {c.SignalType1,     c.SignalType2,     c.WarbleModFreq1, c.WarbleModFreq2,
                                   c.WarbleModSize1,  c.WarbleModSize2,  c.AUXParm1,       c.AUXParm2,
                                   c.SignalOuput1,    c.SignalOuput2,    c.PresentType1,   c.PresentType2,
                                   c.PulseModFreq1,   c.PulseModFreq2,   c.PulseDutyCycle1, c.PulseDutyCycle2,
                                   c.AMModSize1,      c.AMModSize2,      c.FMModSize1,     c.FMModSize2,
                                   c.OnTime1,         c.OnTime2,         c.OffTime1,       c.OffTime2,
                                   c.SiSiParm1,       c.SiSiParm2,       c.TransType1,     c.TransType2,
                                   c.TransCalStand1,  c.TransCalStand2,  c.dBWeighting1,   c.dBWeighting2,
                                   c.Condition1,      c.Condition2,      c.speechThresholdType};
            for (std::size_t k = 0; k < 35; ++k) w.at(at + k) = word(scalars[k]);
            // A text is one length word followed by 16 character words. The one at 35 thus fills
            // words 36 to 51, and the next length stands at 52. All 16 characters are copied
            // whatever the length says.
            auto text = [&](std::size_t first, Integer len, const Chars<16>& chars) {
                w.at(at + first) = len;
                for (std::size_t k = 0; k < 16; ++k) w.at(at + first + 1 + k) = chars[k];
            };
            text(cond::lenTransDescr, c.lenTransDescr, c.transDescr);
            text(cond::lenHIDescr, c.lenHIDescr, c.hiDescr);
            text(cond::lenAuxParmDescr, c.lenAuxParmDescr, c.auxparmDescr);
            text(cond::lenWordListName, c.lenWordListName, c.wordListName);
            for (std::size_t p = 0; p < A::kPoints; ++p) {
                const auto& pt = slots[i].curve[p];
                // The choice is made at compile time because the two point types have different
                // fields; an ordinary if would have to compile both branches for each type.
                if constexpr (std::is_same_v<typename A::PointType, TTonePoint>) {
                    point(g, i, p, tone::Freq1, pt.Freq1);
                    point(g, i, p, tone::Intensity1, pt.Intensity1);
                    point(g, i, p, tone::Freq2, pt.Freq2);
                    point(g, i, p, tone::Intensity2, pt.Intensity2);
                    point(g, i, p, tone::Status, pt.Status);
                } else {
                    point(g, i, p, speech::Intensity1, pt.Intensity1);
                    point(g, i, p, speech::Intensity2, pt.Intensity2);
                    point(g, i, p, speech::ScorePct, pt.ScorePct);
                    point(g, i, p, speech::Words, pt.Words);
                }
            }
        }
    }
    // Set before the constructor body runs, which already needs it through conditionWords to find
    // where the points begin.
    bool format100_;
};

// The private array by the module's word map: words 0 to 687 unset, 688 to 752 zero; the
// speech settings hold word list 3, output 1, aid condition of their set and no noise.
class PrivateWords {
public:
    // All words are first unset, then the tail is zeroed and the speech settings get their
    // defaults.
    PrivateWords() : w(753, kUnsetWord) {
        for (std::size_t i = 688; i < 753; ++i) w[i] = 0;
        for (std::size_t set = 0; set < 2; ++set)
            for (std::size_t kind = 0; kind < 4; ++kind) {
                // Each of the two sets takes 16 words, four for each kind. Set 1, kind 2 starts at
                // 456 + 16 + 8 = 480, and the last setting is word 487, just before the
                // speechograms.
                const std::size_t at = 456 + 16 * set + 4 * kind;
                w[at] = 3, w[at + 1] = 1, w[at + 2] = static_cast<std::int16_t>(set), w[at + 3] = 0;
            }
    }
    // Writes the codes alone, with no length word and no terminator; the rest of the text field
    // keeps its unset words.
    void text(std::size_t first, const std::vector<int>& codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) w.at(first + i) = PublicWords::word(codes[i]);
    }
    // Row r of speechogram s: correctWords, Intensity1, Intensity2, ScorePct, Words.
    static std::size_t speechogramWord(std::size_t s, std::size_t r) { return 488 + 40 * s + 5 * r; }

    // The private record of a format-200 record, word by word as the map lays it out.
    static PrivateWords of(const TKorvaAUD200Private& p) {
        // Words 688 to 752 are not copied from the record and keep the zeros of the constructor.
        PrivateWords out;
        auto& w = out.w;
        const auto& g = p.generalSettings;
        // List position equals word number, 0 to 15.
        const Integer singles[] = {g.audiometerInputL, g.audiometerInputR, g.audiometerOutputL, g.audiometerOutputR,
                                   g.HASimL,           g.HASimR,           g.outputReverse,     g.patientResponseBtn,
                                   g.pulseTone,        g.warbleTone,       g.ptAvgVal2FreqL,    g.ptAvgVal2FreqR,
                                   g.ptAvgVal3FreqL,   g.ptAvgVal3FreqR,   g.selAnalyzer,       g.selOperator};
        for (std::size_t i = 0; i < 16; ++i) w[i] = singles[i];
        // Copies the array at its full size. The start words leave 100 words for each note and
        // special test and 20 for each reliability text, so a longer array would be overwritten
        // by, or would overwrite, its neighbour.
        auto put = [&](std::size_t first, const auto& array) {
            for (std::size_t i = 0; i < array.size(); ++i) w[first + i] = array[i];
        };
        put(16, g.notesL), put(116, g.notesR), put(216, g.reliabilityL), put(236, g.reliabilityR);
        put(256, g.SpecialTest1), put(356, g.SpecialTest2);
        const auto& sp = p.speechSettings;
        for (std::size_t set = 0; set < 2; ++set) {
            // The kinds follow in the order SRT, UCL, MCL, Discr, each with word list, output, aid
            // condition and noise. This is the same order in which the constructor writes its four
            // defaults.
            const Integer values[] = {sp.SRTWL[set],   sp.SRTOutput[set],   sp.SRTAidCond[set],   sp.SRTNoise[set],
                                      sp.UCLWL[set],   sp.UCLOutput[set],   sp.UCLAidCond[set],   sp.UCLNoise[set],
                                      sp.MCLWL[set],   sp.MCLOutput[set],   sp.MCLAidCond[set],   sp.MCLNoise[set],
                                      sp.DiscrWL[set], sp.DiscrOutput[set], sp.DiscrAidCond[set], sp.DiscrNoise[set]};
            for (std::size_t i = 0; i < 16; ++i) w[456 + 16 * set + i] = values[i];
        }
        for (std::size_t s = 0; s < 4; ++s)
            for (std::size_t r = 0; r < 8; ++r) {
                const auto& pt = p.speechogram[s].speechData[r];
                // Four speechograms of eight rows with five words each: the last row starts at 488
                // + 120 + 35 = 643 and ends at 647, right before the first RECD value.
                const std::size_t at = speechogramWord(s, r);
                w[at] = pt.correctWords, w[at + 1] = pt.Intensity1, w[at + 2] = pt.Intensity2;
                w[at + 3] = pt.ScorePct, w[at + 4] = pt.Words;
            }
        // Ten words are reserved for each ear's table, which ends the copied part at word 687.
        put(648, p.RECD[0].vals), put(658, p.RECD[1].vals), put(668, p.REDD[0].vals), put(678, p.REDD[1].vals);
        return out;
    }

    std::vector<std::int16_t> w;
};

// ---- The fixture.

struct FakePanel : TaxPanelSettingsProvider {
    TaxPanelSettings settings;
    // When set, the provider raises ObjectNotSet instead of answering, which lets a test drive a
    // conversion or session setup whose panel settings cannot be read.
    bool fail = false;
    TaxPanelSettings taxPanelSettings() const override {
        if (fail) runtime::raise(runtime::err::ObjectNotSet);
        return settings;
    }
};

// Holds the working state of one conversion test. A test either builds arrays and opens them, or
// edits the session, calls save and then reopenSaved to see what survives the file.
class ConvertTest : public ::testing::Test {
public:
    // Serves as the server's module number, as moduleIdentifier and as the default creator, so a
    // stored action counts as the module's own unless open200 is given another creator.
    static constexpr std::int32_t kModule = 2301;
    static constexpr std::int32_t kClient = 42;

    ConvertTest() {
        // Set ahead of the host calls so that whichever of them reads it finds the temporary
        // directory; the last argument replaces a value already present.
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        host::setModulePaths();
        host::SetGlobalVariables();
        host::readInitializationFile();  // the default settings
        host::ResetPointer();
        moduleIdentifier = kModule;
        createInitConditions();
        // The store calls below need an open server, and the session number returned by
        // createSession is needed by each later storeAction. The session is emptied last because
        // it takes the audiometer settings read above.
        reopen();
        server->store().createClient({kClient, "Ann", "Lee", {}});
        server->store().select({kClient, std::nullopt, std::nullopt, std::nullopt});
        sessionNumber = server->store().createSession(kClient, {});
        emptySession();
    }
    // The environment belongs to the whole process and would otherwise still name this directory
    // after it is gone. The body runs before the members are destroyed.
    ~ConvertTest() override { unsetenv("ZAM_HOME"); }

    void reopen() {
        // The old server is closed first. Assigning alone would construct the new one while the
        // old one still had the same file open.
        server.reset();
        server = std::make_unique<noah::ModuleServer>(noah::Config{dir / "noah.sqlite", kModule});
    }
    void emptySession() {
        // Also clears the real-ear tables, so that RECD and REDD values of an earlier conversion
        // cannot pass for values just read.
        initializeAudioSessionData(session, host::audiometerSettings, panel);
        for (auto* table : {&realEar.RECDValues, &realEar.REDDValues})
            for (auto& slot : *table) slot.fill(audiogram::kNoRealEarValue);
    }

    // Stores the arrays as an action, reopens the file and fetches the action again.
    std::shared_ptr<noah::Action> storeAndReopen(std::int16_t format, const std::vector<std::int16_t>& publicWords,
                                                 const std::optional<PrivateWords>& privateWords,
                                                 std::int16_t privateVersion, std::int32_t creator) {
        noah::ActionRecord r;
        r.code = 1;
        r.format = format;
        // Without a private array the version is stored as 0, whatever the caller passed, and the
        // private data stays empty.
        r.privateVersion = privateWords ? privateVersion : 0;
        r.creator = creator;
        r.publicData = toBytes(publicWords);
        if (privateWords) r.privateData = toBytes(privateWords->w);
        const auto n = server->store().storeAction(kClient, sessionNumber, r);
        reopen();
        // The client is asked of the new server, so the selection made in the constructor has to
        // come back from the file. Items count from 1, which makes item(count()) the last session,
        // the one that the constructor created.
        auto sessions = server->currentClient()->sessions();
        return sessions->item(sessions->count())->actions()->item(n);
    }

    // Reads a format-200 action of these arrays with the reader and converts it.
    bool open200(const PublicWords& pub, const std::optional<PrivateWords>& prv = std::nullopt,
                 std::int16_t privateVersion = 3, std::int32_t creator = kModule) {
        auto act = storeAndReopen(200, pub.w, prv, privateVersion, creator);
        // Resets the record so that nothing from an earlier read or save remains. A failed read is
        // reported, but the conversion still runs and its result is returned.
        initAudioSession200(*record200);
        EXPECT_TRUE(READAud200_fromNOAH(*record200, act, false));
        return convertNoahAUDtoKorvaAUD(session, *record200, privateDataFound, realEar);
    }
    bool open100(const PublicWords& pub) {
        // Format 100 is stored here without private data, and its converter takes no real-ear
        // values.
        auto act = storeAndReopen(100, pub.w, std::nullopt, 0, kModule);
        initAudioSession100(*record100);
        EXPECT_TRUE(READAud100_fromNOAH(*record100, act));
        return convertNoahAUD100toKorvaAUD(session, *record100);
    }

    // Converts the session into the unset working record.
    bool save() {
        // Slots that the converter does not write stay recognisable as unused.
        initAudioSession200(*record200);
        return convertKorvaAUDtoNoahAUD(session, *record200, realEar);
    }
    // Encodes the saved record by the word tables, stores it, and opens it into an empty session.
    bool reopenSaved() {
        // Both arrays must be taken before open200, which resets record200 and reads into it
        // again. The session is emptied in between, so the values a test then finds have come
        // through the file.
        const PublicWords pub = PublicWords::of(*record200);
        const PrivateWords prv = PrivateWords::of(record200->KORVAPrivateDATA);
        emptySession();
        return open200(pub, prv);
    }

    // Declared before the server, and members are destroyed in reverse order, so the database is
    // closed before its directory goes away.
    zam::testing::TempDir dir;
    ui::ScriptedUi ui;
    std::unique_ptr<noah::ModuleServer> server;
    std::int32_t sessionNumber = 0;
    FakePanel panel;
    TModuleAudioSession session;
    audiogram::RealEarValues realEar;
    std::unique_ptr<TAudioSession200> record200 = std::make_unique<TAudioSession200>();
    std::unique_ptr<TAudioSession100> record100 = std::make_unique<TAudioSession100>();
};

} // namespace zam::noahdata::testing
