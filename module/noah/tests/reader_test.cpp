/*
 * Exercises READAud200_fromNOAH and READAud100_fromNOAH from a stored action to the decoded
 * record, the private data flag, the message box, the busy pointer and the trace log. Most tests
 * prepare an unset record, store an action with numbered words and compare all these outcomes
 * after one call. The line counts of the log serve as a measure of how far a read came. The later
 * groups compare whole logs by digest, vary the length of the public array, and put other things
 * in the log file's place.
 */
#include "fixture.h"

#include "host/error_report.h"
#include "ui/message_box.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace zam::noahdata {
namespace {

using testing::NoahReaderTest;
using testing::numberedWords;
using testing::readLines;
using testing::toBytes;

noah::ByteArray public200(std::size_t bytes = kPublicBytes200) {
    // Word w holds w + 1, so the last of the 18064 words holds 18064. A size beyond these words is
    // filled up with 0x11, and a smaller one cuts them off.
    auto b = toBytes(numberedWords(18064, 1));
    b.resize(bytes, 0x11);
    return b;
}

class Read200 : public NoahReaderTest {
protected:
    // Built after the base class constructor has run, which matters because initAudioSession200
    // copies from the initConditions that this constructor fills.
    std::unique_ptr<TAudioSession200> record = [] {
        auto r = std::make_unique<TAudioSession200>();
        initAudioSession200(*r);
        return r;
    }();

    std::string reportFor(const std::string& description, int number) const {
        // Descriptions that end in a full stop get a second one from this format: "Action not
        // specified." with number 1 gives "Action not specified.. 1" before the line that names
        // the log.
        return "READAud200_fromNOAH_ERROR: " + description + ". " + std::to_string(number) + "\nSee " + logPath() +
               " for additional details.";
    }
};

// ---- Validation: each failed check is reported with number 1 and changes nothing.

struct Invalid {
    const char* name;
    // A function rather than a finished action, because the parameters are created before any test
    // runs, while storing an action needs the store of the running fixture.
    std::function<std::shared_ptr<noah::Action>(NoahReaderTest&)> action;
    const char* description;
    std::size_t logLines;  // lines before the redirection line
};

class Read200Validation : public Read200, public ::testing::WithParamInterface<Invalid> {
public:
    std::shared_ptr<noah::Action> make(noah::ActionRecord r) { return stored(r); }
};

// A failing check has to leave the record and the private data flag alone, yet still pop the busy
// pointer, show one box and close the log with the redirection line.
TEST_P(Read200Validation, FailsWithTheReportAndLeavesTheRecord) {
    const Invalid& c = GetParam();
    // Set to true because a read that got further would clear it; with false, an early reset would
    // go unnoticed.
    privateDataFound = true;
    host::PushBusyPointer();
    const TAudioSession200 before = *record;
    auto act = c.action(*this);

    EXPECT_FALSE(READAud200_fromNOAH(*record, act, false));
    EXPECT_TRUE(*record == before);
    EXPECT_TRUE(privateDataFound);  // untouched by a read that fails this early
    // The single push brought the depth to 0, so -1 means that the failing read popped exactly one
    // level.
    EXPECT_EQ(host::PointerDepth(), -1);
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, reportFor(c.description, 1));
    EXPECT_EQ(ui.messages().shown[0].caption, host::moduleTitle);
    EXPECT_EQ(ui.messages().shown[0].style, ui::mb::OKOnly);
    const auto lines = log();
    ASSERT_EQ(lines.size(), c.logLines + 1);
    EXPECT_EQ(lines.back(), "Redirected to READAud200_fromNOAH_ERROR 1");
}

