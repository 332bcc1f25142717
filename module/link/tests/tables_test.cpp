// The pure decodes and texts: one identify decode under each caller's table.
#include "link/analyzer.h"
#include "link/identification.h"
#include "link/mq7.h"
#include "link/port_search.h"
#include "link/result_texts.h"

#include <gtest/gtest.h>

namespace {

namespace link = zam::link;

link::IdentifyReply reply(int16_t version, int16_t type, int16_t subModel = 0) { return {version, type, subModel}; }

// Checks how version, type and sub-model combine into one machine type, with -1 for no known
// instrument.
TEST(IdentifyDecode, MachineTypeOfEachReply) {
    struct Case {
        link::IdentifyReply r;
        int16_t type;
    };
    // Type 0 counts from version 2 on, so version 1 gives -1 and version 2 gives 0. Type 7000
    // becomes 8000 when the sub-model is 8000, and stays 7000 for the sub-models 0 and -32768.
    // Types 1 and 101 give -1 even with a valid version.
    const Case cases[] = {
        {reply(1, 0), -1},       {reply(2, 0), 0},        {reply(3, 7000, 8000), 8000},
        {reply(3, 7000, 0), 7000}, {reply(3, 7000, -32768), 7000}, {reply(3, 1), -1},
        {reply(3, 108), 108},    {reply(3, 135), 135},    {reply(1, 100), 100},
        {reply(5, 35), 35},      {reply(5, 40), 40},      {reply(3, 101), -1},
        {{-32768, -32768, -32768}, -1}, // the fill of a failed read
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::machineTypeOf(c.r), c.type) << c.r.version << "/" << c.r.type << "/" << c.r.subModel;
}

TEST(IdentifyDecode, ReadsWordsZeroFiveAndSeven) {
    // Starts from zeros, so a decode that reads a neighbouring word gets 0 or the 99 in word 6
    // instead of the expected value.
    link::ReplyBuffer words{};
    words[0] = 631;
    words[5] = 7000;
    words[7] = 8000;
    words[6] = 99; // never read
    const auto r = link::identifyReply(words);
    EXPECT_EQ(r.version, 631);
    EXPECT_EQ(r.type, 7000);
    EXPECT_EQ(r.subModel, 8000);
}

// A search code of 0 means that the side accepts the type. Both sides accept 135, and both refuse
// 108, though with different codes: 9503 for the audiometer and 9500 for the analyzer.
TEST(SearchCodes, EachSideAcceptsItsKinds) {
    struct Case {
        int16_t type, audiometer, analyzer;
    };
    const Case cases[] = {
        {100, 0, 9500},  {102, 0, 9500},  {135, 0, 0},      {108, 9503, 9500}, {0, 9501, 0},
        {35, 9501, 0},   {40, 9501, 0},   {7000, 9501, 0},  {8000, 9501, 0},  {-1, 9503, 9503},
        {1, 9503, 9503},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link::audiometerSearchCode(c.type), c.audiometer) << c.type;
        EXPECT_EQ(link::analyzerSearchCode(c.type), c.analyzer) << c.type;
    }
}

// The labels follow their own table, not machineTypeOf: type 1 is named MQ1 here but decodes to -1
// there, while 108 has no name here but decodes to 108 there.
TEST(FinderLabels, LabelIndexAndType) {
    struct Case {
        link::IdentifyReply r;
        const char* label;
        uint8_t index;
        int16_t type; // -2: the type is left as it was
        bool named;
    };
    const Case cases[] = {
        {reply(2, 0), "KORVA MQ2 ", 1, 0, true},
        {reply(1, 0), "No Instrument ", 0, -2, true},
        {reply(2, 1), "KORVA MQ1 Analyzer ", 2, 1, true},
        {reply(700, 35), "KORVA MQ7 Analyzer ", 7, 35, true},
        {reply(2, 40), "KORVA MQ8 Analyzer ", 3, 40, true},
        {reply(2, 100), "KORVA Audiometer ", 4, 100, true},
        {reply(2, 102), "KORVA Audiometer ", 5, 102, true},
        {reply(2, 135), "KORVA VORP Audiometer ", 11, 135, true},
        {reply(2, 7000, 0), "KORVA MQ3 Analyzer ", 9, 7000, true},
        {reply(2, 7000, 8000), "KORVA MQ4 Analyzer ", 10, 8000, true},
        {reply(3, 108), "No instrument ", 0, -2, false},
    };
    for (const auto& c : cases) {
        const auto l = link::finderLabel(c.r);
        EXPECT_EQ(l.label, c.label) << c.r.type;
        EXPECT_EQ(l.index, c.index) << c.r.type;
        // An empty type is turned into -2, which no row uses as a real type, so it cannot be
        // confused with type 0.
        EXPECT_EQ(l.type.value_or(-2), c.type) << c.r.type;
        EXPECT_EQ(l.named, c.named) << c.r.type;
    }
}

