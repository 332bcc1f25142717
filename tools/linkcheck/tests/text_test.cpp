// Command line, keys, error and status texts, number texts, banner parsing and
// terminal key decoding.
#include <gtest/gtest.h>

#include "linkcheck/link_check.h"
#include "linkcheck/screen.h"
#include "linkcheck/terminal.h"

namespace linkcheck {
namespace {

// Expected fields follow the argument list, so a row reads as input, then port, idle answer and
// muted sound. An empty list in the first row pins the defaults: port 1, idle answer on, sound on.
struct CommandLineCase {
    std::vector<std::string> args;
    uint16_t com;
    bool idleAnswer;
    bool noSound;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ChoosesPortAndOptions)
{
    const CommandLineCase& c = GetParam();
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.comNumber, c.com);
    EXPECT_EQ(cl.idleAnswer, c.idleAnswer);
    EXPECT_EQ(cl.noSound, c.noSound);
}

// A port argument that can't be used leaves the default of 1: C16 is just past the accepted C15,
// C1x2 has a stray letter, and the twenty-digit number must not wrap into a valid port. Arguments
// starting with q in either case flip idleAnswer rather than clear it, so two give true again and
// three give false. Unrecognized arguments and an empty string change nothing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, 1, true, false},
                      CommandLineCase{{"3", "5"}, 3, true, false},  // the first one wins
                      CommandLineCase{{"3", "Z"}, 3, true, true},
                      CommandLineCase{{"z"}, 1, true, true},
                      CommandLineCase{{"c12"}, 12, true, false},
                      CommandLineCase{{"COM7:"}, 7, true, false},
                      CommandLineCase{{"C15"}, 15, true, false},
                      CommandLineCase{{"C16"}, 1, true, false},
                      CommandLineCase{{"C"}, 1, true, false},
                      CommandLineCase{{"C1x2"}, 1, true, false},
                      CommandLineCase{{"C99999999999999999999"}, 1, true, false},
                      CommandLineCase{{"4", "C9"}, 4, true, false},
                      CommandLineCase{{"q"}, 1, false, false},
                      CommandLineCase{{"Q", "q"}, 1, true, false},
                      CommandLineCase{{"Q", "q", "Quiet"}, 1, false, false},
                      CommandLineCase{{"0"}, 1, true, false},
                      CommandLineCase{{"B9600", "I4", "-3", ""}, 1, true, false}));

struct KeyCase {
    // A std::string can hold a zero byte, which is itself one of the tested keys.
    std::string keys;  // applied in order
    bool quit;
    bool restart;
    uint16_t com;      // starting from COM 2
};

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, ChangesRunState)
{
    const KeyCase& c = GetParam();
    RunState run;
    // Port 2 is neither the default nor a port selected by a plain key in the table, so an
    // unwanted change shows up.
    run.comNumber = 2;
    // The same RunState takes the whole string, because a key can depend on the one before it.
    // Iterating as unsigned char keeps 0xC8 at 200 where plain char is signed and would make it
    // negative.
    for (unsigned char k : c.keys)
        ApplyKey(k, run);
    EXPECT_EQ(run.quitRequested, c.quit);
    EXPECT_EQ(run.restartRequested, c.restart);
    EXPECT_EQ(run.comNumber, c.com);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"q", true, false, 2}, KeyCase{"Q", true, false, 2},
                      KeyCase{"x", true, false, 2}, KeyCase{"X", true, false, 2},
                      KeyCase{"\x1b", true, false, 2}, KeyCase{"\x03", true, false, 2},
                      KeyCase{std::string(1, '\0'), true, false, 2},
                      KeyCase{"5", false, true, 5}, KeyCase{"B", false, true, 11},
                      KeyCase{"F", false, true, 15}, KeyCase{"b", false, false, 2},
                      KeyCase{"0", false, false, 2}, KeyCase{"G", false, false, 2},
                      KeyCase{"\xC8", false, false, 2},      // cursor up, plus 128
                      KeyCase{"I7", false, true, 2},         // same port
                      KeyCase{"ia", false, true, 2},
                      KeyCase{"Iq", false, false, 2},        // I then a non-digit: nothing
                      KeyCase{"Iqq", true, false, 2}));

