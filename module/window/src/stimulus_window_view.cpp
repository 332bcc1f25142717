/*
 * Stands between the stimulus object and the main window. Calls from the stimulus side become
 * changes to graphs, pictures, labels and lists reached through w_, while response button clicks
 * and the window's unload, out-of-reach and tab-left events go back to stimulus_. The constructor
 * installs these callbacks and the destructor takes them out again, because they hold a pointer to
 * this object. Where w_ is null, the methods that need it do nothing or answer with null, 0 or -1.
 * Ear 0 is the right ear and ear 1 the left.
 */
#include "window/stimulus_window_view.h"

#include "graphics/audiogram_graphics.h"
#include "host/pictures.h"
#include "window/entry_views.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include <QComboBox>
#include <QEvent>
#include <QMetaObject>
#include <QTabWidget>

namespace zam::window {

namespace {

// Tabs 0, 5 and 6 show the TAX, MQ7 and VORP graphs; tabLeft checks for running tones only when
// one of these is left.
bool isPanelTab(int tab) { return tab == 0 || tab == 5 || tab == 6; }

} // namespace

QComboBox* StimulusWindowView::frequencyCombo(graphics::FrequencyList list) {
    if (!w_) return nullptr;
    MainCommands& c = w_->commands();
    switch (list) {
    case graphics::FrequencyList::cmbFrequencyL: return c.cmbFrequencyL;
    case graphics::FrequencyList::cmbFrequencyR: return c.cmbFrequencyR;
    case graphics::FrequencyList::cmbFrequencyMQ7L: return c.cmbFrequencyMQ7L;
    case graphics::FrequencyList::cmbFrequencyMQ7R: return c.cmbFrequencyMQ7R;
    }
    return nullptr;
}

StimulusWindowView::StimulusWindowView(frmvelaud& window, listening::ScreenStimulus& stimulus)
    : w_(&window), stimulus_(stimulus) {
    std::array<QWidget*, 7> pages{};
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = window.commands().TabFrame1[i];
    indicators_ = std::make_unique<listening::StimulusIndicators>(pages, window.graphsPanel().graphics().pictures());
    responseButtons_ = std::make_unique<listening::ResponseButtons>(pages[0]);
    // The button hands over its value by reference, so the click handler can change it. An ear
    // without a button is passed over.
    for (int32_t ear : {0, 1})
        if (listening::ResponseButton* b = responseButtons_->button(ear))
            b->onClick = [this, ear](int16_t& value) {
                ear == 0 ? stimulus_.btnPressR_Click(value) : stimulus_.btnPressL_Click(value);
            };
    window.stimulusPanels().placeNamedControls();
    // A false answer from this hook holds the unload back while the stimulus is still inside a
    // hold.
    window.beforeUnload = [this] { return beforeUnload(); };
    window.onOutOfReach = [this] { stimulus_.endScreenTones(); };
    window.onTabLeft = [this](int previousTab) { tabLeft(previousTab); };
}

// The button callbacks are cleared before w_ is tested, since they do not hang on the window; with
// a null w_ there are no window hooks left to clear.
StimulusWindowView::~StimulusWindowView() {
    for (int32_t ear : {0, 1})
        if (listening::ResponseButton* b = responseButtons_->button(ear)) b->onClick = nullptr;
    if (!w_) return;
    w_->beforeUnload = nullptr;
    w_->onOutOfReach = nullptr;
    w_->onTabLeft = nullptr;
}

// Returns true when no hold is running after the tones have ended. Otherwise it returns false and
// arranges one later Unload.
bool StimulusWindowView::beforeUnload() {
    stimulus_.endScreenTones();
    if (!stimulus_.holding()) return true;
    // The unload comes from inside a hold: it goes on once every hold has returned.
    if (!unloadAfterHolds_) {
        // The flag keeps repeated close attempts during a hold from registering more callbacks,
        // each of which would queue an Unload of its own.
        unloadAfterHolds_ = true;
        stimulus_.whenHoldsEnd([this] {
            unloadAfterHolds_ = false;
            // The queued call lets the hold's call stack return before Unload runs. The QPointer
            // turns null if the window is destroyed while the call waits, and the inner test then
            // skips it.
            if (QPointer<frmvelaud> w = w_)
                QMetaObject::invokeMethod(
                    w.data(), [w] { if (w) w->Unload(); }, Qt::QueuedConnection);
        });
    }
    return false;
}

// One ear with a tone, the state text ON or a reverse flag for TAX or VORP is enough to call
// endScreenTones.
void StimulusWindowView::tabLeft(int previousTab) {
    if (!isPanelTab(previousTab)) return;
    bool toneOn = false;
    for (int32_t e : {0, 1}) {
        const listening::EarStimulusState& s = stimulus_.ear(e);
        toneOn = toneOn || s.toneOn != listening::ToneAt::None || s.stateText == "ON" || s.taxReverse ||
                 s.vorpReverse;
    }
    if (toneOn) stimulus_.endScreenTones();
}

void StimulusWindowView::showIndicator(listening::Indicator which, bool on) { indicators_->show(which, on); }

void StimulusWindowView::setStatusText(graphics::GraphId graph, const std::string& text) {
    if (w_) w_->graphsPanel().setReadout(graph, text);
}

void StimulusWindowView::setGraphCrossPointer(graphics::GraphId graph) {
    if (!w_) return;
    if (graphics::PictureSurface* s = w_->graphsPanel().graphics().surface(graph))
        s->setPointerFile(host::symbolPictures.crossCursor);
}

void StimulusWindowView::redrawGraphs(graphics::GraphPair pair, int32_t ear) {
    if (!w_) return;
    graphics::AudiogramGraphics& g = w_->graphsPanel().graphics();
    switch (pair) {
    case graphics::GraphPair::TAX: g.drawAudiometerGraphs(ear); break;
    case graphics::GraphPair::MQ7: g.drawAudiometerGraphsMQ7(ear); break;
    case graphics::GraphPair::VORP: g.drawAudiometerGraphsVORP(ear); break;
    }
}

void StimulusWindowView::storeMeasuredPoint(int16_t frequencyIndex, const std::string& level, int32_t ear) {
    if (w_) w_->entry().stores.storeMeasuredPoint(frequencyIndex, level, ear);
}

void StimulusWindowView::storeMeasuredPointVORP(int16_t frequencyIndex, const std::string& level, int32_t ear) {
    if (w_) w_->entry().stores.storeMeasuredPointVORP(frequencyIndex, level, ear);
}

void StimulusWindowView::showCommSetupWindow() {
    if (w_) w_->showCommSetupWindow();
}

// Answers 0, the same number as the first tab, when there is no window or tab widget.
int16_t StimulusWindowView::shownTab() { return w_ && w_->SSTab1 ? int16_t(w_->SSTab1->currentIndex()) : int16_t(0); }

graphics::LevelList* StimulusWindowView::levelList(graphics::PanelList list) {
    return w_ ? w_->graphsPanel().levelList(list) : nullptr;
}

// Can change the window: with nothing selected it picks the second entry, or the first if there is
// just one, and then reads its data. A missing or empty list gives 0.
int32_t StimulusWindowView::selectedFrequency(graphics::FrequencyList list) {
    QComboBox* c = frequencyCombo(list);
    if (!c || c->count() == 0) return 0;
    if (c->currentIndex() < 0) c->setCurrentIndex(c->count() > 1 ? 1 : 0);
    return c->currentData().toInt();
}

// A value that is not in the list leaves the selection as it was.
void StimulusWindowView::selectComboItemByData(graphics::FrequencyList list, int32_t value) {
    QComboBox* c = frequencyCombo(list);
    if (!c) return;
    if (const int i = c->findData(value); i >= 0) c->setCurrentIndex(i);
}

void StimulusWindowView::showMq7StimulusButtonNormal(int32_t ear) {
    if (!w_) return;
    const std::string name = ear == 0 ? "stimBtnMQ7R" : "stimBtnMQ7L";
    w_->stimulusPanels().setButtonPicture(name, StimulusPanels::picturePath(name, false));
}

// The control's name is put together from pair and ear: VORP with ear 1 gives stimReverseBtnVORPL,
// TAX with ear 0 gives stimReverseR. The same name finds the button and its picture.
void StimulusWindowView::showReverseButtonNormal(graphics::GraphPair pair, int32_t ear) {
    if (!w_) return;
    const bool vorp = pair == graphics::GraphPair::VORP;
    const std::string name = std::string(vorp ? "stimReverseBtnVORP" : "stimReverse") + (ear == 0 ? "R" : "L");
    w_->stimulusPanels().setButtonPicture(name, StimulusPanels::picturePath(name, false));
}

int32_t StimulusWindowView::windowCurrentEar() { return w_ ? w_->entry().ear.selectedEar : -1; }

void StimulusWindowView::updateCurrentEarLabels(int32_t ear) {
    if (w_) w_->updateCurrentEarLabels(ear);
}

// --- Response capture ---

void StimulusWindowView::setResponseButton(int32_t ear, bool pressed) {
    if (listening::ResponseButton* b = responseButtons_->button(ear)) b->setValue(pressed);
}

// An ear without a button counts as not pressed.
bool StimulusWindowView::responseButton(int32_t ear) {
    listening::ResponseButton* b = responseButtons_->button(ear);
    return b && b->value();
}

void StimulusWindowView::tickCurveTypeBox(int32_t ear, int16_t curveType) {
    if (w_) w_->graphsPanel().setCurveBoxValue(graphics::BoxSet::TAX, ear, curveType, true);
}

} // namespace zam::window
