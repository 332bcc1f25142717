// The speech entries first: their change signal has a member that Qt's keyword macros hide.
#include "audiogram/speech_entries.h"

#include "window/graphs_panel.h"

#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/view_switch.h"

#include "host/helpers.h"
#include "listening/vorp_panel_layout.h"
#include "graphics/geometry.h"
#include "graphics/layout.h"
#include "runtime/error.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zam::window {

using graphics::BoxSet;
using graphics::GraphId;

// --- the combo boxes as level lists ---------------------------------------------------------

void ComboLevelList::Clear() { combo_.clear(); }
// Qt makes the first row added to an empty combo box the current one, so ListIndex goes from -1 to
// 0 at that call and stays put for the rows after it.
void ComboLevelList::AddItem(const std::string& text) { combo_.addItem(QString::fromStdString(text)); }
// Rows are appended, so the newest one is the last: with five rows this gives 4. An empty box
// gives -1, which ItemData and setItemData refuse with error 381.
int ComboLevelList::NewIndex() const { return combo_.count() - 1; }
// The index is checked here because Qt itself answers a bad row with an empty value instead of an
// error. A row that exists but was never given data reads as 0.
int32_t ComboLevelList::ItemData(int index) const {
    if (index < 0 || index >= combo_.count()) runtime::raise(381, "Invalid property array index");
    return combo_.itemData(index).toInt();
}
void ComboLevelList::setItemData(int index, int32_t data) {
    if (index < 0 || index >= combo_.count()) runtime::raise(381, "Invalid property array index");
    combo_.setItemData(index, data);
}
int ComboLevelList::ListIndex() const { return combo_.currentIndex(); }
// -1 is a legal value and clears the selection, which is why the lower bound differs from the one
// in ItemData. With three rows the accepted range is -1 to 2, and 3 raises error 380.
void ComboLevelList::setListIndex(int index) {
    if (index < -1 || index >= combo_.count()) runtime::raise(380, "Invalid property value");
    combo_.setCurrentIndex(index);
}
int ComboLevelList::ListCount() const { return combo_.count(); }

namespace {

const QColor kRed(0xC0, 0, 0), kBlue(0, 0, 0xC0);
// The frequency labels in kHz: Lblr and LblRmq7; Lbll and LblLmq7 have "2 " and "8".
const char* const kAxisCaptions[9] = {"", "0.125 ", "0.25 ", "0.5 ", "1 ", "2", "4 ", "8 ", "16"};
// Entry 0 is a filler in both tables, since the label arrays are used from member 1 to 8. graphBox
// picks the table by the array it was asked to fill.
const char* const kAxisCaptionsOther[9] = {"", "0.125 ", "0.25 ", "0.5 ", "1 ", "2 ", "4 ", "8", "16"};

// The margins around a graph inside its box: room for the level labels and the frequency labels.
constexpr int kLeft = 26, kRight = 16, kTitle = 16, kReadout = 16, kBelow = 16;

QLabel* smallLabel(const QString& text, QWidget* parent, int pointSize = 7) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

// Works on a copy of the palette, so the widget's other colour roles stay as they were. The text
// colour set here is also data: speechLabelColor reads it back from the legend labels, so a style
// sheet in its place would not be seen there.
void colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// Gives null when the page has no vertical layout, and the builders use the result without a test.
// The window must therefore have laid out its tab pages before a GraphsPanel is made.
QVBoxLayout* pageLayout(frmvelaud& w, int tab) {
    return qobject_cast<QVBoxLayout*>(w.TabFrame1[size_t(tab)]->layout());
}

// A marker beside a curve-type box: visible on the selected curve of its ear.
QLabel* marker(const QColor& c, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8("\u25C0"), parent);
    colour(l, c);
    l->setVisible(false);
    return l;
}

} // namespace

// The order matters at the end: the two place functions hand over pointers from graphs, showXY,
// Label2 and the axis label arrays, and these are filled by the tab builders. A builder moved
// below them would leave its labels out of what the graphics receive.
GraphsPanel::GraphsPanel(frmvelaud& window) : window_(window), graphics_(window.grids()) {
    graphics_.setWindow(this);
    buildTaxTab();
    buildMq7Tab();
    buildVorpTab();
    buildSpeechTab();
    buildMenus();
    connectBoxes();
    placeGraphAxisLabels();
    placeGraphPositionLabels();
}