TEST(ErrorNameTest, NamesEveryToolError)
{
    const std::pair<uint32_t, const char*> names[] = {
        {0, ""},
        {1, "RECEIVE ERROR"},
        {2, "RECEIVE OVERRUN"},
        {3, "SEND OVERFLOW"},
        {4, "SEND OVERRUN"},
        {5, "ILLEGAL PACKET"},
        {6, "BAD PACKET"},
        {7, "RESPONSE ERROR"},
        {8, "COMMAND ERROR"},
        {9, "NO COMM DRIVER"},
        {10, "NO POLL"},
        {100, "NO BIOS"},
        {101, "NO HARDWARE"},
        {102, "NO INTERRUPT"},
        {103, "BAD COMM DRIVER"},
        {104, "BAD COMM CONFIG"},
        {105, "UNKNOWN ERROR: 105 "},
        {106, "UNKNOWN ERROR: 106 "},
    };
    // Printing the number identifies the failing row, since one test walks the whole table.
    for (const auto& [number, name] : names)
        EXPECT_EQ(ErrorName(number), name) << number;
}

TEST(StatusBitTextTest, SeekingFirstThenLowestHighBit)
{
    LinkCheckState s;
    EXPECT_EQ(StatusBitText(s), "");
    // 0x24 is 0x04 plus 0x20, and the text belongs to 0x04.
    s.statusHigh = 0x24;  // NAK and response timeout: the lower bit wins
    EXPECT_EQ(StatusBitText(s), "NAK Rsp");
    s.statusHigh = 0x80;
    EXPECT_EQ(StatusBitText(s), "Retry Error");
    s.statusHigh = 0x01;
    EXPECT_EQ(StatusBitText(s), "CheckSum Error");
    // statusHigh still holds 0x01 here, so this shows that seeking outranks a pending error bit.
    s.statusWord2 = 0x20;
    EXPECT_EQ(StatusBitText(s), "Seeking Baudrate");
}

TEST(NumberTextTest, HexAndDecimal)
{
    // Only the low eight bits are shown, so 0x1AB loses its leading 1; the wider forms pad with
    // zeros to four and eight digits.
    EXPECT_EQ(HexByte(0x1AB), "AB");
    EXPECT_EQ(HexWord(0xA0), "00A0");
    EXPECT_EQ(HexLong(0x12345), "00012345");
    EXPECT_EQ(HexLong(0xFFFFFFFF), "FFFFFFFF");
    EXPECT_EQ(IntText(-42), "-42");
}

TEST(InstrumentTextTest, ModelNames)
{
    // From 90 to 190 the TXA number is the type minus 90, so 135 gives TXA45. 191 is just past
    // that range and falls back to the raw number with a question mark. Both Fake rows have the
    // top bit set, while 7000 does not.
    const std::pair<uint16_t, const char*> models[] = {
        {0, "MQ2"},   {1, "MQ1"},       {35, "MQ7"},   {40, "MQ8"},  {90, "TXA0"}, {100, "TXA10"},
        {135, "TXA45"}, {190, "TXA100"}, {191, "191(?)"}, {7000, "7000(?)"}, {0xFFF0, "Fake"},
        {0x8000, "Fake"}};
    for (const auto& [type, name] : models)
        EXPECT_EQ(ModelName(type), name) << type;
}

TEST(InstrumentTextTest, VersionHasTwoDecimals)
{
    // The value counts hundredths: 620 splits into 6 and 20, and 5 needs a padding zero to avoid
    // reading as 0.5.
    EXPECT_EQ(InstrumentVersionText(5), "0.05");
    EXPECT_EQ(InstrumentVersionText(35), "0.35");
    EXPECT_EQ(InstrumentVersionText(620), "6.20");
    EXPECT_EQ(InstrumentVersionText(0), "0.00");
    EXPECT_EQ(InstrumentVersionText(12345), "123.45");
}

