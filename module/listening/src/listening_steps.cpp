/*
 * Turns one block of audiometer words into a list of effects, such as status texts, points and
 * redraws, plus the loop state for the next block; nothing is drawn here. taxPass and vorpPass
 * each run a single-use pass object over a block, and the two block layouts differ. A channel that
 * is on builds its point at once and arms a response window; once off, it can still take a
 * response until the window runs out. That spans several passes, so the returned state must go
 * into the next call.
 */
#include "listening/listening_steps.h"

#include "graphics/scales.h"
#include "host/helpers.h"
#include "link/result_texts.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <cmath>

namespace zam::listening {

namespace {

constexpr uint32_t kBlue = rgb(40, 84, 166);
constexpr uint32_t kNavy = rgb(0, 0, 128);
constexpr uint32_t kRed = rgb(192, 0, 0);
constexpr uint32_t kOrange = rgb(192, 64, 0);
constexpr uint32_t kTeal = rgb(0, 128, 128);

constexpr const char* kListening = "Listening to the audiometer...";
constexpr const char* kRetrieving = "retrieving data from the audiometer...";
constexpr const char* kCheckingNoResponse = "Checking for no response...";

constexpr size_t kRight = 0;
constexpr size_t kLeft = 1;

const char* earDataText(size_t ch) {
    return ch == kLeft ? "retrieving left ear data from the audiometer..."
                       : "retrieving right ear data from the audiometer...";
}

bool bit(int16_t word, uint16_t mask) { return (static_cast<uint16_t>(word) & mask) != 0; }

// A level in hundredths of a dB to whole dB, halves to the even neighbour.
float wholeDb(int16_t centiDb) { return static_cast<float>(runtime::roundHalfEven(centiDb / 100.0)); }

bool isAudiogramFrequency(int16_t f) { return host::getFrequencyIndex(f) >= 0; }
// The point's rowPlusTwo: the frequency's own row plus two.
int16_t rowPlusTwoOf(int16_t f) { return static_cast<int16_t>(graphics::getResponseTableIndex(f) + 1); }

// The limit of a transducer row (1 Air, 2 Bone, 3 Spkr) at the frequency's own band; none
// without a row.
std::optional<int16_t> limitAt(const MaxOutputTable& limits, int row, int16_t frequency) {
    if (row < 1 || row > 3) return std::nullopt;
    const int band = graphics::getResponseTableIndex(frequency); // 1..14
    // Rows and bands count from 1, the table from 0: row 2 at band 3 reads limits[1][2]. The band
    // is not checked here, so it has to stay within 1 to 14.
    return limits[static_cast<size_t>(row - 1)][static_cast<size_t>(band - 1)];
}

} // namespace

const char* maxOutputSection(int16_t audiometerType) { return audiometerType == 100 ? "TA1 Resp" : "TA2 Resp"; }

// Pieces after the 14th of a row are ignored. A shorter row or a piece that is not numeric raises,
// so the caller never gets a half-filled table. Row r here is transducer row r + 1 in limitAt().
MaxOutputTable maxOutputTableFrom(const std::array<std::vector<std::string>, 3>& rows) {
    MaxOutputTable table{};
    for (size_t r = 0; r < 3; ++r) {
        if (rows[r].size() < 14) runtime::raise(runtime::err::SubscriptOutOfRange);
        for (size_t c = 0; c < 14; ++c) {
            const std::string& piece = rows[r][c];
            if (!runtime::isNumeric(piece)) runtime::raise(runtime::err::TypeMismatch);
            table[r][c] = runtime::toInteger(piece);
        }
    }
    return table;
}

bool audiometerErrorFlag(int32_t mode, int16_t word1) { return bit(word1, mode == 1 ? 0x0080 : 0x8000); }

// Own noise overrides the first test: 2 when both channels carry noise, 3 when just this one does,
// whether or not the other is on. Example: a tone on the right with left noise switched on gives 1
// for the right and 3 for the left.
int16_t getAudiometerPointStatus(bool otherIsNoise, bool otherIsOn, bool ownIsNoise) {
    int16_t status = 0;
    if (otherIsNoise && otherIsOn) status = 1;
    if (ownIsNoise) status = otherIsNoise ? 2 : 3;
    return status;
}

// With noRspOnMaxHL set and a maximum of 100, level 105 gives *100, and noResponse replaces that
// with *105; level 95 stays 95. Without noRspOnMaxHL the noResponse argument has no effect.
std::string getInterpretedAmplitudeWhileListening(int16_t level, int16_t maximumLevel, bool noResponse,
                                                  bool noRspOnMaxHL) {
    std::string text = runtime::toText(level);
    if (noRspOnMaxHL) {
        if (maximumLevel <= level) text = "*" + runtime::toText(maximumLevel);
        if (noResponse) text = "*" + runtime::toText(level);
    }
    return text;
}

std::string notAnAudiogramFrequencyText(int32_t frequency) {
    return runtime::toText(frequency) + " Hz is not an audiogram frequency: no point stored.";
}

std::string lostLinkText(int32_t code) { return link::commErrorText(code) + ". Please check your KORVA connection."; }

effect::Stop linkLost(int32_t code) {
    effect::Stop stop;
    stop.message = lostLinkText(code);
    return stop;
}

// --- TAX series ----------------------------------------------------------------------------

namespace {

enum class InputClass { Tone, Other, Noise, Neither };

// A pass only acts on two of the classes: Other keeps a channel out of the on-pass and Noise feeds
// the point status. Codes outside 0 to 7 become Neither and are handled like Tone.
InputClass inputClass(int16_t code) {
    if (code == 0) return InputClass::Tone;
    if (code >= 1 && code <= 4) return InputClass::Other;
    if (code >= 5 && code <= 7) return InputClass::Noise;
    return InputClass::Neither;
}

// Word offsets of a channel: frequency, level, input, output, offset flag.
struct TaxWords {
    size_t frequency, level, input, output, offset;
};
constexpr std::array<TaxWords, 2> kTaxWords{TaxWords{9, 10, 11, 12, 13}, TaxWords{3, 4, 5, 6, 7}};

// The codes of the two ears add up to 11 for each destination: destination 3 is 3 on the right and
// 8 on the left. For a destination outside 1 to 4 run() keeps the channel's code from an earlier
// pass.
std::optional<int16_t> taxOutputCode(size_t ch, int16_t destination) {
    static constexpr std::array<int16_t, 4> right{0, 1, 3, 5}, left{11, 10, 8, 6};
    if (destination < 1 || destination > 4) return std::nullopt;
    return (ch == kLeft ? left : right)[static_cast<size_t>(destination - 1)];
}

// Holds references to the state and the input, so both must outlive it. run() may be called just
// once, because it moves the collected effects out.
class TaxPass {
public:
    TaxPass(TaxLoopState& s, const TaxPassInput& in) : s_(s), in_(in), w_(in.words) {}