// The loop runs over owned_ and not over graphs, because the speech graph is entered in owned_
// alone.
GraphsPanel::~GraphsPanel() {
    // The graphs go before the graphics they draw for (the window may have taken them already).
    for (auto& g : owned_)
        if (g) delete g.data();
}

// Builds one graph with its title, readout, level scale and frequency labels inside a box of fixed
// size, and enters the parts in the panel's members as it goes. Pass a negative titleMember to
// keep the title out of Label2, and a null axisLabels when nobody needs the frequency labels
// later.
QWidget* GraphsPanel::graphBox(GraphId id, const char* title, const QColor& titleColor, int titleMember,
                               std::array<QLabel*, 9>* axisLabels, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* g = new graphics::GraphWidget(graphics_, id, box);
    static const std::map<int, const char*> kNames = {{graphics::CrvGrpR, "CrvGrpR"}, {graphics::CrvGrpL, "CrvGrpL"},
                                                      {graphics::crvGrpRmq7, "crvGrpRmq7"}, {graphics::CrvGrpLmq7, "CrvGrpLmq7"}};
    if (auto it = kNames.find(id); it != kNames.end()) g->setObjectName(it->second);
    graphs[id] = g;
    owned_.emplace_back(g);
    const int gw = g->width(), gh = g->height();
    // The graph's own size is read once and everything else is derived from it. A graph of 300 by
    // 200 gives a box of 26+300+16 = 342 by 16+16+200+16 = 248, with the graph at (26, 32). A
    // graph resized later would no longer fit its labels.
    box->setFixedSize(kLeft + gw + kRight, kTitle + kReadout + gh + kBelow);
    g->move(kLeft, kTitle + kReadout);

    auto* t = new QLabel(title, box);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    colour(t, titleColor);
    t->setAlignment(Qt::AlignCenter);
    t->setGeometry(kLeft, 0, gw, kTitle);
    if (titleMember >= 0) Label2[titleMember] = t;

    auto* readout = smallLabel("", box, 8);
    readout->setGeometry(kLeft, kTitle, gw, kReadout);
    showXY[id] = readout;

    // The level scale every 20 dB, beside the graph.
    const graphics::GraphTransform& tr = g->surface().transform();
    for (int level = -20; level <= 120; level += 20) {
        auto* l = smallLabel(QString::number(level), box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label is 12 pixels high, so taking off 6 centres it on its level's line. If ipy
        // gives 100, the label starts at 32+100-6 = 126 and its middle is at 132, where the graph
        // draws that level.
        l->setGeometry(0, kTitle + kReadout + tr.ipy(level) - 6, kLeft - 3, 12);
    }
    // Stands in when the caller passes no array. The labels then outlive this local array because
    // the box is their parent; only the panel's pointers to them are dropped.
    std::array<QLabel*, 9> own{};
    std::array<QLabel*, 9>& labels = axisLabels ? *axisLabels : own;
    // The choice compares addresses, not contents, so a caller has to pass the member array itself
    // and not a copy of it.
    const char* const* captions = (axisLabels == &Lbll || axisLabels == &LblLmq7) ? kAxisCaptionsOther : kAxisCaptions;
    for (int i = 1; i <= 8; ++i) {
        labels[size_t(i)] = smallLabel(captions[i], box);
        labels[size_t(i)]->setAlignment(Qt::AlignCenter);
        // The first call sets size and height with a provisional left edge of 0; the move then
        // sets the real left edge and keeps the y. The width of 28 appears in both calls and has
        // to stay the same, as axisLabelLeft is given it to work out the position.
        labels[size_t(i)]->setGeometry(0, kTitle + kReadout + gh + 1, 28, 13);
        labels[size_t(i)]->move(graphics::axisLabelLeft(g->x(), gw, 28, i), labels[size_t(i)]->y());
    }
    return box;
}

// Expects the page's second item to be a horizontal row that already holds the right legend at
// position 0. The graphs go in at 1 and 2, which pushes whatever stood at 1 to position 3.
void GraphsPanel::buildTaxTab() {
    QVBoxLayout* page = pageLayout(window_, 0);
    auto* row = qobject_cast<QHBoxLayout*>(page->itemAt(1)->layout());
    QWidget* parent = window_.TabFrame1[0];
    // Right ear graph beside the right legend, left ear graph beside the left legend.
    row->insertWidget(1, graphBox(graphics::CrvGrpR, "Right Ear", kRed, 22, &Lbll, parent), 0, Qt::AlignTop);
    row->insertWidget(2, graphBox(graphics::CrvGrpL, "Left Ear", kBlue, 21, &Lblr, parent), 0, Qt::AlignTop);
    // takeAt hands the item to the caller, hence the delete. The old spacer goes so that the row
    // ends with a single stretch; an item at 3 that is not a spacer is left where it is.
    if (QLayoutItem* stretch = row->itemAt(3); stretch && stretch->spacerItem()) delete row->takeAt(3);
    row->addStretch(1);
    for (int ear = 0; ear < 2; ++ear) {
        auto& boxes = ear == 0 ? window_.CrvLblR : window_.CrvLblL;
        auto* grid = qobject_cast<QGridLayout*>(boxes[0]->parentWidget()->layout());
        for (int i = 0; i < 6; ++i) {
            // Both ears share one array, the right ear in 0 to 5 and the left in 6 to 11: left
            // type 2 is member 1*6+2 = 8. setCurveMarkerVisible takes this combined index.
            CrShp[size_t(ear * 6 + i)] = marker(ear == 0 ? kRed : kBlue, boxes[0]->parentWidget());
            if (grid) grid->addWidget(CrShp[size_t(ear * 6 + i)], i + 1, 2);
        }
    }
}

void GraphsPanel::buildMq7Tab() {
    QVBoxLayout* page = pageLayout(window_, 5);
    QWidget* parent = window_.TabFrame1[5];
    auto* row = new QHBoxLayout;
    row->addWidget(graphBox(graphics::crvGrpRmq7, "Right Ear", kRed, 12, &LblLmq7, parent), 0, Qt::AlignTop);
    row->addWidget(graphBox(graphics::CrvGrpLmq7, "Left Ear", kBlue, 3, &LblRmq7, parent), 0, Qt::AlignTop);
    row->addStretch(1);
    // Inserting at 1 moves the page's former second item to position 2, and that is where the grid
    // of curve boxes is fetched from below. Changing this position or fetching the grid earlier
    // would need the other index.
    page->insertLayout(1, row);
    // The level lists, placed empty: the front panels' refill fills them (the MQ7 panel places them).
    cmbAmpMQ7R = new QComboBox(parent);
    cmbAmpMQ7L = new QComboBox(parent);
    cmbAmpMQ7R->setObjectName("cmbAmpMQ7R");
    cmbAmpMQ7L->setObjectName("cmbAmpMQ7L");
    auto* grid = qobject_cast<QGridLayout*>(page->itemAt(2)->layout());
    for (int ear = 0; ear < 2; ++ear) {
        auto& boxes = ear == 0 ? window_.CrvLblMQ7R : window_.CrvLblMQ7L;
        const int col = ear == 0 ? 2 : 5;
        for (int i = 0; i < 2; ++i) {
            // The same packing with two types per ear: left type 1 is member 1*2+1 = 3.
            CrShpMq7[size_t(ear * 2 + i)] = marker(ear == 0 ? kRed : kBlue, parent);
            if (grid) grid->addWidget(CrShpMq7[size_t(ear * 2 + i)], i + 1, col);
        }
        (void)boxes;
    }
}

void GraphsPanel::buildVorpTab() {
    // The graphs and their companions stand on the page itself, each under its design name
    // and at its design place, so that the VORP panel can exchange the two sides.
    QWidget* page = window_.TabFrame1[6];
    // The design places are in twips, 1440 to the inch, so the result depends on the screen: at 96
    // dpi a left of 1500 becomes 100 pixels.
    const int dpi = page->logicalDpiX();
    auto px = [dpi](int32_t twips) { return host::twipsToPixels(twips, dpi); };
    for (const listening::VORPControl& c : listening::vorpPanelDesign()) {
        using K = listening::VORPControlKind;
        // The side is read from the design name. The two exceptions carry no "_L", and the LblRmq7
        // labels count as left although their name has an R, just as on the MQ7 tab, where the
        // left graph takes that array.
        const bool left = c.name.find("_L") != std::string::npos || c.name == "Label2_46" || c.name.rfind("LblRmq7", 0) == 0;
        switch (c.kind) {
        case K::Graph: {
            const auto id = left ? graphics::crvGrpVORP_L : graphics::crvGrpVORP_R;
            auto* g = new graphics::GraphWidget(graphics_, id, page);
            g->setObjectName(QString::fromStdString(c.name));
            // Only the position comes from the design; the size remains the one the graph widget
            // gives itself. The level labels below are placed from the widget's actual position,
            // so this move has to come before them.
            g->move(px(c.left), px(c.top));
            graphs[id] = g;
            owned_.emplace_back(g);
            // The level scale every 20 dB, beside the graph; it moves with it.
            const graphics::GraphTransform& tr = g->surface().transform();
            for (int level = -20; level <= 120; level += 20) {
                auto* l = smallLabel(QString::number(level), page);
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                l->setGeometry(g->x() - kLeft, g->y() + tr.ipy(level) - 6, kLeft - 3, 12);
                // These labels have no design name of their own. The property names the graph they
                // belong to, so code that moves the graph can find its scale.
                l->setProperty("zamFollows", QString::fromStdString(c.name));
            }
            break;
        }
        case K::Title: {
            auto* t = new QLabel(QString::fromStdString(c.caption), page);
            t->setObjectName(QString::fromStdString(c.name));
            QFont f = t->font();
            f.setBold(true);
            t->setFont(f);
            colour(t, left ? kBlue : kRed);
            t->setAlignment(Qt::AlignCenter);
            t->setGeometry(px(c.left), px(c.top), px(c.width), px(c.height));
            break;
        }
        case K::Readout: {
            auto* r = smallLabel("", page, 8);
            r->setObjectName(QString::fromStdString(c.name));
            r->setGeometry(px(c.left), px(c.top), px(c.width), px(c.height));
            // Entered under the graph's id, so setReadout and showReadout serve these labels in
            // the same way as those made by graphBox.
            showXY[left ? graphics::crvGrpVORP_L : graphics::crvGrpVORP_R] = r;
            break;
        }
        case K::AxisLabel: {
            auto* l = smallLabel(QString::fromStdString(c.caption), page);
            l->setObjectName(QString::fromStdString(c.name));
            l->setAlignment(Qt::AlignCenter);
            l->setGeometry(px(c.left), px(c.top), px(c.width), px(c.height));
            break;
        }
        default: break;
        }
    }
}

void GraphsPanel::buildSpeechTab() {
    QVBoxLayout* page = pageLayout(window_, 4);
    QWidget* parent = window_.TabFrame1[4];
    auto* row = new QHBoxLayout;
    // This graph gets no entry in graphs and no readout in showXY; it is reached through
    // crvGrpSpeech only.
    crvGrpSpeech = graphics::GraphWidget::speechGraph(graphics_, parent);
    owned_.emplace_back(crvGrpSpeech);
    crvGrpSpeech->setObjectName("crvGrpSpeech");
    row->addWidget(crvGrpSpeech, 0, Qt::AlignTop);
    auto* legend = new QVBoxLayout;
    static const char* const names[4] = {"RIGHT", "LEFT", "BINAURAL", "UNAIDED"};
    static const QColor colours[4] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(128, 0, 128), QColor(0, 0, 0)};
    for (int c = 0; c < 4; ++c) {
        // The position in the array is the condition number that speechLabelColor is called with,
        // so the names, the colours and that numbering must keep the same order.
        SpeecogramLbl[size_t(c)] = new QLabel(names[c], parent);
        colour(SpeecogramLbl[size_t(c)], colours[c]);
        legend->addWidget(SpeecogramLbl[size_t(c)]);
    }
    legend->addStretch(1);
    row->addLayout(legend);
    row->addStretch(1);
    page->insertLayout(1, row);
}

