// A tone is never left on in the patient's ear: a failed present leaves the ear off, a failed
// stop is tried again and the ear goes off on screen, an error past a present stops the tone,
// and ending the screen's tones stops every ear that is on, reverse mode included.
#include "stimulus_fixture.h"

namespace stimulustest {
namespace {

using graphics::FrequencyList;
using graphics::PanelList;

class NeverLeftOn : public StimulusTest {
protected:
    static bool isLinkReport(const std::string& text) {
        const std::string tail = ". Please check your KORVA connection.";
        return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    size_t linkReports() {
        size_t n = 0;
        for (const auto& t : shown()) n += isLinkReport(t);
        return n;
    }
};

TEST_F(NeverLeftOn, AFailedPresentLeavesTheEarOffWithNoHoldOrPoint) {
    auto t = tax();
    simulator().aimFault(0x1001, sim::AimedFault::Silence); // the present's read, and all after it
    window.setLevel(PanelList::cmbAmpL, 40);
    stimulus.stimBtnON_L();
    simulator().setSilent(false);
    EXPECT_EQ(linkReports(), 1u);
    EXPECT_FALSE(window.indicators[Indicator::TaxLeft]);
    EXPECT_TRUE(window.stores.empty());
    EXPECT_EQ(clock.pumps(), 0);
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
    EXPECT_EQ(stimulus.ear(1).stateText, "OFF");
    EXPECT_FALSE(channelOn(t, 1));
}

TEST_F(NeverLeftOn, TheInstrumentGoneDuringAHoldIsReportedAtTheReleaseAndTheEarGoesOff) {
    tax();
    atPump[2] = [&] { simulator().hangUp(); };
    releaseAt(3, 1);
    stimulus.stimBtnON_L();
    EXPECT_EQ(linkReports(), 1u);
    EXPECT_FALSE(window.indicators[Indicator::TaxLeft]);
    EXPECT_EQ(window.status[graphics::CrvGrpL], " Stimulus OFF");
    EXPECT_EQ(stimulus.ear(1).stateText, "OFF");
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
    EXPECT_FALSE(stimulus.holding());
}

TEST_F(NeverLeftOn, AReverseToneEndsWithTheScreensTones) {
    auto t = tax();
    stimulus.ear(0).taxReverse = true;
    stimulus.ear(1).taxReverse = true;
    bool bothOn = false;
    // The right tone holds; inside it the left one holds; the screen's tones end inside both.
    atPump[2] = [&] { stimulus.stimBtnON_L(); };
    atPump[4] = [&] {
        bothOn = channelOn(t, 0) && channelOn(t, 1);
        stimulus.endScreenTones();
    };
    stimulus.stimBtnON_R();
    EXPECT_TRUE(bothOn);
    EXPECT_FALSE(channelOn(t, 0));
    EXPECT_FALSE(channelOn(t, 1));
    EXPECT_FALSE(stimulus.ear(0).taxReverse);
    EXPECT_FALSE(stimulus.ear(1).taxReverse);
    EXPECT_TRUE(window.logged("reverseNormal 0 0"));
    EXPECT_TRUE(window.logged("reverseNormal 0 1"));
    EXPECT_FALSE(stimulus.holding());
    EXPECT_EQ(stimulus.ear(0).stateText, "OFF");
    EXPECT_EQ(stimulus.ear(1).stateText, "OFF");
}

TEST_F(NeverLeftOn, AQuickMq7ClickReleasedBeforeThePresentSendsNoTone) {
    auto m = mq7();
    host::audiometerSettings.mq7AudiometerReady = true;
    // The release arrives among the messages before the present.
    atPump[1] = [&] { stimulus.stimBtnOFF_MQ7(1, true); };
    stimulus.stimBtnON_mq7L();
    settle(2);
    for (const auto& data : dataOf(mq7Simulator(), 54)) EXPECT_NE(data, std::vector<uint16_t>{1});
    EXPECT_FALSE(m->state().toneOn);
    EXPECT_FALSE(window.indicators[Indicator::Mq7]);
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
    EXPECT_EQ(stimulus.ear(1).stateText, "OFF");
}

TEST_F(NeverLeftOn, AFailingVorpStatusLabelAfterThePresentStopsTheToneAtOnce) {
    auto v = vorp();
    vorpPanel.state.frequency = 1000;
    vorpPanel.state.level = {30, 30};
    int32_t left = 1;
    window.failAt = "status 7  Stimulus ON";
    stimulus.stimBtnON_VORP(left);
    settle(1);
    const auto writes = dataOf(simulator(), 0x1002);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_NE(writes.front()[0] & 0x0001, 0); // on, then off at once
    EXPECT_EQ(v->registers().get(0) & 0x0001, 0);
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
    EXPECT_FALSE(stimulus.holding());
    EXPECT_TRUE(window.stores.empty());
}

TEST_F(NeverLeftOn, AFailingMq7StatusLabelAfterThePresentStopsTheToneAtOnce) {
    auto m = mq7();
    host::audiometerSettings.mq7AudiometerReady = true;
    window.failAt = "status 5  Stimulus ON";
    stimulus.stimBtnON_mq7L();
    settle(2);
    EXPECT_EQ(dataOf(mq7Simulator(), 54), (std::vector<std::vector<uint16_t>>{{1}, {0}}));
    EXPECT_FALSE(m->state().toneOn);
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
}

TEST_F(NeverLeftOn, AFailingIndicatorInTheVorpOffDoesNotSkipItsStop) {
    auto v = vorp();
    vorpPanel.state.frequency = 1000;
    vorpPanel.state.level = {30, 30};
    window.failAt = "indicator stimShapeL_1 off";
    bool onDuringHold = false;
    atPump[2] = [&] {
        settle(1);
        onDuringHold = (v->registers().get(0) & 0x0001) != 0;
        stimulus.stimBtnOFF_VORP(1, true);
    };
    int32_t left = 1;
    stimulus.stimBtnON_VORP(left);
    EXPECT_TRUE(onDuringHold);
    settle(1);
    EXPECT_EQ(v->registers().get(0) & 0x0001, 0);
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
}

} // namespace
} // namespace stimulustest
