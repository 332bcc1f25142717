// The TAX panel's reverse mode ended when the routing changes or the screen's tones end.
#include "listening/screen_stimulus.h"

namespace zam::listening {

void ScreenStimulus::cancelStimulusReverse() {
    if (ear(0).taxReverse) {
        ear(0).taxReverse = false;
        try {
            window().showReverseButtonNormal(graphics::GraphPair::TAX, 0);
        } catch (...) {
        }
        stimBtnOFF_R(true);
    }
    if (ear(1).taxReverse) {
        ear(1).taxReverse = false;
        try {
            window().showReverseButtonNormal(graphics::GraphPair::TAX, 1);
        } catch (...) {
        }
        stimBtnOFF_L();
    }
}

} // namespace zam::listening