    Effects run() {
        if (w_.size() < 15) runtime::raise(runtime::err::SubscriptOutOfRange);
        emit(effect::Status{kBlue, kListening});
        emit(effect::Pointer{});
        on_[kLeft] = bit(w_[1], 0x0001);
        on_[kRight] = bit(w_[1], 0x0100);
        for (size_t ch : {kRight, kLeft})
            if (auto code = taxOutputCode(ch, w_[kTaxWords[ch].output])) s_.channel[ch].outputCode = code;
        for (size_t ch : {kLeft, kRight}) input_[ch] = inputClass(w_[kTaxWords[ch].input]);
        // Ends before the response windows or points are touched; only the output codes have been
        // updated by now.
        if (input_[kLeft] == InputClass::Other && input_[kRight] == InputClass::Other) return std::move(out_);
        emit(effect::Status{kNavy, kListening});
        // A set flag takes 2.5 dB off the rounded level: 4500 in the level word becomes 45 and
        // then 42.5. Both ears are filled before the channel loop, since each channel also reads
        // the other's offset.
        for (size_t ch : {kLeft, kRight}) offset_[ch] = w_[kTaxWords[ch].offset] != 0 ? -2.5f : 0.0f;
        emit(effect::Status{kRed, kRetrieving});
        for (size_t ch : {kLeft, kRight}) {
            const size_t other = ch == kLeft ? kRight : kLeft;
            status_ = getAudiometerPointStatus(noise(other), on_[other], noise(ch));
            if (on_[ch] && input_[ch] != InputClass::Other) {
                // A negative left frequency ends the whole pass: the right channel is not handled
                // and the Stop stays the last effect.
                if (!onPass(ch)) return std::move(out_);
            } else {
                offPass(ch);
            }
        }
        emit(effect::Status{kTeal, kRetrieving});
        return std::move(out_);
    }

private:
    bool noise(size_t ch) const { return input_[ch] == InputClass::Noise; }
    bool response() const { return bit(w_[1], 0x0020); }
    void emit(Effect e) { out_.push_back(std::move(e)); }
    int32_t ear(size_t ch) const { return ch == kLeft ? 1 : 0; }