void GraphsPanel::buildMenus() {
    // Both menus hang under the Tools menu and are also opened at the pointer by popupGraphMenu
    // and popupSendMenu, so a change to an action shows in both places.
    mnuRightClickOnGraph = window_.mnuTools->addMenu("Right Click On Graph");
    const std::pair<const char*, const char*> items[] = {
        {"mnuInsertUnmasked", "Insert Unmasked"},
        {"mnuInsertNoResponse", "Insert No Response"},
        {"mnuInsertMasked", "Insert Masked"},
        {"mnuInsertMaskedNoResponse", "Insert Masked No Response"},
        {nullptr, "-"},
        {"mnuDeleteCurrentPoint", "Delete Point"},
        {"mnuDeleteCurrentCurve", "Delete Curve"},
        {"mnuDeleteAllCurves", "Delete All Curves"},
    };
    for (const auto& [name, caption] : items) {
        // A null name marks a separator, and its "-" caption is not used. Real items are filed in
        // graphMenuItems under their object name, so renaming one here also changes the key it is
        // looked up by.
        if (!name) {
            mnuRightClickOnGraph->addSeparator();
            continue;
        }
        QAction* a = mnuRightClickOnGraph->addAction(caption);
        a->setObjectName(name);
        graphMenuItems[name] = a;
    }
    mnuSendCurves = window_.mnuTools->addMenu("Send Curves");
    mnuSendAudiogram = mnuSendCurves->addAction("Send Audiogram To Analyzer");
    mnuSendAudiogram->setObjectName("mnuSendAudiogram");
    mnuSendAllAudiograms = mnuSendCurves->addAction("Send All Audiograms To Analyzer");
    mnuSendAllAudiograms->setObjectName("mnuSendAllAudiograms");
}