struct BannerCase {
    std::string banner;
    // Level 0 forces the version to Unknown even when the banner contains one; the date is still
    // read from the text.
    uint8_t level;
    std::string version;
    std::string date;
};

class BannerTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerTest, VersionAndDate)
{
    const BannerFields fields = ParseBanner(GetParam().banner, GetParam().level);
    EXPECT_EQ(fields.version, GetParam().version);
    EXPECT_EQ(fields.date, GetParam().date);
}

// Without a version in the banner, the level's two hex digits supply it, so 0x60 becomes 6.0 with
// a question mark marking the guess. The word "version" alone must not count as a match.
INSTANTIATE_TEST_SUITE_P(
    Banners, BannerTest,
    ::testing::Values(BannerCase{"PELLAR V6.10 driver as of 04/25/2011\r\n(c) Korva", 0x60, "V6.10", "04/25/2011"},
                      BannerCase{"PELLAR V6.10 driver as of 04/25/2011", 0x60, "V6.10", "04/25/2011"},
                      BannerCase{"PELLAR V6.10", 0x60, "V6.10", "Unknown"},
                      BannerCase{"no version here", 0x60, "6.0?", "Unknown"},
                      BannerCase{"", 0x60, "6.0?", "Unknown"},
                      BannerCase{"PELLAR V6.10 driver as of 04/25/2011", 0, "Unknown", "04/25/2011"},
                      BannerCase{"", 0, "Unknown", "Unknown"}));

struct DecodeCase {
    std::string input;
    std::string keys;
};

class TerminalKeyTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TerminalKeyTest, EscapeSequencesBecomeScanCodes)
{
    std::string input = GetParam().input;
    std::string keys;
    // Passing true says no more input is coming, so a lone escape byte is delivered as a key
    // instead of being held back.
    DecodeTerminalKeys(input, keys, true);
    EXPECT_EQ(keys, GetParam().keys);
    // Unknown sequences must be consumed too, even when they yield no key.
    EXPECT_TRUE(input.empty());
}

using namespace std::string_literals;
// Special keys come out as a zero byte followed by a scan code. The s suffix keeps that zero byte,
// which would otherwise end the string at once. In the last row the digit 2 is written \x32
// because a plain 2 after \x48 would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeyTest,
    ::testing::Values(DecodeCase{"q", "q"}, DecodeCase{"\x1b", "\x1b"},
                      DecodeCase{"\x1bq", "\x1bq"},
                      DecodeCase{"\x1b[A", "\0\x48"s}, DecodeCase{"\x1b[B", "\0\x50"s},
                      DecodeCase{"\x1b[C", "\0\x4D"s}, DecodeCase{"\x1b[D", "\0\x4B"s},
                      DecodeCase{"\x1bOA", "\0\x48"s}, DecodeCase{"\x1bOP", "\0\x3B"s},
                      DecodeCase{"\x1b[11~", "\0\x3B"s}, DecodeCase{"\x1b[21~", "\0\x44"s},
                      DecodeCase{"\x1b[24~", "\0\x86"s}, DecodeCase{"\x1b[5~", "\0\x49"s},
                      DecodeCase{"\x1b[1;5A", "\0\x48"s}, DecodeCase{"\x1b[[A", "\0\x3B"s},
                      DecodeCase{"\x1b[99~", ""}, DecodeCase{"\x1b[200~x", "x"},
                      DecodeCase{"1\x1b[A2", "1\0\x48\x32"s}));

TEST(TerminalKeyTest, IncompleteSequenceWaitsForTheRest)
{
    std::string input = "5\x1b[1";
    std::string keys;
    // With false, the finished key 5 is delivered and the unfinished tail stays in input for the
    // next call.
    DecodeTerminalKeys(input, keys, false);
    EXPECT_EQ(keys, "5");
    EXPECT_EQ(input, "\x1b[1");
    input += "5~";
    // The second call appends to keys, so the earlier 5 remains in front of the decoded pair.
    DecodeTerminalKeys(input, keys, false);
    EXPECT_EQ(keys, "5\0\x3F"s);
    EXPECT_TRUE(input.empty());
}

} // namespace
} // namespace linkcheck