    // False when the loop ends here.
    bool onPass(size_t ch) {
        TaxChannel& c = s_.channel[ch];
        c.timing = false;
        c.armed = true;
        const int16_t frequency = w_[kTaxWords[ch].frequency];
        if (ch == kLeft && frequency < 0) {
            emit(linkLost(-1000));
            return false;
        }
        c.previousFrequency = c.currentFrequency;
        c.currentFrequency = frequency;
        c.rowValue = rowPlusTwoOf(frequency);
        const bool storable = isAudiogramFrequency(frequency) && c.outputCode.has_value();
        if (in_.settings.eraseOnNoRsp && storable) {
            emit(effect::Status{kBlue, kCheckingNoResponse});
            put(ch, "");
        }
        emit(effect::Status{kOrange, earDataText(ch)});
        const float own = wholeDb(w_[kTaxWords[ch].level]) + offset_[ch];
        const size_t other = ch == kLeft ? kRight : kLeft;
        c.level = own;
        c.otherLevel = wholeDb(w_[kTaxWords[other].level]) + offset_[other];
        // A missing error word counts as no error. The flag lives in the loop state, not in the
        // channel, so a later off-pass still uses the result of the last on-pass.
        s_.errorFlag = in_.errorWords[ch] && audiometerErrorFlag(ch == kLeft ? 1 : 0, *in_.errorWords[ch]);
        // Without the patient's switch the point is taken at each on-pass. With it, a response
        // takes the point; otherwise a point already taken stays while frequency and level are the
        // same. So 45 at 1000 Hz survives letting go of the button, but a move to 50 gives *50 or
        // an empty text.
        if (!in_.settings.patientRspSwitch) {
            c.pointText = prepared(ch);
        } else if (response()) {
            emit(effect::Flash{});
            c.pointText = prepared(ch);
        } else if (!(c.currentFrequency == c.previousFrequency && c.pointText == runtime::toText(c.level))) {
            c.pointText = in_.settings.showNoResponsePointOnListenMode ? "*" + runtime::toText(c.level) : "";
        }
        store(ch);
        return true;
    }

    void offPass(size_t ch) {
        TaxChannel& c = s_.channel[ch];
        // The window starts at the first off-pass after an on-pass, so a response seen in that
        // same pass has an elapsed time of 0.
        if (!c.timing && c.armed) {
            c.windowStart = in_.nowMs;
            c.timing = true;
        }
        if (c.armed && response()) {
            // One response uses up the channel, in time or late, so a button held over several
            // passes stores one point. With a window of 2000 ms, a response after 1500 ms is
            // stored and one after 2500 ms just flashes. The stored level and frequency are those
            // of the last on-pass.
            c.armed = false;
            const int64_t elapsed = in_.nowMs - c.windowStart;
            emit(effect::Flash{});
            if (elapsed <= in_.responseWindowMs) {
                c.timing = false;
                c.pointText = prepared(ch);
                store(ch);
            }
        } else if (response()) {
            emit(effect::Flash{});
        }
    }