void GraphsPanel::connectBoxes() {
    // The design ticks every box; the Click handlers follow the value from then on, for a
    // user's click and for a value that code changes alike.
    for (int i = 0; i < 6; ++i) {
        for (QCheckBox* b : {window_.CrvLblR[size_t(i)], window_.CrvLblL[size_t(i)]}) {
            // The boxes are ticked before the signals are connected, so this initial tick does not
            // run the Click handlers. In the other order each box would call into the graphics
            // while the panel is still being constructed.
            b->setChecked(true);
            // toggled does not tell which mouse button was used, so the presses are watched
            // separately. Only the six boxes per ear of the first tab are watched, not the MQ7
            // ones.
            b->installEventFilter(this);
        }
        QObject::connect(window_.CrvLblR[size_t(i)], &QCheckBox::toggled, this,
                         [this, i] { graphics_.CrvLblR_Click(int16_t(i)); });
        QObject::connect(window_.CrvLblL[size_t(i)], &QCheckBox::toggled, this,
                         [this, i] { graphics_.CrvLblL_Click(int16_t(i)); });
    }
    for (int i = 0; i < 2; ++i) {
        window_.CrvLblMQ7R[size_t(i)]->setChecked(true);
        window_.CrvLblMQ7L[size_t(i)]->setChecked(true);
        QObject::connect(window_.CrvLblMQ7R[size_t(i)], &QCheckBox::toggled, this,
                         [this, i] { graphics_.CrvLblMQ7R_Click(int16_t(i)); });
        QObject::connect(window_.CrvLblMQ7L[size_t(i)], &QCheckBox::toggled, this,
                         [this, i] { graphics_.CrvLblMQ7L_Click(int16_t(i)); });
    }
}

