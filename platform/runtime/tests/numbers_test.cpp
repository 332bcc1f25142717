/*
 * Tests conversions between numbers and text, and the errors they raise. Doubles are rounded to
 * whole numbers and checked against the target's range; text is first parsed to a double and then
 * takes the same path. Two helpers run a callable and turn its failure into a value: errorOf gives
 * the error number, describeFailure the number, description and source. The last test uses the
 * second helper to check how standard C++ exceptions appear as run-time errors.
 */
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace rt = zam::runtime;

namespace {

// Returns 0 when f raises nothing. Only rt::Error is caught, so another exception type leaves the
// helper and fails the test.
int32_t errorOf(auto&& f) {
    try {
        f();
    } catch (const rt::Error& e) {
        return e.number();
    }
    return 0;
}

// What an error trap sees of the failure of f; number 0 when f does not fail.
rt::ErrorInfo describeFailure(auto&& f) {
    try {
        f();
    } catch (...) {
        // currentError looks at the exception being handled, so it has to be called inside the
        // catch block; outside one it reports number 0.
        return rt::currentError();
    }
    return {};
}

// One expected value serves both toInteger and toLong, so the inputs must round to something that
// fits 16 bits.
struct Rounding {
    double in;
    int16_t out;
};
void PrintTo(const Rounding& c, std::ostream* os) { *os << c.in; }
class WholeNumberConversion : public ::testing::TestWithParam<Rounding> {};

TEST_P(WholeNumberConversion, RoundsHalfToEven) {
    EXPECT_EQ(rt::toInteger(GetParam().in), GetParam().out);
    EXPECT_EQ(rt::toLong(GetParam().in), GetParam().out);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. At the lower edge -32768.5 is a tie
// that lands on -32768 and therefore still fits.
INSTANTIATE_TEST_SUITE_P(Cases, WholeNumberConversion,
                         ::testing::Values(Rounding{0.5, 0}, Rounding{1.5, 2}, Rounding{2.5, 2}, Rounding{3.5, 4},
                                           Rounding{-0.5, 0}, Rounding{-1.5, -2}, Rounding{-2.5, -2}, Rounding{2.4999, 2},
                                           Rounding{2.5001, 3}, Rounding{32767.4, 32767}, Rounding{-32768.5, -32768}));

TEST(WholeNumberRange, OverflowRaisesErrorSix) {
    EXPECT_EQ(errorOf([] { rt::toInteger(32767.5); }), rt::err::Overflow); // rounds to 32768
    EXPECT_EQ(errorOf([] { rt::toInteger(-32769.0); }), rt::err::Overflow);
    EXPECT_EQ(errorOf([] { rt::toByte(-1.0); }), rt::err::Overflow);
    // The range is checked after rounding: 255.6 becomes 256 and overflows, while 255.4 below
    // becomes 255 and passes.
    EXPECT_EQ(errorOf([] { rt::toByte(255.6); }), rt::err::Overflow);
    EXPECT_EQ(errorOf([] { rt::toLong(2147483648.0); }), rt::err::Overflow);
    // NaN compares false with both limits, so the range check alone would let it through; toWhole
    // tests for it first.
    EXPECT_EQ(errorOf([] { rt::toInteger(std::nan("")); }), rt::err::Overflow);
    EXPECT_EQ(errorOf([] { rt::checkedInteger(32768); }), rt::err::Overflow);
    EXPECT_EQ(rt::checkedInteger(-32768), -32768);
    EXPECT_EQ(rt::toByte(255.4), 255);
    const auto overflow = [] { rt::toInteger(40000.0); };
    EXPECT_THROW(overflow(), rt::Error);
    EXPECT_EQ(describeFailure(overflow).description, "Overflow");
}

struct NumericText {
    const char* text;
    bool numeric;
    // Filled in for non-numeric text too, since val reads what it can from the start and gives 0
    // when there is nothing to read.
    double val; // leading number read
};
void PrintTo(const NumericText& c, std::ostream* os) { *os << '"' << c.text << '"'; }
class NumericTextCases : public ::testing::TestWithParam<NumericText> {};

TEST_P(NumericTextCases, CheckAndLeadingRead) {
    const auto& c = GetParam();
    EXPECT_EQ(rt::isNumeric(c.text), c.numeric) << c.text;
    EXPECT_DOUBLE_EQ(rt::val(c.text), c.val) << c.text;
    if (c.numeric) EXPECT_DOUBLE_EQ(rt::toDouble(c.text), c.val) << c.text;
    else EXPECT_EQ(errorOf([&] { rt::toDouble(c.text); }), rt::err::TypeMismatch) << c.text;
}

// A radix literal up to FFFF is read as signed 16 bits, so &hFFFF is -1; larger ones, or those
// with a trailing &, are signed 32 bits, so &H80000012 is 2147483666 - 2^32 = -2147483630. val
// drops inner blanks and reads "1 2 3" as 123, but isNumeric trims just the ends and refuses it.
// In "1e" the exponent has no digits, so the number ends after the 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericTextCases,
    ::testing::Values(NumericText{"9600", true, 9600}, NumericText{"  9600  ", true, 9600}, NumericText{"-2.5", true, -2.5},
                      NumericText{"+.5", true, 0.5}, NumericText{"5.", true, 5}, NumericText{"1E3", true, 1000},
                      NumericText{"1.5d-1", true, 0.15}, NumericText{"&HFF", true, 255}, NumericText{"&hFFFF", true, -1},
                      NumericText{"&H80000012", true, -2147483630.0}, NumericText{"&HC00000&", true, 12582912},
                      NumericText{"&O17", true, 15}, NumericText{"", false, 0}, NumericText{"   ", false, 0},
                      NumericText{"abc", false, 0}, NumericText{"12abc", false, 12}, NumericText{"1 2 3", false, 123},
                      NumericText{"1e", false, 1}, NumericText{"--1", false, 0}, NumericText{".", false, 0},
                      NumericText{"1.2.3", false, 1.2}, NumericText{"yes", false, 0}, NumericText{"&H", false, 0},
                      NumericText{"&HFF&junk", false, 255}));

TEST(TextToNumbers, WholeNumbersAndBooleans) {
    EXPECT_EQ(rt::toInteger(" 2.5 "), 2);
    EXPECT_EQ(rt::toLong("227"), 227);
    EXPECT_EQ(rt::toByte("0"), 0);
    // "300" parses and then fails the byte range, whereas "abc" below already fails in the parse,
    // hence the different errors.
    EXPECT_EQ(errorOf([] { rt::toByte("300"); }), rt::err::Overflow);
    EXPECT_EQ(errorOf([] { rt::toInteger("abc"); }), rt::err::TypeMismatch);
    EXPECT_TRUE(rt::toBoolean("True"));
    EXPECT_TRUE(rt::toBoolean("true"));
    EXPECT_FALSE(rt::toBoolean(" FALSE "));
    EXPECT_TRUE(rt::toBoolean("1"));
    EXPECT_TRUE(rt::toBoolean("-1"));
    EXPECT_FALSE(rt::toBoolean("0"));
    EXPECT_EQ(errorOf([] { rt::toBoolean("yes"); }), rt::err::TypeMismatch);
    EXPECT_EQ(errorOf([] { rt::toBoolean(""); }), rt::err::TypeMismatch);
}

TEST(NumbersToText, RunTimeForms) {
    EXPECT_EQ(rt::toText(true), "True");
    EXPECT_EQ(rt::toText(false), "False");
    EXPECT_EQ(rt::toText(int32_t{-42}), "-42");
    EXPECT_EQ(rt::toText(2.5f), "2.5");
    EXPECT_EQ(rt::toText(5.0f), "5");
    EXPECT_EQ(rt::toText(0.1f), "0.1"); // 7 digits hide the float's binary tail
    EXPECT_EQ(rt::toText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(rt::toText(1e20), "1E+20");
    EXPECT_EQ(rt::toText(0.0), "0");
    // Zero is excluded from the short way for tenths, and shortestText returns "0" for it before a
    // sign could be written.
    EXPECT_EQ(rt::toText(-0.0f), "0");
    EXPECT_EQ(rt::toText(1e20f), "1E+20");
    EXPECT_EQ(rt::toText(1.5e-5f), "1.5E-05");
    // 1234567 tenths is past the short way's limit of a million, so this takes the general
    // conversion, which keeps all seven digits.
    EXPECT_EQ(rt::toText(123456.7f), "123456.7");
    EXPECT_EQ(rt::toText(1234567.0f), "1234567");
    // Ten times this float is just above 0.5 and rounds to one tenth, but 0.1 is not the value, so
    // the short way must decline it.
    EXPECT_EQ(rt::toText(0.05f), "0.05");
}

// Whole tenths take a short way; every one of them must read as the seven-digit general form.
TEST(NumbersToText, EveryWholeTenthBelowAMillionReadsAsSevenDigits) {
    int mismatches = 0;
    // These bounds match the short way's limit, and dividing as float repeats the calculation
    // appendText compares against.
    for (int32_t w = -999999; w <= 999999; ++w) {
        const float value = static_cast<float>(w) / 10;
        char buf[64];
        std::string general = value == 0 ? "0"
                                         : std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                                                          std::chars_format::general, 7)
                                                                .ptr);
        for (char& c : general)
            if (c == 'e') c = 'E';
        // mismatches grows only when the texts differ, and just the first five are printed so that
        // a broken conversion doesn't flood the log; the check after the loop still shows the
        // total.
        if (rt::toText(value) != general && ++mismatches <= 5) ADD_FAILURE() << w << ": " << rt::toText(value) << " vs " << general;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Errors, DescriptionsAndTrapView) {
    EXPECT_EQ(rt::Error(91).description(), "Object variable or With block variable not set");
    // A number without a text of its own gets the general description.
    EXPECT_EQ(rt::Error(1234).description(), "Application-defined or object-defined error");
    EXPECT_STREQ(rt::Error(rt::err::Overflow).what(), "Overflow");
    EXPECT_EQ(rt::currentError().number, 0) << "outside a catch block there is no error";

    const auto subscript = describeFailure([] { throw std::out_of_range("x"); });
    EXPECT_EQ(subscript.number, rt::err::SubscriptOutOfRange);
    EXPECT_EQ(subscript.description, "Subscript out of range");
    // A standard exception with no matching run-time error becomes InternalError but keeps its own
    // message.
    const auto other = describeFailure([] { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(other.number, rt::err::InternalError);
    EXPECT_EQ(other.description, "disk on fire");
    const auto memory = describeFailure([] { throw std::bad_alloc(); });
    EXPECT_EQ(memory.number, rt::err::OutOfMemory);
    EXPECT_EQ(memory.description, "Out of memory");

    const auto raised = describeFailure([] {
        rt::raise(rt::err::ObjectErrorBase + 1514, "Initialization File Error!", "CReadINI.ReadINISettings");
    });
    // The base is -2147221504, so adding 1514 gives -2147219990; numbers built on it are negative
    // as signed 32-bit values.
    EXPECT_EQ(raised.number, -2147219990);
    EXPECT_EQ(raised.description, "Initialization File Error!");
    EXPECT_EQ(raised.source, "CReadINI.ReadINISettings");
    EXPECT_EQ(describeFailure([] {}).number, 0) << "nothing failed";
}

} // namespace
