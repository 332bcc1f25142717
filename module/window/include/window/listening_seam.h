#pragma once
#include "audiogram/graph_popup.h"

#include <cstdint>

// What the main window calls of the listening loops and the front panels. The app wires an
// adapter over the listening library (app::ListeningAdapter); the defaults do nothing.
namespace zam::window {

class frmvelaud;

class ListeningSeam {
public:
    virtual ~ListeningSeam() = default;
    // The window, once its pages exist: the front panels are made on them.
    virtual void attachWindow(frmvelaud*) {}
    // 0 right, any other value left: the current ear, its captions and data boxes.
    virtual void updateCurrentEarLabels(int32_t ear) = 0;
    // Refills the front panels' frequency and level lists.
    virtual void fillFrequencyLevelCombos() = 0;
    virtual void VORPInitializeFrontPanel() = 0;
    // True starts listening to the audiometer; false ends the running loop.
    virtual void setListeningState(bool start) = 0;
    // Listening is asked for (the flag that the toolbar's "listen" toggles).
    virtual bool listeningToAudiometer() = 0;

    // The TAX panel's events: a routing list's Click (listening::TaxList), an option button's
    // (SSOption1 0 to 5, raised when it becomes selected), an ear title's (Label2 3, 12, 21, 22).
    virtual void taxListClick(int32_t /*list*/) {}
    virtual void SSOption1_Click(int32_t /*index*/) {}
    virtual void Label2_Click(int32_t /*index*/) {}

    // The TAX panel channel (0 right, 1 left) presents continuously (stimReverseOnR / L).
    virtual bool stimReverseOn(int32_t /*channel*/) { return false; }
    // The VORP panel's output destination code of the ear's channel (1 "Phone" to 6 "Line").
    virtual int32_t vorpOutputDestination(int32_t ear) = 0;
};

} // namespace zam::window