// The cases follow the order of the checks. Every check passed adds one line to the two initial
// ones, so a missing action leaves 2 lines, a missing code 3, a wrong code 4, a wrong format 5 and
// missing public data 6.
INSTANTIATE_TEST_SUITE_P(
    Checks, Read200Validation,
    ::testing::Values(
        Invalid{"NoAction", [](NoahReaderTest&) { return nullptr; }, "Action not specified.", 2},
        Invalid{"NoDataType",
                [](NoahReaderTest& t) {
                    auto r = NoahReaderTest::audiogram(200, public200());
                    // Without a code the fetched action has no data type at all, which is a
                    // different failure from a code other than 1.
                    r.code.reset();
                    return t.stored(r);
                },
                "Data Type of Action not specified.", 3},
        Invalid{"NotAnAudiogram",
                [](NoahReaderTest& t) {
                    auto r = NoahReaderTest::audiogram(200, public200());
                    r.code = 2;
                    return t.stored(r);
                },
                "Data Type of Action not Audiogram.", 4},
        Invalid{"Format100",
                [](NoahReaderTest& t) {
                    return t.stored(NoahReaderTest::audiogram(100, public200()));
                },
                "Format of Data Type of Action not AUD200.", 5},
        Invalid{"NoPublicData",
                [](NoahReaderTest& t) {
                    auto r = NoahReaderTest::audiogram(200, {});
                    r.publicData.reset();
                    return t.stored(r);
                },
                "Public Data of Action not a byte array.", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Private data: version, creator and length decide what is read.

struct Private {
    // The flags found, speechograms and recd state which blocks the read must reach, not that all
    // their words were present: a short array ends earlier and leaves the rest unset.
    const char* name;
    std::int16_t version;
    bool ownCreator;
    bool publicOnly;
    std::size_t bytes;
    bool found;
    bool speechograms;
    bool recd;
    std::size_t logLines;
};

class Read200Private : public Read200, public ::testing::WithParamInterface<Private> {};

TEST_P(Read200Private, ReadsWhatTheVersionCovers) {
    const Private& c = GetParam();
    // Values start at 1000, so a private word cannot be mistaken for zero or for the unset mark.
    // One word more than the size needs is made, so that the resize only ever cuts, also for an
    // odd number of bytes.
    auto words = numberedWords(c.bytes / 2 + 1, 1000);
    auto bytes = toBytes(words);
    bytes.resize(c.bytes);
    auto act = stored(audiogram(200, public200(), bytes, c.version, c.ownCreator ? kModule : kModule + 1));

    ASSERT_TRUE(READAud200_fromNOAH(*record, act, c.publicOnly));
    EXPECT_EQ(privateDataFound, c.found);
    const auto& p = record->KORVAPrivateDATA;
    // Half a word at the end does not count, nor do words past 753. 1505 bytes give 752 words,
    // 1507 give 753, and 2000 are limited to 753.
    const std::size_t wordsRead = std::min<std::size_t>(c.bytes / 2, 753);
    auto expectWord = [&](int w, int actual) {
        // For the 1000 bytes of the Short case 500 words are read: word 487 must be 1487, while
        // 647 and 687 stay unset although version 3 covers them.
        const int expected = (c.found && static_cast<std::size_t>(w) < wordsRead) ? 1000 + w : kUnsetWord;
        EXPECT_EQ(actual, expected) << "private word " << w;
    };
    expectWord(0, p.generalSettings.audiometerInputL);
    if (c.found)
        expectWord(487, p.speechSettings.DiscrNoise[1]);
    else
        EXPECT_EQ(p.speechSettings.DiscrNoise[1], 0);  // speech settings are not part of the unset state
    if (c.speechograms)
        expectWord(647, p.speechogram[3].speechData[7].Words);
    else
        EXPECT_EQ(p.speechogram[3].speechData[7].Words, kUnsetWord);
    if (c.recd)
        expectWord(687, p.REDD[1].vals[9]);
    else
        EXPECT_EQ(p.REDD[1].vals[9], kUnsetWord);
    EXPECT_EQ(log().size(), c.logLines);
    EXPECT_TRUE(ui.messages().shown.empty());
}

// The public part accounts for 3640 log lines and version 1 adds 35. Version 2 adds 72, and
// version 3 ends at the same 3712. The unknown versions 0 and 4, another creator and a public-only
// read stay at 3640, yet they succeed without a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, Read200Private,
    ::testing::Values(Private{"Version0", 0, true, false, 1506, false, false, false, 3640},
                      Private{"Version1", 1, true, false, 1506, true, false, false, 3640 + 35},
                      Private{"Version2", 2, true, false, 1506, true, true, false, 3640 + 72},
                      Private{"Version3", 3, true, false, 1506, true, true, true, 3712},
                      Private{"Version4", 4, true, false, 1506, false, false, false, 3640},
                      Private{"OtherModule", 3, false, false, 1506, false, false, false, 3640},
                      Private{"PublicOnly", 3, true, true, 1506, false, false, false, 3640},
                      Private{"Short", 3, true, false, 1000, true, true, true, 3712},
                      Private{"Long", 3, true, false, 2000, true, true, true, 3712},
                      Private{"Odd", 3, true, false, 1505, true, true, true, 3712},
                      Private{"LongAndOdd", 3, true, false, 1507, true, true, true, 3712}),
    [](const auto& info) { return std::string(info.param.name); });

// An unreadable creator counts as a foreign one: the public read still succeeds and the private
// fields stay unset.
TEST_F(Read200, ACreatorThatCannotBeReadSkipsThePrivatePart) {
    auto act = stored(audiogram(200, public200(), toBytes(numberedWords(753)), 3));
    server.hooks().failReadCreator = true;
    EXPECT_TRUE(READAud200_fromNOAH(*record, act, false));
    EXPECT_FALSE(privateDataFound);
    EXPECT_EQ(record->KORVAPrivateDATA.generalSettings.audiometerInputL, kUnsetWord);
}

// A version and creator that promise private data commit the reader to reading it, so its absence
// is an error and not a skipped part.
TEST_F(Read200, MissingPrivateDataOfOurOwnFailsTheRead) {
    auto act = stored(audiogram(200, public200(), std::nullopt, 3));
    EXPECT_FALSE(READAud200_fromNOAH(*record, act, false));
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, reportFor("Type mismatch", 13));
    // The public part is decoded before the private one, and a later failure does not roll it
    // back.
    EXPECT_EQ(record->toneAvgCalcValues.rightEar2, 18064);  // the public part stays decoded
}

// ---- Trace log.

TEST_F(Read200, TheLogTracesEveryStepAndIsRewrittenByEachRead) {
    // The old content is longer than the new log, so any of it left behind the last line would
    // spoil the line count and the end.
    std::ofstream(dir / "KorvaNoah.Log") << std::string(500000, 'x');
    host::PushBusyPointer();
    host::PushBusyPointer();
    auto act = stored(audiogram(200, public200(), toBytes(numberedWords(753)), 3));
    ASSERT_TRUE(READAud200_fromNOAH(*record, act, false));
    // Two pushes made the depth 1; the read takes away one of them and leaves the other to its
    // owner.
    EXPECT_EQ(host::PointerDepth(), 0);  // one level popped

    const auto lines = log();
    ASSERT_EQ(lines.size(), 3712u);
    EXPECT_EQ(lines.front(), "Initializing READAud200_fromNOAH");
    EXPECT_EQ(lines.back(), "READAud200_fromNOAH: normal end of job");
    const std::vector<std::string> head(lines.begin(), lines.begin() + 25);
    // The first curve point starts behind the condition, at word 103, which holds 104 in this
    // array. That is why ind3 is 103 and .Freq1 is 104.
    const std::vector<std::string> expected = {
        "Initializing READAud200_fromNOAH",
        "Initializing parameter validation",
        "Validated Act",
        "Validated Act.DataType",
        "Validated Act.DataType.code",
        "Validated Act.DataType.Format",
        "Validated Act.PublicData",
        "checked Act.DataType.code = 1",
        "checked Act.DataType.Format = 200",
        "Redimentioned pArray",
        "assigned Act.PublicData to pArray",
        "entering loop step 2 on i",
        "end: loop step 2 on i",
        "start: loop numToneTHRAudiogram on i",
        "i = 0",
        "ind2 = 0",
        "calling ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit,  0)",
        "returned from ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit,  102)",
        "start: loop numTHRPoints on k",
        "k = 0",
        "ind3 = 103",
        ".Freq1 = 104",
        ".Intensity1 = 105",
        ".Freq2 = 106",
        ".Intensity2 = 107",
    };
    EXPECT_EQ(head, expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "session.toneAvgCalcValues.rightEar2 = 18064"), lines.end());
    // After the last value the index stands at 18064, one past the last word, 18063.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ind3 = 18064"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), ".audiometerInputL = 0"), lines.end());

    // A second read replaces the log.
    auto plain = stored(audiogram(200, public200()));
    ASSERT_TRUE(READAud200_fromNOAH(*record, plain, true));
    const auto again = log();
    // The read stopped at the public part, so its log is 72 lines shorter than the one before;
    // lines left over from the first read would show in the count.
    ASSERT_EQ(again.size(), 3640u);
    EXPECT_EQ(again[again.size() - 2], "initiating private data check...");
}