    // The point text from the channel's level: the level, or the maximum's no-response text
    // when it reaches the maximum, or the level's when the error flag is set.
    std::string prepared(size_t ch) const {
        const TaxChannel& c = s_.channel[ch];
        std::string text = runtime::toText(c.level);
        if (in_.settings.noRspOnMaxHL && in_.limits) {
            const int16_t destination = w_[kTaxWords[ch].output];
            const int row = destination >= 4 ? 3 : destination;
            const auto limit = limitAt(*in_.limits, row, c.currentFrequency);
            if (limit && *limit <= runtime::toInteger(c.level)) text = "*" + runtime::toText(*limit);
        }
        // Tested last, so it replaces either text above: with a limit of 100, level 105 reads
        // *100, but *105 when the flag is set.
        if (s_.errorFlag) text = "*" + runtime::toText(c.level);
        return text;
    }

    void put(size_t ch, const std::string& text) {
        // The caller must know that the channel has an output code, as it is read without a test.
        // In the erase step otherLevel still holds an earlier value, so an empty text goes out
        // with an empty masking text.
        const TaxChannel& c = s_.channel[ch];
        emit(effect::PutPoint{ear(ch), c.rowValue, *c.outputCode, text, status_, text.empty() ? "" : runtime::toText(c.otherLevel)});
    }

    // The point and the ear's redraw; a frequency off the audiogram or a channel without a
    // destination yet stores nothing.
    void store(size_t ch) {
        const TaxChannel& c = s_.channel[ch];
        if (!isAudiogramFrequency(c.currentFrequency)) {
            emit(effect::Status{kOrange, notAnAudiogramFrequencyText(c.currentFrequency)});
            return;
        }
        if (!c.outputCode) return;
        emit(effect::PutPoint{ear(ch), c.rowValue, *c.outputCode, c.pointText, status_, runtime::toText(c.otherLevel)});
        if (ch == kLeft) emit(effect::Status{kOrange, ""});
        emit(effect::Redraw{ear(ch)});
    }

    TaxLoopState& s_;
    const TaxPassInput& in_;
    std::span<const int16_t> w_;
    Effects out_;
    std::array<bool, 2> on_{};
    std::array<InputClass, 2> input_{};
    std::array<float, 2> offset_{};
    int16_t status_ = 0;
};

} // namespace

// Tells, without running a pass, which channels taxPass will give an on-pass. It has to follow the
// same tests as run(), its early ends included. The result is ordered right, left, like the
// channel indexes.
std::array<bool, 2> taxOnPassChannels(std::span<const int16_t> words) {
    if (words.size() < 15) return {false, false};
    const InputClass left = inputClass(words[5]), right = inputClass(words[11]);
    if (left == InputClass::Other && right == InputClass::Other) return {false, false};
    const bool leftOn = bit(words[1], 0x0001) && left != InputClass::Other;
    // A left on-pass with a negative frequency ends the loop before either flag is asked for.
    if (leftOn && words[kTaxWords[kLeft].frequency] < 0) return {false, false};
    return {bit(words[1], 0x0100) && right != InputClass::Other, leftOn};
}

TaxPassResult taxPass(TaxLoopState state, const TaxPassInput& in) {
    // The pass changes the local state through a reference, so it must finish before the state is
    // moved into the result.
    Effects effects = TaxPass(state, in).run();
    return {std::move(state), std::move(effects)};
}

// --- VORP ----------------------------------------------------------------------------------

namespace {

struct VorpWords {
    size_t frequency, level, input, output, offset;
};
// Each field lies one word earlier than in the TAX block, except the offset flag, which is at 13
// and 7 in both.
constexpr std::array<VorpWords, 2> kVorpWords{VorpWords{8, 9, 10, 11, 13}, VorpWords{2, 3, 4, 5, 7}};

// The result is within 1 to 3 for any code, so limitAt() finds a row and run() never falls back to
// a maximum of 0.
int vorpLimitRow(int16_t destination) {
    switch (destination) {
    case 2: return 2;
    case 3:
    case 4:
    case 6: return 3;
    default: return 1;
    }
}

// Used once, like TaxPass. The settings are a copy because the registers override two of them for
// this pass, and the caller's settings must not change.
class VorpPass {
public:
    VorpPass(VorpLoopState& s, const VorpPassInput& in) : s_(s), in_(in), r_(in.registers), settings_(in.settings) {}

