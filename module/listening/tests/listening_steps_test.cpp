// The pure pass steps of both loops: the effects of a pass from the words read, the loop's
// state, the time and the settings, with the helpers they share.
#include "listening/listening_steps.h"

#include "runtime/error.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zam::listening {
namespace {

// The default limits of "TA1 Resp" and "TA2 Resp".
MaxOutputTable table(const char* air) {
    // Splits at white space, so a row of limits can be written as one string of fourteen numbers.
    auto split = [](const char* text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    };
    // Only the first row differs between the two tables. A column is a frequency band: in the
    // second row the seventh entry, 70, is the limit at 2000 Hz that the Bone case below reaches.
    return maxOutputTableFrom({split(air), split("40 40 60 60 60 70 70 70 60 50 50 50 50 50"),
                               split("120 120 120 120 120 120 120 120 120 120 120 120 120 120")});
}
// Used by the TAX passes; its first row has 110 from the third to the tenth band, then 90.
const MaxOutputTable kTA1 = table("70 90 110 110 110 110 110 110 110 110 90 90 90 90");
// Used by the VORP passes; it allows 120 from the third to the ninth band, then 110 and 100.
const MaxOutputTable kTA2 = table("70 90 120 120 120 120 120 120 120 110 100 90 90 90");

TEST(ListeningHelpers, PointStatusLevelTextAndErrorFlag) {
    struct S {
        bool otherNoise, otherOn, ownNoise;
        int16_t status;
    };
    // 0 is a tone with no active masking, 1 a tone under the other channel's noise, 2 noise on
    // both channels and 3 noise on this channel alone. Noise selected on a channel that is off
    // doesn't mask: true, false, false gives 0. With noise on both, the other channel's on state
    // makes no difference.
    for (const S& s : {S{false, true, false, 0}, S{true, true, false, 1}, S{true, false, false, 0},
                       S{true, true, true, 2}, S{true, false, true, 2}, S{false, true, true, 3}})
        EXPECT_EQ(getAudiometerPointStatus(s.otherNoise, s.otherOn, s.ownNoise), s.status)
            << s.otherNoise << s.otherOn << s.ownNoise;
    struct A {
        int16_t level, max;
        bool noResponse, setting;
        const char* text;
    };
    // The setting alone puts a star on a level that has reached the maximum: 110 of 110 becomes
    // "*110", 105 stays plain. A level that is both over the maximum and without a response still
    // gets a single star.
    for (const A& a : {A{110, 110, false, false, "110"}, A{110, 110, false, true, "*110"},
                       A{105, 110, false, true, "105"}, A{105, 110, false, false, "105"},
                       A{115, 110, true, true, "*115"}, A{-5, 110, false, true, "-5"}})
        EXPECT_EQ(getInterpretedAmplitudeWhileListening(a.level, a.max, a.noResponse, a.setting), a.text);
    // A failed read's fill: set for the right channel, clear for the left.
    EXPECT_TRUE(audiometerErrorFlag(0, -32768));
    // The right channel tests 0x8000 and the left 0x0080. As a 16-bit word -32768 is 0x8000, so
    // only the right one's bit is set.
    EXPECT_FALSE(audiometerErrorFlag(1, -32768));
    EXPECT_TRUE(audiometerErrorFlag(1, 0x0080));
    // Thirteen entries where a row needs fourteen: a short table is refused with an error instead
    // of being read past its end.
    EXPECT_THROW(maxOutputTableFrom({std::vector<std::string>(13, "1"), {}, {}}), runtime::Error);
}

// The 0x1006 reply: word k is register k - 1.
struct TaxWords {
    std::array<int16_t, 15> w{};
    // ch 1 left (words 3 to 7), 0 right (9 to 13).
    TaxWords& channel(int ch, bool on, int16_t hz, int16_t centiDb, int16_t input, int16_t output, int16_t offset = 0) {
        // Index of the channel's frequency word; level, input, output and offset follow in the
        // next four.
        const size_t b = ch == 1 ? 3 : 9;
        w[b] = hz;
        w[b + 1] = centiDb;
        w[b + 2] = input;
        w[b + 3] = output;
        w[b + 4] = offset;
        const uint16_t bit = ch == 1 ? 0x0001 : 0x0100;
        // Changes this channel's on bit alone, so calls for both channels can be chained in either
        // order. Going through uint16_t keeps the bit operations free of sign extension, as the
        // words themselves are signed.
        w[1] = static_cast<int16_t>(on ? (uint16_t(w[1]) | bit) : (uint16_t(w[1]) & ~bit));
        return *this;
    }
    // Changes the object it is called on. Tests that reuse a set of words therefore call it on a
    // copy, as in TaxWords(tone).response(true).
    TaxWords& response(bool on) {
        w[1] = static_cast<int16_t>(on ? (uint16_t(w[1]) | 0x20) : (uint16_t(w[1]) & ~0x20));
        return *this;
    }
};

// Picks the effects of one type and keeps their order, so a test can compare points without naming
// the status lines and redraws between them.
template <class T>
std::vector<T> only(const Effects& effects) {
    std::vector<T> out;
    for (const auto& e : effects)
        if (const auto* x = std::get_if<T>(&e)) out.push_back(*x);
    return out;
}

// Plays the part of the loop around the pure step: the state that one pass returns goes into the
// next. Time is given by the caller in milliseconds, and the error words default to a successful
// read without flags.
struct TaxRun {
    TaxLoopState state;
    ListeningSettings settings;
    const MaxOutputTable* limits = &kTA1;
    int32_t windowMs = 1000;
    Effects pass(const TaxWords& words, int64_t now = 0, std::array<std::optional<int16_t>, 2> errors = {0, 0}) {
        auto r = taxPass(state, {words.w, errors, now, settings, limits, windowMs});
        // Without this, a later pass would know nothing of an earlier tone or response, and the
        // tests over several passes would test single ones.
        state = r.state;
        return r.effects;
    }
};

using effect::PutPoint;
// The second argument is the grid row plus two: 1000 Hz lies in row 4 and is written as 6. Ear 1
// is left and 0 is right; masking is the other channel's level, or "0" when that channel has none.
PutPoint put(int32_t ear, int16_t rowPlusTwo, int16_t code, std::string level, int32_t status, std::string masking) {
    return {ear, rowPlusTwo, code, std::move(level), status, std::move(masking)};
}

// Level words are hundredths of a decibel: 4550 is 45.5 and becomes 46, 4250 is 42.5 and becomes
// 42, both halves going to the even number. An offset of 1 takes off 2.5, so 4000 gives 37.5.
// Where both channels store a point, the left's comes first. The "both Mic" case has no error
// words at all and must still end without a Stop.
TEST(TaxPass, OnePassTable) {
    struct Case {
        const char* name;
        TaxWords words;
        ListeningSettings settings;
        std::array<std::optional<int16_t>, 2> errors;
        std::vector<PutPoint> puts;
    };
    ListeningSettings maxHL;
    // Turns on the star at the limit, which the cases using it approach from both sides: 110 of
    // 110 is marked, 105 is not.
    maxHL.noRspOnMaxHL = true;
    const Case cases[] = {
        {"left Phone tone", TaxWords{}.channel(1, true, 1000, 4000, 0, 1), {}, {0, 0}, {put(1, 6, 11, "40", 0, "0")}},
        {"left tone, right narrow-band noise",
         TaxWords{}.channel(1, true, 2000, 3000, 0, 2).channel(0, true, 2000, 6000, 7, 1),
         {},
         {0, 0},
         {put(1, 8, 10, "30", 1, "60"), put(0, 8, 0, "60", 3, "30")}},
        {"both noise", TaxWords{}.channel(1, true, 500, 5000, 5, 1).channel(0, true, 500, 5500, 6, 1), {}, {0, 0},
         {put(1, 4, 11, "50", 2, "55"), put(0, 4, 0, "55", 2, "50")}},
        {"both Mic", TaxWords{}.channel(1, true, 500, 5000, 1, 1).channel(0, true, 500, 5500, 1, 1), {}, {}, {}},
        {"left Mic keeps the right's point", TaxWords{}.channel(1, true, 500, 5000, 1, 1).channel(0, true, 500, 4500, 0, 3),
         {}, {0, 0}, {put(0, 4, 3, "45", 0, "50")}},
        {"at the maximum", TaxWords{}.channel(1, true, 1000, 11000, 0, 1), maxHL, {0, 0}, {put(1, 6, 11, "*110", 0, "0")}},
        {"below the maximum", TaxWords{}.channel(1, true, 1000, 10500, 0, 1), maxHL, {0, 0}, {put(1, 6, 11, "105", 0, "0")}},
        // The band's own limit (110 at 6000 Hz), not the next band's 90.
        {"limit of its own band", TaxWords{}.channel(0, true, 6000, 10000, 0, 1), maxHL, {0, 0},
         {put(0, 11, 0, "100", 0, "0")}},
        {"Bone row by its own destination", TaxWords{}.channel(1, true, 2000, 7000, 0, 2).channel(0, false, 0, 0, 0, 3),
         maxHL, {0, 0}, {put(1, 8, 10, "*70", 0, "0")}},
        {"offset word", TaxWords{}.channel(1, true, 1000, 4000, 0, 1, 1), {}, {0, 0}, {put(1, 6, 11, "37.5", 0, "0")}},
        {"halves to even", TaxWords{}.channel(1, true, 1000, 4550, 0, 1).channel(0, true, 1000, 4250, 0, 1), {}, {0, 0},
         {put(1, 6, 11, "46", 0, "42"), put(0, 6, 0, "42", 0, "46")}},
        {"left error flag", TaxWords{}.channel(1, true, 1000, 4000, 0, 1), {}, {int16_t(0), int16_t(0x0080)},
         {put(1, 6, 11, "*40", 0, "0")}},
        {"right error flag", TaxWords{}.channel(0, true, 1000, 4000, 0, 1), {}, {int16_t(0x8000), int16_t(0)},
         {put(0, 6, 0, "*40", 0, "0")}},
        {"10000 Hz is no audiogram frequency", TaxWords{}.channel(1, true, 10000, 4000, 0, 1), {}, {0, 0}, {}},
        {"no destination yet", TaxWords{}.channel(1, true, 1000, 4000, 0, 0).channel(0, true, 1000, 4000, 0, 0), {},
         {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case, since a tone or response remembered from the one before would
        // change the result.
        TaxRun run;
        run.settings = c.settings;
        const Effects e = run.pass(c.words, 0, c.errors);
        EXPECT_EQ(only<PutPoint>(e), c.puts);
        // As many redraws as stored points: a pass that stores nothing must not redraw either.
        EXPECT_EQ(only<effect::Redraw>(e).size(), c.puts.size());
        // A pass may have nothing to store for an ordinary reason, such as an unknown frequency,
        // and listening has to go on after it.
        if (c.puts.empty()) {
            EXPECT_TRUE(only<effect::Stop>(e).empty());
        }
    }
}

TEST(TaxPass, StatusLineOfASkippedAndOfAFullPass) {
    TaxRun run;
    const auto skipped = run.pass(TaxWords{}.channel(1, true, 500, 5000, 1, 1).channel(0, true, 500, 5500, 1, 1));
    // The whole effect list is compared here: a pass with Mic on both channels gives one status
    // line and the pointer, and nothing else.
    EXPECT_EQ(skipped, (Effects{effect::Status{rgb(40, 84, 166), "Listening to the audiometer..."}, effect::Pointer{}}));
    const auto off = only<effect::Status>(run.pass(TaxWords{}));
    // Only the last status counts, because it is the one that remains on the label after the pass.
    EXPECT_EQ(off.back(), (effect::Status{rgb(0, 128, 128), "retrieving data from the audiometer..."}));
    const auto far = only<effect::Status>(run.pass(TaxWords{}.channel(1, true, 10000, 4000, 0, 1)));
    // Searched for anywhere in the list, as other status lines come in the same pass.
    EXPECT_NE(std::find(far.begin(), far.end(),
                        effect::Status{rgb(192, 64, 0), "10000 Hz is not an audiogram frequency: no point stored."}),
              far.end());
}

TEST(TaxPass, ANegativeLeftFrequencyEndsListening) {
    TaxRun run;
    const Effects e = run.pass(TaxWords{}.channel(1, true, -32768, 0, 0, 1));
    // The effects gathered before the bad frequency is noticed are still returned, so the list
    // doesn't begin with the Stop.
    ASSERT_FALSE(std::holds_alternative<effect::Stop>(e.front()));
    // The Stop must close the list. std::get throws if the last effect is of another type, which
    // fails the test as well.
    EXPECT_EQ(std::get<effect::Stop>(e.back()).message,
              "KORVA comunication driver generic error.. Please check your KORVA connection.");
    EXPECT_TRUE(only<PutPoint>(e).empty());
}

TEST(TaxPass, PatientResponsesOverThePasses) {
    TaxRun run;
    run.settings.patientRspSwitch = true;
    auto tone = TaxWords{}.channel(0, true, 1000, 4000, 0, 1);
    auto off = TaxWords{}.channel(0, false, 1000, 4000, 0, 1);
    // With the response switch on, a tone nobody has answered yet is stored with a star.
    EXPECT_EQ(only<PutPoint>(run.pass(tone)), std::vector{put(0, 6, 0, "*40", 0, "0")});
    const Effects answered = run.pass(TaxWords(tone).response(true));
    EXPECT_EQ(only<effect::Flash>(answered).size(), 2u); // the right's on-pass, the left's off-pass
    // The answer rewrites the same cell: row and code are unchanged and only the star goes.
    EXPECT_EQ(only<PutPoint>(answered), std::vector{put(0, 6, 0, "40", 0, "0")});
    EXPECT_EQ(only<PutPoint>(run.pass(tone)), std::vector{put(0, 6, 0, "40", 0, "0")}); // kept
    // A late response within the window: 800 ms after the first pass without the tone.
    run.pass(TaxWords{}.channel(0, true, 1000, 3500, 0, 1), 1000);
    // This pass starts the response window, as it is the first without the tone. The stored 35
    // below comes from the tone at 1000 ms; the words of the silent passes hold 4000, which would
    // have given 40.
    run.pass(off, 1100);
    EXPECT_EQ(only<PutPoint>(run.pass(TaxWords(off).response(true), 1900)), std::vector{put(0, 6, 0, "35", 0, "0")});
    // Too late: the indicator flashes, no point.
    run.pass(tone, 3000);
    // The window opens at 3100, so the response at 4300 is 1200 ms late against the 1000 ms
    // allowed.
    run.pass(off, 3100);
    const Effects late = run.pass(TaxWords(off).response(true), 4300);
    EXPECT_TRUE(only<PutPoint>(late).empty());
    EXPECT_FALSE(only<effect::Flash>(late).empty());
    // Without the marked no-response points the point is empty.
    run.settings.showNoResponsePointOnListenMode = false;
    // A point is still put, with empty text, so that the cell is written rather than left as it
    // was.
    EXPECT_EQ(only<PutPoint>(run.pass(TaxWords{}.channel(0, true, 2000, 4000, 0, 1), 5000)),
              std::vector{put(0, 8, 0, "", 0, "0")});
}

TEST(TaxPass, AFortySecondWindowCountsPastSixteenBits) {
    TaxRun run;
    run.settings.patientRspSwitch = true;
    // Both this window and the 35000 ms waited below exceed 32767, the largest signed 16-bit
    // value. Kept in 16 bits, either would turn negative and the comparison would go wrong.
    run.windowMs = 40'000;
    run.pass(TaxWords{}.channel(1, true, 4000, 2500, 0, 3));
    run.pass(TaxWords{}.channel(1, false, 4000, 2500, 0, 3), 100);
    // The tone's first silent pass is at 100, so 35100 is 35000 ms later and inside the window.
    // Code 8 is the left ear's third destination.
    EXPECT_EQ(only<PutPoint>(run.pass(TaxWords{}.channel(1, false, 4000, 2500, 0, 3).response(true), 35'100)),
              std::vector{put(1, 10, 8, "25", 0, "0")});
}

TEST(TaxPass, EraseClearsThePointBeforeEachOnPass) {
    TaxRun run;
    run.settings.eraseOnNoRsp = true;
    // The blank comes first and has an empty masking text too. In the other order it would wipe
    // out the point just stored.
    EXPECT_EQ(only<PutPoint>(run.pass(TaxWords{}.channel(1, true, 1000, 4000, 0, 1))),
              (std::vector{put(1, 6, 11, "", 0, ""), put(1, 6, 11, "40", 0, "0")}));
}

TEST(TaxPass, MirroredChannelsGiveMirroredEffects) {
    // Indexed by destination minus one. The two ears use separate codes: destination 2 is 1 on the
    // right and 10 on the left.
    const std::array<int16_t, 4> rightCodes{0, 1, 3, 5}, leftCodes{11, 10, 8, 6};
    for (int16_t destination = 1; destination <= 4; ++destination) {
        SCOPED_TRACE(destination);
        TaxRun left, right;
        auto l = only<PutPoint>(left.pass(TaxWords{}.channel(1, true, 3000, 5500, 0, destination).channel(0, true, 3000, 6000, 5, 1)));
        auto r = only<PutPoint>(right.pass(TaxWords{}.channel(0, true, 3000, 5500, 0, destination).channel(1, true, 3000, 6000, 5, 1)));
        ASSERT_EQ(l.size(), 2u);
        ASSERT_EQ(r.size(), 2u);
        // The left channel's point comes first in both runs. The tone is thus entry 0 when it is
        // on the left and entry 1 when it is on the right, and the noise is the other one.
        EXPECT_EQ(l[0], put(1, 9, leftCodes[size_t(destination - 1)], "55", 1, "60"));
        EXPECT_EQ(r[1], put(0, 9, rightCodes[size_t(destination - 1)], "55", 1, "60"));
        // The noise channels are compared by level and status only, since ear and code differ by
        // design.
        EXPECT_EQ(l[1].level, r[0].level);
        EXPECT_EQ(l[1].pointStatus, r[0].pointStatus);
    }
}

// --- VORP ----------------------------------------------------------------------------------

struct VorpRegs {
    // Here the index is the register number itself, unlike TaxWords, which is shifted by one.
    std::array<int16_t, 26> r{};
    // ch 1 left (r2 to r7), 0 right (r8 to r13).
    VorpRegs& channel(int ch, bool on, int16_t hz, int16_t centiDb, int16_t input, int16_t output, int16_t offset = 0) {
        // The offset is five places after the frequency, in r7 or r13. The register between it and
        // the output is not set by this helper.
        const size_t b = ch == 1 ? 2 : 8;
        r[b] = hz;
        r[b + 1] = centiDb;
        r[b + 2] = input;
        r[b + 3] = output;
        r[b + 5] = offset;
        const uint16_t bit = ch == 1 ? 0x0001 : 0x0100;
        r[0] = static_cast<int16_t>(on ? (uint16_t(r[0]) | bit) : (uint16_t(r[0]) & ~bit));
        return *this;
    }
    // Only adds bits, so flags from several calls build up; a pass without a flag needs a new set
    // of registers.
    VorpRegs& bits(size_t reg, uint16_t mask) {
        r[reg] = static_cast<int16_t>(uint16_t(r[reg]) | mask);
        return *this;
    }
};

// Carries the state from pass to pass as TaxRun does, but takes no error words.
struct VorpRun {
    VorpLoopState state;
    ListeningSettings settings;
    int32_t windowMs = 1000;
    Effects pass(const VorpRegs& regs, int64_t now = 0) {
        auto r = vorpPass(state, {regs.r, now, settings, &kTA2, windowMs});
        state = r.state;
        return r.effects;
    }
};

using effect::PutPointVORP;
// The defaults describe r25 at 0: test type 0 and unaided. The code is the destination number for
// both ears, without the separate left and right codes of the TAX.
PutPointVORP vput(int32_t ear, int16_t rowPlusTwo, int32_t code, std::string level, int32_t status, std::string masking,
                  int32_t testType = 0, int32_t unaided = 1) {
    return {ear, rowPlusTwo, code, std::move(level), status, std::move(masking), testType, unaided};
}

TEST(VorpPass, TestControlFlags) {
    using effect::Ack;
    struct Case {
        uint16_t r23;
        std::vector<Ack> acks;
        bool cleared, goesOn, ends;
    };
    // 0x0100 asks for cleared grids and 0x0200 lets the pass go on to its points; either one is
    // acknowledged as a new test. With 0x0300 both happen under a single acknowledgement. 0x0010
    // ends the test without storing the tone that is on, and with no flag the pass goes on
    // unacknowledged.
    for (const Case& c : {Case{0x0100, {Ack::NewTest}, true, false, false}, Case{0x0300, {Ack::NewTest}, true, true, false},
                          Case{0x0200, {Ack::NewTest}, false, true, false}, Case{0x0010, {Ack::TestCompleted}, false, false, true},
                          Case{0x0000, {}, false, true, false}}) {
        SCOPED_TRACE(c.r23);
        VorpRun run;
        // The added 0x80 keeps erasing off, so that a pass which goes on gives exactly one point
        // to count.
        const Effects e = run.pass(VorpRegs{}.channel(1, true, 1000, 4000, 0, 1).bits(23, c.r23 | 0x80));
        std::vector<Ack> acks;
        for (const auto& a : only<effect::Acknowledge>(e)) acks.push_back(a.what);
        EXPECT_EQ(acks, c.acks);
        EXPECT_EQ(only<effect::ClearAll>(e).size(), c.cleared ? 1u : 0u);
        EXPECT_EQ(only<PutPointVORP>(e).size(), c.goesOn ? 1u : 0u);
        EXPECT_EQ(only<effect::EndOfTest>(e).size(), c.ends ? 1u : 0u);
        // Holds for the passes that end early too; otherwise the next one would be treated as the
        // first again.
        EXPECT_FALSE(run.state.firstPass);
    }
}

// r25 supplies both extra fields: 1 is test type 1, 0x0100 makes the point aided, and 9, which is
// out of range, falls back to type 0. A level of 3750 is 37.5 and is stored as 38.
TEST(VorpPass, PointsFromTheRegisters) {
    struct Case {
        const char* name;
        VorpRegs regs;
        std::vector<PutPointVORP> puts;
    };
    const Case cases[] = {
        {"HTL on Phone", VorpRegs{}.channel(1, true, 1000, 4000, 0, 1).bits(23, 0x80), {vput(1, 6, 1, "40", 0, "0")}},
        {"UCL on Insert", VorpRegs{}.channel(0, true, 2000, 9500, 0, 5).bits(23, 0x80).bits(25, 1),
         {vput(0, 8, 5, "95", 0, "0", 1)}},
        {"aided Speaker", VorpRegs{}.channel(0, true, 500, 3000, 0, 3).bits(23, 0x80).bits(25, 0x0100),
         {vput(0, 4, 3, "30", 0, "0", 0, 0)}},
        {"unaided Line, test type out of range", VorpRegs{}.channel(1, true, 500, 3500, 0, 6).bits(23, 0x80).bits(25, 9),
         {vput(1, 4, 6, "35", 0, "0", 0, 1)}},
        {"masked by the other channel's noise", VorpRegs{}.channel(1, true, 4000, 5000, 0, 2).channel(0, true, 4000, 7000, 7, 1).bits(23, 0x80),
         {vput(1, 10, 2, "50", 1, "70"), vput(0, 10, 1, "70", 3, "50")}},
        {"rounded to even", VorpRegs{}.channel(1, true, 1000, 3750, 0, 1).bits(23, 0x80), {vput(1, 6, 1, "38", 0, "0")}},
        {"both tone inputs skip", VorpRegs{}.channel(1, true, 1000, 3750, 1, 1).channel(0, true, 1000, 3750, 2, 1), {}},
        {"16000 Hz reads the last band", VorpRegs{}.channel(0, true, 16000, 4000, 0, 1).bits(23, 0x80),
         {vput(0, 14, 1, "40", 0, "0")}},
        {"18000 Hz is no audiogram frequency", VorpRegs{}.channel(0, true, 18000, 4000, 0, 1).bits(23, 0x80), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VorpRun run;
        // A single pass from a new state, so no offset, tone or response from an earlier one takes
        // part.
        const Effects e = run.pass(c.regs);
        EXPECT_EQ(only<PutPointVORP>(e), c.puts);
        EXPECT_TRUE(only<effect::Stop>(e).empty());
        // VORP redraws must be flagged as going by the tab, which the plain comparison of points
        // would not show.
        for (const auto& d : only<effect::Redraw>(e)) EXPECT_TRUE(d.byTab);
    }
}

TEST(VorpPass, MirrorSendBitOffsetAndDisplayMode) {
    VorpRun run;
    const Effects first = run.pass(VorpRegs{}.channel(1, true, 1000, 4000, 0, 1, 1).bits(0, 0x2000));
    // The first mirror carries the full panel; from the next pass on it is marked as changes only.
    EXPECT_FALSE(only<effect::PanelMirror>(first).at(0).onlyChanges);
    EXPECT_EQ(only<effect::PanelMirror>(first).at(0).registers.size(), 26u);
    // The send bit's acknowledgement closes the list, after the effects that use the values read.
    EXPECT_TRUE(std::holds_alternative<effect::Acknowledge>(first.back()));
    // r23 0x0080 clear: erase on, no-response points blank.
    EXPECT_EQ(only<effect::DisplayMode>(first), (std::vector{effect::DisplayMode{true, false}}));
    // r7 lowers the level from the next pass on: 37.5, its text rounded to the even 38; the
    // no-response text keeps the half.
    const Effects second = run.pass(VorpRegs{}.channel(1, true, 1000, 4000, 0, 1).bits(23, 0x80));
    EXPECT_TRUE(only<effect::PanelMirror>(second).at(0).onlyChanges);
    EXPECT_EQ(only<PutPointVORP>(second), std::vector{vput(1, 6, 1, "38", 0, "0")});
    run.settings.patientRspSwitch = true;
    // Sends the offset again, because the pass before it carried 0 and that is what the next one
    // would use. The new tone at 2000 Hz then shows 40 less 2.5, starred for want of a response.
    run.pass(VorpRegs{}.channel(1, true, 1000, 4000, 0, 1, 1).bits(23, 0x80));
    EXPECT_EQ(only<PutPointVORP>(run.pass(VorpRegs{}.channel(1, true, 2000, 4000, 0, 1).bits(23, 0x80))),
              std::vector{vput(1, 8, 1, "*37.5", 0, "0")});
    // Neither the send bit nor a test flag was set in that pass, so nothing is written back to the
    // instrument.
    EXPECT_TRUE(only<effect::Acknowledge>(second).empty());
}

TEST(VorpPass, AResponseIsKeptAlsoAfterAFrequencyChange) {
    VorpRun run;
    run.settings.patientRspSwitch = true;
    // 0x80 is set throughout: without it the unanswered points would be blank and the starred
    // texts could not be told from missing ones.
    auto on = [](int16_t hz) { return VorpRegs{}.channel(0, true, hz, 4000, 0, 1).bits(23, 0x80); };
    auto off = [](int16_t hz) { return VorpRegs{}.channel(0, false, hz, 4000, 0, 1).bits(23, 0x80); };
    const std::vector<std::pair<VorpRegs, std::vector<PutPointVORP>>> passes = {
        {on(1000), {vput(0, 6, 1, "*40", 0, "0")}},
        {off(1000), {}},
        {off(1000).bits(0, 0x20), {vput(0, 6, 1, "40", 0, "0")}},
        {on(1000), {vput(0, 6, 1, "40", 0, "0")}}, // kept
        {on(2000), {vput(0, 8, 1, "*40", 0, "0")}}, // a new frequency: no response yet
        {on(2000).bits(0, 0x20), {vput(0, 8, 1, "40", 0, "0")}},
        {on(2000), {vput(0, 8, 1, "40", 0, "0")}}, // kept in the first pass after it
        {off(2000), {}},
        {off(3000), {}},
        {on(3000), {vput(0, 9, 1, "*40", 0, "0")}}, // the 2000 Hz response is not this one
    };
    // Advanced by 100 before each pass, so the ten run from 100 to 1000. The answer at 300 comes
    // 100 ms after the tone was first seen off at 200, well inside the 1000 ms window.
    int64_t now = 0;
    for (size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(only<PutPointVORP>(run.pass(passes[i].first, now += 100)), passes[i].second);
    }
    // A response 1.5 s after the tone went off: the flash only.
    run.pass(off(3000), 10'000);
    // The window is counted from the silent pass at 10000, not from the tone's last pass at 1000.
    // The response at 11500 is therefore 1500 ms late, beyond the limit of 1000.
    const Effects late = run.pass(off(3000).bits(0, 0x20), 11'500);
    EXPECT_TRUE(only<PutPointVORP>(late).empty());
    EXPECT_FALSE(only<effect::Flash>(late).empty());
    // A late response also disarms the right channel, so a further press can't be credited to the
    // old tone.
    EXPECT_FALSE(run.state.channel[0].armed);
}

} // namespace
} // namespace zam::listening