// Passes a mouse press on a curve box to the matching MouseDown handler, found by comparing the
// watched object with each box. The handler runs before the box itself sees the press, and so
// before toggled, which Qt sends on release.
bool GraphsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The button is sent as 1, 2 or 4 for left, right and middle; any other button counts as
        // 1. The zero in the calls below means that no shift keys are reported, and x and y are
        // pixels within the box.
        const int16_t button = me->button() == Qt::RightButton ? 2 : me->button() == Qt::MiddleButton ? 4 : 1;
        for (int i = 0; i < 6; ++i) {
            const float x = float(me->position().x()), y = float(me->position().y());
            if (watched == window_.CrvLblR[size_t(i)]) graphics_.CrvLblR_MouseDown(int16_t(i), button, 0, x, y);
            if (watched == window_.CrvLblL[size_t(i)]) graphics_.CrvLblL_MouseDown(int16_t(i), button, 0, x, y);
        }
    }
    // The base class answers false, so the event goes on to the box. Returning true for a press
    // would stop the box from being ticked by the mouse.
    return QObject::eventFilter(watched, event);
}

void GraphsPanel::placeGraphAxisLabels() {
    auto arrayOf = [](QWidget* graph, const std::array<QLabel*, 9>& labels) {
        graphics::GraphAxisLabels a{graph, {}};
        for (size_t i = 0; i < labels.size(); ++i) a.members[i] = labels[i];
        return a;
    };
    // The pairing has to match the one in the tab builders: the left graphs go with Lblr and
    // LblRmq7, the right graphs with Lbll and LblLmq7. Member 0 of each array travels along
    // although graphBox never fills it.
    graphics::placeGraphAxisLabels({arrayOf(graphs[graphics::CrvGrpL], Lblr), arrayOf(graphs[graphics::CrvGrpR], Lbll),
                                    arrayOf(graphs[graphics::CrvGrpLmq7], LblRmq7),
                                    arrayOf(graphs[graphics::crvGrpRmq7], LblLmq7)});
}

