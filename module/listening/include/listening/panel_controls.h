#pragma once
#include "graphics/seams.h"
#include "listening/panel_rules.h"

#include <cstdint>
#include <optional>

namespace zam::graphics {
class LevelList;
}

// The TAX, MQ7 and VORP panels' controls on the main window: the level and frequency lists'
// Click, the rulers, the keys, the stimulus and reverse buttons and the pointer-leave
// procedures of the mouse-over mode. They start and end tones through the screen stimulus's
// procedures and change nothing while a listening loop runs. All on the window's thread; the
// tone-on procedures hold, so these handlers also run inside each other.
namespace zam::listening {

class ScreenStimulus;

// The panel of a stimulus button.
enum class StimulusPanel { TAX, MQ7, VORP };

class PanelControls {
public:
    explicit PanelControls(ScreenStimulus& stimulus);

    // --- The lists (suppressControlEvents -1: nothing at all) ---
    void cmbAmpR_Click() { levelListClick(0); }
    void cmbAmpL_Click() { levelListClick(1); }
    void cmbAmpMQ7R_Click() { levelListClick(2); }
    void cmbAmpMQ7L_Click() { levelListClick(3); }
    void cmbFrequencyR_Click() { frequencyListClick(0); }
    void cmbFrequencyL_Click() { frequencyListClick(1); }
    void cmbFrequencyMQ7R_Click() { frequencyListClick(2); }
    void cmbFrequencyMQ7L_Click() { frequencyListClick(3); }
    // By ruler index: 0 TAX right, 1 TAX left, 2 MQ7 right, 3 MQ7 left.
    void levelListClick(int16_t index);
    void frequencyListClick(int16_t index);
    // The marker of the ruler `index` (level or frequency) at the list's selection.
    void moveRulerMarker(RulerKind ruler, int16_t index);

    // --- The rulers: x in twips of the ruler ---
    void AmpLabel_MouseMove(int16_t index, int16_t button, int16_t shift, float x, float y);
    void FrqLabel_MouseMove(int16_t index, int16_t button, int16_t shift, float x, float y);
    // The frames 14 and 15 around the MQ7 stimulus buttons (a pointer move over them).
    void Frame16_DragOver(int16_t index);

    // --- The keys: keyCode is set to 0 when the key is swallowed; `repeat` for a held key's
    // repeated key-down ---
    void Form_KeyDown(int32_t& keyCode, int16_t shift, bool repeat = false);
    void Form_KeyUp(int32_t& keyCode, int16_t shift);
    // Whether Form_KeyUp would swallow the key now: any key on a panel's tab, and the Space whose
    // key-down holds a tone on any tab.
    bool swallowsKeyUp(int32_t keyCode);
    // Moves the list's selection by step (1 or -1) when it stays inside the list and gives the
    // list the focus; true when the selection moved.
    bool changeAmpFrqControls(graphics::LevelList& list, int16_t step);

    // --- Tones again after a change ---
    // The ear's TAX tone, when on (held differs from reverse), presented again with the lists'
    // values.
    void rePresentTAXStimulus(int32_t ear);
    // The ear's MQ7 tone, when its button is held, stopped and presented again.
    void rePresentMQ7Stimulus(int32_t ear);

    // --- The TAX stimulus buttons' press and release (the held flags are their callers') ---
    void stimButtonPressedR() { stimButtonPressed(0); }
    void stimButtonPressedL() { stimButtonPressed(1); }
    void stimButtonReleasedR() { stimButtonReleased(0); }
    void stimButtonReleasedL() { stimButtonReleased(1); }
    void stimButtonPressed(int32_t ear);
    void stimButtonReleased(int32_t ear);

    // --- The stimulus buttons of the three panels (ear 0 right, 1 left) ---
    void stimBtn_MouseDown(StimulusPanel panel, int32_t ear);
    void stimBtn_MouseMove(StimulusPanel panel, int32_t ear);
    void stimBtn_MouseUp(StimulusPanel panel, int32_t ear);
    // The pointer left the button (the mouse-over mode's leave of its panel).
    void stimBtn_Leave(StimulusPanel panel, int32_t ear);
    void stimButtonPressedVORP(int32_t& ear);
    // The reverse buttons (both modes).
    void stimReverse_MouseDown(int32_t ear);
    void stimReverseBtnVORP_MouseDown(int32_t ear);
    // SSFrame5_MouseMove and SSFrame7_MouseMove.
    void SSFrame_MouseMove() { stimulusLeaveTAX(); }

    // --- The mouse-over mode's leave procedures ---
    void stimulusLeaveTAX();
    void releaseMQ7StimulusOnLeave(int32_t ear);
    void stimulusLeaveVORP(int32_t ear);

    // The TAX panel's input list "Tone" and its output list for the curve type (0 to 5) of
    // the ear; other types change nothing.
    void setPanelRoutingForCurve(int16_t curveType, int32_t ear);

private:
    ScreenStimulus& s_;
    // The ear and panel whose tone the Space key-down started, until its key-up.
    struct SpaceDown {
        PanelKind panel;
        int32_t ear;
    };
    std::optional<SpaceDown> spaceDown_;

    void storeReversePoint(int32_t ear);
    void afterTaxFrequencyChange(int32_t ear, int32_t frequency);
    void buttonPicture(StimulusPanel panel, bool reverse, int32_t ear, bool pressed);
    void makeCurrentEar(int32_t ear);
};

} // namespace zam::listening
