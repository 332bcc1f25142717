/*
 * Joins the data entry controls of the window to the audiogram rules behind them. Keys and clicks
 * in the three grids arrive through an event filter and go to the grid entry rules; typed RECD and
 * REDD values go to their own rules, and the change notices of the averages and boxes bring the
 * results back to the screen. The constructor builds the widgets first and connects the notices
 * last. Many short methods serve the rules in the other direction, passing their requests on to
 * the window's graphics, link and listening parts. The ear being worked on is held in several
 * fields that have to agree.
 */
#include "window/entry_views.h"

#include "audiogram/point_writers.h"

#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/spc_calc_form.h"
#include "window/speech_views.h"

#include "audiogram/clipboard_copy.h"
#include "audiogram/curve_copy.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace zam::window {

namespace {

const char* const kRecdFrequencyCaptions[10] = {"250", "500", "750", "1 K", "1.5 K", "2 K", "3 K", "4 K", "6 K", "8 K"};

// The picture of the delete buttons beside the RECD and REDD rows: a red cross.
QIcon deletePicture() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(4, 4, 12, 12);
    g.drawLine(12, 4, 4, 12);
    return QIcon(p);
}

// Gives null when the frame has no layout or one of another kind; the constructor then leaves out
// the whole block of curve data boxes.
QVBoxLayout* pageLayout(QWidget* frame) { return qobject_cast<QVBoxLayout*>(frame->layout()); }

// Sets a box's text only when it differs, so that the caret of a box being typed into stays.
void show(QLineEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->text() != t) box->setText(t);
}

} // namespace

// The list items hold tenths of a decibel: 25 is returned as 2.5. With nothing selected, the 10 dB
// item (data 100) is selected as a side effect; if the list has no such item, 10 is returned and
// the selection stays empty.
float GraphicsSeam::getAmplitudeFromList(QComboBox& list) {
    if (list.currentIndex() < 0) {
        const int tenDb = list.findData(100);
        if (tenDb >= 0) list.setCurrentIndex(tenDb);
    }
    if (list.currentIndex() < 0) return 10.0f;
    return static_cast<float>(list.currentData().toDouble() / 10.0);
}

// The window is the QObject parent and so deletes this object. Members are constructed in the
// order in which the class declares them, not in the order written here, which matters because
// several take references to others.
EntryViews::EntryViews(frmvelaud& window)
    : QObject(&window),
      gridEntry(window.grids(), averages, *this),
      stores(window.grids(), averages, *this),
      speechRules(speech, window.grids(), *this),
      recd(recdBoxes, realEar, ear, window.grids()),
      w_(window) {
    // No value until a session or a measurement gives one.
    for (auto* table : {&realEar.RECDValues, &realEar.REDDValues})
        for (auto& slot : *table) slot.fill(audiogram::kNoRealEarValue);
    buildEditMenu();
    for (FlexGridView* v : {w_.CrvGrid1View, w_.CrvGrid2View, w_.Grid3View}) v->installEventFilter(this);
    if (auto* page = pageLayout(w_.TabFrame1[1])) buildCurveDataBoxes(*page);
    // The column captions take the curve colours of the speech graph's labels.
    std::array<QColor, audiogram::condition::Count> colors{QColor(0xC0, 0, 0), QColor(0, 0, 0xC0),
                                                           QColor(0x80, 0, 0x80), QColor(0, 0, 0)};
    // A colour is replaced only where the graph has a label for that condition; otherwise the
    // default from above stays. This has to come before the speech views, which take the colours
    // when they are built.
    for (int c = 0; c < audiogram::condition::Count; ++c)
        if (QLabel* label = w_.graphsPanel().SpeecogramLbl[static_cast<size_t>(c)])
            colors[static_cast<size_t>(c)] = label->palette().color(QPalette::WindowText);
    speechViews = new SpeechViews(*this, speechRules, speech, w_.TabFrame1[3], w_.TabFrame1[4], colors);
    connectGraphPopupItems();
    wireGraphsPanel();
    // From here on a change in the averages or the RECD data is shown in the boxes by itself,
    // without the code that made the change knowing the widgets.
    averages.changed.connect([this] { showAverages(); });
    recdBoxes.changed.connect([this] { showRecdBoxes(); });
}

