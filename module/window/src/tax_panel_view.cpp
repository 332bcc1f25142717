/*
 * Carries out display changes of the TAX panel on the main window: curve markers, ear titles, the
 * current ear label, captions and the curve data. Work on the entry side is handed on to
 * w_.entry(), and graph controls are reached through the graphs panel. The level lists come from
 * that panel, while wrappers for the frequency lists are made and owned here.
 */
#include "window/tax_panel_view.h"

#include "window/entry_views.h"
#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"
#include "window/main_commands.h"

#include "runtime/error.h"

#include <QComboBox>
#include <QLabel>

namespace zam::window {

TaxPanelView::TaxPanelView(frmvelaud& window) : w_(window) {}

void TaxPanelView::setCurveMarkerVisible(int index, bool visible) {
    QLabel* marker = w_.graphsPanel().CrShp.at(static_cast<size_t>(index));
    if (marker) marker->setVisible(visible);
}

// Unlike a missing marker or ear label, which is passed over, a missing title raises error 340.
void TaxPanelView::setEarTitleBackColor(int index, audiogram::OleColor color) {
    auto& titles = w_.graphsPanel().Label2;
    const auto it = titles.find(index);
    if (it == titles.end() || !it->second) runtime::raise(340, "Control array element does not exist");
    QLabel* l = it->second;
    QPalette p = l->palette();
    p.setColor(QPalette::Window, toQColor(color));
    l->setPalette(p);
    // A label does not paint its Window colour unless it fills its own background.
    l->setAutoFillBackground(true);
}

void TaxPanelView::setCurrentEarLabel(const std::string& caption, audiogram::OleColor color) {
    // The count comes first so that looking for the label does not add an empty entry.
    QLabel* l = w_.entry().curEarLabel.count(0) ? w_.entry().curEarLabel[0] : nullptr;
    if (!l) return;
    l->setText(QString::fromStdString(caption));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, toQColor(color));
    l->setPalette(p);
}

void TaxPanelView::setEntryEar(int32_t ear) { w_.entry().setEntryEar(ear); }

void TaxPanelView::setRecdReddCaptions(const std::string& recd, const std::string& redd) {
    w_.entry().setRecdReddCaptions(recd, redd);
}

// The window's current-ear update, beside the view it changes: the listening library runs it
// (ListeningSeam) over this view's titles, ear label, entry ear and RECD and REDD captions.
void frmvelaud::updateCurrentEarLabels(int32_t ear) { seams_.listening.updateCurrentEarLabels(ear); }

void TaxPanelView::displayAudiometricCurveData() { w_.entry().recd.displayAudiometricCurveData(); }

graphics::LevelList* TaxPanelView::levelList(graphics::PanelList list) { return w_.graphsPanel().levelList(list); }

// The wrapper belongs to frequencies_. A second call for the same list replaces it, so a pointer
// from the earlier call must not be kept; wrappers of the other lists stay valid.
graphics::LevelList* TaxPanelView::frequencyList(graphics::FrequencyList list) {
    // The lists the window placed under these names.
    const MainCommands& c = w_.commands();
    QComboBox* combo = list == graphics::FrequencyList::cmbFrequencyL     ? c.cmbFrequencyL
                       : list == graphics::FrequencyList::cmbFrequencyR   ? c.cmbFrequencyR
                       : list == graphics::FrequencyList::cmbFrequencyMQ7L ? c.cmbFrequencyMQ7L
                                                                           : c.cmbFrequencyMQ7R;
    if (!combo) return nullptr;
    auto& held = frequencies_[list];
    held = std::make_unique<ComboLevelList>(*combo);
    return held.get();
}

} // namespace zam::window