    Effects run() {
        if (r_.size() < 26) runtime::raise(runtime::err::SubscriptOutOfRange);
        emit(effect::Status{kBlue, "Listening to the KORVA Audiometer..."});
        emit(effect::Pointer{});
        // The panel gets the raw registers even when the pass ends early below. The flag is false
        // on the first pass only, because each return goes through end(), which clears firstPass.
        emit(effect::PanelMirror{std::vector<int16_t>(r_.begin(), r_.begin() + 26), !s_.firstPass});
        const int16_t r23 = r_[23];
        if (bit(r23, 0x0010)) {
            emit(effect::Acknowledge{effect::Ack::TestCompleted});
            emit(effect::EndOfTest{});
            return end();
        }
        // Bit 0x0100 alone clears everything and ends the pass. With 0x0200 also set the pass goes
        // on after the clearing, and 0x0200 alone is acknowledged without clearing.
        if (bit(r23, 0x0300)) {
            emit(effect::Acknowledge{effect::Ack::NewTest});
            if (bit(r23, 0x0100)) emit(effect::ClearAll{});
            if (bit(r23, 0x0100) && !bit(r23, 0x0200)) return end();
        }
        // One bit drives both settings in opposite directions, so exactly one of them is on during
        // the pass.
        settings_.eraseOnNoRsp = !bit(r23, 0x0080);
        settings_.showNoResponsePointOnListenMode = bit(r23, 0x0080);
        emit(effect::DisplayMode{settings_.eraseOnNoRsp, settings_.showNoResponsePointOnListenMode});
        on_[kLeft] = bit(r_[0], 0x0001);
        on_[kRight] = bit(r_[0], 0x0100);
        response_ = bit(r_[0], 0x0020);
        send_ = bit(r_[0], 0x2000);
        // The offset added here was stored by the previous pass; this block's offset flags are
        // read further down and count from the next pass.
        for (size_t ch : {kLeft, kRight}) level_[ch] = wholeDb(r_[kVorpWords[ch].level]) + s_.channel[ch].levelOffset;
        for (size_t ch : {kLeft, kRight}) {
            VorpChannel& c = s_.channel[ch];
            c.currentFrequency = r_[kVorpWords[ch].frequency];
            rowPlusTwo_[ch] = rowPlusTwoOf(c.currentFrequency);
            const auto limit =
                limitAt(*in_.limits, vorpLimitRow(r_[kVorpWords[ch].output]), c.currentFrequency);
            maximum_[ch] = limit.value_or(0);
        }
        // Example: 0x0103 gives test type 3 and unaided 0; 0x0007 gives type 0, as values above 4
        // fall back to it, and unaided 1.
        const int16_t t = static_cast<int16_t>(static_cast<uint16_t>(r_[25]) & 0x000F);
        testType_ = t <= 4 ? t : 0;
        unaided_ = bit(r_[25], 0x0100) ? 0 : 1;
        for (size_t ch : {kLeft, kRight}) {
            const int16_t input = r_[kVorpWords[ch].input];
            tone_[ch] = input >= 1 && input <= 4;
            noise_[ch] = input >= 5 && input <= 7;
        }
        if (tone_[kLeft] && tone_[kRight]) return end();
        emit(effect::Status{kNavy, kListening});
        for (size_t ch : {kLeft, kRight}) s_.channel[ch].levelOffset = r_[kVorpWords[ch].offset] != 0 ? -2.5f : 0.0f;
        emit(effect::Status{kRed, kRetrieving});
        for (size_t ch : {kLeft, kRight}) {
            const size_t other = ch == kLeft ? kRight : kLeft;
            status_ = getAudiometerPointStatus(noise_[other], on_[other], noise_[ch]);
            if (on_[ch])
                toneOn(ch);
            else
                toneOff(ch);
        }
        emit(effect::Status{kTeal, kRetrieving});
        if (send_) emit(effect::Acknowledge{effect::Ack::SendBit});
        return end();
    }

private:
    Effects end() {
        s_.firstPass = false;
        return std::move(out_);
    }
    void emit(Effect e) { out_.push_back(std::move(e)); }
    int32_t ear(size_t ch) const { return ch == kLeft ? 1 : 0; }
    std::string levelText(size_t ch) const {
        return getInterpretedAmplitudeWhileListening(runtime::toInteger(level_[ch]), maximum_[ch], false,
                                                     settings_.noRspOnMaxHL);
    }
    std::string otherLevel(size_t ch) const { return runtime::toText(level_[ch == kLeft ? kRight : kLeft]); }

