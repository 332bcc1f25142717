// Scripts as text: what each line becomes, and the lines refused with their number.
#include <gtest/gtest.h>

#include "korva/sim/script.h"

namespace {

using korva::sim::Script;

TEST(ScriptText, LinesBecomeStepsWithTheirTriggers) {
    const auto steps = Script::parse("# a hearing test\n"
                                     "set 8 1000 4000 0 1   # right Phone 1000 Hz at 40\n"
                                     "\n"
                                     "after 3 bits 0 0x0100\n"
                                     "after 2 0x1008 errors 0x8000\n"
                                     "wait 1500 clear 0 0x0100\n"
                                     "after 1 0x1001 hangup\n");
    ASSERT_EQ(steps.size(), 5u);
    struct Want {
        uint16_t code;
        int count;
        std::optional<std::chrono::milliseconds> after;
    };
    const Want want[] = {{0, 1, {}}, {0, 3, {}}, {0x1008, 2, {}}, {0, 1, std::chrono::milliseconds(1500)}, {0x1001, 1, {}}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].code, want[i].code);
        EXPECT_EQ(steps[i].count, want[i].count);
        EXPECT_EQ(steps[i].after, want[i].after);
        EXPECT_TRUE(steps[i].change);
    }
}

TEST(ScriptText, AFaultyLineIsRefusedWithItsNumber) {
    const char* bad[] = {
        "after 0 set 0 1",    // a count of at least one
        "after 2",            // no action
        "set 0",              // no value
        "set 25 1 2",         // past the last register
        "bits 0",             // no mask
        "jump 3",             // unknown
        "wait soon set 0 1",  // not milliseconds
        "set 0 0x10000",      // beyond a word
        "silence",            // no code
        "hangup now",         // no argument
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        try {
            Script::parse(std::string("set 0 0\n") + line + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind("line 2: ", 0), 0u) << e.what();
        }
    }
}

} // namespace
