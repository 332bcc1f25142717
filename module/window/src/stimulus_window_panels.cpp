// The main window's side of the panel controls: the rulers, lists, pictures and focus that the
// panels' handlers use, and the panels' widgets connected to the handlers.
#include "window/stimulus_window_view.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "host/helpers.h"
#include "listening/panel_controls.h"

#include <QComboBox>
#include <QLineEdit>

namespace zam::window {

// Rulers 0 and 1 are the TAX panel's, right and left, 2 and 3 the MQ7 panel's. The place comes
// back empty without a window, for an index outside 0 to 3, or while a label or marker is not
// built.
std::optional<listening::RulerPlace> StimulusWindowView::ruler(listening::RulerKind kind, int16_t index) {
    if (!w_ || index < 0 || index > 3) return std::nullopt;
    StimulusPanels& p = w_->stimulusPanels();
    QWidget* label = kind == listening::RulerKind::Level ? static_cast<QWidget*>(p.AmpLabel[size_t(index)])
                                                         : p.FrqLabel[size_t(index)];
    QWidget* marker = kind == listening::RulerKind::Level ? p.AmpShape[size_t(index)] : p.FrqShape[size_t(index)];
    if (!label || !marker) return std::nullopt;
    const double dpi = label->logicalDpiX();
    // The label's x counts from the box it shares with its marker, so these twips can be used
    // directly as a marker's left. At 96 dpi (15 twips a pixel) a label at x 4, 210 wide, with a
    // marker 3 wide gives 60, 3150 and 45.
    return listening::RulerPlace{host::pixelsToTwips(label->x(), dpi), host::pixelsToTwips(label->width(), dpi),
                                 host::pixelsToTwips(marker->width(), dpi)};
}

// Takes twips from the box's left edge, not the ruler's: at 96 dpi, 60 puts the marker on the
// ruler's first pixel column. The value is not clamped here, and the marker's y stays as it is.
void StimulusWindowView::setRulerMarkerLeft(listening::RulerKind kind, int16_t index, int32_t left) {
    if (!w_ || index < 0 || index > 3) return;
    StimulusPanels& p = w_->stimulusPanels();
    QWidget* marker = kind == listening::RulerKind::Level ? p.AmpShape[size_t(index)] : p.FrqShape[size_t(index)];
    if (marker) marker->move(host::twipsToPixels(left, marker->logicalDpiX()), marker->y());
}

graphics::LevelList* StimulusWindowView::frequencyList(graphics::FrequencyList list) {
    if (!w_) return nullptr;
    return comboList(frequencyCombo(list));
}

// Ear 0 is the right, any other value the left. The search goes through the whole window by object
// name, so it finds the list both before and after placeNamedControls moves it to its cell.
graphics::LevelList* StimulusWindowView::routingList(bool output, int32_t ear) {
    if (!w_) return nullptr;
    const char* name = output ? (ear == 0 ? "OutputListR" : "OutputListL") : (ear == 0 ? "InputListR" : "InputListL");
    return comboList(w_->findChild<QComboBox*>(name));
}

// Keeps one wrapper per combo box, made at first use, so repeated calls give the same pointer.
// comboLists_ owns it; callers must not delete it.
graphics::LevelList* StimulusWindowView::comboList(QComboBox* combo) {
    if (!combo) return nullptr;
    auto& list = comboLists_[combo];
    if (!list) list = std::make_unique<ComboLevelList>(*combo);
    return list.get();
}

// A null list, or one that is not a ComboLevelList, fails the cast and leaves the focus where it
// is.
void StimulusWindowView::focusList(graphics::LevelList* list) {
    if (auto* combo = dynamic_cast<ComboLevelList*>(list)) combo->combo().setFocus(Qt::OtherFocusReason);
}

void StimulusWindowView::focusKeyTarget() {
    if (w_ && w_->stimulusPanels().putFocusText1) w_->stimulusPanels().putFocusText1->setFocus(Qt::OtherFocusReason);
}

// The name alone selects the picture: "stimBtnVORPR" pressed gives stimulusRedIn, for its final R
// and the lack of "everse".
void StimulusWindowView::setButtonPicture(const std::string& button, bool pressed) {
    if (w_) w_->stimulusPanels().setButtonPicture(button, StimulusPanels::picturePath(button, pressed));
}

void StimulusWindowView::showContextHelp() {
    if (w_) w_->commands().showContextHelp();
}

void StimulusWindowView::refreshCurveTypeSelection(int32_t ear) {
    if (w_) w_->graphsPanel().refreshCurveTypeSelection(ear);
}

void StimulusWindowView::setModifiedFlag() {
    if (w_) w_->commands().setModifiedFlag();
}

// The hooks and connections keep a reference to c, so c must outlive them or be replaced by a
// further call. The lists must exist by now: a null one is skipped and not connected later.
void connectPanelControls(frmvelaud& w, listening::PanelControls& c) {
    using listening::StimulusPanel;
    StimulusPanels& p = w.stimulusPanels();
    auto buttons = [&c](PanelButton* b, StimulusPanel panel, int32_t ear) {
        if (!b) return;
        b->onPress = [&c, panel, ear] { c.stimBtn_MouseDown(panel, ear); };
        b->onMove = [&c, panel, ear] { c.stimBtn_MouseMove(panel, ear); };
        b->onRelease = [&c, panel, ear] { c.stimBtn_MouseUp(panel, ear); };
        b->onLeave = [&c, panel, ear] { c.stimBtn_Leave(panel, ear); };
    };
    buttons(p.stimBtnR, StimulusPanel::TAX, 0);
    buttons(p.stimBtnL, StimulusPanel::TAX, 1);
    buttons(p.stimBtnMQ7R, StimulusPanel::MQ7, 0);
    buttons(p.stimBtnMQ7L, StimulusPanel::MQ7, 1);
    buttons(p.stimBtnVORPR, StimulusPanel::VORP, 0);
    buttons(p.stimBtnVORPL, StimulusPanel::VORP, 1);
    // The reverse buttons act on the press alone; their other hooks stay empty, which PanelButton
    // allows for.
    for (auto [b, ear] : {std::pair{p.stimReverseR, 0}, std::pair{p.stimReverseL, 1}})
        if (b) b->onPress = [&c, ear] { c.stimReverse_MouseDown(ear); };
    for (auto [b, ear] : {std::pair{p.stimReverseBtnVORPR, 0}, std::pair{p.stimReverseBtnVORPL, 1}})
        if (b) b->onPress = [&c, ear] { c.stimReverseBtnVORP_MouseDown(ear); };
    for (PanelFrame* f : {p.SSFrame5, p.SSFrame7})
        if (f) f->onMove = [&c] { c.SSFrame_MouseMove(); };
    for (auto& [index, f] : p.Frame16) {
        const auto i = static_cast<int16_t>(index);
        f->onMove = [&c, i] { c.Frame16_DragOver(i); };
    }
    // x arrives in pixels from the ruler's own left edge, so it lacks the label's offset in its
    // box that a marker's left includes. At 96 dpi, 105 becomes 1575 twips.
    for (int16_t i = 0; i < 4; ++i) {
        auto twips = [](QWidget* r, double x) { return float(host::pixelsToTwips(x, r->logicalDpiX())); };
        if (PanelRuler* r = p.AmpLabel[size_t(i)])
            r->onMove = [&c, i, r, twips](double x) { c.AmpLabel_MouseMove(i, 0, 0, twips(r, x), 0); };
        if (PanelRuler* r = p.FrqLabel[size_t(i)])
            r->onMove = [&c, i, r, twips](double x) { c.FrqLabel_MouseMove(i, 0, 0, twips(r, x), 0); };
    }
    // The lists' Click: a change of the selection, by the professional or by code. The ruler's
    // marker follows every change, also one that code makes with the events held (the lists'
    // filling at the start and after the options window): the ruler always shows the box's value.
    using listening::RulerKind;
    struct List {
        QComboBox* combo;
        void (listening::PanelControls::*click)();
        RulerKind ruler;
        int16_t index;
    };
    const List lists[] = {
        {w.cmbAmpR, &listening::PanelControls::cmbAmpR_Click, RulerKind::Level, 0},
        {w.cmbAmpL, &listening::PanelControls::cmbAmpL_Click, RulerKind::Level, 1},
        {w.graphsPanel().cmbAmpMQ7R, &listening::PanelControls::cmbAmpMQ7R_Click, RulerKind::Level, 2},
        {w.graphsPanel().cmbAmpMQ7L, &listening::PanelControls::cmbAmpMQ7L_Click, RulerKind::Level, 3},
        {w.commands().cmbFrequencyR, &listening::PanelControls::cmbFrequencyR_Click, RulerKind::Frequency, 0},
        {w.commands().cmbFrequencyL, &listening::PanelControls::cmbFrequencyL_Click, RulerKind::Frequency, 1},
        {w.commands().cmbFrequencyMQ7R, &listening::PanelControls::cmbFrequencyMQ7R_Click, RulerKind::Frequency, 2},
        {w.commands().cmbFrequencyMQ7L, &listening::PanelControls::cmbFrequencyMQ7L_Click, RulerKind::Frequency, 3}};
    // One set of connections: a second call replaces the first.
    delete w.findChild<QObject*>("panelControlsConnections", Qt::FindDirectChildrenOnly);
    // Being the receiver of the connections below, this object ends them all when it is deleted,
    // by a later call or with the window.
    auto* context = new QObject(&w);
    context->setObjectName("panelControlsConnections");
    for (const List& l : lists) {
        if (!l.combo) continue;
        // The row is copied, as the table is gone when the signal comes. A marker that fails to
        // move must not keep the list's Click from running, hence the swallowed exception.
        QObject::connect(l.combo, &QComboBox::currentIndexChanged, context, [&c, l] {
            try {
                c.moveRulerMarker(l.ruler, l.index);
            } catch (...) {
            }
            (c.*l.click)();
        });
    }
    // The handler takes a key by setting its code to 0; the filter then keeps the event from the
    // focused control. The filter passes no code 0, so a 0 here can only come from the handler.
    p.onKey = [&c](int32_t code, bool down, bool repeat) {
        int32_t keyCode = code;
        if (down) c.Form_KeyDown(keyCode, 0, repeat);
        else c.Form_KeyUp(keyCode, 0);
        return keyCode == 0;
    };
    // A release held back for a possible repeat needs its answer before Form_KeyUp has run. This
    // must foretell whether Form_KeyUp will zero the code, or the control and the panels would
    // disagree about the key.
    p.swallowsKeyUp = [&c](int32_t code) { return c.swallowsKeyUp(code); };
}

} // namespace zam::window
