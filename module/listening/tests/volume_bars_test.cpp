// The VORP panel's volume bars on the recording view: where a press sets the volume, which
// drags follow the pointer, and the release that sends the panel.
#include "panel_fixture.h"

#include "listening/volume_bars.h"

namespace listeningtest {
namespace {

class VolumeBars : public PanelTest {
protected:
    int16_t volume(int16_t index) const {
        const auto& s = panel.state;
        return index == 0 ? s.talkbackVolume : index == 1 ? s.talkforwardVolume : s.stereoMonitorVolume;
    }
    int32_t barHeight(int16_t index) const { return view.height("volumeBarImg_" + std::to_string(index)); }
};

TEST_F(VolumeBars, APressSetsTheVolumeFromTheBarsTopInFortySteps) {
    struct Row {
        int16_t index;
        double yOfHeight; // y as a share of the bar's height
        int16_t volume;   // 0: unchanged
    };
    for (const Row& row : {Row{0, 0.0, 90}, Row{1, 0.5, 70}, Row{2, 0.99, 50}, Row{0, 1.0, 0}, Row{1, -0.01, 0}}) {
        panel.state.talkbackVolume = panel.state.talkforwardVolume = panel.state.stereoMonitorVolume = 60;
        view.log.clear();
        const int32_t h = barHeight(row.index);
        ASSERT_GT(h, 0);
        listening::volumeBarImg_MouseDown(panel, row.index, 1, 0, 0, static_cast<float>(row.yOfHeight * h));
        const std::string knob = "volumeKnobPic_" + std::to_string(row.index);
        if (row.volume == 0) {
            EXPECT_EQ(volume(row.index), 60) << row.yOfHeight;
            EXPECT_TRUE(of(knob).empty());
            continue;
        }
        EXPECT_EQ(volume(row.index), row.volume) << row.yOfHeight;
        // The knob's centre at the pointer, then its readout.
        const int32_t top = view.top("volumeBarImg_" + std::to_string(row.index));
        const int32_t knobTop = static_cast<int32_t>(std::lround(top + row.yOfHeight * h - view.height(knob) / 2.0));
        ASSERT_FALSE(of(knob).empty());
        EXPECT_NEAR(std::stoi(of(knob)[0].substr(4)), knobTop, 1);
        EXPECT_NE(std::ranges::find(view.log, std::string(row.index == 0   ? "Label2_50"
                                                          : row.index == 1 ? "Label2_53"
                                                                           : "Label2_54") +
                                                  " text " + std::to_string(row.volume)),
                  view.log.end());
    }
}

TEST_F(VolumeBars, OnlyALeftDragFollowsThePointer) {
    const float h = static_cast<float>(barHeight(2));
    panel.state.stereoMonitorVolume = 70;
    listening::volumeBarImg_MouseMove(panel, 2, 2, 0, 0, 0); // right button
    listening::volumeBarImg_MouseMove(panel, 2, 0, 0, 0, 0); // no button
    EXPECT_EQ(panel.state.stereoMonitorVolume, 70);
    EXPECT_TRUE(of("volumeKnobPic_2").empty());
    for (float share : {0.25f, 0.75f}) listening::volumeBarImg_MouseMove(panel, 2, 1, 0, 0, share * h);
    EXPECT_EQ(panel.state.stereoMonitorVolume, 60);
    EXPECT_EQ(of("volumeKnobPic_2").size(), 4u); // a top and a redraw at every move
    EXPECT_EQ(std::ranges::count(of("Label2_54"), std::string("text 80")), 1);
    EXPECT_EQ(std::ranges::count(of("Label2_54"), std::string("text 60")), 1);
}

} // namespace
} // namespace listeningtest
