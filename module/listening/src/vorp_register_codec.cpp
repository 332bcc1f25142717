/*
 * Translates between the device's register block and the panel's state, in both directions.
 * Decoding reads fixed registers into the state. Encoding takes a block from the caller,
 * overwrites just the registers it has values for, and so leaves the others as they came. In the
 * two-element arrays index 1 is the left channel (r2 to r5) and index 0 the right (r8 to r11).
 * Levels and volumes travel in hundredths, and codes outside the accepted sets are replaced by a
 * default.
 */
#include "listening/vorp_register_codec.h"

#include "runtime/error.h"
#include "runtime/numbers.h"

namespace zam::listening {

namespace {

// Marks a register without a reading: decoding turns it into level 0, and leaves dBIncrement as it
// was.
constexpr int16_t kNoValue = -32768;

// Raises on an index past the end. The encoders also call it just for this check, before they
// write with plain indexing.
int16_t word(const link::VORPRegisterBlock& b, size_t i) {
    if (i >= b.size()) runtime::raise(runtime::err::SubscriptOutOfRange);
    return b[i];
}
// The unsigned view keeps the sign of a negative register out of the mask arithmetic: -32768
// becomes 0x8000.
uint16_t bits(const link::VORPRegisterBlock& b, size_t i) { return static_cast<uint16_t>(word(b, i)); }

// Dividing by 100.0 keeps the fraction for the rounding: 4250 reaches it as 42.5, not as 42.
int16_t hundredths(int16_t r) { return static_cast<int16_t>(runtime::roundHalfEven(r / 100.0)); }

void setBits(link::VORPRegisterBlock& b, size_t i, uint16_t mask, bool on) {
    const uint16_t v = bits(b, i);
    b[i] = static_cast<int16_t>(on ? (v | mask) : (v & ~mask));
}

// The product is formed in 64 bits, so an overflow shows up in the narrowing: 327 gives 32700,
// which fits, and 328 gives 32800, which does not.
int16_t times100(int64_t v) { return runtime::checkedInteger(v * 100); }

// Routing codes corrected, then written into the channel's registers.
void encodeRouting(const VORPPanelState& s, VORPEncoded& e) {
    for (int ch = 0; ch < 2; ++ch) {
        // The corrected codes stay in the result as well, so the caller can see what the block
        // really carries.
        e.inputSource[ch] = validInputSource(s.inputSource[ch]) ? s.inputSource[ch] : 0;
        e.outputDestination[ch] = validOutputDestination(s.outputDestination[ch]) ? s.outputDestination[ch] : 1;
    }
    // Left channel r4 and r5, right channel r10 and r11.
    word(e.block, 11);
    // The check on r11 just above covers all four writes.
    e.block[4] = static_cast<int16_t>(e.inputSource[1]);
    e.block[5] = static_cast<int16_t>(e.outputDestination[1]);
    e.block[10] = static_cast<int16_t>(e.inputSource[0]);
    e.block[11] = static_cast<int16_t>(e.outputDestination[0]);
}

void encodeSwitches(const VORPPanelState& s, link::VORPRegisterBlock& b) {
    // Each mask holds the same bit in the low and the high byte of r0, and both are set or cleared
    // together. Any value other than kTrue clears them.
    setBits(b, 0, 0x1010, s.outputReverse == kTrue);
    setBits(b, 0, 0x0202, s.pulsed == kTrue);
    setBits(b, 0, 0x0404, s.warble == kTrue);
}

} // namespace

bool validInputSource(int32_t c) { return c == 0 || c == 5 || c == 7; }
bool validOutputDestination(int32_t c) { return c >= 1 && c <= 6; }
bool validTestOption(int32_t c) { return c == 0 || c == 5 || c == 6 || c == 7; }

// Fields without a register here, such as testOption, keep their value. r25 is the highest
// register read, so a block under 26 words raises after the earlier fields have already changed.
void decodeVORPRegistersInto(const link::VORPRegisterBlock& b, VORPPanelState& s) {
    s.channelFrequency[1] = word(b, 2);
    s.frequency = word(b, 2);
    s.level[1] = word(b, 3) == kNoValue ? 0 : hundredths(word(b, 3));
    s.inputSource[1] = validInputSource(word(b, 4)) ? word(b, 4) : 0;
    s.outputDestination[1] = validOutputDestination(word(b, 5)) ? word(b, 5) : 1;
    s.channelFrequency[0] = word(b, 8);
    s.level[0] = word(b, 9) == kNoValue ? 0 : hundredths(word(b, 9));
    s.inputSource[0] = validInputSource(word(b, 10)) ? word(b, 10) : 0;
    s.outputDestination[0] = validOutputDestination(word(b, 11)) ? word(b, 11) : 1;
    const uint16_t r0 = bits(b, 0);
    s.outputReverse = boolWord(r0 & 0x0010);
    // One of the two bits is enough to count as on, whereas outputReverse above looks at the low
    // byte's bit alone.
    s.pulsed = boolWord(r0 & 0x0202);
    s.warble = boolWord(r0 & 0x0404);
    s.interlock = boolWord(r0 & 0x0040);
    s.tracking = boolWord(r0 & 0x4000);
    s.talkForward = boolWord(r0 & 0x0808);
    s.boost = boolWord(bits(b, 1) & 0x0808);
    if (word(b, 15) != kNoValue) s.dBIncrement = hundredths(word(b, 15));
    // Volumes are stored as an offset from 70: -500 is -5, which gives 65.
    s.stereoMonitorVolume = static_cast<int16_t>(hundredths(word(b, 16)) + 70);
    s.talkforwardVolume = static_cast<int16_t>(hundredths(word(b, 17)) + 70);
    s.talkbackVolume = static_cast<int16_t>(hundredths(word(b, 18)) + 70);
    // The low four bits hold the type, and 0x0100 set means not unaided: 0x0103 gives testType 3
    // and unaided 0.
    const int32_t type = bits(b, 25) & 0x000F;
    s.testType = type <= 4 ? type : 0;
    s.unaided = (bits(b, 25) & 0x0100) == 0 ? 1 : 0;
}

VORPPanelState decodeVORPRegisters(const link::VORPRegisterBlock& block, VORPPanelState state) {
    decodeVORPRegistersInto(block, state);
    return state;
}

VORPEncoded encodeVORPApply(const VORPPanelState& s, link::VORPRegisterBlock block) {
    VORPEncoded e;
    e.block = std::move(block);
    // r18 is the highest register written below, so a short block raises before any change.
    word(e.block, 18);
    // Clears bit 0 of both bytes, the bits with which encodeVORPTone marks a channel.
    e.block[0] = static_cast<int16_t>((bits(e.block, 0) | 0x8080) & 0xFEFE);
    // A frequency the panel never had (the fill of a failed read) is not sent: the audiometer
    // keeps its own.
    if (s.frequency >= 125 && s.frequency <= 16000) {
        e.block[2] = s.frequency;
        e.block[8] = s.frequency;
    }
    e.block[3] = times100(s.level[1]);
    e.block[9] = times100(s.level[0]);
    encodeRouting(s, e);
    encodeSwitches(s, e.block);
    const std::pair<size_t, int16_t> volumes[] = {
        {16, s.stereoMonitorVolume}, {17, s.talkforwardVolume}, {18, s.talkbackVolume}};
    // A volume outside 50 to 90 leaves its register alone; 65 is written as -500.
    for (const auto& [reg, volume] : volumes)
        if (volume >= 50 && volume <= 90) e.block[reg] = times100(volume - 70);
    e.testOption = s.testOption;
    return e;
}

VORPEncoded encodeVORPTone(const VORPPanelState& s, link::VORPRegisterBlock block, int32_t frequency, float level,
                           int32_t leftChannel) {
    VORPEncoded e;
    e.block = std::move(block);
    word(e.block, 13);
    const int16_t f = runtime::checkedInteger(frequency);
    const int16_t l = runtime::checkedInteger(static_cast<int64_t>(runtime::roundHalfEven(double(level) * 100.0)));
    // Only the chosen channel gets the frequency and level. Its mark is bit 0 of the low byte for
    // the left, of the high byte for the right.
    if (leftChannel != 0) {
        e.block[0] = static_cast<int16_t>(bits(e.block, 0) | 0x8081);
        e.block[2] = f;
        e.block[3] = l;
    } else {
        e.block[0] = static_cast<int16_t>(bits(e.block, 0) | 0x8180);
        e.block[8] = f;
        e.block[9] = l;
    }
    encodeRouting(s, e);
    e.testOption = validTestOption(s.testOption) ? s.testOption : 0;
    e.block[6] = static_cast<int16_t>(e.testOption);
    e.block[12] = static_cast<int16_t>(e.testOption);
    encodeSwitches(s, e.block);
    return e;
}

// The destination picks the curve type, refined by testType or unaided: destination 3 gives 4 when
// unaided is set and 3 otherwise.
std::array<int16_t, 2> vorpCurveTypes(const VORPPanelState& s) {
    std::array<int16_t, 2> out{};
    for (int ch = 0; ch < 2; ++ch) {
        switch (s.outputDestination[ch]) {
        case 2: out[ch] = 2; break;
        case 1: case 5: case 7: out[ch] = s.testType == 1 ? 1 : 0; break;
        case 3: case 6: out[ch] = s.unaided != 0 ? 4 : 3; break;
        default: out[ch] = 5; break;
        }
    }
    return out;
}

// Keeps a current type that suits the destination and replaces one that does not: for destination
// 1, type 1 stays and type 4 becomes 0.
std::array<int16_t, 2> vorpAdjustedCurveTypes(const VORPPanelState& s, std::array<int16_t, 2> current) {
    for (int ch = 0; ch < 2; ++ch) {
        int16_t& t = current[ch];
        switch (s.outputDestination[ch]) {
        case 2: t = 2; break;
        case 1: case 5: if (t != 0 && t != 1) t = 0; break;
        case 3: case 6: if (t != 3 && t != 4) t = 4; break;
        default: break;
        }
    }
    return current;
}

} // namespace zam::listening
