/*
 * Tests two text conversions: Windows-1252 codes to characters and back, and UTF-8 to code points
 * and back. The byte strings are spelled as hex escapes, so the source file's own encoding doesn't
 * affect them.
 */
#include "runtime/codepage.h"

#include <gtest/gtest.h>

namespace zam::runtime {
namespace {

TEST(Windows1252, EveryCodeHasOneCharacterAndBack) {
    for (int code = 0; code < 256; ++code) {
        // The reverse lookup must return the very code it came from, so no two codes may share a
        // character, and no code may go unmapped.
        const char32_t c = windows1252Char(static_cast<std::uint8_t>(code));
        ASSERT_EQ(windows1252Code(c), std::optional<std::uint8_t>(static_cast<std::uint8_t>(code))) << code;
    }
}

TEST(Windows1252, KnownCharacters) {
    struct Case {
        char32_t c;
        std::optional<std::uint8_t> code;
    };
    const Case cases[] = {
        {U'A', 0x41},     {U'\u00E9', 0xE9}, {U'\u00FC', 0xFC}, {U'\u20AC', 0x80},
        {U'\u2019', 0x92}, {U'\u0178', 0x9F}, {U'\u00A0', 0xA0}, {U'\u0100', std::nullopt},
        {U'\u4E2D', std::nullopt}, {U'\U0001F600', std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(windows1252Code(c.c), c.code) << std::hex << std::uint32_t(c.c);
}

TEST(Utf8, RoundTripsAndReplacesBrokenBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e acute, euro, emoji
    EXPECT_EQ(utf8ToChars(text), (std::u32string{U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}));
    EXPECT_EQ(charsToUtf8(utf8ToChars(text)), text);
    // A lone continuation byte, a cut sequence, an overlong form and a surrogate.
    EXPECT_EQ(utf8ToChars("\x80x"), (std::u32string{0xFFFD, U'x'}));
    // Replacement goes byte by byte: the two bytes of a cut euro sign give two U+FFFD, not one.
    EXPECT_EQ(utf8ToChars("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD}));
    // C0 AF would be '/' stretched to two bytes.
    EXPECT_EQ(utf8ToChars("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(utf8ToChars("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));
}

} // namespace
} // namespace zam::runtime