EntryViews::~EntryViews() {
    // The graphics belongs to the panel and not to this object, so its listening pointer is taken
    // away before this object is gone.
    w_.graphsPanel().graphics().setListening(nullptr);
    for (FlexGridView* v : {w_.CrvGrid1View, w_.CrvGrid2View, w_.Grid3View})
        if (v) v->removeEventFilter(this);
}

void EntryViews::buildEditMenu() {
    mnuEdit = new QMenu("Edit", &w_);
    mnuEdit->setObjectName("mnuEdit");
    mnuCopyClipboard = mnuEdit->addAction("Copy all");
    mnuCopyClipboard->setObjectName("mnuCopyClipboard");
    mnuCopyClipboard->setShortcut(QKeySequence("Ctrl+C"));
    mnuCopyClipboardSelection = mnuEdit->addAction("Copy selection");
    mnuCopyClipboardSelection->setObjectName("mnuCopyClipboardSelection");
    mnuPasteClipboard = mnuEdit->addAction("Paste");
    mnuPasteClipboard->setObjectName("mnuPasteClipboard");
    mnuPasteClipboard->setShortcut(QKeySequence("Ctrl+V"));
    mnuPasteClipboard->setVisible(false);
    // Puts Edit in front of View. The same menu object also opens as the context menu of the
    // grids, so a change to its items shows in both places.
    w_.menuBar()->insertMenu(w_.mnuView->menuAction(), mnuEdit);
    connect(mnuCopyClipboard, &QAction::triggered, this, [this] { copyAudiogramAsText(); });
    connect(mnuCopyClipboardSelection, &QAction::triggered, this, [this] { copySelectionToClipboard(); });
}

