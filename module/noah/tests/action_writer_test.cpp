// The action writer: the arrays against the word tables of the format (encoded in the
// fixture, never by the writer), the action's properties, and the failures it reports.
#include "convert_fixture.h"

#include "noahdata/action_writer.h"

#include "bytes/bytes.h"

namespace zam::noahdata::testing {
namespace {

// Pairs the bytes low byte first, so {5, 0} gives 5. A last odd byte would be dropped, which is
// why the tests check the array sizes as well.
std::vector<std::int16_t> wordsOfBytes(const noah::ByteArray& b) {
    std::vector<std::int16_t> w(b.size() / 2);
    for (std::size_t i = 0; i < w.size(); ++i) bytes::byteToInt(w[i], b[2 * i], b[2 * i + 1]);
    return w;
}

class WriterTest : public ConvertTest {
public:
    // A converted session with points and texts everywhere the converters write.
    void fillConverted() {
        // The entries are spread over different ears, rows and kinds of field, with distinct
        // values, so that a swapped index or a shifted group shows up as a wrong word.
        session.acThresholdText[0][2] = "35";
        session.acMaskingLevel[0][2] = 50;
        session.bcThresholdText[1][4] = "*60";
        session.uclText[0][6] = "95";
        session.aidedText[2][3] = "20";
        session.srtUnaided[0].level = 40;
        session.discriminationTest1[1].level = 65;
        session.discriminationTest1[1].score = 84;
        session.earNotes[0] = "notes of the right ear";
        session.speechogram[2][3].correctWords = 17;
        realEar.RECDValues[1][5] = 7;
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(save());
    }
    // Reads the record from the store rather than from the action object that was written, so the
    // checks see what was really stored.
    noah::ActionRecord readBack(std::int32_t number) {
        reopen();
        return server->store().readAction(kClient, sessionNumber, number);
    }
    // Both callers run reopen() first, as the lookup starts from the server's current client.
    std::shared_ptr<noah::Action> storedAction(std::int32_t number) {
        return server->currentClient()->sessions()->item(1)->actions()->item(number);
    }
};

// Sets fields in groups that save() does not fill, then compares the writer's words one by one
// with a table built without the writer.
TEST_F(WriterTest, ArraysFollowTheWordTablesAndLeaveTheUnusedGroupsZero) {
    fillConverted();
    // Points in the groups that the format carries but the module never writes.
    record200->ABLBAudiogram[0].curve[3].Intensity1 = 44;
    record200->StengerAudiogram[0].measCond.SignalType1 = st_Tone;
    record200->DecayAudiogram[1].curve[49].EndTimeSec = 9;
    record200->DLIAudiogram[0].measCond.lenTransDescr = 3;
    record200->toneNotes.lenMakeModel = 5;
    record200->speechNotes.TestReliability[40] = 77;
    record200->toneAvgCalcValues = {pta_500, pta_1000, pta_2000, pta_4000};

    const auto publicBytes = publicBytes200(*record200);
    const auto privateBytes = privateBytes200(record200->KORVAPrivateDATA);
    ASSERT_EQ(publicBytes.size(), 36128u);
    ASSERT_EQ(privateBytes.size(), 1506u);
    const auto words = wordsOfBytes(publicBytes);

    PublicWords expected = PublicWords::of(*record200);
    // These 3622 words must be zero although several fields were set in the record above, which
    // shows that the writer skips the groups instead of copying them.
    for (std::size_t w = 6690; w <= 10311; ++w) expected.w[w] = 0;
    expected.w[17656] = 5;              // toneNotes.lenMakeModel
    // This is word 18059, the last one before the four average values.
    expected.w[17858 + 201] = 77;       // speechNotes.TestReliability(40)
    expected.w[18060] = pta_500, expected.w[18061] = pta_1000;  // leftEar1, leftEar2
    expected.w[18062] = pta_2000, expected.w[18063] = pta_4000; // rightEar1, rightEar2
    // Comparing word by word lets a failure name the first position that differs. The 36128 bytes
    // make 18064 words, so the last index is 18063, the fourth average value.
    for (std::size_t w = 0; w < words.size(); ++w) ASSERT_EQ(words[w], expected.w[w]) << "word " << w;
    EXPECT_EQ(wordsOfBytes(privateBytes), PrivateWords::of(record200->KORVAPrivateDATA).w);
    // Word i is bytes 2i, 2i+1, little-endian.
    EXPECT_EQ(publicBytes[2 * 17656], 5);
    // The value 5 fits in the low byte, so the high byte must be 0; swapped bytes would fail here
    // even if wordsOfBytes swapped them too.
    EXPECT_EQ(publicBytes[2 * 17656 + 1], 0);
}

TEST_F(WriterTest, AnUnsetRecordStillGivesFullArrays) {
    initAudioSession200(*record200);
    const auto words = wordsOfBytes(publicBytes200(*record200));
    ASSERT_EQ(words.size(), 18064u);
    EXPECT_EQ(words[0], 1);           // SignalType1 st_NoSignal
    EXPECT_EQ(words[103], kUnsetWord);  // first tone point
    // The unused groups are zero even in an unset record, unlike the tone points, which carry
    // kUnsetWord.
    for (std::size_t w = 6690; w <= 10311; ++w) ASSERT_EQ(words[w], 0) << w;
    EXPECT_EQ(privateBytes200(record200->KORVAPrivateDATA).size(), 1506u);
}

// Writes the same record twice, first into a new action and then over a stored one, and compares
// which properties each write sets.
TEST_F(WriterTest, ANewActionCarriesEveryPropertyAndAnOverwriteOnlyItsData) {
    fillConverted();
    auto action = server->newAction();
    const noah::Date time(std::chrono::seconds(-2209161600LL + 10 * 3600 + 22 * 60 + 33));
    // The action is filled before it is added to the session, so it must take its properties
    // without being stored yet.
    ASSERT_TRUE(WRITEAud200_ToNOAH(*record200, action, false, time));
    server->currentSession();
    server->store().select({kClient, sessionNumber, std::nullopt, std::nullopt});
    server->currentSession()->actions()->add(action);
    EXPECT_EQ(host::PointerDepth(), -1);  // the writer pops nothing it did not push

    auto r = readBack(1);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.format, 200);
    EXPECT_EQ(r.privateVersion, 3);
    EXPECT_EQ(r.time, time);
    EXPECT_EQ(r.date, todayAsActionDate());
    EXPECT_EQ(r.secondDate, todayAsActionDate());
    // A remainder of 0 means that the date carries no time of day; that is kept in the separate
    // time property.
    EXPECT_EQ(r.date.time_since_epoch().count() % 86400, 0);
    EXPECT_EQ(r.actionKind, 52);
    EXPECT_EQ(r.parentNumber, 0);
    EXPECT_EQ(r.creator, kModule);
    EXPECT_EQ(r.description, "Korva Audiometric Measurements ");
    EXPECT_EQ(r.publicData, publicBytes200(*record200));
    EXPECT_EQ(r.privateData, privateBytes200(record200->KORVAPrivateDATA));

