// Tones from the screen on a simulated TAX, VORP and MQ7: what reaches the instrument's
// registers, what the window shows and which points are stored.
#include "stimulus_fixture.h"

namespace stimulustest {
namespace {

using graphics::FrequencyList;
using graphics::PanelList;

class Tones : public StimulusTest {};

TEST_F(Tones, ALeftPanelToneIsPresentedHeldWithRingsAndStoredBeforeAndAfter) {
    auto t = tax();
    window.setLevel(PanelList::cmbAmpL, 40);
    window.setFrequency(FrequencyList::cmbFrequencyL, 1000);
    bool onDuringHold = false;
    atPump[3] = [&] {
        onDuringHold = eventually([&] { return (reg(t, 0) & 0x8081) == 0x8081; }) && window.indicators[Indicator::TaxLeft];
    };
    releaseAt(4, 1);
    stimulus.stimBtnON_L();

    EXPECT_TRUE(onDuringHold);
    EXPECT_TRUE(window.logged("status 2  Stimulus ON: Freq: 1000 Hz. Amp: 40 dB."));
    EXPECT_EQ(reg(t, 2), 1000);
    EXPECT_EQ(reg(t, 3), 4000);
    EXPECT_EQ(reg(t, 5), 1); // the panel's output destination
    EXPECT_EQ(window.stores, (std::vector<std::string>{"5 ' 40' 1", "5 ' 40' 1"}));
    EXPECT_GT(ringWaits(), 0u);
    EXPECT_FALSE(channelOn(t, 1)); // the release switched the channel off
    EXPECT_FALSE(window.indicators[Indicator::TaxLeft]);
    EXPECT_EQ(stimulus.ear(1).stateText, "OFF");
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
    EXPECT_FALSE(stimulus.holding());
}

} // namespace
} // namespace stimulustest