void EntryViews::buildCurveDataBoxes(QVBoxLayout& page) {
    auto* box = new QWidget(page.parentWidget());
    box->setObjectName("curveDataBoxes");
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Each ear's average, reliability and notes under its grid, as wide as the grid.
    for (int e = 0; e < 2; ++e) {
        // Ear 0 is the right ear, and its grid is CrvGrid2View; CrvGrid1View is the left one. The
        // numbering runs the other way round from the ears.
        FlexGridView* earGrid = e == 0 ? w_.CrvGrid2View : w_.CrvGrid1View;
        QWidget* column = earGrid ? earGrid->parentWidget() : nullptr;
        auto* columnLayout = column ? qobject_cast<QVBoxLayout*>(column->layout()) : nullptr;
        auto* cell = new QWidget(column ? column : box);
        // The grid gives the column its width.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 6, 0, 0);
        v->setSpacing(2);
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel("Pure Tone Avg", cell));
        PtAvg2Text[e] = new QLineEdit(cell);
        PtAvg2Text[e]->setObjectName(QString("PtAvg2Text_%1").arg(e));
        PtAvg2Text[e]->setReadOnly(true);
        PtAvg2Text[e]->setFixedWidth(60);
        PtAvg2Text[e]->setAlignment(Qt::AlignCenter);
        h->addWidget(PtAvg2Text[e]);
        h->addSpacing(16);
        h->addWidget(new QLabel("Reliability", cell));
        reliabilityText[e] = new QLineEdit(cell);
        reliabilityText[e]->setObjectName(QString("reliabilityText_%1").arg(e));
        h->addWidget(reliabilityText[e], 1);
        v->addLayout(h);
        v->addWidget(new QLabel(e == 0 ? "Notes (Right)" : "Notes (Left)", cell));
        notesText[e] = new QTextEdit(cell);
        notesText[e]->setObjectName(QString("notesText_%1").arg(e));
        v->addWidget(notesText[e]);
        // Without a column to go into, the cells share row 0 of the box's own grid: the right ear
        // takes columns 0 to 5, the left ear 6 to 11.
        if (columnLayout)
            columnLayout->insertWidget(columnLayout->count() - 1, cell); // above the column's stretch
        else
            grid->addWidget(cell, 0, e == 0 ? 0 : 6, 1, 6);
    }
    // Row 0 is kept for those cells, so the captions stand in row 1, RECD in row 2 and REDD in row
    // 3.
    const int rowOffset = 0;

    for (int i = 0; i < 10; ++i) {
        AudDataFrqLabels[i] = new QLabel(kRecdFrequencyCaptions[i], box);
        AudDataFrqLabels[i]->setObjectName(QString("AudDataFrqLabels_%1").arg(i));
        AudDataFrqLabels[i]->setAlignment(Qt::AlignCenter);
        // Shifted by one because column 0 holds the row names: frequency 0 (250) stands in column
        // 1 and frequency 9 (8 K) in column 10, which leaves column 11 for the delete buttons.
        grid->addWidget(AudDataFrqLabels[i], rowOffset + 1, i + 1);
    }
    // The selected ear, which the RECD and REDD rows and the RECD button are for.
    curEarLabel[0] = new QLabel(box);
    curEarLabel[0]->setObjectName("curEarLabel_0");
    {
        QFont f = curEarLabel[0]->font();
        f.setBold(true);
        curEarLabel[0]->setFont(f);
    }
    grid->addWidget(curEarLabel[0], rowOffset + 1, 0);
    for (int kind : {audiogram::recdkind::RECD, audiogram::recdkind::REDD}) {
        const int row = rowOffset + (kind == audiogram::recdkind::RECD ? 2 : 3);
        auto* name = new QLabel(kind == audiogram::recdkind::RECD ? "RECD" : "REDD", box);
        name->setObjectName(QString("AudDataNameLabel_%1").arg(kind));
        name->setMinimumWidth(110);
        AudDataNameLabel[kind] = name;
        grid->addWidget(name, row, 0);
        auto& boxes = kind == audiogram::recdkind::RECD ? AudDataBoxRECD : AudDataBoxREDD;
        for (int16_t i = 0; i < 10; ++i) {
            auto* b = new QLineEdit(box);
            b->setObjectName(QString(kind == audiogram::recdkind::RECD ? "AudDataBoxRECD_%1" : "AudDataBoxREDD_%1").arg(i));
            b->setFixedWidth(52);
            b->setAlignment(Qt::AlignCenter);
            boxes[i] = b;
            grid->addWidget(b, row, i + 1);
            // textEdited fires for typing only, not for setText. Showing the boxes again from
            // inside this handler therefore cannot call it a second time.
            connect(b, &QLineEdit::textEdited, this, [this, kind, i](const QString& text) {
                // The last argument is true for typed text; clearSessionBoxes passes false when it
                // empties the boxes from code.
                recd.setBoxText(static_cast<int16_t>(kind), i, text.toStdString(), true);
                showRecdBoxes();
            });
        }
        auto* del = new QToolButton(box);
        del->setObjectName(QString("deleteAudButton_%1").arg(kind));
        del->setIcon(deletePicture());
        del->setToolTip(kind == audiogram::recdkind::RECD ? "Delete the RECD values" : "Delete the REDD values");
        deleteAudButton[kind] = del;
        grid->addWidget(del, row, 11);
        connect(del, &QToolButton::clicked, this,
                [this, kind] { recd.deleteAudiometricMeasurement(static_cast<int16_t>(kind), false); });
    }
    SSCommand3 = new QPushButton("Measure RECD", box);
    SSCommand3->setObjectName("SSCommand3");
    SSCommand3->setToolTip("Measure the RECD of the selected ear through the analyzer");
    grid->addWidget(SSCommand3, rowOffset + 2, 12);
    connect(SSCommand3, &QPushButton::clicked, this, [this] { SSCommand3_Click(); });
    // The special tests' notes beside the RECD and REDD rows.
    auto* special = new QWidget(box);
    special->setObjectName("specialTestNotes");
    auto* sg = new QGridLayout(special);
    sg->setContentsMargins(16, 0, 0, 0);
    sg->setVerticalSpacing(2);
    auto* heading = new QLabel("Special Test Notes", special);
    sg->addWidget(heading, 0, 0, 1, 2);
    for (int t = 0; t < 2; ++t) {
        sg->addWidget(new QLabel(t == 0 ? "Test -1" : "Test -2", special), t + 1, 0, Qt::AlignTop);
        STtext[t] = new QTextEdit(special);
        STtext[t]->setObjectName(QString("STtext_%1").arg(t));
        sg->addWidget(STtext[t], t + 1, 1);
    }
    grid->addWidget(special, rowOffset + 1, 13, 3, 1);
    grid->setColumnStretch(13, 1);
    for (QTextEdit* t : {notesText[0], notesText[1], STtext[0], STtext[1]}) {
        t->setAcceptRichText(false);
        // Tab moves on to the next control; by default a text edit would put a tab character into
        // the note.
        t->setTabChangesFocus(true);
        // Two lines show; a longer note scrolls.
        t->setFixedHeight(t->fontMetrics().lineSpacing() * 2 + 2 * t->frameWidth() + 8);
    }
    // Goes in before the last item of the page, which stays at the bottom. On an empty layout the
    // index is -1, and Qt then appends.
    page.insertWidget(page.count() - 1, box);
}

