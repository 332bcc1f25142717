// The format-200 reader, word by word: every word of the public and the private array holds a
// value of its own, and every field of the record read must hold the value of its word. The
// word order below is typed from the record layout, apart from the reader's own tables, so that
// two fields swapped in the reader (an ear, an average, a private word) show.
#include "fixture.h"

#include <sstream>

namespace zam::noahdata {
namespace {

using testing::NoahReaderTest;
using testing::toBytes;

// ---- Public array: every field one word, in declaration order.

class PublicWalk {
public:
    // Word w holds w + 1.
    explicit PublicWalk(std::vector<std::string>& wrong) : wrong_(wrong) {}

    // F may be any type that converts to int by static_cast. The walk knows its position only by
    // counting calls, so the counter moves on after a mismatch too, and one bad field does not
    // shift the expectation for the fields behind it.
    template <class F> void field(const F& f, const char* name) {
        const int expected = static_cast<int>(word_) + 1;
        // The cap limits the report, not the walk: after 12 messages the words are still counted,
        // so words() stays exact.
        if (static_cast<int>(f) != expected && wrong_.size() < 12) {
            std::ostringstream s;
            s << where_ << name << ": " << static_cast<int>(f) << ", word " << word_ << " holds " << expected;
            wrong_.push_back(s.str());
        }
        ++word_;
    }
    // Visits all N elements whatever the length field before them says, because unused characters
    // take up words in the array as well.
    template <std::size_t N> void chars(const Chars<N>& c, const char* name) {
        for (const Integer& ch : c) field(ch, name);
    }

    // The order of the calls is the expectation itself, so it must not be rearranged. The comma
    // operator evaluates left to right, which makes it as firm as separate statements.
    void condition(const TMeasCond& m) {
        field(m.SignalType1, "SignalType1"), field(m.SignalType2, "SignalType2");
        field(m.WarbleModFreq1, "WarbleModFreq1"), field(m.WarbleModFreq2, "WarbleModFreq2");
        field(m.WarbleModSize1, "WarbleModSize1"), field(m.WarbleModSize2, "WarbleModSize2");
        field(m.AUXParm1, "AUXParm1"), field(m.AUXParm2, "AUXParm2");
        field(m.SignalOuput1, "SignalOuput1"), field(m.SignalOuput2, "SignalOuput2");
        field(m.PresentType1, "PresentType1"), field(m.PresentType2, "PresentType2");
        field(m.PulseModFreq1, "PulseModFreq1"), field(m.PulseModFreq2, "PulseModFreq2");
        field(m.PulseDutyCycle1, "PulseDutyCycle1"), field(m.PulseDutyCycle2, "PulseDutyCycle2");
        field(m.AMModSize1, "AMModSize1"), field(m.AMModSize2, "AMModSize2");
        field(m.FMModSize1, "FMModSize1"), field(m.FMModSize2, "FMModSize2");
        field(m.OnTime1, "OnTime1"), field(m.OnTime2, "OnTime2"), field(m.OffTime1, "OffTime1");
        field(m.OffTime2, "OffTime2"), field(m.SiSiParm1, "SiSiParm1"), field(m.SiSiParm2, "SiSiParm2");
        field(m.TransType1, "TransType1"), field(m.TransType2, "TransType2");
        field(m.TransCalStand1, "TransCalStand1"), field(m.TransCalStand2, "TransCalStand2");
        field(m.dBWeighting1, "dBWeighting1"), field(m.dBWeighting2, "dBWeighting2");
        field(m.Condition1, "Condition1"), field(m.Condition2, "Condition2");
        // The one setting here without a second channel: a single word, after which each text
        // follows its own length word.
        field(m.speechThresholdType, "speechThresholdType");
        field(m.lenTransDescr, "lenTransDescr"), chars(m.transDescr, "transDescr");
        field(m.lenHIDescr, "lenHIDescr"), chars(m.hiDescr, "hiDescr");
        field(m.lenAuxParmDescr, "lenAuxParmDescr"), chars(m.auxparmDescr, "auxparmDescr");
        field(m.lenWordListName, "lenWordListName"), chars(m.wordListName, "wordListName");
    }

