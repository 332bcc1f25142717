#pragma once
#include <cstdint>
#include <string>

// What happens when the audiometric window switches views: its title, the one title label
// shown, the help context, the redraws and focus on entering an audiometer view, the menu and
// toolbar items of some views, and the release of a connected audiometer.
namespace zam::window {

class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual void enableVisibleTabControls() = 0;
    virtual std::string tabCaption(int32_t view) = 0;
    // Label2(55).
    virtual void setViewTitle(const std::string& caption) = 0;
    // Hides TabCaption(0..6), then shows TabCaption(view).
    virtual void showOnlyTitleLabel(int32_t view) = 0;
    virtual void setHelpContext(int32_t context) = 0;
    virtual void drawAudiometerGraphs(int32_t ear) = 0;
    virtual void drawAudiometerGraphsMQ7(int32_t ear) = 0;
    virtual void drawAudiometerGraphsVORP(int32_t ear) = 0;
    // The focus on cmbFrequencyL / R (mq7: cmbFrequencyMQ7L / R); ear 0 right, else left.
    virtual void focusFrequencyList(bool mq7, int32_t ear) = 0;
    virtual void setAnalyzerToolsVisible(bool visible) = 0;
    // Toolbar buttons 23 and 24: talk forward and the separator after it.
    virtual void setTalkForwardButtonsVisible(bool visible) = 0;
    virtual int16_t currentCurveType(int32_t ear) = 0;
    virtual void selectCurveType(int32_t ear, int16_t curveType) = 0;
    virtual int32_t selectedEar() = 0;
    virtual void releaseAudiometer() = 0;
};

// SSTab1_Click with the selected view and the one before; does nothing while
// suppressControlEvents is -1. An error ends it without a message.
void switchView(ViewHost& host, int32_t view, int32_t previousTab);
// For the MQ7 view: an ear (0 right, else left) on a curve type other than Air-HTL or Air-UCL
// goes to Air-HTL.
void refreshCurveTypeSelection(ViewHost& host, int32_t ear);

} // namespace zam::window
