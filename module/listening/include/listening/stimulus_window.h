#pragma once
#include "graphics/seams.h"
#include "listening/panel_rules.h"

#include <cstdint>
#include <optional>
#include <string>

// What the tones from the screen, the response capture and the panel handlers need of the main
// window. module/window implements it over the window's controls (window::StimulusWindowView);
// tests record it. Every member has a default that does nothing (and answers as a failed
// call), so that an implementation or a fake gives only the members it needs.
namespace zam::listening {

// A ruler's place: see StimulusWindow::ruler.
struct RulerPlace {
    int32_t left = 0, width = 0, markerWidth = 0;
};

// The indicator pictures (3-D buttons used as pictures) of the front panels.
enum class Indicator {
    TaxRight,        // stimShapeR(0)
    TaxLeft,         // stimShapeL(0)
    VorpRight,       // stimShapeR(1)
    VorpLeft,        // stimShapeL(1)
    Mq7,             // stimShapeMq7, one for both ears
    PatientResponse, // stimShapePR
};

class StimulusWindow {
public:
    virtual ~StimulusWindow() = default;

    // --- Tones: indicators, status labels, graphs, pointers ---
    // Shows the on picture ("greenlight.bmp") or the off picture ("greenlight-gray.bmp"). The
    // picture is painted before this returns.
    virtual void showIndicator(Indicator, bool /*on*/) {}
    // The status label beside a graph (its readout showXY_*).
    virtual void setStatusText(graphics::GraphId, const std::string& /*text*/) {}
    // The graph's pointer becomes the cross ("H_CROSS.cur" of the pictures folder).
    virtual void setGraphCrossPointer(graphics::GraphId) {}
    // Redraws the ear's graph of a panel (drawAudiometerGraphs, ...MQ7, ...VORP).
    virtual void redrawGraphs(graphics::GraphPair, int32_t /*ear*/) {}
    // The point stores of the audiogram window.
    virtual void storeMeasuredPoint(int16_t /*frequencyIndex*/, const std::string& /*level*/, int32_t /*ear*/) {}
    virtual void storeMeasuredPointVORP(int16_t /*frequencyIndex*/, const std::string& /*level*/, int32_t /*ear*/) {}
    // The communication setup window (modal).
    virtual void showCommSetupWindow() {}
    // SSTab1's shown tab.
    virtual int16_t shownTab() { return 0; }
    // The MQ7 stimulus button's normal picture ("stimulus_red.bmp" right, "stimulus_blue.bmp"
    // left), redrawn.
    virtual void showMq7StimulusButtonNormal(int32_t /*ear*/) {}
    // The ear's reverse button of a panel (TAX or VORP) shows its normal (not reverse) picture.
    virtual void showReverseButtonNormal(graphics::GraphPair, int32_t /*ear*/) {}
    // btnPressL / btnPressR: setting it pressed raises its Click (the ear's response capture),
    // which runs to its end before this returns; setting the value it has raises nothing.
    virtual void setResponseButton(int32_t /*ear*/, bool /*pressed*/) {}
    virtual bool responseButton(int32_t /*ear*/) { return false; }

    // --- Panel lists ---
    // The panels' level lists (cmbAmpL/R, cmbAmpMQ7L/R); null when not there.
    virtual graphics::LevelList* levelList(graphics::PanelList) { return nullptr; }
    // The value (Hz) of the frequency list's selected item; with nothing selected its item 1
    // is selected first. 0 when the list is not there or empty.
    virtual int32_t selectedFrequency(graphics::FrequencyList) { return 0; }
    // Selects the frequency list's item of this value.
    virtual void selectComboItemByData(graphics::FrequencyList, int32_t /*value*/) {}

    // --- Current ear ---
    // The window's current ear (0 right, 1 left); -1 when not known.
    virtual int32_t windowCurrentEar() { return -1; }
    // The window's part of a change of the current ear (its ear fields and boxes).
    virtual void updateCurrentEarLabels(int32_t /*ear*/) {}

    // --- Response capture ---
    // Ticks the ear's TAX curve-type box (CrvLblR / CrvLblL) of this curve type (its Click runs).
    virtual void tickCurveTypeBox(int32_t /*ear*/, int16_t /*curveType*/) {}

    // --- Panel controls: the TAX and MQ7 rulers, lists, keys and the stimulus buttons ---
    // A ruler (level or frequency, index 0 TAX right, 1 TAX left, 2 MQ7 right, 3 MQ7 left): its
    // left and width and its marker's width, in twips of their parent; none when not there.
    virtual std::optional<RulerPlace> ruler(RulerKind, int16_t /*index*/) { return std::nullopt; }
    virtual void setRulerMarkerLeft(RulerKind, int16_t /*index*/, int32_t /*left*/) {}
    // The frequency lists (item data in Hz) and the TAX routing lists (InputList, OutputList of
    // the ear) as lists: writing ListIndex raises the list's Click. Null when not there.
    virtual graphics::LevelList* frequencyList(graphics::FrequencyList) { return nullptr; }
    virtual graphics::LevelList* routingList(bool /*output*/, int32_t /*ear*/) { return nullptr; }
    // The list (one of the above or a level list) takes the focus.
    virtual void focusList(graphics::LevelList*) {}
    // putFocusText1 takes the focus (the Space key's tone).
    virtual void focusKeyTarget() {}
    // A stimulus or reverse button ("stimBtnR", "stimReverseL", "stimBtnMQ7R", "stimBtnVORPL",
    // "stimReverseBtnVORPR", ...) shows its normal or pressed picture, redrawn.
    virtual void setButtonPicture(const std::string& /*button*/, bool /*pressed*/) {}
    // The help of the tab shown.
    virtual void showContextHelp() {}
    // Air-HTL for the ear unless its current curve type is Air-HTL or Air-UCL.
    virtual void refreshCurveTypeSelection(int32_t /*ear*/) {}
    virtual void setModifiedFlag() {}
};

} // namespace zam::listening