    // group() picks the overload by the type of the curve's elements. This point takes five words.
    void point(const TTonePoint& p) {
        field(p.Freq1, "Freq1"), field(p.Intensity1, "Intensity1"), field(p.Freq2, "Freq2");
        field(p.Intensity2, "Intensity2"), field(p.Status, "Status");
    }
    // Both types have the same six words. The constraint keeps other point types out, so a new one
    // fails to compile until its word order is written down here.
    template <class P>
        requires std::is_same_v<P, TDLIPoint> || std::is_same_v<P, TDLFPoint>
    void point(const P& p) {
        field(p.Freq1, "Freq1"), field(p.Intensity1, "Intensity1"), field(p.Freq2, "Freq2");
        field(p.Intensity2, "Intensity2"), field(p.ModSize, "ModSize"), field(p.Status, "Status");
    }
    // Seven words, with the two counts where the other tone points have a Status.
    void point(const TSiSiPoint& p) {
        field(p.Freq1, "Freq1"), field(p.Intensity1, "Intensity1"), field(p.Freq2, "Freq2");
        field(p.Intensity2, "Intensity2"), field(p.ModSize, "ModSize"), field(p.NOFHits, "NOFHits");
        field(p.NOFIncrements, "NOFIncrements");
    }
    void point(const TDecayPoint& p) {
        field(p.Freq1, "Freq1"), field(p.Intensity1, "Intensity1"), field(p.Freq2, "Freq2");
        field(p.Intensity2, "Intensity2"), field(p.StartTimeSec, "StartTimeSec"), field(p.EndTimeSec, "EndTimeSec");
    }
    // Four words and no frequencies, so the two intensities are neighbours here, while the points
    // above have Freq2 between them.
    void point(const TSpeechPoint& p) {
        field(p.Intensity1, "Intensity1"), field(p.Intensity2, "Intensity2"), field(p.ScorePct, "ScorePct");
        field(p.Words, "Words");
    }

    // Slots lie one after another, each with its whole measuring condition first and then its
    // kPoints points; the conditions are not gathered in front of the curves.
    template <class A, std::size_t N> void group(const std::array<A, N>& slots, const char* name) {
        for (std::size_t i = 0; i < N; ++i) {
            // The prefix has to be set before the fields are visited, since field() puts it into
            // the message at once, as in "ToneTHRAudiogram(0).measCond.SignalType1".
            where_ = std::string(name) + "(" + std::to_string(i) + ").measCond.";
            condition(slots[i].measCond);
            for (std::size_t k = 0; k < A::kPoints; ++k) {
                where_ = std::string(name) + "(" + std::to_string(i) + ").curve(" + std::to_string(k) + ").";
                point(slots[i].curve[k]);
            }
        }
    }

    void notes(const TMeasurementsNotes& n, const char* name) {
        where_ = std::string(name) + ".";
        field(n.lenMakeModel, "lenMakeModel"), chars(n.makeModel, "makeModel");
        field(n.lenSerialNo, "lenSerialNo"), chars(n.SerialNo, "SerialNo");
        // The calibration date sits between the serial number and the test method and has two
        // length and text pairs of its own.
        const auto& d = n.dateOfLastCalibration;
        field(d.lenDateAndTime, "dateOfLastCalibration.lenDateAndTime");
        chars(d.dateAndTime, "dateOfLastCalibration.dateAndTime");
        field(d.lenTimeDifferential, "dateOfLastCalibration.lenTimeDifferential");
        chars(d.timeDifferential, "dateOfLastCalibration.timeDifferential");
        field(n.lenTestMethod, "lenTestMethod"), chars(n.testMethod, "testMethod");
        field(n.lenTestReliability, "lenTestReliability"), chars(n.TestReliability, "TestReliability");
    }

    // One count runs through all groups, so a group left out or moved makes the fields behind it
    // fail as well. The four averages close the array: with 18064 words in all, leftEar1 is word
    // 18060 and holds 18061.
    void session(const TAudioSession200& s) {
        group(s.ToneTHRAudiogram, "ToneTHRAudiogram");
        group(s.ToneMCLAudiogram, "ToneMCLAudiogram");
        group(s.ToneUCLAudiogram, "ToneUCLAudiogram");
        group(s.ABLBAudiogram, "ABLBAudiogram");
        group(s.StengerAudiogram, "StengerAudiogram");
        group(s.DLIAudiogram, "DLIAudiogram");
        group(s.DLFAudiogram, "DLFAudiogram");
        group(s.SiSiAudiogram, "SiSiAudiogram");
        group(s.DecayAudiogram, "DecayAudiogram");
        group(s.SpeechDLAudiogram, "SpeechDLAudiogram");
        group(s.SpeechSRTAudiogram, "SpeechSRTAudiogram");
        group(s.SpeechMCLAudiogram, "SpeechMCLAudiogram");
        group(s.SpeechUCLAudiogram, "SpeechUCLAudiogram");
        notes(s.toneNotes, "toneNotes");
        notes(s.speechNotes, "speechNotes");
        where_ = "toneAvgCalcValues.";
        const auto& a = s.toneAvgCalcValues;
        field(a.leftEar1, "leftEar1"), field(a.leftEar2, "leftEar2");
        field(a.rightEar1, "rightEar1"), field(a.rightEar2, "rightEar2");
    }