// A number that is not negative is logged with a blank where the sign would stand, as in ".Freq1 =
// 104", and a minus takes the place of that blank.
TEST_F(Read200, NegativeValuesAreLoggedWithTheirSignAndNoBlank) {
    auto words = numberedWords(18064, 1);
    words[103] = -32767;
    auto act = stored(audiogram(200, toBytes(words)));
    ASSERT_TRUE(READAud200_fromNOAH(*record, act, true));
    // Index 21 is the first value of the first curve point, directly after the line for ind3; word
    // 103 supplies it.
    EXPECT_EQ(log().at(21), ".Freq1 =-32767");
}

TEST_F(Read200, TheErrorReportNamesTheLogsRealPath) {
    // A null action is the shortest way to a report, since it fails at the first check.
    EXPECT_FALSE(READAud200_fromNOAH(*record, nullptr, false));
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_NE(ui.messages().shown[0].text.find("See " + logPath()), std::string::npos);
    EXPECT_EQ(ui.messages().shown[0].text.find("C:\\"), std::string::npos);
}

TEST_F(Read200, MinusExtremesSurviveTheAverages) {
    auto words = numberedWords(18064, 1);
    // Word 18060 is the first of the four averages at the end of the array. The lowest 16-bit
    // value must arrive with its sign.
    words[18060] = -32768;
    auto act = stored(audiogram(200, toBytes(words)));
    ASSERT_TRUE(READAud200_fromNOAH(*record, act, true));
    EXPECT_EQ(static_cast<std::int32_t>(record->toneAvgCalcValues.leftEar1), -32768);
}