// The pointers are tested here and in showRecdBoxes because the boxes are not built when the page
// has no vertical layout, while the change notices are connected in either case.
void EntryViews::showAverages() {
    for (int e = 0; e < 2; ++e)
        if (PtAvg2Text[e]) show(PtAvg2Text[e], averages.PtAvg2Text[e]);
}

void EntryViews::showRecdBoxes() {
    for (int i = 0; i < 10; ++i) {
        if (AudDataBoxRECD[i]) show(AudDataBoxRECD[i], recdBoxes.AudDataBoxRECD[i]);
        if (AudDataBoxREDD[i]) show(AudDataBoxREDD[i], recdBoxes.AudDataBoxREDD[i]);
    }
}

int16_t EntryViews::gridNumber(QObject* view) const {
    if (view == w_.CrvGrid1View) return audiogram::datagrid::CrvGrid1;
    if (view == w_.CrvGrid2View) return audiogram::datagrid::CrvGrid2;
    if (view == w_.Grid3View) return audiogram::datagrid::Grid3;
    return audiogram::datagrid::None;
}

// Handles keys and presses for the grids before the views see them. True means the event ends
// here; false lets the view treat it as usual. Objects other than the three grids pass untouched.
bool EntryViews::eventFilter(QObject* watched, QEvent* event) {
    const int16_t n = gridNumber(watched);
    if (n == audiogram::datagrid::None) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto& g = gridEntry.grid(n);
        switch (key->key()) {
        // Delete goes in as a key down, the other editing keys as key presses, since the entry
        // rules take them by different methods.
        case Qt::Key_Delete: gridEntry.KeyDown(n, audiogram::key::Delete, 0); return true;
        case Qt::Key_Backspace: gridEntry.KeyPress(n, audiogram::key::Backspace); return true;
        case Qt::Key_Tab: gridEntry.KeyPress(n, audiogram::key::Tab); return true;
        // Taken without any action, so that Shift+Tab does not move the focus out of the grid.
        case Qt::Key_Backtab: return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: gridEntry.KeyPress(n, audiogram::key::Enter); return true;
        // The arrow keys move the current cell within the data cells, as in the grid control.
        case Qt::Key_Left:
            // Stops at the first data cell: with one fixed column, Left in column 1 changes
            // nothing. The key counts as handled even at the edge, so it never falls through to
            // the view.
            if (g.Col() > g.FixedCols()) g.setCol(g.Col() - 1);
            return true;
        case Qt::Key_Right:
            if (g.Col() < g.Cols() - 1) g.setCol(g.Col() + 1);
            return true;
        case Qt::Key_Up:
            if (g.Row() > g.FixedRows()) g.setRow(g.Row() - 1);
            return true;
        case Qt::Key_Down:
            // Unlike the other directions, this asks whether the next row takes entries instead of
            // comparing with the row count, so the cell cannot move onto a row without a
            // frequency.
            if (audiogram::GridEntry::takesEntry(g, g.Row() + 1)) g.setRow(g.Row() + 1);
            return true;
        default: break;
        }
        const QString text = key->text();
        // Passes on single printable ASCII characters, codes 32 to 126. Ctrl+C, whose text is the
        // control character 3, fails the test and is left to the view.
        if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) {
            gridEntry.KeyPress(n, static_cast<int16_t>(text[0].unicode()));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys typed into a grid go to the grid, not to a menu shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting makes Qt send the key as an ordinary key press, which the branch above then
        // handles. Keys with Ctrl are not claimed, so Ctrl+C still reaches the menu.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ShiftModifier) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The entry rules number the buttons 1 for left, 2 for right and 4 for any other.
        const int16_t button = mouse->button() == Qt::RightButton ? 2 : mouse->button() == Qt::LeftButton ? 1 : 4;
        // A row without a frequency is not a cell to enter, as a fixed cell is not.
        const int pressedRow = static_cast<FlexGridView*>(watched)->cellAt(mouse->position().toPoint()).first;
        const bool enterable = audiogram::GridEntry::takesEntry(gridEntry.grid(n), pressedRow);
        if (gridEntry.MouseDown(n, button)) {
            // Centred on the pointer; after the press has moved the current cell.
            const QPoint at = mouse->globalPosition().toPoint();
            // Opened once this event has been dealt with. The position is copied because the event
            // no longer exists by then, and with the menu as context the call is dropped if the
            // menu is destroyed first.
            QTimer::singleShot(0, mnuEdit, [this, at] {
                mnuEdit->popup(at - QPoint(mnuEdit->sizeHint().width() / 2, 0));
            });
        }
        // A press on a row that takes no entries is kept from the view, which would otherwise
        // handle it like a press on a data cell. The entry rules have seen it by then, and the
        // menu can still open.
        return !enterable;
    }
    return false;
}

