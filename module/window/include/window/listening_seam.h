#pragma once
#include <cstdint>

// What the main window calls of the listening loops and the front panels. The app wires an
// adapter over the listening library; until it exists, nothing happens.
namespace zam::window {

class ListeningSeam {
public:
    virtual ~ListeningSeam() = default;
    // 0 right, any other value left: the current ear, its captions and data boxes.
    virtual void updateCurrentEarLabels(int32_t ear) = 0;
    // Refills the front panels' frequency and level lists.
    virtual void fillFrequencyLevelCombos() = 0;
    virtual void VORPInitializeFrontPanel() = 0;
    // True starts listening to the audiometer; false ends the running loop.
    virtual void setListeningState(bool start) = 0;
};

} // namespace zam::window
