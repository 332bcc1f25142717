#include "convert.h"

#include "bytes/bytes.h"

#include <array>
#include <cstdint>

namespace zam::noah::detail {

namespace {

struct Group {
    int slots100;
    int slots200;
    int points;
    int pointWords;
};

// The audiogram groups in the order both layouts store them.
constexpr std::array<Group, 13> kGroups{{
    {6, 18, 24, 5},  // tone thresholds
    {6, 6, 24, 5},   // tone MCL
    {6, 6, 24, 5},   // tone UCL
    {1, 1, 192, 5},  // ABLB
    {1, 1, 24, 5},   // Stenger
    {2, 2, 24, 6},   // DLI
    {2, 2, 24, 6},   // DLF
    {2, 2, 24, 7},   // SiSi
    {2, 2, 50, 6},   // decay
    {12, 12, 24, 4}, // speech DL
    {12, 12, 24, 4}, // speech SRT
    {12, 12, 1, 4},  // speech MCL
    {12, 12, 1, 4},  // speech UCL
}};

constexpr int kCondition100 = 34;
constexpr int kCondition200 = 103;
constexpr int kWords100 = 9736;
constexpr int kWords200 = 18064;
constexpr std::int16_t kUnset = -32767;

// Word k of an unset format-200 measurement condition: the enumerations 1, the
// integers unset, the threshold type 0 and the four counted texts empty.
std::int16_t unsetConditionWord(int k) {
    const bool enumeration = k <= 1 || (k >= 6 && k <= 11) || (k >= 26 && k <= 33);
    if (enumeration) return 1;
    if (k <= 33) return kUnset;
    return 0;
}

} // namespace

std::optional<ByteArray> audiogram100To200(const ByteArray& in) {
    if (in.size() < static_cast<std::size_t>(kWords100) * 2) return std::nullopt;
    auto word = [&](int w) {
        std::int16_t v = 0;
        zam::bytes::byteToInt(v, in[2 * w], in[2 * w + 1]);
        return v;
    };
    std::array<std::int16_t, kWords200> out{};  // notes and averages stay 0: empty texts, no frequencies
    int from = 0;
    int to = 0;
    for (const Group& g : kGroups) {
        const int pointArea = g.points * g.pointWords;
        for (int slot = 0; slot < g.slots200; ++slot) {
            const int start = to + slot * (kCondition200 + pointArea);
            if (slot < g.slots100) {
                const int source = from + slot * (kCondition100 + pointArea);
                for (int k = 0; k < kCondition200; ++k)
                    out[start + k] = k < kCondition100 ? word(source + k) : std::int16_t{0};
                for (int k = 0; k < pointArea; ++k) out[start + kCondition200 + k] = word(source + kCondition100 + k);
            } else {
                for (int k = 0; k < kCondition200; ++k) out[start + k] = unsetConditionWord(k);
                for (int k = 0; k < pointArea; ++k) out[start + kCondition200 + k] = kUnset;
            }
        }
        from += g.slots100 * (kCondition100 + pointArea);
        to += g.slots200 * (kCondition200 + pointArea);
    }
    ByteArray bytes(static_cast<std::size_t>(kWords200) * 2);
    for (int w = 0; w < kWords200; ++w) zam::bytes::intToByte(out[w], bytes[2 * w], bytes[2 * w + 1]);
    return bytes;
}

} // namespace zam::noah::detail