void EntryViews::copyAudiogramAsText() { audiogram::copyAudiogramAsText(w_.grids(), gridEntry.activeDataGrid); }

void EntryViews::copySelectionToClipboard() {
    audiogram::copySelectionToClipboard(w_.grids(), gridEntry.activeDataGrid);
}

void EntryViews::copyLtoR() { audiogram::copyLtoR(w_.grids(), averages, *this); }
void EntryViews::copyRtoL() { audiogram::copyRtoL(w_.grids(), averages, *this); }
void EntryViews::Audio_DelAllRIGHT() { audiogram::Audio_DelAllRIGHT(w_.grids(), averages, *this); }

// Runs an item of the graph's context menu for currentEar, which the panel's onGraphMenuEar
// callback sets. The last press on each graph is read at this moment, the right ear first.
void EntryViews::runGraphPopupItem(audiogram::GraphPopupItem item) {
    const std::array<audiogram::GraphPress, 2> presses{w_.seams().graphics.graphPress(audiogram::kRightEar),
                                                       w_.seams().graphics.graphPress(audiogram::kLeftEar)};
    audiogram::runGraphPopupItem(item, currentEar, presses, w_.grids(), averages, *this, *this);
}

void EntryViews::connectGraphPopupItems() {
    using audiogram::GraphPopupItem;
    const std::pair<const char*, GraphPopupItem> items[] = {
        {"mnuInsertUnmasked", GraphPopupItem::InsertUnmasked},
        {"mnuInsertMasked", GraphPopupItem::InsertMasked},
        {"mnuInsertNoResponse", GraphPopupItem::InsertNoResponse},
        {"mnuInsertMaskedNoResponse", GraphPopupItem::InsertMaskedNoResponse},
        {"mnuDeleteCurrentPoint", GraphPopupItem::DeletePoint},
        {"mnuDeleteCurrentCurve", GraphPopupItem::DeleteCurve},
        {"mnuDeleteAllCurves", GraphPopupItem::DeleteAllCurves},
    };
    // Items are found by object name, and a missing one is passed over. connectedItems_ remembers
    // each connected action, so calling this again does not connect it twice and run the item
    // twice per click. The item is copied by name in the capture because a structured binding
    // cannot be captured directly in C++17.
    for (const auto& [name, item] : items)
        if (auto* action = w_.findChild<QAction*>(name))
            if (connectedItems_.insert(action).second)
                connect(action, &QAction::triggered, this, [this, item = item] { runGraphPopupItem(item); });
}

