#include "host/module_flags.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zam::host;

// What waits for the holds runs once, as the outermost of nested holds ends, and at once when
// nothing is held.
TEST(CloseWait, WhatWaitsRunsOnceAsTheLastHoldEnds) {
    std::vector<int> ran;
    CloseWait::whenReleased([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0});
    {
        std::optional<CloseWait> save(std::in_place);
        {
            CloseWait unload;
            CloseWait::whenReleased([&] { ran.push_back(1); });
            EXPECT_TRUE(CloseWait::held());
        }
        EXPECT_EQ(ran, std::vector<int>{0}) << "the save still holds";
        CloseWait::whenReleased([&] { ran.push_back(2); });
        save.reset();
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
        EXPECT_FALSE(CloseWait::held());
    }
    {
        CloseWait again; // a hold that ends with nothing left waiting
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2})) << "nothing runs twice";
}
