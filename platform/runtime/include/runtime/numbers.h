#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The language run time's number rules: whole-number conversion rounds half to even and
// raises Overflow (error 6) outside the target's range; text converts to numbers only when
// all of it is numeric (Type mismatch, error 13, otherwise); Val reads a leading number.
namespace zam::runtime {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

int16_t toInteger(double value); // 16-bit, -32768..32767
int32_t toLong(double value);    // 32-bit
uint8_t toByte(double value);    // 0..255

// A 16-bit result of whole-number arithmetic; Overflow when it does not fit.
int16_t checkedInteger(int64_t value);

// True for text that converts to a number: blanks around it, a sign, digits with at most one
// decimal point, an exponent (E or D), or a "&H" hexadecimal or "&O" octal literal.
bool isNumeric(std::string_view text);

// The number at the start of the text; blanks, tabs and line feeds are ignored, reading stops
// at the first character that cannot continue the number, and text without one gives 0.
double val(std::string_view text);

// The whole text as a number (blanks around it allowed); Type mismatch when it is not numeric.
double toDouble(std::string_view text);
// Text to whole numbers: toDouble, then the rounding and range rules above.
int16_t toInteger(std::string_view text);
int32_t toLong(std::string_view text);
uint8_t toByte(std::string_view text);
// "True" / "False" in any case, or a number (non-zero = True); Type mismatch otherwise.
bool toBoolean(std::string_view text);

// Text forms as the run time makes them: "True"/"False", decimal whole numbers, and the
// shortest decimal text of a Single (7 significant digits) or a Double (15).
std::string toText(bool value);
std::string toText(int64_t value);
inline std::string toText(int32_t value) { return toText(static_cast<int64_t>(value)); }
inline std::string toText(int16_t value) { return toText(static_cast<int64_t>(value)); }
std::string toText(float value);
// toText(value) added at the end of text.
void appendText(std::string& text, float value);
std::string toText(double value);

} // namespace zam::runtime