void EntryViews::wireGraphsPanel() {
    GraphsPanel& panel = w_.graphsPanel();
    // The panel reports measured points through these callbacks, and the stores enter them; the
    // last argument is a reference, so a change to the ear is seen by the panel. The callbacks
    // hold a pointer to this object and must not be called after it is gone.
    panel.onStoreMeasuredPoint = [this](int16_t index, const std::string& level, int32_t& e) {
        stores.storeMeasuredPoint(index, level, e);
    };
    panel.onStoreMeasuredPointMQ7 = [this](int16_t index, const std::string& level, int32_t& e) {
        stores.storeMeasuredPointMQ7(index, level, e);
    };
    panel.onGraphMenuEar = [this](int32_t e) { currentEar = e == audiogram::kRightEar ? 0 : 1; };
    panel.onClearSessionBoxes = [this] { clearSessionBoxes(); };
    panel.setSpeechEntries(&speech);
}

// Empties the averages, the speech entries and the RECD and REDD boxes. The speech arrays are
// cleared directly, so their views learn of it only from the single notice that follows; the RECD
// boxes go through setBoxText one at a time.
void EntryViews::clearSessionBoxes() {
    averages.setText(0, {});
    averages.setText(1, {});
    speech.spcTxt1.fill({});
    speech.spcDiscTxt1.fill({});
    speech.spcDiscTxt2.fill({});
    speech.changed.notify();
    // The boxes' change handling stores what an emptied box holds.
    for (int16_t i = 0; i < 10; ++i) {
        recd.setBoxText(audiogram::recdkind::RECD, i, {}, false);
        recd.setBoxText(audiogram::recdkind::REDD, i, {}, false);
    }
}

void EntryViews::showSpeechCalcForm() {
    // The form lives on the stack and runs modally, so this returns only after it is closed. Being
    // destroyed here, it also leaves the window's list of children.
    spcCalcForm form(speech, *this, &w_);
    form.exec();
}

void EntryViews::SSCommand1_Click() {
    showSpeechCalcForm();
    // Set once the form has closed, whether or not anything was entered in it.
    w_.grids().setModifiedFlag();
}

void EntryViews::SSCommand3_Click() {
    w_.grids().setModifiedFlag();
    // The test and the entry are both switched to the selected ear before the test starts, so that
    // they agree on the ear. Without other windows to run the test, only the ear fields and the
    // modified flag change.
    ear.currentTestEar = ear.selectedEar;
    currentEar = ear.selectedEar;
    if (window::OtherWindows* others = w_.seams().others) others->StartRECDtest();
}

// Keeps the three ear fields in step. Any value that is not the right ear counts as the left, so
// no other number gets into them.
void EntryViews::setEntryEar(int32_t e) {
    const int32_t which = e == audiogram::kRightEar ? audiogram::kRightEar : audiogram::kLeftEar;
    ear.selectedEar = which;
    ear.currentTestEar = which;
    currentEar = which;
}