void GraphsPanel::placeGraphPositionLabels() {
    graphics::GraphPositionLabels l;
    l.CrvGrpL = graphs[graphics::CrvGrpL];
    l.CrvGrpR = graphs[graphics::CrvGrpR];
    l.CrvGrpLmq7 = graphs[graphics::CrvGrpLmq7];
    l.crvGrpRmq7 = graphs[graphics::crvGrpRmq7];
    l.showXY_L = showXY[graphics::CrvGrpL];
    l.showXY_R = showXY[graphics::CrvGrpR];
    l.showXY_L_mq7 = showXY[graphics::CrvGrpLmq7];
    l.showXY_R_mq7 = showXY[graphics::crvGrpRmq7];
    l.showXY_VORP_L = showXY[graphics::crvGrpVORP_L];
    l.showXY_VORP_R = showXY[graphics::crvGrpVORP_R];
    // The Label2 numbers are those the builders gave to graphBox: 21 and 22 are the left and right
    // titles on the first tab, 3 and 12 those on the MQ7 tab.
    l.Label2_21 = Label2[21];
    l.Label2_22 = Label2[22];
    l.Label2_3 = Label2[3];
    l.Label2_12 = Label2[12];
    graphics::placeGraphPositionLabels(l);
}

// --- the window seam of the graphics ---------------------------------------------------------

QCheckBox* GraphsPanel::box(BoxSet set, int32_t ear, int16_t type) {
    // Ear 1 selects the left boxes and every other value the right ones, so a wrong ear is not
    // reported. A wrong type is, with error 340: the TAX set takes 0 to 5, the other set 0 and 1.
    // For example TAX, ear 1, type 3 is CrvLblL[3].
    if (set == BoxSet::TAX) {
        if (type < 0 || type > 5) runtime::raise(340, "Control array element does not exist");
        return (ear == 1 ? window_.CrvLblL : window_.CrvLblR)[size_t(type)];
    }
    if (type < 0 || type > 1) runtime::raise(340, "Control array element does not exist");
    return (ear == 1 ? window_.CrvLblMQ7L : window_.CrvLblMQ7R)[size_t(type)];
}

void GraphsPanel::storeMeasuredPoint(int16_t index, const std::string& level, int32_t& ear) {
    // Nothing happens while no handler is set, and ear then keeps the caller's value. It is passed
    // by reference, so a handler can hand back a different ear.
    if (onStoreMeasuredPoint) onStoreMeasuredPoint(index, level, ear);
}

void GraphsPanel::storeMeasuredPointMQ7(int16_t index, const std::string& level, int32_t& ear) {
    if (onStoreMeasuredPointMQ7) onStoreMeasuredPointMQ7(index, level, ear);
}

// The window's own rule, so the MQ7 graphs and the view switch agree on which ear is meant.
void GraphsPanel::refreshCurveTypeSelection(int32_t ear) { window::refreshCurveTypeSelection(window_.commands(), ear); }

void GraphsPanel::showCommSetupWindow() {
    if (onShowCommSetupWindow) onShowCommSetupWindow();
}

void GraphsPanel::popupGraphMenu(int32_t ear) {
    // The ear is recorded and announced before the menu opens, because popup returns at once and
    // the chosen action runs later, when this argument is gone.
    graphMenuEar_ = ear;
    if (onGraphMenuEar) onGraphMenuEar(ear);
    // Measured after the handler has run, so changes it makes to the items are counted. Half the
    // width is taken off to centre the menu under the pointer: a menu 200 pixels wide starts 100
    // to the left of it.
    const QSize s = mnuRightClickOnGraph->sizeHint();
    mnuRightClickOnGraph->popup(QCursor::pos() - QPoint(s.width() / 2, 0));
}

void GraphsPanel::popupSendMenu() {
    const QSize s = mnuSendCurves->sizeHint();
    mnuSendCurves->popup(QCursor::pos() - QPoint(s.width() / 2, 0));
}