// ---- Format 100.

class Read100 : public NoahReaderTest {
protected:
    // As in Read200, this runs after the base class has filled initConditions, which
    // initAudioSession100 needs.
    std::unique_ptr<TAudioSession100> record = [] {
        auto r = std::make_unique<TAudioSession100>();
        initAudioSession100(*r);
        return r;
    }();
};

TEST_F(Read100, AFormat200ActionIsRefused) {
    auto act = stored(audiogram(200, public200()));
    EXPECT_FALSE(READAud100_fromNOAH(*record, act));
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, "READAud100_fromNOAH_ERROR: Format of Data Type of Action not AUD200.. 1\nSee " +
                                               logPath() + " for additional details.");
    // Two initial lines and three passed checks make 5, and the redirection line is the sixth; the
    // reader stopped at the format.
    EXPECT_EQ(log().size(), 6u);
}

TEST_F(Read100, TheLogHasALineForEveryStep) {
    auto act = stored(audiogram(100, toBytes(numberedWords(9736, 1))));
    host::PushBusyPointer();
    ASSERT_TRUE(READAud100_fromNOAH(*record, act));
    EXPECT_EQ(host::PointerDepth(), -1);
    const auto lines = log();
    ASSERT_EQ(lines.size(), 1460u);
    EXPECT_EQ(lines.front(), "Initializing READAud100_fromNOAH");
    // The log has no blank of its own in "Data16Bit,  0": the second one is the place of the sign.
    // The call gets index 0 and returns 33, the last word of the 34-word condition.
    EXPECT_EQ(lines[16], "calling ReadMeasCondAUD100(session.ToneTHRAudiogram(i).measCond, Data16Bit,  0)");
    EXPECT_EQ(lines[17], "returned from ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit,  33)");
    const auto mcl = std::find(lines.begin(), lines.end(), "start: loop numToneMCLAudiogram on i");
    ASSERT_NE(mcl, lines.end());
    // The threshold group runs from its start line to the line naming the next group's first word.
    EXPECT_EQ(mcl - (lines.begin() + 13), 1047);
    EXPECT_EQ(*(mcl - 1), "ind1 = 924");
    // One past the last word, 9735: the groups used up the array completely.
    EXPECT_EQ(lines[lines.size() - 3], "ind1 = 9736");
    EXPECT_EQ(lines[lines.size() - 2], "return value set to True");
    EXPECT_EQ(lines.back(), "READAud100_fromNOAH: normal end of job");
}

// ---- The whole log, byte for byte.