void EntryViews::setRecdReddCaptions(const std::string& recdCaption, const std::string& reddCaption) {
    // 4 is the kind number of the RECD row and 5 that of the REDD row. The count is tested first
    // because the index operator would insert an empty entry for a missing row, and the call would
    // then go through a null pointer.
    if (AudDataNameLabel.count(4)) AudDataNameLabel[4]->setText(QString::fromStdString(recdCaption));
    if (AudDataNameLabel.count(5)) AudDataNameLabel[5]->setText(QString::fromStdString(reddCaption));
}


// From here on the methods mostly answer requests of the audiogram rules, which get this object as
// their interface and need not know the window.
void EntryViews::drawAudiometerGraphs(int32_t e) { w_.seams().graphics.drawAudiometerGraphs(e); }
void EntryViews::drawAudiometerGraphsMQ7(int32_t e) { w_.seams().graphics.drawAudiometerGraphsMQ7(e); }
void EntryViews::drawAudiometerGraphsVORP(int32_t e) { w_.seams().graphics.drawAudiometerGraphsVORP(e); }
void EntryViews::displayAudioSessionCurves() { w_.seams().graphics.displayAudioSessionCurves(); }
void EntryViews::refreshSpeechogramCurves() { w_.seams().graphics.refreshSpeechogramCurves(); }
bool EntryViews::stimReverseOn(int32_t channel) { return w_.seams().listening.stimReverseOn(channel); }
int32_t EntryViews::inputSource(int32_t channel) { return w_.seams().link.inputSource(channel); }
float EntryViews::getAmplitudeFromList(int32_t channel) {
    // Reading the amplitude can also change the list: with nothing selected, its 10 dB item
    // becomes the selected one.
    return w_.seams().graphics.getAmplitudeFromList(channel == audiogram::kRightEar ? *w_.cmbAmpR : *w_.cmbAmpL);
}
int32_t EntryViews::vorpOutputDestination(int32_t e) { return w_.seams().listening.vorpOutputDestination(e); }

bool EntryViews::curveTypeBox(int32_t e, int16_t index) {
    const auto& boxes = e == audiogram::kRightEar ? w_.CrvLblR : w_.CrvLblL;
    // at() throws on an index out of range, and a negative one turns into a huge number in the
    // cast and throws as well. The same holds for the two setters below.
    return boxes.at(static_cast<size_t>(index))->isChecked();
}

void EntryViews::setCurveTypeBox(int32_t e, int16_t index, bool value) {
    auto& boxes = e == audiogram::kRightEar ? w_.CrvLblR : w_.CrvLblL;
    // setChecked emits the toggled signal when the value really changes, so connected handlers run
    // before this returns.
    boxes.at(static_cast<size_t>(index))->setChecked(value);
}

void EntryViews::setCurveTypeBoxMQ7(int32_t e, int16_t index, bool value) {
    auto& boxes = e == audiogram::kRightEar ? w_.CrvLblMQ7R : w_.CrvLblMQ7L;
    // The MQ7 row has only two boxes per ear, so an index that is valid for the other row, such as
    // 3, throws here.
    boxes.at(static_cast<size_t>(index))->setChecked(value);
}

void EntryViews::setPointStatus(const audiogram::PointStatusCall& call) { audiogram::setPointStatus(w_.grids(), call); }
void EntryViews::deleteCurrentRightEarCurve(const std::string& name) {
    w_.seams().graphics.deleteCurrentRightEarCurve(name);
}
void EntryViews::deleteCurrentLeftEarCurve(const std::string& name) {
    w_.seams().graphics.deleteCurrentLeftEarCurve(name);
}
// Goes through the window's graphics, while its counterpart for the right ear works on the grids
// directly.
void EntryViews::Audio_DelAllLEFT() { w_.seams().graphics.Audio_DelAllLEFT(); }

} // namespace zam::window
