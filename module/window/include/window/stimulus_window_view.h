#pragma once
#include "listening/response_buttons.h"
#include "listening/screen_stimulus.h"
#include "listening/stimulus_indicators.h"
#include "listening/stimulus_window.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QComboBox;

namespace zam::listening {
class PanelControls;
}

namespace zam::window {

class frmvelaud;

// The panels' buttons, frames, rulers, lists and keys to the panel controls' handlers.
void connectPanelControls(frmvelaud& window, listening::PanelControls& controls);

// The main window as the tones from the screen see it: the indicators (made here on the
// window's pages), the graphs' readouts, pointers and redraws, the point stores, the panel
// lists and the current ear. It also ends every screen tone when the window is deactivated,
// hidden, minimised or closed, and when the view leaves a tab while a tone is on (a close during
// a hold goes on once the holds have returned).
class StimulusWindowView : public listening::StimulusWindow {
public:
    StimulusWindowView(frmvelaud& window, listening::ScreenStimulus& stimulus);
    ~StimulusWindowView() override;

    listening::StimulusIndicators& indicators() { return *indicators_; }
    // The window is being destroyed: nothing of it is touched any more.
    void windowGone() { w_ = nullptr; }

    void showIndicator(listening::Indicator which, bool on) override;
    void setStatusText(graphics::GraphId graph, const std::string& text) override;
    void setGraphCrossPointer(graphics::GraphId graph) override;
    void redrawGraphs(graphics::GraphPair pair, int32_t ear) override;
    void storeMeasuredPoint(int16_t frequencyIndex, const std::string& level, int32_t ear) override;
    void storeMeasuredPointVORP(int16_t frequencyIndex, const std::string& level, int32_t ear) override;
    void showCommSetupWindow() override;
    int16_t shownTab() override;
    graphics::LevelList* levelList(graphics::PanelList list) override;
    int32_t selectedFrequency(graphics::FrequencyList list) override;
    void selectComboItemByData(graphics::FrequencyList list, int32_t value) override;
    void showMq7StimulusButtonNormal(int32_t ear) override;
    void showReverseButtonNormal(graphics::GraphPair pair, int32_t ear) override;
    int32_t windowCurrentEar() override;
    void updateCurrentEarLabels(int32_t ear) override;

    // --- Response capture: btnPressR / btnPressL, made here on tab 0, and the curve boxes ---
    listening::ResponseButtons& responseButtons() { return *responseButtons_; }
    void setResponseButton(int32_t ear, bool pressed) override;
    bool responseButton(int32_t ear) override;
    void tickCurveTypeBox(int32_t ear, int16_t curveType) override;

    // Panel controls (stimulus_window_panels.cpp).
    std::optional<listening::RulerPlace> ruler(listening::RulerKind kind, int16_t index) override;
    void setRulerMarkerLeft(listening::RulerKind kind, int16_t index, int32_t left) override;
    graphics::LevelList* frequencyList(graphics::FrequencyList list) override;
    graphics::LevelList* routingList(bool output, int32_t ear) override;
    void focusList(graphics::LevelList* list) override;
    void focusKeyTarget() override;
    void setButtonPicture(const std::string& button, bool pressed) override;
    void showContextHelp() override;
    void refreshCurveTypeSelection(int32_t ear) override;
    void setModifiedFlag() override;

private:
    void tabLeft(int previousTab);
    bool beforeUnload();

    QPointer<frmvelaud> w_;
    listening::ScreenStimulus& stimulus_;
    std::unique_ptr<listening::StimulusIndicators> indicators_;
    std::unique_ptr<listening::ResponseButtons> responseButtons_;
    bool unloadAfterHolds_ = false;
    // The window's box of a frequency list; none without a window.
    QComboBox* frequencyCombo(graphics::FrequencyList list);
    // The panel lists as lists, made on first use.
    graphics::LevelList* comboList(QComboBox* combo);
    std::map<QComboBox*, std::unique_ptr<graphics::LevelList>> comboLists_;
};

} // namespace zam::window