// Words of every magnitude and sign (zero, -32768 and 32767 among them), so that each logged
// value shows its blank or minus sign and its digits.
std::vector<std::int16_t> scatteredWords(std::size_t count) {
    std::vector<std::int16_t> w(count);
    // The factor is odd, so the low 16 bits do not repeat within the first 65536 words. The values
    // spread over the whole range, and about half of them become negative in the conversion.
    for (std::size_t i = 0; i < count; ++i) w[i] = static_cast<std::int16_t>((i * 40503u + 12345u) & 0xFFFFu);
    // Sets three edge values by position. For 18064 words they land on 6021, 9032 and 18063, so
    // the largest value is also the last one read.
    w[count / 3] = 0, w[count / 2] = -32768, w[count - 1] = 32767;
    return w;
}

// The log's bytes folded into one number (64-bit FNV-1a), which a change of any byte alters.
std::uint64_t digestOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t h = 14695981039346656037ull;
    // The byte must be made unsigned first: a negative char would be extended with ones and change
    // the upper bits of h as well. The product wraps at 64 bits, as the algorithm intends.
    for (char c; in.get(c);) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

struct WholeLog {
    const char* name;
    std::int16_t format;
    std::size_t publicWords;
    std::int16_t privateVersion;  // 0: no private array
    bool publicOnly;
    // Size and digest go together: the size hints at how much of the trace differs, the digest
    // finds a change that keeps the length. Any intended change of a log text needs new values for
    // both.
    std::uintmax_t bytes;
    std::uint64_t digest;
};

// GoogleTest finds this by the type's namespace and uses it to print the parameter; without it the
// raw bytes of the struct would appear in the output.
void PrintTo(const WholeLog& c, std::ostream* os) { *os << c.name; }

class WholeLogs : public NoahReaderTest, public ::testing::WithParamInterface<WholeLog> {};

TEST_P(WholeLogs, HoldTheTraceOfTheirReadByteForByte) {
    const WholeLog& c = GetParam();
    // Longer than the largest expected log of 71663 bytes, so the size check fails unless the old
    // content is cut off.
    std::ofstream(dir / "KorvaNoah.Log") << std::string(200000, 'x');
    // Version 0 stands for no private array at all, which the store receives as nullopt.
    auto prv = c.privateVersion ? std::optional(toBytes(scatteredWords(753))) : std::nullopt;
    auto act = stored(audiogram(c.format, toBytes(scatteredWords(c.publicWords)), prv, c.privateVersion));
    host::PushBusyPointer();
    if (c.format == 200) {
        auto r = std::make_unique<TAudioSession200>();
        initAudioSession200(*r);
        // The result is ignored on purpose, because the case with the short array is meant to fail
        // and its log is compared like the others.
        READAud200_fromNOAH(*r, act, c.publicOnly);
    } else {
        auto r = std::make_unique<TAudioSession100>();
        initAudioSession100(*r);
        READAud100_fromNOAH(*r, act);
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "KorvaNoah.Log"), c.bytes);
    EXPECT_EQ(digestOf(dir / "KorvaNoah.Log"), c.digest);
}

