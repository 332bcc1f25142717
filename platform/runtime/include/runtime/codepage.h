#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Windows-1252 code page ("ANSI" of Western systems), in which stored records and
// instrument texts keep one character per word or byte. The core holds texts as UTF-8.
namespace zam::runtime {

// The code of a character, none for a character the code page lacks. Codes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D stand for the control characters of the same number, so every code
// 0 to 255 has exactly one character and back.
std::optional<std::uint8_t> windows1252Code(char32_t c);
char32_t windows1252Char(std::uint8_t code);

// UTF-8 to code points and back. A byte sequence that is not UTF-8 gives U+FFFD for each
// byte that cannot start or continue a character.
std::u32string utf8ToChars(std::string_view text);
std::string charsToUtf8(std::u32string_view chars);

} // namespace zam::runtime