    void put(size_t ch, const std::string& text, const std::string& masking) {
        emit(effect::PutPointVORP{ear(ch), rowPlusTwo_[ch], r_[kVorpWords[ch].output], text, status_, masking,
                                  testType_, unaided_});
    }
    bool storable(size_t ch) const { return isAudiogramFrequency(s_.channel[ch].currentFrequency); }

    void store(size_t ch, const std::string& text) {
        if (!storable(ch)) {
            emit(effect::Status{kOrange, notAnAudiogramFrequencyText(s_.channel[ch].currentFrequency)});
            return;
        }
        put(ch, text, otherLevel(ch));
        if (ch == kLeft) emit(effect::Status{kOrange, ""});
        emit(effect::Redraw{ear(ch), true});
    }

    void toneOn(size_t ch) {
        VorpChannel& c = s_.channel[ch];
        c.timing = false;
        c.armed = true;
        // The send bit counts as a response throughout the pass, so it also keeps the old point
        // from being erased.
        if (settings_.eraseOnNoRsp && !response_ && !send_ && storable(ch)) {
            emit(effect::Status{kBlue, kCheckingNoResponse});
            put(ch, "", "");
        }
        emit(effect::Status{kOrange, earDataText(ch)});
        std::string text;
        if (!settings_.patientRspSwitch) {
            text = levelText(ch);
        } else if (response_ || send_) {
            text = levelText(ch);
            emit(effect::Flash{});
        } else if (c.currentFrequency == c.toneOnFrequency && c.pointText == levelText(ch)) {
            // The comparison goes through levelText(), so a point held at its maximum, such as
            // *100, is kept too.
            text = c.pointText; // a response taken at this level and frequency stays
        } else {
            text = settings_.showNoResponsePointOnListenMode ? "*" + runtime::toText(level_[ch]) : "";
        }
        c.pointText = text;
        c.toneOnFrequency = c.currentFrequency;
        store(ch, text);
    }

    void toneOff(size_t ch) {
        VorpChannel& c = s_.channel[ch];
        if (!c.timing && c.armed) {
            c.windowStart = in_.nowMs;
            c.timing = true;
        }
        if (!response_ && !send_) return;
        emit(effect::Flash{});
        if (!c.armed) return;
        c.armed = false;
        if (in_.nowMs - c.windowStart <= in_.responseWindowMs) {
            c.timing = false;
            // Unlike the TAX off-pass, this uses the level and frequency of the current block,
            // which run() has read before the channel loop.
            c.pointText = levelText(ch);
            store(ch, c.pointText);
        }
    }

    VorpLoopState& s_;
    const VorpPassInput& in_;
    std::span<const int16_t> r_;
    ListeningSettings settings_;
    Effects out_;
    std::array<bool, 2> on_{}, tone_{}, noise_{};
    bool response_ = false, send_ = false;
    std::array<float, 2> level_{};
    std::array<int16_t, 2> rowPlusTwo_{}, maximum_{};
    int32_t testType_ = 0, unaided_ = 1;
    int16_t status_ = 0;
};

} // namespace

VorpPassResult vorpPass(VorpLoopState state, const VorpPassInput& in) {
    if (!in.limits) runtime::raise(91);
    Effects effects = VorpPass(state, in).run();
    return {std::move(state), std::move(effects)};
}

} // namespace zam::listening