// The public-only case stores a version 3 array too, and its log is still shorter than that of
// version 1, as the private part is not traced. The array with 18063 words lacks one word and
// leaves just 387 bytes, since its read ends before the first audiogram.
INSTANTIATE_TEST_SUITE_P(
    Reads, WholeLogs,
    ::testing::Values(WholeLog{"Format200WithPrivateVersion3", 200, 18064, 3, false, 71663, 0x15cba2f27d22865aull},
                      WholeLog{"Format200WithPrivateVersion1", 200, 18064, 1, false, 71219, 0xbc1386a29347b4aeull},
                      WholeLog{"Format200PublicOnly", 200, 18064, 3, true, 70451, 0x94075eb537a8809dull},
                      WholeLog{"Format200ShortPublicArray", 200, 18063, 0, false, 387, 0x3375cea3d25fdfb1ull},
                      WholeLog{"Format100", 100, 9736, 0, false, 30101, 0x35ce990d3a481213ull}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Both readers: the public array's length, and a log that cannot be written.

// One read of public data of `bytes` bytes (word w holds w + 1, then filler) by the format's
// reader: its result and the last field it decodes.
struct PublicRead {
    bool ok;
    int lastField;
};

// Lets one test body run against either reader by choosing record type, reader and expected length
// from the format number.
class BothReaders : public NoahReaderTest {
protected:
    static std::size_t wordsOf(std::int16_t format) { return format == 200 ? 18064 : 9736; }
    static std::string procedure(std::int16_t format) {
        return format == 200 ? "READAud200_fromNOAH" : "READAud100_fromNOAH";
    }
    PublicRead read(std::int16_t format, std::size_t bytes) {
        // The numbered words are always complete first; the resize then cuts them or adds filler
        // bytes, so word w holds w + 1 as far as the array goes.
        auto data = toBytes(numberedWords(wordsOf(format), 1));
        data.resize(bytes, 0x11);
        auto act = stored(audiogram(format, data));
        if (format == 200) {
            auto r = std::make_unique<TAudioSession200>();
            initAudioSession200(*r);
            const bool ok = READAud200_fromNOAH(*r, act, true);
            // Still unset after a failed read means that the length was found too small before any
            // value was stored.
            untouched = r->ToneTHRAudiogram[0].measCond == initConditions.measCond;
            return {ok, r->toneAvgCalcValues.rightEar2};
        }
        auto r = std::make_unique<TAudioSession100>();
        initAudioSession100(*r);
        const bool ok = READAud100_fromNOAH(*r, act);
        untouched = true;
        return {ok, r->SpeechUCLAudiogram[11].curve[0].Words};
    }
    bool untouched = false; // the first audiogram kept its unset condition
};

struct Length {
    const char* name;
    std::int16_t format;
    std::size_t bytes;
    bool ok;
    // Format 200 clears the flag on a good read but leaves it true when the array is too short.
    // Format 100 has it false in both cases.
    bool privateFoundAfter; // the private flag once the read is over (it starts true)
};

void PrintTo(const Length& c, std::ostream* os) { *os << c.name; }

class PublicLength : public BothReaders, public ::testing::WithParamInterface<Length> {};

TEST_P(PublicLength, MustReachTheLastWordAndIgnoresTheRest) {
    const Length& c = GetParam();
    // Starts as true so that a read which clears the flag can be told from one that leaves it.
    privateDataFound = true;
    const PublicRead r = read(c.format, c.bytes);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(privateDataFound, c.privateFoundAfter);
    if (c.ok) {
        // The last word of the array holds its own index plus 1, which is the word count: 18064 or
        // 9736.
        EXPECT_EQ(r.lastField, static_cast<int>(wordsOf(c.format)));
        EXPECT_TRUE(ui.messages().shown.empty());
        return;
    }
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, procedure(c.format) + "_ERROR: Subscript out of range. 9\nSee " + logPath() +
                                               " for additional details.");
    // The box carries the error number 9, while the log's closing line ends in 1 for this error as
    // it does for a failed check.
    EXPECT_EQ(log().back(), "Redirected to " + procedure(c.format) + "_ERROR 1");
    // Nothing was decoded: the failure comes before the first audiogram.
    EXPECT_TRUE(untouched);
    if (c.format == 200) {
        // The line after the byte loop, "end: loop step 2 on i", is missing, so the short array
        // was noticed while bytes were being joined into words.
        EXPECT_EQ(log().at(log().size() - 2), "entering loop step 2 on i");
    }
}

// The exact sizes are 2 * 18064 = 36128 and 2 * 9736 = 19472 bytes. One byte less is already too
// short, since the last word needs both of its bytes, while extra bytes are ignored.
INSTANTIATE_TEST_SUITE_P(Sizes, PublicLength,
                         ::testing::Values(Length{"Format200OneWordShort", 200, 36126, false, true},
                                           Length{"Format200HalfAWordShort", 200, 36127, false, true},
                                           Length{"Format200Exact", 200, 36128, true, false},
                                           Length{"Format200Longer", 200, 40000, true, false},
                                           Length{"Format100OneWordShort", 100, 19470, false, false},
                                           Length{"Format100Exact", 100, 19472, true, false},
                                           Length{"Format100Longer", 100, 20000, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnwritableLog : public BothReaders, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(UnwritableLog, DoesNotFailTheRead) {
    // Nothing can be created in a folder that does not exist. The fixture's destructor unsets the
    // variable, so the next test is not affected.
    setenv("ZAM_HOME", (dir / "no such folder").c_str(), 1);
    // The trace is an aid and not part of the result: the read has to succeed without it, show no
    // message and not create the folder.
    EXPECT_TRUE(read(GetParam(), 2 * wordsOf(GetParam())).ok);
    EXPECT_TRUE(ui.messages().shown.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder"));
}

INSTANTIATE_TEST_SUITE_P(Formats, UnwritableLog, ::testing::Values(200, 100),
                         [](const auto& info) { return "Format" + std::to_string(info.param); });

// The log is written over in place; whatever else stands at its name is replaced by a log of
// its own, never written through, and never waited on.
struct AtTheLogsName {
    const char* name;
    // Gets the path of the log and that of a second file, which holds "kept" at that moment, and
    // puts the case's kind of file in the log's place.
    std::function<void(const std::filesystem::path& log, const std::filesystem::path& other)> make;
};

void PrintTo(const AtTheLogsName& c, std::ostream* os) { *os << c.name; }

class LogsName : public BothReaders, public ::testing::WithParamInterface<AtTheLogsName> {};

TEST_P(LogsName, IsReplacedByTheLogAlone) {
    const auto log = dir / "KorvaNoah.Log", other = dir / "other.txt";
    // Made before any read, and again after a read whose log file the reader may still hold.
    for (bool afterARead : {false, true}) {
        SCOPED_TRACE(afterARead ? "after a read" : "before the first read");
        // Rewritten in each round, as a case may have removed or linked this file in the round
        // before.
        std::ofstream(other) << "kept";
        GetParam().make(log, other);
        ASSERT_TRUE(read(200, 2 * wordsOf(200)).ok);
        // symlink_status looks at the entry itself; the plain status would follow a link and call
        // its target a regular file.
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(log)));  // else reading it may wait
        // A count of 2 would mean that the log still shares its content with another name.
        EXPECT_EQ(std::filesystem::hard_link_count(log), 1u);
        // The local path named log hides the fixture's method, hence the explicit this.
        const auto lines = this->log();
        ASSERT_EQ(lines.size(), 3640u);
        EXPECT_EQ(lines.back(), "READAud200_fromNOAH: normal end of job");
        // The second file was written without a line end, so readLines adds its mark. Any trace
        // written through a link would appear here.
        EXPECT_EQ(readLines(other), std::vector<std::string>{"kept<no CR LF>"});
    }
}

// A log that is not there is no error for remove, which the first round relies on, as no read has
// made one yet.
void removed(const std::filesystem::path& log) { std::filesystem::remove(log); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, LogsName,
    ::testing::Values(
        AtTheLogsName{"ALinkToAnotherFile",
                      [](const auto& log, const auto& other) {
                          removed(log);
                          // Opening the log by name would follow this link and overwrite the other
                          // file.
                          std::filesystem::create_symlink(other, log);
                      }},
        AtTheLogsName{"ASecondNameOfAnotherFile",
                      [](const auto& log, const auto& other) {
                          removed(log);
                          // Here both names lead to one file, so even a regular file at the log's
                          // name may not be written in place.
                          std::filesystem::create_hard_link(other, log);
                      }},
        AtTheLogsName{"TheLogGivenASecondName",
                      [](const auto& log, const auto& other) {
                          std::ofstream(log) << "kept";  // in place: the same file as the last log's
                          // The other name has to be free, because create_hard_link does not
                          // replace an existing file.
                          removed(other);
                          std::filesystem::create_hard_link(log, other);
                      }},
        AtTheLogsName{"AReadOnlyLog",
                      [](const auto& log, const auto&) {
                          removed(log);
                          // Filled before the write permission is taken away, and with long
                          // content, so that remains of it would show in the line count.
                          std::ofstream(log) << std::string(100000, 'x');
                          ::chmod(log.c_str(), 0444);
                      }},
        AtTheLogsName{"APipe",
                      [](const auto& log, const auto&) {
                          removed(log);
                          // Opening a pipe for writing normally waits for a reader, which would
                          // hang the test. A failed assertion here leaves this lambda but not the
                          // test that called it.
                          ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
                      }},
        AtTheLogsName{"ALongerFileMovedInto",
                      [](const auto& log, const auto& other) {
                          const auto longer = other.parent_path() / "longer.txt";
                          std::ofstream(longer) << std::string(100000, 'x');
                          // The rename puts a different file under the log's name in one step,
                          // without the name ever being absent.
                          std::filesystem::rename(longer, log);
                      }},
        AtTheLogsName{"ItselfMadeLonger",
                      [](const auto& log, const auto&) {
                          // This stays the same file, only longer than the last read left it, so
                          // the reader must cut it back and not just write from the start.
                          std::ofstream(log, std::ios::app) << std::string(100000, 'x');
                      }},
        AtTheLogsName{"NothingAnyMore", [](const auto& log, const auto&) { removed(log); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zam::noahdata