    // An action stored with other properties: the overwrite leaves them, but for an older
    // private version, which follows the version-3 private array written over it.
    noah::ActionRecord other = r;
    other.privateVersion = 2;
    other.date = other.secondDate = noah::Date(std::chrono::seconds(86400 * 100));
    other.time = noah::Date(std::chrono::seconds(77));
    other.actionKind = 9;
    other.parentNumber = 4;
    other.description = "x";
    // Ten bytes are far from the real length, so the later comparison proves that the whole array
    // was replaced.
    other.publicData = noah::ByteArray(10, 1);
    server->store().storeAction(kClient, sessionNumber, other);
    reopen();
    // An empty time is passed here, and the check below expects the stored time of 77 seconds to
    // survive it.
    ASSERT_TRUE(WRITEAud200_ToNOAH(*record200, storedAction(2), true, {}));
    const auto o = readBack(2);
    EXPECT_EQ(o.privateVersion, 3);
    EXPECT_EQ(o.date, other.date);
    EXPECT_EQ(o.secondDate, other.secondDate);
    EXPECT_EQ(o.time, other.time);
    EXPECT_EQ(o.parentNumber, 4);
    // Kind and description, stored as 9 and "x", are written again on an overwrite; the dates,
    // time and parent number are not.
    EXPECT_EQ(o.actionKind, 52);
    EXPECT_EQ(o.description, "Korva Audiometric Measurements ");
    EXPECT_EQ(o.publicData, r.publicData);
    EXPECT_EQ(o.privateData, r.privateData);
}

TEST_F(WriterTest, FailuresLeaveTheStoredActionAsItWas) {
    fillConverted();
    noah::ActionRecord before;
    before.code = 1, before.format = 200, before.privateVersion = 3, before.creator = kModule;
    // The arrays have the real lengths but filler bytes of 3 and 4, so even a partly written array
    // would differ from them.
    before.publicData = noah::ByteArray(36128, 3);
    before.privateData = noah::ByteArray(1506, 4);
    before.description = "before";
    server->store().storeAction(kClient, sessionNumber, before);

    struct Case {
        const char* name;
        std::optional<noah::ActionProperty> failing;
        bool overflow;
    };
    // The cases fail at different stages: while the words are made, at the public data, and at the
    // description, when the other properties have already been set. None may leave a trace in the
    // store.
    const Case cases[] = {
        {"a word that does not fit", std::nullopt, true},
        {"the public data", noah::ActionProperty::PublicData, false},
        {"the description, written last", noah::ActionProperty::Description, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        if (c.failing) server->hooks().failWrite = c.failing;
        // A fresh copy for each case keeps the overflowing value of the first one out of the next
        // two.
        TAudioSession200 record = *record200;
        // One more than 32767, the largest value a signed 16-bit word can hold.
        if (c.overflow) record.toneAvgCalcValues.rightEar1 = pta_User3;  // 32768
        // Cleared so that the single message counted below belongs to this case.
        ui.messages().shown.clear();
        EXPECT_FALSE(WRITEAud200_ToNOAH(record, storedAction(1), true, {}));
        ASSERT_EQ(ui.messages().shown.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(ui.messages().shown[0].text.rfind("WRITEAud200_ToNOAH_ERROR: ", 0), 0u) << ui.messages().shown[0].text;
        const auto after = readBack(1);
        EXPECT_EQ(after.publicData, before.publicData);
        EXPECT_EQ(after.privateData, before.privateData);
        EXPECT_EQ(after.description, before.description);
        EXPECT_EQ(after.actionKind, before.actionKind);
    }
}

} // namespace
} // namespace zam::noahdata::testing