// The sign is part of the code: 4 and -1 have texts of their own, while 1 falls to the generic
// one.
TEST(ResultTexts, DriverCodes) {
    const std::string generic = "KORVA comunication driver generic error.";
    EXPECT_EQ(link::commErrorText(0), "");
    EXPECT_EQ(link::commErrorText(4), "KORVA comunication driver is busy.");
    EXPECT_EQ(link::commErrorText(-1), "KORVA comunication driver action canceled.");
    EXPECT_EQ(link::commErrorText(-9010), "KORVA comunication no poll.");
    EXPECT_EQ(link::commErrorText(-9023), "KORVA comunication NAK response.");
    EXPECT_EQ(link::commErrorText(-9999), "KORVA comunication invalid packet format.");
    EXPECT_EQ(link::commErrorText(9012), "Vost com port is in bootloader.");
    EXPECT_EQ(link::commErrorText(9101), "Vost com baudrate is not valid.");
    // The refusal codes of the port search, 9500, 9501 and 9503, have no text here and get the
    // generic one, as do the near neighbours of named codes such as 9009.
    for (int32_t code : {-1000, -9005, 9009, 9500, 9501, 9503, 1, 70000}) EXPECT_EQ(link::commErrorText(code), generic) << code;
}

TEST(ResultTexts, ModelNames) {
    struct Case {
        int16_t type;
        const char* name;
    };
    // Type 8000 is the value that machineTypeOf makes from type 7000 with sub-model 8000, so the
    // names expect a decoded type. Type 1 is unknown here, although the finder labels it.
    const Case cases[] = {{0, "KORVA MQ2"}, {35, "KORVA MQ7"}, {40, "KORVA MQ8"}, {100, "KORVA Audiometer"},
                          {102, "KORVA Audiometer"}, {135, "KORVA VORP Audiometer"}, {7000, "KORVA MQ3"},
                          {8000, "KORVA MQ4"}, {1, "Unknown"}, {101, "Unknown"}, {108, "Unknown"}, {-1, "Unknown"}};
    for (const auto& c : cases) EXPECT_EQ(link::modelNameFromMachineType(c.type), c.name) << c.type;
}

// The result is 0 for a status that ends the retries and -1 for one that does not, so using it as
// a truth value would turn the meaning round. The sign counts here too: 9003 ends them and -9003
// does not.
TEST(ResultTexts, ReplyStatusThatEndsTheRetries) {
    for (int32_t code : {0, -1000, -1001, 9000, 9001, 9002, 9003, 9011, 9012}) EXPECT_EQ(link::isReplyStatusOk(code), 0) << code;
    for (int32_t code : {-9003, -9010, -9020, -9023, 4, -1, 9004}) EXPECT_EQ(link::isReplyStatusOk(code), -1) << code;
}

TEST(Mq7Tables, OutputDevicesAndWantedCurves) {
    EXPECT_EQ(link::mq7OutputDeviceName(1), "Speaker");
    EXPECT_EQ(link::mq7OutputDeviceName(2), "One insert earphone");
    EXPECT_EQ(link::mq7OutputDeviceName(3), "Two insert earphones");
    EXPECT_EQ(link::mq7OutputDeviceName(5), "TDH39");
    // Number 4 is a gap between two named devices, so the lookup cannot be a plain range check.
    EXPECT_EQ(link::mq7OutputDeviceName(4), "Unknown device");
    EXPECT_EQ(link::mq7OutputDeviceName(-32768), "Unknown device");
    // Indexed by the type: 0 wants curve 1, 1 wants curve 2, and types 2 to 5 give 0.
    const int16_t wanted[] = {1, 2, 0, 0, 0, 0};
    for (int16_t type = 0; type < 6; ++type) EXPECT_EQ(link::mq7WantedCurve(type), wanted[type]) << type;
}

} // namespace
