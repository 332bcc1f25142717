// The patient-response buttons: a write of a new value raises Click inside the write, a write of
// the value the button has raises nothing, and a click by the professional toggles it.
#include "listening/response_buttons.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace zam::listening {
namespace {

TEST(ResponseButtons, AWriteRaisesClickBeforeItReturnsAndOnlyWhenTheValueChanges) {
    QWidget page;
    new QVBoxLayout(&page);
    ResponseButtons buttons(&page);
    ASSERT_NE(buttons.button(0), nullptr);
    EXPECT_EQ(buttons.button(0)->objectName(), "btnPressR");
    EXPECT_EQ(buttons.button(1)->objectName(), "btnPressL");

    ResponseButton& b = *buttons.button(1);
    std::vector<int16_t> clicks;
    // The capture releases its own button from inside the pressed Click; that release raises a
    // nested Click of its own.
    b.onClick = [&](int16_t& v) {
        clicks.push_back(v);
        EXPECT_EQ(b.value(), v != 0); // the new state stands while Click runs
        if (v != 0) b.setValue(false);
    };
    b.setValue(true);
    EXPECT_EQ(clicks, (std::vector<int16_t>{-1, 0}));
    EXPECT_FALSE(b.value());

    clicks.clear();
    b.onClick = [&](int16_t& v) { clicks.push_back(v); };
    b.setValue(false); // unchanged: no Click
    EXPECT_TRUE(clicks.empty());
    b.click(); // the professional's click presses it, a second releases it
    b.click();
    EXPECT_EQ(clicks, (std::vector<int16_t>{-1, 0}));
    EXPECT_TRUE(buttons.button(0)->onClick == nullptr); // the other ear's button untouched
    EXPECT_FALSE(buttons.button(0)->value());
}

} // namespace
} // namespace zam::listening
