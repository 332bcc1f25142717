/*
 * Turns mouse, key and list events of the stimulus panels into tones, button pictures, ruler
 * markers and stored points, working through a ScreenStimulus and its window. For each ear a held
 * flag and a reverse flag decide whether the TAX or VORP tone sounds; handlers update the flag
 * before they switch the tone, so that a later list or ruler change can tell whether to present it
 * again. A running listening loop keeps the mouse, list and ruler handlers from acting. One
 * setting chooses between pressing the buttons and moving the mouse over them.
 */
#include "listening/panel_controls.h"

#include "listening/screen_stimulus.h"
#include "listening/stimulus_window.h"
#include "listening/vorp_panel.h"

#include "graphics/audiogram_graphics.h"
#include "graphics/level_lists.h"
#include "graphics/scales.h"
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "link/mq7.h"

#include <string>

namespace zam::listening {

namespace {

bool listening() { return host::moduleFlags.listeningLoopActive; }
// Splits the handlers in two groups: stimBtn_MouseDown and stimBtn_MouseUp act while it is off;
// stimBtn_MouseMove, the leave handlers and the rulers act while it is on.
bool mouseOver() { return host::audiometerSettings.stimulusWhileMouseOver; }

// Handlers whose errors end them without a word.
template <class F>
void quiet(F&& f) {
    // A throw skips the rest of f but undoes nothing, so a flag set before a failing call stays
    // set. Nested uses stop at their own edge: if rePresentTAXStimulus() fails inside,
    // levelListClick() still goes on to the reverse point.
    try {
        f();
    } catch (...) {
    }
}

// The low bit of an index is the ear, 0 right and 1 left, and 2 and 3 belong to the MQ7 panel; the
// handlers rely on this order. The mask keeps other values inside the array, so 5 reads entry 1.
graphics::PanelList levelListOf(int16_t index) {
    static const graphics::PanelList lists[4] = {graphics::PanelList::cmbAmpR, graphics::PanelList::cmbAmpL,
                                                 graphics::PanelList::cmbAmpMQ7R, graphics::PanelList::cmbAmpMQ7L};
    return lists[index & 3];
}
graphics::FrequencyList frequencyListOf(int16_t index) {
    static const graphics::FrequencyList lists[4] = {
        graphics::FrequencyList::cmbFrequencyR, graphics::FrequencyList::cmbFrequencyL,
        graphics::FrequencyList::cmbFrequencyMQ7R, graphics::FrequencyList::cmbFrequencyMQ7L};
    return lists[index & 3];
}

const char* buttonName(StimulusPanel panel, bool reverse, int32_t ear) {
    const bool right = ear == 0;
    switch (panel) {
    case StimulusPanel::TAX:
        return reverse ? (right ? "stimReverseR" : "stimReverseL") : (right ? "stimBtnR" : "stimBtnL");
    // This panel has no reverse button, so reverse is ignored.
    case StimulusPanel::MQ7: return right ? "stimBtnMQ7R" : "stimBtnMQ7L";
    case StimulusPanel::VORP:
        return reverse ? (right ? "stimReverseBtnVORPR" : "stimReverseBtnVORPL") : (right ? "stimBtnVORPR" : "stimBtnVORPL");
    }
    return "";
}

} // namespace

PanelControls::PanelControls(ScreenStimulus& stimulus) : s_(stimulus) {}

// --- Lists and rulers --------------------------------------------------------------------------

void PanelControls::moveRulerMarker(RulerKind kind, int16_t index) {
    StimulusWindow& w = s_.window();
    graphics::LevelList* list =
        kind == RulerKind::Level ? w.levelList(levelListOf(index)) : w.frequencyList(frequencyListOf(index));
    const auto place = w.ruler(kind, index);
    if (!list || !place) return;
    if (const auto left = rulerMarkerLeft(place->left, place->width, list->ListIndex(), list->ListCount()))
        w.setRulerMarkerLeft(kind, index, *left);
}

void PanelControls::storeReversePoint(int32_t ear) {
    // The point comes from the press record and not from the lists. The callers therefore present
    // the tone again first and store the point afterwards; keep that order.
    const graphics::EarStimulus& e = s_.graphics().press.ear(ear);
    const int16_t index = graphics::getAudiogramFrequencyIndex(double(e.stimFrequency));
    // With the patient's switch on the point counts as not heard until the patient responds.
    const std::string text = (host::audiometerSettings.patientRspSwitch ? "*" : "") + pointLevelText(e.stimLevel);
    s_.window().storeMeasuredPoint(index, text, ear);
}

void PanelControls::levelListClick(int16_t index) {
    quiet([&] {
        // suppressControlEvents has three effects: -1 stops everything, another nonzero value
        // still sets the modified flag and moves the marker but presents no tone, and 0 lets the
        // whole handler run.
        if (host::moduleFlags.suppressControlEvents == -1 || listening()) return;
        s_.window().setModifiedFlag();
        moveRulerMarker(RulerKind::Level, index);
        if (host::moduleFlags.suppressControlEvents != 0) return;
        const int32_t ear = index & 1;
        if (index >= 2) return rePresentMQ7Stimulus(ear);
        rePresentTAXStimulus(ear);
        if (s_.ear(ear).taxReverse) storeReversePoint(ear);
    });
}

// A TAX ear's frequency changed (its list or its ruler): its tone again, then its reverse point,
// or the other ear's frequency when that ear presents in reverse.
void PanelControls::afterTaxFrequencyChange(int32_t ear, int32_t frequency) {
    rePresentTAXStimulus(ear);
    // An ear in reverse stores its own point and leaves the other ear alone, even if both are in
    // reverse. Example: the right list goes to 2000 and just the left ear is in reverse; the left
    // list is then set to 2000 as well and its tone is presented again.
    if (s_.ear(ear).taxReverse) return storeReversePoint(ear);
    const int32_t other = ear == 0 ? 1 : 0;
    if (!s_.ear(other).taxReverse) return;
    s_.window().selectComboItemByData(frequencyListOf(int16_t(other)), frequency);
    rePresentTAXStimulus(other);
}

void PanelControls::frequencyListClick(int16_t index) {
    quiet([&] {
        if (host::moduleFlags.suppressControlEvents == -1 || listening()) return;
        s_.window().setModifiedFlag();
        moveRulerMarker(RulerKind::Frequency, index);
        if (host::moduleFlags.suppressControlEvents != 0) return;
        const int32_t ear = index & 1;
        if (index >= 2) return rePresentMQ7Stimulus(ear);
        graphics::LevelList* list = s_.window().frequencyList(frequencyListOf(index));
        // Without a selected entry there is no frequency to hand on, so neither a reverse point
        // nor the other ear is handled.
        if (!list || list->ListIndex() < 0) return rePresentTAXStimulus(ear);
        afterTaxFrequencyChange(ear, list->ItemData(list->ListIndex()));
    });
}

void PanelControls::AmpLabel_MouseMove(int16_t index, int16_t, int16_t, float x, float) {
    quiet([&] {
        if (!mouseOver() || listening() || index < 0 || index > 3) return;
        StimulusWindow& w = s_.window();
        w.setModifiedFlag();
        graphics::LevelList* list = w.levelList(levelListOf(index));
        const auto place = w.ruler(RulerKind::Level, index);
        if (!list || !place) return;
        const RulerMove m = rulerMove(place->left, place->width, place->markerWidth, list->ListCount(), x);
        // The marker follows the mouse even where no cell is hit. The list, the tone and the
        // reverse point change only when the move has not ended and the cell maps to a level.
        if (m.markerLeft) w.setRulerMarkerLeft(RulerKind::Level, index, *m.markerLeft);
        if (m.ended || !m.cell) return;
        const auto level = rulerLevel(*m.cell, list->ListCount());
        if (!level) return;
        graphics::setAmplitudeInList(*list, *level);
        const int32_t ear = index & 1;
        if (index >= 2) return rePresentMQ7Stimulus(ear);
        applyTAXPanelChange();
        rePresentTAXStimulus(ear);
        if (s_.ear(ear).taxReverse) storeReversePoint(ear);
    });
}

void PanelControls::FrqLabel_MouseMove(int16_t index, int16_t, int16_t, float x, float) {
    quiet([&] {
        if (!mouseOver() || listening() || index < 0 || index > 3) return;
        StimulusWindow& w = s_.window();
        w.setModifiedFlag();
        const auto place = w.ruler(RulerKind::Frequency, index);
        if (!place) return;
        // The ruler is divided into 11 cells counted from 1, so cell 1 reads element 0 of the
        // frequency table and cell 11 reads element 10. The table must hold at least that many
        // entries.
        const RulerMove m = rulerMove(place->left, place->width, place->markerWidth, 11, x);
        if (m.markerLeft) w.setRulerMarkerLeft(RulerKind::Frequency, index, *m.markerLeft);
        if (m.ended || !m.cell) return;
        const int32_t frequency = host::audiometricFrequencies[size_t(*m.cell - 1)];
        const int32_t ear = index & 1;
        if (index >= 2) {
            w.selectComboItemByData(frequencyListOf(index), frequency);
            return rePresentMQ7Stimulus(ear);
        }
        applyTAXPanelChange();
        w.selectComboItemByData(frequencyListOf(index), frequency);
        afterTaxFrequencyChange(ear, frequency);
    });
}

void PanelControls::Frame16_DragOver(int16_t index) {
    if (index == 14) releaseMQ7StimulusOnLeave(0);
    else if (index == 15) releaseMQ7StimulusOnLeave(1);
}

// --- Tones again ---------------------------------------------------------------------------------

void PanelControls::rePresentTAXStimulus(int32_t ear) {
    quiet([&] {
        if (listening() || (ear != 0 && ear != 1)) return;
        const EarStimulusState& e = s_.ear(ear);
        // The tone sounds when exactly one of the two flags is set: held without reverse, or
        // reverse without held. With both set the press silences the reverse tone, and with none
        // set nothing was playing, so a list change must not start a tone.
        if (e.taxReverse == e.taxButtonHeld) return; // the tone is off
        if (ear == 1) s_.stimBtnON_L();
        else s_.stimBtnON_R();
    });
}

void PanelControls::rePresentMQ7Stimulus(int32_t ear) {
    quiet([&] {
        if (listening()) return;
        const int32_t e = ear == 0 ? 0 : 1;
        if (!s_.ear(e).mq7ButtonHeld) return;
        // The running signal is stopped before the new one starts. This is reached only while the
        // button is held.
        link::stopMQ7AudioSignal();
        if (e == 1) s_.stimBtnON_mq7L();
        else s_.stimBtnON_mq7R();
    });
}

bool PanelControls::changeAmpFrqControls(graphics::LevelList& list, int16_t step) {
    try {
        // The result tells the caller whether the selection moved. In a list of 11 entries, a step
        // of 1 from index 10 gives 11 and is refused, as is a step of -1 from index 0; the list
        // does not wrap round.
        const int next = list.ListIndex() + step;
        if (next < 0 || next > list.ListCount() - 1) return false;
        list.setListIndex(next);
        s_.window().focusList(&list);
        return true;
    } catch (...) {
        host::showErrorMessage("changeAmpFrqControls_err:", false);
        return false;
    }
}

// --- Keys ------------------------------------------------------------------------------------------

void PanelControls::makeCurrentEar(int32_t ear) {
    // stimBtn_MouseMove comes here on every move, so the labels are updated only when the ear
    // really changes.
    if (s_.window().windowCurrentEar() != ear) s_.updateCurrentEarLabels(ear);
}

void PanelControls::Form_KeyDown(int32_t& keyCode, int16_t, bool repeat) {
    try {
        StimulusWindow& w = s_.window();
        const PanelKeyDecision d = panelKeyDown(w.shownTab(), keyCode, listening());
        if (d.panel == PanelKind::None) return;
        // The key is passed by reference, and 0 tells the caller that it has been used up. This
        // happens before the action, so it holds even if the action does nothing.
        if (d.swallowed) keyCode = 0;
        if (d.action == PanelKeyAction::Help) return w.showContextHelp();
        if (d.refreshCurveTypes) {
            w.refreshCurveTypeSelection(1);
            w.refreshCurveTypeSelection(0);
        }
        const bool mq7 = d.panel == PanelKind::MQ7;
        const int32_t ear = w.windowCurrentEar() == 0 ? 0 : 1;
        auto step = [&](bool frequency, int16_t by) {
            // Same numbering as the list handlers: the left ear on the MQ7 panel gives 2 + 1 = 3.
            const int16_t index = int16_t((mq7 ? 2 : 0) + ear);
            graphics::LevelList* list = frequency ? w.frequencyList(frequencyListOf(index)) : w.levelList(levelListOf(index));
            // A list at its end changes nothing and presents nothing again.
            if (!list || !changeAmpFrqControls(*list, by)) return;
            if (mq7) rePresentMQ7Stimulus(ear);
            else rePresentTAXStimulus(ear);
        };
        switch (d.action) {
        case PanelKeyAction::RightEar: s_.updateCurrentEarLabels(0); break;
        case PanelKeyAction::LeftEar: s_.updateCurrentEarLabels(1); break;
        case PanelKeyAction::NextFrequency: step(true, 1); break;
        case PanelKeyAction::PreviousFrequency: step(true, -1); break;
        case PanelKeyAction::NextLevel: step(false, 1); break;
        case PanelKeyAction::PreviousLevel: step(false, -1); break;
        case PanelKeyAction::Stimulus: {
            // A held Space repeats its key-down: the tone it started goes on, none is nested.
            if (spaceDown_ || (repeat && (mq7 ? s_.ear(ear).mq7ButtonHeld : s_.ear(ear).taxButtonHeld))) break;
            w.focusKeyTarget();
            // Noted before the tone starts, so the key-up can end it on the same panel and ear
            // even if a call below throws.
            spaceDown_ = SpaceDown{d.panel, ear};
            if (mq7) {
                w.setButtonPicture(buttonName(StimulusPanel::MQ7, false, ear), true);
                s_.ear(ear).mq7ButtonHeld = true;
                if (ear == 1) s_.stimBtnON_mq7L();
                else s_.stimBtnON_mq7R();
            } else {
                w.setButtonPicture(buttonName(StimulusPanel::TAX, false, ear), true);
                s_.ear(ear).taxButtonHeld = true;
                stimButtonPressed(ear);
            }
            break;
        }
        case PanelKeyAction::Help:
        case PanelKeyAction::None: break;
        }
    } catch (...) {
        keyCode = 0;
        host::showErrorMessage("AudiometricForm_KeyDown_ERR: ", false);
    }
}

void PanelControls::Form_KeyUp(int32_t& keyCode, int16_t) {
    quiet([&] {
        StimulusWindow& w = s_.window();
        const PanelKeyDecision d = panelKeyUp(w.shownTab(), keyCode, listening());
        // The key-up ends the tone that its key-down started, on the ear and panel of then,
        // also when the ear or the tab changed meanwhile; a key-up without one does nothing.
        if (keyCode != key::Space || !spaceDown_) {
            if (d.swallowed) keyCode = 0;
            return;
        }
        const SpaceDown down = *spaceDown_;
        // Forgotten before the tone is switched off, so a failing call below cannot leave the
        // Space key marked as down, which would block the next press.
        spaceDown_.reset();
        keyCode = 0;
        if (down.panel == PanelKind::MQ7) {
            s_.ear(down.ear).mq7ButtonHeld = false;
            if (listening()) return;
            s_.stimBtnOFF_MQ7(down.ear, true);
            w.redrawGraphs(graphics::GraphPair::MQ7, down.ear);
        } else {
            w.setButtonPicture(buttonName(StimulusPanel::TAX, false, down.ear), false);
            // Cleared before the loop is checked: if listening began while Space was down, the ear
            // is still no longer held, though no tone is switched here.
            s_.ear(down.ear).taxButtonHeld = false;
            if (listening()) return;
            stimButtonReleased(down.ear);
        }
    });
}

bool PanelControls::swallowsKeyUp(int32_t keyCode) {
    // Tells in advance whether Form_KeyUp() would set the key to 0, without changing spaceDown_.
    // Its two conditions mirror that handler and must change together with it.
    return (keyCode == key::Space && spaceDown_) || panelKeyUp(s_.window().shownTab(), keyCode, listening()).swallowed;
}

// --- The TAX press and release --------------------------------------------------------------------

void PanelControls::stimButtonPressed(int32_t ear) {
    // In reverse the tone plays while the button is up, so a press silences it. The caller sets
    // taxButtonHeld beforehand, because this method does not, and rePresentTAXStimulus() depends
    // on it.
    if (s_.ear(ear).taxReverse) {
        s_.setStimulusStateText(ear, "OFF");
        if (ear == 1) s_.stimBtnOFF_L();
        else s_.stimBtnOFF_R(true);
    } else {
        s_.setStimulusStateText(ear, "ON");
        if (ear == 1) s_.stimBtnON_L();
        else s_.stimBtnON_R();
    }
}

void PanelControls::stimButtonReleased(int32_t ear) {
    // The opposite of the press: in reverse, letting go brings the tone back.
    if (s_.ear(ear).taxReverse) {
        s_.setStimulusStateText(ear, "ON");
        if (ear == 1) s_.stimBtnON_L();
        else s_.stimBtnON_R();
    } else {
        s_.setStimulusStateText(ear, "OFF");
        if (ear == 1) s_.stimBtnOFF_L();
        else s_.stimBtnOFF_R(true);
    }
}

// --- The stimulus buttons ---------------------------------------------------------------------------

void PanelControls::buttonPicture(StimulusPanel panel, bool reverse, int32_t ear, bool pressed) {
    s_.window().setButtonPicture(buttonName(panel, reverse, ear), pressed);
}

void PanelControls::stimBtn_MouseDown(StimulusPanel panel, int32_t ear) {
    quiet([&] {
        if (listening() || mouseOver()) return;
        EarStimulusState& e = s_.ear(ear);
        buttonPicture(panel, false, ear, true);
        switch (panel) {
        case StimulusPanel::TAX:
            makeCurrentEar(ear);
            e.taxButtonHeld = true;
            stimButtonPressed(ear);
            break;
        case StimulusPanel::MQ7:
            s_.window().refreshCurveTypeSelection(ear);
            makeCurrentEar(ear);
            e.mq7ButtonHeld = true;
            if (ear == 1) s_.stimBtnON_mq7L();
            else s_.stimBtnON_mq7R();
            break;
        case StimulusPanel::VORP: {
            makeCurrentEar(ear);
            // A copy is handed over because the callee takes the ear by reference and could change
            // it. The held flag of this panel is set inside stimButtonPressedVORP().
            int32_t byRef = ear;
            stimButtonPressedVORP(byRef);
            break;
        }
        }
    });
}

void PanelControls::stimBtn_MouseMove(StimulusPanel panel, int32_t ear) {
    quiet([&] {
        if (listening() || !mouseOver()) return;
        EarStimulusState& e = s_.ear(ear);
        switch (panel) {
        case StimulusPanel::TAX:
            makeCurrentEar(ear);
            buttonPicture(panel, false, ear, true);
            // Moves keep arriving while the mouse is over the button; the held flag lets the first
            // one start the tone and makes the later ones end here.
            if (e.taxButtonHeld) return;
            e.taxButtonHeld = true;
            stimButtonPressed(ear);
            break;
        case StimulusPanel::MQ7:
            s_.window().refreshCurveTypeSelection(ear);
            makeCurrentEar(ear);
            buttonPicture(panel, false, ear, true);
            if (e.mq7ButtonHeld) return;
            e.mq7ButtonHeld = true;
            if (ear == 1) s_.stimBtnON_mq7L();
            else s_.stimBtnON_mq7R();
            break;
        case StimulusPanel::VORP: {
            makeCurrentEar(ear);
            buttonPicture(panel, false, ear, true);
            if (e.vorpButtonHeld) return;
            int32_t byRef = ear;
            stimButtonPressedVORP(byRef);
            break;
        }
        }
    });
}

void PanelControls::stimBtn_MouseUp(StimulusPanel panel, int32_t ear) {
    quiet([&] {
        if (listening() || mouseOver()) return;
        EarStimulusState& e = s_.ear(ear);
        switch (panel) {
        case StimulusPanel::TAX:
            buttonPicture(panel, false, ear, false);
            e.taxButtonHeld = false;
            stimButtonReleased(ear);
            break;
        case StimulusPanel::MQ7:
            // The tone-off shows the normal picture.
            e.mq7ButtonHeld = false;
            s_.stimBtnOFF_MQ7(ear, true);
            break;
        case StimulusPanel::VORP: {
            buttonPicture(panel, false, ear, false);
            e.vorpButtonHeld = false;
            int32_t byRef = ear;
            // In reverse, letting go starts the tone again instead of ending it.
            if (e.vorpReverse) {
                s_.setStimulusStateText(ear, "ON");
                s_.stimBtnON_VORP(byRef);
            } else {
                s_.stimBtnOFF_VORP(ear, true);
            }
            break;
        }
        }
    });
}

void PanelControls::stimBtn_Leave(StimulusPanel panel, int32_t ear) {
    // No check of the mode or the loop is needed here, since each of the three methods makes its
    // own. The TAX one takes no ear because it releases both.
    switch (panel) {
    case StimulusPanel::TAX: return stimulusLeaveTAX();
    case StimulusPanel::MQ7: return releaseMQ7StimulusOnLeave(ear);
    case StimulusPanel::VORP: return stimulusLeaveVORP(ear);
    }
}

void PanelControls::stimButtonPressedVORP(int32_t& ear) {
    const int32_t e = ear == 0 ? 0 : 1;
    // Sets the flag itself, unlike the TAX press, so callers must test vorpButtonHeld before they
    // call and not set it first.
    s_.ear(e).vorpButtonHeld = true;
    if (s_.ear(e).vorpReverse) {
        s_.setStimulusStateText(e, "OFF");
        s_.stimBtnOFF_VORP(e, true);
        return;
    }
    s_.setStimulusStateText(e, "ON");
    s_.stimBtnON_VORP(ear);
}

void PanelControls::stimReverse_MouseDown(int32_t ear) {
    if (listening()) return;
    EarStimulusState& e = s_.ear(ear);
    // The left one goes on past a failing step; the right one reports under its own name.
    auto step = [ear](auto&& f) {
        // For the left ear a failing step is dropped and the next one still runs. For the right
        // ear the message is shown and the error thrown again, which skips the remaining steps;
        // the outer catch then keeps it from leaving the handler.
        try {
            f();
        } catch (...) {
            if (ear == 0) {
                host::showErrorMessage("stimReverseR_MouseDown_ERR: ", true);
                throw;
            }
        }
    };
    try {
        if (e.taxReverse) {
            step([&] { e.taxReverse = false; });
            step([&] { buttonPicture(StimulusPanel::TAX, true, ear, false); });
            step([&] { s_.setStimulusStateText(ear, "OFF"); });
            step([&] {
                if (ear == 1) s_.stimBtnOFF_L();
                else s_.stimBtnOFF_R(true);
            });
        } else {
            step([&] { e.taxReverse = true; });
            step([&] { buttonPicture(StimulusPanel::TAX, true, ear, true); });
            step([&] { s_.setStimulusStateText(ear, "ON"); });
            step([&] {
                if (ear == 1) s_.stimBtnON_L();
                else s_.stimBtnON_R();
            });
        }
    } catch (...) {
    }
}

void PanelControls::stimReverseBtnVORP_MouseDown(int32_t ear) {
    if (listening()) return;
    try {
        EarStimulusState& e = s_.ear(ear);
        int32_t byRef = ear;
        if (e.vorpReverse) {
            // The flag changes first, so it keeps its new value if a later step throws. Here one
            // failing step ends the rest for either ear, and the message names the ear's own
            // button.
            e.vorpReverse = false;
            buttonPicture(StimulusPanel::VORP, true, ear, false);
            s_.setStimulusStateText(ear, "OFF");
            s_.stimBtnOFF_VORP(ear, true);
        } else {
            e.vorpReverse = true;
            buttonPicture(StimulusPanel::VORP, true, ear, true);
            s_.setStimulusStateText(ear, "ON");
            s_.stimBtnON_VORP(byRef);
        }
    } catch (...) {
        host::showErrorMessage(ear == 0 ? "stimReverseBtnVORPR_MouseDown_ERR: " : "stimReverseBtnVORPL_MouseDown_ERR: ", true);
    }
}

// --- Leaving in the mouse-over mode ----------------------------------------------------------------

void PanelControls::stimulusLeaveTAX() {
    quiet([&] {
        if (!mouseOver() || listening()) return;
        // Both pictures go back to normal whether or not a button was held. The release below runs
        // only for held ears, so leaving twice does not switch a tone twice; for an ear in reverse
        // it turns the tone on again.
        buttonPicture(StimulusPanel::TAX, false, 0, false);
        buttonPicture(StimulusPanel::TAX, false, 1, false);
        for (int32_t ear : {0, 1}) {
            EarStimulusState& e = s_.ear(ear);
            if (!e.taxButtonHeld) continue;
            e.taxButtonHeld = false;
            stimButtonReleased(ear);
        }
    });
}

void PanelControls::releaseMQ7StimulusOnLeave(int32_t ear) {
    quiet([&] {
        if (!mouseOver() || listening()) return;
        const int32_t e = ear == 0 ? 0 : 1;
        if (!s_.ear(e).mq7ButtonHeld) return;
        // Cleared before the tone is ended, so a second leave, by the button or through
        // Frame16_DragOver(), finds nothing to do.
        s_.ear(e).mq7ButtonHeld = false;
        s_.stimBtnOFF_MQ7(e, true);
    });
}

void PanelControls::stimulusLeaveVORP(int32_t ear) {
    quiet([&] {
        if (!mouseOver() || listening()) return;
        const int32_t e = ear == 0 ? 0 : 1;
        if (!s_.ear(e).vorpButtonHeld) return;
        s_.ear(e).vorpButtonHeld = false;
        s_.stimBtnOFF_VORP(e, true);
        buttonPicture(StimulusPanel::VORP, false, e, false);
    });
}

// --- Routing ----------------------------------------------------------------------------------------

void PanelControls::setPanelRoutingForCurve(int16_t curveType, int32_t ear) {
    // A curve type without a routing leaves both lists as they are. Each list is set on its own,
    // so a missing input list does not keep the output list from being set.
    const auto routing = panelRoutingForCurve(curveType);
    if (!routing) return;
    StimulusWindow& w = s_.window();
    if (graphics::LevelList* input = w.routingList(false, ear)) input->setListIndex(routing->input);
    if (graphics::LevelList* output = w.routingList(true, ear)) output->setListIndex(routing->output);
}

} // namespace zam::listening

namespace zam::listening {

void ScreenStimulus::setPanelRoutingForCurve(int16_t curveType, int32_t ear) {
    // A temporary object is enough, because the routing reaches the window through the stimulus
    // and uses nothing that PanelControls keeps between calls, such as spaceDown_.
    PanelControls(*this).setPanelRoutingForCurve(curveType, ear);
}

} // namespace zam::listening