void GraphsPanel::setSendAudiogramCaption(const std::string& caption) {
    mnuSendAudiogram->setText(QString::fromStdString(caption));
}

void GraphsPanel::setReadout(GraphId graph, const std::string& text) {
    // A graph without a readout is passed over silently.
    if (QLabel* l = showXY[graph]) l->setText(QString::fromStdString(text));
}

void GraphsPanel::showReadout(GraphId graph) {
    if (QLabel* l = showXY[graph]) l->setVisible(true);
}

void GraphsPanel::setCurveMarkerVisible(BoxSet set, int index, bool visible) {
    // The index is the combined one of ear and type, not the type alone. at() throws for an index
    // outside the array, and a negative one becomes a huge size_t and is caught the same way.
    QLabel* m = set == BoxSet::TAX ? CrShp.at(size_t(index)) : CrShpMq7.at(size_t(index));
    m->setVisible(visible);
}

bool GraphsPanel::curveBoxValue(BoxSet set, int32_t ear, int16_t type) { return box(set, ear, type)->isChecked(); }

void GraphsPanel::setCurveBoxValue(BoxSet set, int32_t ear, int16_t type, bool value) {
    // Goes through the same toggled signal as a user's click, so the Click handler runs before
    // this returns. Setting the value the box already has sends no signal, and the handler then
    // does not run.
    box(set, ear, type)->setChecked(value);
}

graphics::OleColor GraphsPanel::curveBoxColor(BoxSet set, int32_t ear, int16_t type) {
    const QColor c = box(set, ear, type)->palette().color(QPalette::WindowText);
    // Red sits in the lowest byte and blue in the third, the reverse of the usual hex notation:
    // red 0xC0 alone gives 0x0000C0, blue 0xC0 alone gives 0xC00000.
    return graphics::OleColor(c.red()) | graphics::OleColor(c.green()) << 8 | graphics::OleColor(c.blue()) << 16;
}

std::string GraphsPanel::curveBoxCaption(BoxSet set, int32_t ear, int16_t type) {
    return box(set, ear, type)->text().toStdString();
}

int16_t GraphsPanel::shownTab() { return int16_t(window_.SSTab1->currentIndex()); }

graphics::LevelList* GraphsPanel::levelList(graphics::PanelList list) {
    QComboBox* combo = nullptr;
    switch (list) {
    case graphics::PanelList::cmbAmpL: combo = window_.cmbAmpL; break;
    case graphics::PanelList::cmbAmpR: combo = window_.cmbAmpR; break;
    case graphics::PanelList::cmbAmpMQ7L: combo = cmbAmpMQ7L; break;
    case graphics::PanelList::cmbAmpMQ7R: combo = cmbAmpMQ7R; break;
    }
    // A list whose combo box has not been made yet gives null, and no adapter is stored for it, so
    // a later call can still succeed.
    if (!combo) return nullptr;
    // One adapter is kept per list and made on first request, so callers get the same pointer each
    // time. The panel owns it, and it stays tied to the combo box it was made with.
    auto& adapter = lists_[int(list)];
    if (!adapter) adapter = std::make_unique<ComboLevelList>(*combo);
    return adapter.get();
}

void GraphsPanel::clearSessionBoxes() {
    if (onClearSessionBoxes) onClearSessionBoxes();
}

// Without speech entries the three readers answer with neutral values: 999 for a level, an empty
// score text and a curve that is not shown.
int32_t GraphsPanel::speechLevel(int row) { return speech_ ? speech_->rowLevel(row) : 999; }

std::string GraphsPanel::speechScoreText(int condition, int boxIndex) {
    return speech_ ? speech_->speechTxt.at(size_t(condition)).at(size_t(boxIndex)) : std::string();
}

bool GraphsPanel::speechCurveShown(int condition) {
    return speech_ && speech_->spcCrvChk.at(size_t(condition));
}

graphics::OleColor GraphsPanel::speechLabelColor(int condition) {
    // Same byte order as curveBoxColor. The BINAURAL label (128, 0, 128) gives 0x800080, and LEFT
    // (0, 0, 255) gives 0xFF0000.
    const QColor c = SpeecogramLbl.at(size_t(condition))->palette().color(QPalette::WindowText);
    return graphics::OleColor(c.red()) | graphics::OleColor(c.green()) << 8 | graphics::OleColor(c.blue()) << 16;
}

} // namespace zam::window