    std::size_t words() const { return word_; }

private:
    // Owned by the caller, and must outlive the walk.
    std::vector<std::string>& wrong_;
    // Zero-based index of the next word to compare, and so also the number of words visited.
    std::size_t word_ = 0;
    std::string where_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class Read200Words : public NoahReaderTest {
protected:
    std::unique_ptr<TAudioSession200> record = [] {
        auto r = std::make_unique<TAudioSession200>();
        initAudioSession200(*r);
        return r;
    }();
    // The state before any reading, against which untouched fields are compared. It copies
    // *record, so it must stay declared after it: members are initialised in declaration order.
    const std::unique_ptr<TAudioSession200> initial = std::make_unique<TAudioSession200>(*record);

    static noah::ByteArray numberedPublic() {
        // The highest value, 18064, still fits a signed 16-bit word, so no two words share a
        // value.
        std::vector<std::int16_t> w(18064);
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<std::int16_t>(i + 1);
        return toBytes(w);
    }
};

TEST_F(Read200Words, EveryPublicFieldHoldsItsOwnWord) {
    ASSERT_TRUE(READAud200_fromNOAH(*record, stored(audiogram(200, numberedPublic())), true));
    std::vector<std::string> wrong;
    PublicWalk walk(wrong);
    walk.session(*record);
    // Needed beside the value check: a walk that stopped early would find every field it visited
    // correct and report nothing.
    EXPECT_EQ(walk.words(), 18064u) << "the walk covers the whole array";
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

// ---- Private array: the module's own word order.

constexpr int kPrivateBase = 20000; // word w holds 20000 + w

// The field of each private word that carries one, typed from the private record's word table.
std::vector<std::pair<std::size_t, Integer*>> privateWords(TKorvaAUD200Private& p) {
    // The pointers lead into p, so the list is usable only while p lives.
    std::vector<std::pair<std::size_t, Integer*>> out;
    auto& g = p.generalSettings;
    // The size of the list before each insertion serves as the word number, which puts these
    // sixteen fields at words 0 to 15. This works only while they are the first entries.
    for (Integer* f : {&g.audiometerInputL, &g.audiometerInputR, &g.audiometerOutputL, &g.audiometerOutputR, &g.HASimL,
                       &g.HASimR, &g.outputReverse, &g.patientResponseBtn, &g.pulseTone, &g.warbleTone,
                       &g.ptAvgVal2FreqL, &g.ptAvgVal2FreqR, &g.ptAvgVal3FreqL, &g.ptAvgVal3FreqR, &g.selAnalyzer,
                       &g.selOperator})
        out.emplace_back(out.size(), f);
    // Places an array on consecutive words. The start is typed in rather than carried on from the
    // array before, so a wrong array length does not move the later ones.
    const auto run = [&](std::size_t first, auto& array) {
        for (std::size_t i = 0; i < array.size(); ++i) out.emplace_back(first + i, &array[i]);
    };
    run(16, g.notesL);
    run(116, g.notesR);
    run(216, g.reliabilityL);
    run(236, g.reliabilityR);
    run(256, g.SpecialTest1);
    run(356, g.SpecialTest2);
    auto& s = p.speechSettings;
    // Each setting is an array over the two ears, but the words hold all sixteen settings of index
    // 0 before those of index 1: SRTWL[0] is word 456 and SRTWL[1] is word 472, not 457.
    for (std::size_t ear = 0; ear < 2; ++ear) {
        std::size_t w = 456 + 16 * ear;
        for (auto* f : {&s.SRTWL, &s.SRTOutput, &s.SRTAidCond, &s.SRTNoise, &s.UCLWL, &s.UCLOutput, &s.UCLAidCond,
                        &s.UCLNoise, &s.MCLWL, &s.MCLOutput, &s.MCLAidCond, &s.MCLNoise, &s.DiscrWL, &s.DiscrOutput,
                        &s.DiscrAidCond, &s.DiscrNoise})
            out.emplace_back(w++, &(*f)[ear]);
    }
    // Four tables of eight rows with five words each fill words 488 to 647. For gram 2, row 3 the
    // start is 488 + 80 + 15 = 583, so correctWords is word 583 and Words is word 587.
    for (std::size_t gram = 0; gram < 4; ++gram)
        for (std::size_t row = 0; row < 8; ++row) {
            auto& r = p.speechogram[gram].speechData[row];
            std::size_t w = 488 + 40 * gram + 5 * row;
            for (Integer* f : {&r.correctWords, &r.Intensity1, &r.Intensity2, &r.ScorePct, &r.Words})
                out.emplace_back(w++, f);
        }
    run(648, p.RECD[0].vals);
    run(658, p.RECD[1].vals);
    run(668, p.REDD[0].vals);
    run(678, p.REDD[1].vals);
    return out;
}

struct PrivateLength {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // May be odd, in which case the array ends in half a word.
    std::size_t bytes;
    std::int16_t version;
    std::size_t versionWords; // the words the version covers
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the raw bytes
// of the struct.
void PrintTo(const PrivateLength& c, std::ostream* os) { *os << c.name; }

class Read200PrivateWords : public Read200Words, public ::testing::WithParamInterface<PrivateLength> {};

TEST_P(Read200PrivateWords, EveryFieldHoldsItsWordUpToWhatTheArrayCarries) {
    const PrivateLength& c = GetParam();
    // One word more than the division gives, so an odd length has a word to take its last byte
    // from: 1505 bytes need 753 words. The resize below then cuts to the exact length.
    std::vector<std::int16_t> words(c.bytes / 2 + 1);
    // These values start above the highest public one, 18064, so a public word that ends up in a
    // private field shows. The longest array reaches 21000, still within 16 bits.
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::int16_t>(kPrivateBase + i);
    auto bytes = toBytes(words);
    bytes.resize(c.bytes);
    ASSERT_TRUE(READAud200_fromNOAH(*record, stored(audiogram(200, numberedPublic(), bytes, c.version)), false));
    ASSERT_TRUE(privateDataFound);

    const auto fields = privateWords(record->KORVAPrivateDATA);
    // Guards the table itself: a missing field or an array of another length changes the count.
    ASSERT_EQ(fields.size(), 688u);
    // The pointers in unread lead into this copy, so it has to live until the loop is done.
    auto before = std::make_unique<TKorvaAUD200Private>(initial->KORVAPrivateDATA);
    const auto unread = privateWords(*before);
    std::vector<std::string> wrong;
    // Both lists come from the same function, so index i means the same field in each.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto [word, field] = fields[i];
        // Covered by the version: its word when the array holds it, else unset; past the version
        // the field keeps the state it had.
        const bool held = word < std::min<std::size_t>(c.bytes / 2, 753);
        // The version is asked first: with Version1 the array holds word 500, yet the field must
        // keep its initial value. With 950 bytes, 475 words are held, so word 474 must read 20474
        // and word 475 must be kUnsetWord. Half a word counts as not held, as bytes / 2 rounds
        // down.
        const int expected = word >= c.versionWords ? *unread[i].second
                             : held                 ? kPrivateBase + static_cast<int>(word)
                                                    : kUnsetWord;
        if (*field != expected && wrong.size() < 12)
            wrong.push_back("private word " + std::to_string(word) + ": " + std::to_string(*field) + ", expected " +
                            std::to_string(expected));
    }
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
    EXPECT_TRUE(record->KORVAPrivateDATA.Impedance == initial->KORVAPrivateDATA.Impedance)
        << "words 688 to 752 carry nothing";
}

// The lengths sit around two edges: 1376 bytes are exactly the 688 words that have fields, and
// 1506 bytes are 753 words, up to and including word 752. The covered words end where a block
// ends: 488 after the speech settings, 648 after the speech tables, 688 after the last array.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Read200PrivateWords,
    ::testing::Values(PrivateLength{"Whole", 1506, 3, 688}, PrivateLength{"Version1", 1506, 1, 488},
                      PrivateLength{"Version2", 1506, 2, 648}, PrivateLength{"OneWord", 2, 3, 688},
                      PrivateLength{"EndsInsideTheSpeechSettings", 950, 3, 688},
                      PrivateLength{"EndsWhereTheImpedanceBegins", 1376, 3, 688},
                      PrivateLength{"WithoutWord752", 1504, 3, 688}, PrivateLength{"HalfOfWord752", 1505, 3, 688},
                      PrivateLength{"OneWordPast752", 1508, 3, 688}, PrivateLength{"Long", 2000, 3, 688},
                      PrivateLength{"Version1Short", 900, 1, 488}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zam::noahdata
