#pragma once
#include "graphics/seams.h"
#include "listening/tax_panel.h"
#include "window/graphs_panel.h"

#include <map>
#include <memory>

namespace zam::window {

class frmvelaud;

// The main window as the TAX panel and the ear selection see it: the curve-type markers, the
// ear titles, curEarLabel, the entry's ear and RECD and REDD boxes, the panels' lists.
class TaxPanelView : public listening::TaxPanelWindow {
public:
    explicit TaxPanelView(frmvelaud& window);

    void setCurveMarkerVisible(int index, bool visible) override;
    void setEarTitleBackColor(int index, audiogram::OleColor color) override;
    void setCurrentEarLabel(const std::string& caption, audiogram::OleColor color) override;
    void setEntryEar(int32_t ear) override;
    void setRecdReddCaptions(const std::string& recd, const std::string& redd) override;
    void displayAudiometricCurveData() override;
    graphics::LevelList* levelList(graphics::PanelList list) override;
    graphics::LevelList* frequencyList(graphics::FrequencyList list) override;

private:
    frmvelaud& w_;
    std::map<graphics::FrequencyList, std::unique_ptr<ComboLevelList>> frequencies_;
};

} // namespace zam::window
