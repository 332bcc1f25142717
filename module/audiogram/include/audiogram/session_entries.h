#pragma once
#include "audiogram/change_signal.h"

#include <array>
#include <cstdint>
#include <string>

// The entries of the main window that hold a test's notes and the TAX panel's state, as the
// texts and choices of their controls. Data only: the panel's rules and widgets live with the
// front panels. Code that writes them calls `changed.notify()` when it is done.
namespace zam::audiogram {

// The notes of the curve data view: index 0 the right ear, 1 the left ear.
struct NoteEntries {
    std::array<std::string, 2> notesText;
    std::array<std::string, 2> reliabilityText;
    std::array<std::string, 2> STtext; // the special tests "Test -1" and "Test -2"
    ChangeSignal changed;
};

// A drop-down list: its item count and its selected position (-1 none).
struct PanelList {
    int16_t ListCount = 0;
    int16_t ListIndex = -1;
};

// The TAX panel's lists, its three on/off option pairs and the patient-response box.
struct TaxPanelEntries {
    // The design's items: eight inputs ("Tone" to "NarrowBand Noise"), five outputs ("None"
    // to the other channel), eight simulator settings ("OFF" to "Option A").
    PanelList InputListL{8}, InputListR{8};
    PanelList OutputListL{5}, OutputListR{5};
    PanelList SimulatorListL{8}, SimulatorListR{8};
    // (0) pulsed on, (1) off; (2) warble on, (3) off; (4) output reverse on, (5) off.
    std::array<bool, 6> SSOption1{false, true, false, true, false, true};
    bool PRCheckBox = false;
    ChangeSignal changed;
};

} // namespace zam::audiogram
