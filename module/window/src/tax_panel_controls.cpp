/*
 * Builds the input, output and simulator lists and the three ON/OFF option frames of the first tab
 * and keeps them in step with the shared entries. A user's choice is written to entries_,
 * announced through its changed signal and then passed to the listening side. A change announced
 * from elsewhere comes back through show(), which sets the controls under the showing_ flag so
 * that it is not taken for a user's choice. Clicks on the ear titles take a separate path through
 * an event filter.
 */
#include "window/tax_panel_controls.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"

#include "listening/tax_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>

namespace zam::window {

namespace {

using listening::TaxList;

} // namespace

// Without a first tab page nothing is built and the entries are not connected.
TaxPanelControls::TaxPanelControls(frmvelaud& window, audiogram::TaxPanelEntries& entries)
    : QObject(&window), w_(window), entries_(entries) {
    QWidget* page = w_.SSTab1->widget(0);
    if (!page) return;
    // The tab's layout (the stimulus panels) takes the lists into the ears' panels and the
    // option frames between them, by name; this holder of their first places stays hidden.
    auto* holder = new QWidget(page);
    holder->setObjectName("taxPanelRouting");
    holder->hide();
    auto* row = new QHBoxLayout(holder);
    const std::pair<TaxList, const char*> lists[] = {
        {TaxList::InputListR, "InputListR"},         {TaxList::OutputListR, "OutputListR"},
        {TaxList::SimulatorListR, "SimulatorListR"}, {TaxList::InputListL, "InputListL"},
        {TaxList::OutputListL, "OutputListL"},       {TaxList::SimulatorListL, "SimulatorListL"}};
    // The row holds the lists R before L; their numbers come from TaxList, so this order does not
    // affect which entry a list belongs to.
    for (const auto& [list, name] : lists) row->addWidget(makeList(int32_t(list), name, holder));
    const auto& frames = listening::taxOptionFrames();
    for (size_t k = 0; k < 3; ++k) {
        auto* g = new QGroupBox(QString::fromStdString(frames[k]), holder);
        g->setObjectName(QString("SSFrameOption_%1").arg(k));
        // Its own height: the ON and OFF captions stay whole in a tight column.
        g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* v = new QVBoxLayout(g);
        v->setContentsMargins(6, 2, 6, 2);
        v->setSpacing(0);
        for (size_t j = 0; j < 2; ++j) {
            // Frame k owns the options 2k for ON and 2k + 1 for OFF, so frame 1 has 2 and 3.
            const size_t i = 2 * k + j;
            auto* b = new QRadioButton(j == 0 ? "ON" : "OFF", g);
            b->setObjectName(QString("SSOption1_%1").arg(i));
            SSOption1[i] = b;
            v->addWidget(b);
            connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
                if (!on || showing_) return; // Click only when it becomes selected
                entries_.SSOption1[i] = true;
                // Flipping the lowest bit gives the partner in the same frame: 4 becomes 5 and 5
                // becomes 4. Both entries are written before the notice goes out, so that
                // listeners do not find ON and OFF set together.
                entries_.SSOption1[i ^ 1u] = false;
                entries_.changed.notify();
                w_.seams().listening.SSOption1_Click(static_cast<int32_t>(i));
            });
        }
        optionFrames[k] = g;
        row->addWidget(g);
    }
    entries_.changed.connect([this] { show(); });
    // The first fill takes over what the entries already hold.
    show();
}

// The titles drop the filter when it goes.
TaxPanelControls::~TaxPanelControls() = default;

// Creates one list, stores it in the member that combo() later reads and connects it to its entry.
QComboBox* TaxPanelControls::makeList(int32_t list, const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const std::string& item : listening::taxListItems(TaxList(list))) c->addItem(QString::fromStdString(item));
    // Qt selects the first item when an empty combo box is filled. Clearing that before the
    // connection below keeps it from being stored as a choice.
    c->setCurrentIndex(-1);
    switch (TaxList(list)) {
    case TaxList::InputListL: InputListL = c; break;
    case TaxList::InputListR: InputListR = c; break;
    case TaxList::OutputListL: OutputListL = c; break;
    case TaxList::OutputListR: OutputListR = c; break;
    case TaxList::SimulatorListL: SimulatorListL = c; break;
    case TaxList::SimulatorListR: SimulatorListR = c; break;
    }
    connect(c, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        // The signal also comes for changes made by code, so show() must be told apart from the
        // user here.
        if (showing_) return;
        entry(list).ListIndex = static_cast<int16_t>(index);
        entries_.changed.notify();
        w_.seams().listening.taxListClick(list);
    });
    return c;
}

// The switch sends SimulatorListR, and a number outside the six, to the return at the end. combo()
// has the same shape and must stay matched with it.
audiogram::PanelList& TaxPanelControls::entry(int32_t list) {
    switch (TaxList(list)) {
    case TaxList::InputListL: return entries_.InputListL;
    case TaxList::InputListR: return entries_.InputListR;
    case TaxList::OutputListL: return entries_.OutputListL;
    case TaxList::OutputListR: return entries_.OutputListR;
    case TaxList::SimulatorListL: return entries_.SimulatorListL;
    case TaxList::SimulatorListR: break;
    }
    return entries_.SimulatorListR;
}

QComboBox* TaxPanelControls::combo(int32_t list) const {
    switch (TaxList(list)) {
    case TaxList::InputListL: return InputListL;
    case TaxList::InputListR: return InputListR;
    case TaxList::OutputListL: return OutputListL;
    case TaxList::OutputListR: return OutputListR;
    case TaxList::SimulatorListL: return SimulatorListL;
    case TaxList::SimulatorListR: break;
    }
    return SimulatorListR;
}

// Copies the entries into the controls. The flag must be set before the first change, or each
// control would write back and notify again.
void TaxPanelControls::show() {
    showing_ = true;
    for (int32_t list = 0; list < 6; ++list)
        if (QComboBox* c = combo(list)) {
            const int index = entry(list).ListIndex;
            // A stored index outside the list, such as 4 in a list of three, shows as no
            // selection; the entry itself keeps its value.
            c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
        }
    // Only the options that are on are set: checking one radio button unchecks the other in its
    // group box. A pair with both entries false keeps what it shows.
    for (size_t i = 0; i < SSOption1.size(); ++i)
        if (SSOption1[i] && entries_.SSOption1[i]) SSOption1[i]->setChecked(true);
    showing_ = false;
}

// Takes in the titles present at the time of the call. Calling it again adds new titles and leaves
// those already watched alone.
void TaxPanelControls::watchEarTitles() {
    for (auto& [index, title] : w_.graphsPanel().Label2)
        if (title && !earTitles_.count(title)) {
            earTitles_[title] = index;
            title->installEventFilter(this);
        }
}

// The release is reported but not consumed, so the title still gets the event. The cast holds
// because the event type was tested first.
bool TaxPanelControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto it = earTitles_.find(watched);
        if (it != earTitles_.end() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            w_.seams().listening.Label2_Click(it->second);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zam::window
