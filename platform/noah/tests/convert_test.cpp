/*
 * Checks how a stored format-100 action turns into format 200 and what becomes of both actions
 * afterwards. The fixture stores one record twice and takes action 2 as the source. convertTo
 * gives a copy that reports the original's number until its first successful write, which stores
 * it as action 3. Up to that write the copy depends on the original; after it the two are
 * separate. Source words carry their own position, so the values expected in the result follow
 * from word offsets.
 */
#include "noah/noah.h"

#include "bytes/bytes.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace noah = zam::noah;

namespace {

constexpr std::int32_t kModule = 2301;
constexpr std::int32_t kClient = 7;

// Word w occupies bytes 2w and 2w + 1, so the offsets in these tests count words, not bytes.
std::int16_t wordAt(const noah::ByteArray& b, int w) {
    std::int16_t v = 0;
    zam::bytes::byteToInt(v, b[2 * w], b[2 * w + 1]);
    return v;
}

// Format-100 data whose word k holds k + 1, so every word shows where it came from.
noah::ByteArray numbered100() {
    // 19472 bytes make 9736 words; the largest value, 9736, still fits a signed 16-bit word.
    noah::ByteArray b(19472);
    for (int k = 0; k < 9736; ++k) zam::bytes::intToByte(static_cast<std::int16_t>(k + 1), b[2 * k], b[2 * k + 1]);
    return b;
}

class FormatCopy : public ::testing::Test {
protected:
    FormatCopy() {
        store().createClient({kClient, "A", "B", {}});
        store().select({kClient, std::nullopt, std::nullopt, std::nullopt});
        session = store().createSession(kClient, {});
        noah::ActionRecord r;
        r.code = 1;
        r.format = 100;
        r.creator = 99;
        // A fixed date in the past: a copy stamped with the time of the call would not compare
        // equal to it.
        r.date = noah::Date(std::chrono::seconds(1'000'000'000));
        r.description = "old";
        r.publicData = numbered100();
        // Stored twice so that the original is action 2, a number that cannot be mistaken for a
        // default or for the first action.
        store().storeAction(kClient, session, r);
        store().storeAction(kClient, session, r);
        original = server.currentClient()->sessions()->item(1)->actions()->item(2);
    }
    noah::Store& store() { return server.store(); }

    zam::testing::TempDir dir;
    // Declared after dir, so the server is destroyed before the directory that holds its database.
    noah::ModuleServer server{noah::Config{dir / "noah.sqlite", kModule}};
    std::int32_t session = 0;
    std::shared_ptr<noah::Action> original;
};

TEST_F(FormatCopy, BuildsFormat200FieldByFieldAndStoresNothing) {
    auto copy = original->convertTo(200);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->DataType()->Format(), 200);
    EXPECT_EQ(copy->number(), 2);
    EXPECT_EQ(copy->creator(), 99);
    EXPECT_EQ(copy->date(), original->date());
    EXPECT_EQ(*original->PublicData(), numbered100()) << "the original's data is left as it was";
    EXPECT_EQ(store().readAction(kClient, session, 2).format, 100);
    EXPECT_EQ(store().listActions(kClient).size(), 2u);

    const noah::ByteArray data = *copy->PublicData();
    ASSERT_EQ(data.size(), 36128u);
    // Tone MCL slot 1: format 100 from word 924 + 154, format 200 from 4014 + 223.
    for (int k = 0; k < 34; ++k) EXPECT_EQ(wordAt(data, 4237 + k), 1078 + k + 1) << k;
    // Each slot grows from 154 to 223 words: words 0 to 33 are copied, 34 to 102 are new, and
    // source word 34 lands at 103. So word 4237 + 103 holds 1078 + 34 + 1 = 1113.
    EXPECT_EQ(wordAt(data, 4237 + 34), 0);   // threshold type unknown
    EXPECT_EQ(wordAt(data, 4237 + 86), 0);   // empty word-list name
    EXPECT_EQ(wordAt(data, 4237 + 103), 1078 + 34 + 1);
    // The last word of format 100 becomes the last word of speech UCL slot 11.
    EXPECT_EQ(wordAt(data, 17655), 9736);
    // Threshold slots 6 to 17 have no source: unset.
    EXPECT_EQ(wordAt(data, 6 * 223), 1);
    // Unset is not all zeros: in such a slot word 0 is 1 and word 2 is -32767, while word 34 is 0.
    EXPECT_EQ(wordAt(data, 6 * 223 + 2), -32767);
    EXPECT_EQ(wordAt(data, 6 * 223 + 34), 0);
    EXPECT_EQ(wordAt(data, 17 * 223 + 222), -32767);
    // Notes and averages: empty.
    EXPECT_EQ(wordAt(data, 17656), 0);
    // 36128 bytes are 18064 words, so 18063 is the last one.
    EXPECT_EQ(wordAt(data, 18063), 0);
}

TEST_F(FormatCopy, WritingTheCopyStoresItAsANewActionAndLeavesTheOriginal) {
    std::vector<std::string> events;
    server.events.ActionAdded = [&](std::int32_t s, std::int32_t a) {
        events.push_back("added " + std::to_string(s) + "/" + std::to_string(a));
    };
    server.events.ActionUpdated = [&](std::int32_t s, std::int32_t a) {
        events.push_back("updated " + std::to_string(s) + "/" + std::to_string(a));
    };
    auto copy = original->convertTo(200);

    // A write that fails stores nothing, and the copy stays detached.
    server.hooks().failWrite = noah::ActionProperty::ActionKind;
    EXPECT_THROW(copy->setActionKind(52), noah::Error);
    EXPECT_EQ(store().listActions(kClient).size(), 2u);
    EXPECT_EQ(copy->number(), 2);
    server.hooks().failWrite.reset();

    // What the writer does when it overwrites the opened action.
    copy->setActionKind(52);
    copy->setDescription("new");
    // The failed call is absent from the list and used up no number: the first stored write raises
    // ActionAdded, later ones ActionUpdated. The outer parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(events, (std::vector<std::string>{"added " + std::to_string(session) + "/3",
                                                "updated " + std::to_string(session) + "/3"}));
    EXPECT_EQ(copy->number(), 3);

    const auto kept = store().readAction(kClient, session, 2);
    EXPECT_EQ(kept.format, 100);
    EXPECT_EQ(kept.description, "old");
    EXPECT_EQ(kept.publicData, numbered100());
    EXPECT_EQ(original->DataType()->Format(), 100);
    EXPECT_EQ(original->number(), 2);

    const auto written = store().readAction(kClient, session, 3);
    EXPECT_EQ(written.format, 200);
    EXPECT_EQ(written.description, "new");
    EXPECT_EQ(written.actionKind, 52);
    EXPECT_EQ(written.creator, 99);
    EXPECT_EQ(written.date, original->date());
    EXPECT_EQ(written.publicData, copy->PublicData());
    EXPECT_EQ(store().listActions(kClient).size(), 3u);

    // Once stored, the copy no longer hangs on the original.
    server.removeAction(original);
    EXPECT_EQ(copy->number(), 3);
    copy->setDescription("still writable");
    EXPECT_EQ(store().readAction(kClient, session, 3).description, "still writable");
}

TEST_F(FormatCopy, RemovingTheOriginalAlsoZeroesTheCopysNumber) {
    auto copy = original->convertTo(200);
    server.removeAction(original);
    EXPECT_EQ(copy->number(), 0);
    EXPECT_THROW(copy->setDescription("x"), noah::Error);
}

TEST_F(FormatCopy, FormatsItCannotConvertToAreFailedCalls) {
    EXPECT_THROW(original->convertTo(150), noah::Error);
    auto copy = original->convertTo(200);
    EXPECT_THROW(copy->convertTo(100), noah::Error);

    // Two bytes short of the 19472 used for format 100, so the right format number alone is not
    // enough to convert.
    original->setPublicData(noah::ByteArray(19470));
    EXPECT_THROW(original->convertTo(200), noah::Error);
}

} // namespace
