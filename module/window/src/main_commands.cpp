/*
 * Builds the window's toolbar, menu tree, title frame, frequency lists and scrolling tab pages,
 * and carries out the commands that come from them. Toolbar buttons and menu items send their key
 * or name to the dispatcher, and the command methods pass work on to the session, the entry, the
 * graphs panel, the link or the other windows. Layout runs in one direction: the view in sight is
 * measured in twips, the layout is computed from that, and panels and bars are placed from the
 * result. The measured room is kept in rooms_, which the scroll bar handlers read later.
 */
#include "window/main_commands.h"

#include "print/printers.h"
#include "reports/print_choices.h"

#include "window/frmvelaud.h"
#include "window/stimulus_panels.h"
#include "window/graphs_panel.h"
#include "window/entry_views.h"
#include "window/other_windows.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/tab_controls.h"
#include "host/widget_names.h"
#include "link/analyzer.h"
#include "link/mq7.h"
#include "link/tax_audiometer.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <set>

namespace zam::window {

namespace {

// Runs a handler's body; an error that has no trap of its own is reported, never passed to
// the event loop.
template <typename F>
void guarded(const char* name, F&& body) {
    // The handler's name starts the message, as in "loadToolbarImages_ERR: ". After the report the
    // caller goes on as if the body had finished, so a body must not leave work half done that
    // later lines rely on.
    try {
        body();
    } catch (...) {
        host::showErrorMessage(std::string(name) + "_ERR: ", false, 0);
    }
}

QString plain(std::string_view caption) {
    // Takes out the mnemonic marks, so that tool tips read cleanly and captions compare equal with
    // or without them: "&View" and "View" both give "View".
    QString s = QString::fromUtf8(caption.data(), int(caption.size()));
    return s.remove('&');
}

} // namespace

MainCommands::MainCommands(frmvelaud& window, OtherWindows& others, PrinterQuery& printers)
    : w_(window), others_(others), printers_(printers),
      session_(
          window.seams().noah, [this] { w_.Unload(); },
          [this] {
              window::openClientAudiogram(
                  w_.seams().noah, [this] { return makeSelectFromTreeView(&w_); }, [this] { setModifiedFlag(); });
          }) {
    // The window must already hold its menus, tab control, stimulus panels, graphs panel and
    // entry, because the steps below read them.
    setObjectName("MainCommands");
    Timer3 = new QTimer(this);
    Timer3->setObjectName("Timer3");
    // Only set up here; setListenAnimation starts and stops it. At 300 ms a step, the three
    // listening pictures take 0.9 seconds for one turn.
    Timer3->setInterval(300);
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
    buildToolbar();
    completeMenuTree();
    buildTitleFrame();
    placeFrequencyLists();
    buildScrollPanels();
    connectNoteBoxes();
    w_.graphsPanel().onShowCommSetupWindow = [this] { showCommSetupWindow(); };
    tabBar_ = w_.SSTab1->tabBar();
    tabBar_->installEventFilter(this);
    // A window narrower than its tabs scrolls them with the strip's arrows; the captions stay
    // whole, and the current tab's title follows its tab.
    w_.SSTab1->tabBar()->setUsesScrollButtons(true);
    // Eliding would shorten captions to fit the strip instead of letting it scroll.
    w_.SSTab1->tabBar()->setElideMode(Qt::ElideNone);
    // The arrows are the tab bar's own child buttons. A click on one moves the tabs without
    // changing the current tab, so no currentChanged arrives and the titles have to be placed
    // again here.
    for (QToolButton* arrow : w_.SSTab1->tabBar()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        connect(arrow, &QToolButton::clicked, this, [this] { placeTitleLabels(); });
}

MainCommands::~MainCommands() = default;

// ---- Pixels and twips

int32_t MainCommands::px(double t) const { return host::twipsToPixels(t, w_.logicalDpiX()); }
// There are 1440 twips to the inch, so at 96 dpi a pixel is 15 twips and 100 pixels give 1500. The
// design and the layout count in twips, Qt's widgets in pixels; px() goes the other way.
double MainCommands::twips(double p) const { return host::pixelsToTwips(p, w_.logicalDpiX()); }

// ---- Toolbar

void MainCommands::loadToolbarImages() {
    // A picture that is missing or unreadable stays out of the list; its button then shows
    // its caption.
    for (const auto& [index, path] : host::symbolPictures.toolbarImages) {
        // Each picture is guarded by itself, so an error with one is reported and the others still
        // load.
        guarded("loadToolbarImages", [&] {
            QPixmap pm;
            if (!path.empty() && pm.load(QString::fromStdString(host::findPathIgnoringCase(path)))) ImageList2[index] = QIcon(pm);
        });
    }
}

QIcon MainCommands::toolbarPicture(int32_t index) const {
    // An unknown index gives a null icon, not an error; Timer3_Timer tests for that before it
    // changes the button.
    const auto it = ImageList2.find(index);
    return it == ImageList2.end() ? QIcon() : it->second;
}

// Walks the button table once and makes a separator, a button with a drop-down menu or a plain
// action for each entry. Every action is stored twice: by key in toolbarButtons, for lookup, and
// in table order in toolbarOrder, where setTalkForwardButtonsVisible finds a button's neighbour.
void MainCommands::buildToolbar() {
    Toolbar1 = new QToolBar(&w_);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(24, 24));
    w_.addToolBar(Qt::TopToolBarArea, Toolbar1);
    // Must come before the loop, since each button takes its icon from the list as it is made.
    loadToolbarImages();
    int position = 0;
    for (const ToolbarButton& b : window::toolbarButtons()) {
        ++position;
        const std::string key(b.key);
        QAction* a = nullptr;
        if (key == "-") {
            a = Toolbar1->addSeparator();
            a->setObjectName(QString("Toolbar1_separator_%1").arg(position));
            // All separators share the key "-", so the place in the table, counted from 1, is
            // added to keep them apart: one in fifth place is stored as "-5".
            toolbarButtons["-" + std::to_string(position)] = a;
        } else if (!b.items.empty()) {
            // The body sends the button's own key; the arrow opens the items.
            auto* button = new QToolButton(Toolbar1);
            button->setObjectName(QString::fromStdString(key));
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setToolTip(plain(b.toolTip));
            button->setText(plain(b.toolTip));
            button->setIcon(toolbarPicture(b.picture));
            auto* menu = new QMenu(button);
            for (const ToolbarItem& item : b.items) {
                QAction* ia = menu->addAction(plain(item.text));
                ia->setObjectName(QString::fromUtf8(item.key.data(), int(item.key.size())));
                // The handler runs long after the loop has moved on, so it captures its own copy
                // of the key.
                const std::string itemKey(item.key);
                connect(ia, &QAction::triggered, this,
                        [this, itemKey] { guarded("Toolbar1_ButtonMenuClick", [&] { dispatcher.executeToolbarCommand(itemKey); }); });
            }
            button->setMenu(menu);
            connect(button, &QToolButton::clicked, this,
                    [this, key] { guarded("Toolbar1_ButtonClick", [&] { dispatcher.executeToolbarCommand(key); }); });
            // A widget in a toolbar is shown and hidden through the action that addWidget returns,
            // so that action is what the maps keep, not the button.
            a = Toolbar1->addWidget(button);
            a->setObjectName(QString::fromStdString(key));
            toolbarButtons[key] = a;
        } else {
            a = Toolbar1->addAction(toolbarPicture(b.picture), plain(b.toolTip));
            a->setObjectName(QString::fromStdString(key));
            a->setToolTip(plain(b.toolTip));
            // Qt toggles a checkable action before it emits triggered, so the handler below first
            // puts the old state back and then runs the command. setChecked emits toggled, not
            // triggered, so this does not call the handler again.
            if (key == "talkforward") a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, key, a] {
                // The pressed state follows talkForwardOn, not the click.
                if (key == "talkforward") a->setChecked(dispatcher.talkForwardOn);
                guarded("Toolbar1_ButtonClick", [&] { dispatcher.executeToolbarCommand(key); });
            });
            toolbarButtons[key] = a;
        }
        // An icon does not tell which picture it came from, so the index is kept beside it;
        // showTalkForwardButton updates both together.
        if (key != "-") a->setProperty("picture", b.picture);
        toolbarOrder.push_back(a);
    }
}

void MainCommands::showTalkForwardButton(bool pressed) {
    // at() throws when the key is missing, so the button table must have a "talkforward" entry,
    // and buildToolbar must have run.
    QAction* a = toolbarButtons.at("talkforward");
    a->setChecked(pressed);
    const int32_t picture = pressed ? kTalkForwardOnPicture : kTalkForwardOffPicture;
    a->setIcon(toolbarPicture(picture));
    a->setProperty("picture", picture);
}

void MainCommands::setTalkForwardButtonsVisible(bool visible) {
    // Buttons 23 and 24: talk forward and the separator after it, found by its key.
    for (size_t i = 0; i < toolbarOrder.size(); ++i) {
        // Compares actions, not positions, so the button may move in the table as long as its
        // separator stays right behind it.
        if (toolbarOrder[i] != toolbarButtons.at("talkforward")) continue;
        toolbarOrder[i]->setVisible(visible);
        if (i + 1 < toolbarOrder.size()) toolbarOrder[i + 1]->setVisible(visible);
    }
}

// ---- Menus

void MainCommands::completeMenuTree() {
    // Name the menus the window and its panels built, so the tree finds them.
    auto name = [](QObject* o, const char* n) {
        // Null is accepted and an existing name is kept, so a menu that was not built is passed
        // over and one that already has a name does not lose it.
        if (o && o->objectName().isEmpty()) o->setObjectName(n);
    };
    name(w_.mnuView ? w_.mnuView->menuAction() : nullptr, "mnuView");
    name(w_.mnuView, "mnuView");
    name(w_.mnuTools, "mnuTools");
    name(w_.mnuCopyLtoR, "mnuCopyLtoR");
    name(w_.mnuCopyRtoL, "mnuCopyRtoL");
    name(w_.graphsPanel().mnuRightClickOnGraph, "mnuRightClickOnGraph");
    name(w_.graphsPanel().mnuSendCurves, "mnuSendCurves");
    for (int i = 0; i < 10; ++i)
        if (w_.mnuAudiometerView[size_t(i)])
            w_.mnuAudiometerView[size_t(i)]->setObjectName(QString("mnuAudiometerView%1").arg(i));

    // The items that the window built without a handler, and the send items.
    std::set<QAction*> mine;
    // This set decides which items that already exist get the dispatcher connected. Adding an item
    // that has a handler of its own would make one click run two handlers.
    for (QAction* a : w_.mnuAudiometerView) mine.insert(a);
    mine.insert(w_.mnuCopyLtoR);
    mine.insert(w_.mnuCopyRtoL);
    mine.insert(w_.graphsPanel().mnuSendAudiogram);
    mine.insert(w_.graphsPanel().mnuSendAllAudiograms);

    // Looks for an existing menu by object name or by caption without marks, and takes the first
    // that fits, in the order the parent holds them.
    auto findMenu = [&](QWidget* in, const MenuEntry& e) -> QMenu* {
        for (QAction* a : in->actions()) {
            QMenu* m = a->menu();
            if (!m) continue;
            if (m->objectName() == QString::fromUtf8(e.name.data(), int(e.name.size())) ||
                plain(m->title().toStdString()) == plain(e.caption))
                return m;
        }
        return nullptr;
    };
    // The name is tried on all items before any caption is. The caption search then accepts only
    // nameless items, so an item that carries another name is not taken just because it reads the
    // same.
    auto findItem = [&](QWidget* in, const MenuEntry& e, const QString& objectName) -> QAction* {
        for (QAction* a : in->actions()) {
            if (a->menu()) continue;
            if (a->objectName() == objectName) return a;
        }
        if (e.caption.empty()) return nullptr;
        for (QAction* a : in->actions())
            if (!a->menu() && !a->isSeparator() && a->objectName().isEmpty() && plain(a->text().toStdString()) == plain(e.caption))
                return a;
        return nullptr;
    };

    // The actions are only collected while the table is read; the menus are refilled afterwards,
    // when the full order of each parent is known.
    std::map<std::string, std::vector<QAction*>> order; // per parent, in table order
    const auto& entries = menuEntries();
    for (const MenuEntry& e : entries) {
        const std::string parent(e.parent);
        // A submenu enters the menus map when its own entry is read, and at() throws for a name
        // not yet there. The table must therefore list each submenu before the entries that name
        // it as parent.
        QWidget* in = parent.empty() ? static_cast<QWidget*>(w_.menuBar()) : menus.at(parent);
        if (e.name == "-") {
            // The parent only owns the new action; it does not show in the menu until addAction
            // puts it there in the loop at the end.
            auto* sep = new QAction(in);
            sep->setSeparator(true);
            order[parent].push_back(sep);
            continue;
        }
        if (e.submenu) {
            QMenu* m = findMenu(in, e);
            if (!m) m = new QMenu(plain(e.caption) == plain(e.caption) ? QString::fromUtf8(e.caption.data(), int(e.caption.size())) : QString(), in);
            m->setObjectName(QString::fromUtf8(e.name.data(), int(e.name.size())));
            m->menuAction()->setObjectName(m->objectName());
            // Hidden submenus pop up where they are needed; they stay out of the bar.
            m->menuAction()->setVisible(!e.hidden);
            menus[std::string(e.name)] = m;
            order[parent].push_back(m->menuAction());
            continue;
        }
        // Entries with an index share one name in the table and are told apart by number: index 4
        // becomes "mnuAudiometerView4", the name given to the window's own view items above.
        const QString objectName = e.index >= 0 ? QString("mnuAudiometerView%1").arg(e.index)
                                                : QString::fromUtf8(e.name.data(), int(e.name.size()));
        QAction* a = findItem(in, e, objectName);
        const bool created = !a;
        if (created) {
            a = new QAction(QString::fromUtf8(e.caption.data(), int(e.caption.size())), in);
            a->setObjectName(objectName);
            if (e.index == 3 || e.index == 6) a->setSeparator(true);
        }
        // A shortcut the item already has wins over the table's.
        if (!e.shortcut.empty() && a->shortcut().isEmpty())
            a->setShortcut(QKeySequence(QString::fromUtf8(e.shortcut.data(), int(e.shortcut.size()))));
        // The table can only hide an item here. An entry that is not marked hidden leaves the
        // visibility as it was.
        if (e.hidden) a->setVisible(false);
        menuItems[objectName.toStdString()] = a;
        order[parent].push_back(a);
        // Items built elsewhere keep their own handlers (the graph menu's run in the entry).
        if (created || mine.count(a)) {
            // The dispatcher gets the table's name and the index, not the object name, so the
            // numbered view items arrive under one name with different indexes.
            const std::string n(e.name);
            const int16_t index = e.index;
            connect(a, &QAction::triggered, this, [this, n, index] { dispatcher.menuClick(n, index); });
        }
    }
    // Each menu in table order, with anything else it holds after.
    for (auto& [parent, actions] : order) {
        // Empties the parent and fills it again. If it held X, A, a separator and B, and the table
        // lists B then A, it ends as B, A, X: what the table does not know goes last, and the old
        // separator is dropped.
        QWidget* in = parent.empty() ? static_cast<QWidget*>(w_.menuBar()) : menus.at(parent);
        std::vector<QAction*> rest;
        // The tree's separators stand in for those the menu had.
        for (QAction* a : in->actions())
            if (std::find(actions.begin(), actions.end(), a) == actions.end() && !a->isSeparator()) rest.push_back(a);
        // actions() returns a copy of the list, so removing from the widget inside the loop is
        // sound. The actions are taken out, not deleted, and can be added again below.
        for (QAction* a : in->actions()) in->removeAction(a);
        for (QAction* a : actions) in->addAction(a);
        for (QAction* a : rest) in->addAction(a);
    }
    // Menus built elsewhere for the bar (the document's tools) stay after the tree.
}

// ---- Title frame, frequency lists, scrolling pages

void MainCommands::buildTitleFrame() {
    QWidget* central = w_.centralWidget();
    // If the central widget's layout is not a box layout this is null, and the frame stays a child
    // of the central widget without a place in its layout.
    auto* outer = qobject_cast<QBoxLayout*>(central->layout());
    SSFrame11 = new QFrame(central);
    SSFrame11->setObjectName("SSFrame11");
    SSFrame11->setFrameShape(QFrame::StyledPanel);
    // 525 twips, which is 35 pixels at 96 dpi. The height is fixed, so only the width follows the
    // window.
    SSFrame11->setFixedHeight(px(525));
    auto* h = new QHBoxLayout(SSFrame11);
    h->setContentsMargins(4, 0, 4, 0);
    Label2_55 = new QLabel(SSFrame11);
    Label2_55->setObjectName("Label2_55");
    QFont f("Arial");
    f.setBold(true);
    f.setPointSize(11);
    Label2_55->setFont(f);
    QPalette pal = Label2_55->palette();
    pal.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    Label2_55->setPalette(pal);
    Label2_55->setAlignment(Qt::AlignCenter);
    h->addWidget(Label2_55, 1);
    if (outer) outer->insertWidget(0, SSFrame11);
}

void MainCommands::placeFrequencyLists() {
    // Under their design names; the front panels fill them. Placed here empty when no other
    // part of the window placed them.
    const auto& made = w_.stimulusPanels().frequencyLists;
    // Sets the member through the reference: to the list made elsewhere if the map has one,
    // otherwise to a new empty list on the given page. A null pointer in the map counts as not
    // made.
    auto place = [&](QComboBox*& list, const char* name, int page) {
        const auto it = made.find(name);
        list = it != made.end() ? it->second : nullptr;
        if (list) return;
        list = new QComboBox(w_.TabFrame1[size_t(page)]);
        list->setObjectName(name);
        list->setMinimumWidth(90);
        if (auto* l = qobject_cast<QBoxLayout*>(w_.TabFrame1[size_t(page)]->layout())) {
            auto* row = new QHBoxLayout;
            // The last letter of the name chooses the caption: "cmbFrequencyMQ7R" gets "Right
            // Frequency", and names ending otherwise get the left one.
            auto* label = new QLabel(name[std::strlen(name) - 1] == 'R' ? "Right Frequency" : "Left Frequency");
            row->addWidget(label);
            row->addWidget(list);
            row->addStretch(1);
            // The row goes before the layout's last item, so that item stays last: with four items
            // it is inserted at index 3, with none at index 0.
            l->insertLayout(l->count() > 0 ? l->count() - 1 : 0, row);
        }
    };
    place(cmbFrequencyR, "cmbFrequencyR", 0);
    place(cmbFrequencyL, "cmbFrequencyL", 0);
    place(cmbFrequencyMQ7R, "cmbFrequencyMQ7R", 5);
    place(cmbFrequencyMQ7L, "cmbFrequencyMQ7L", 5);
}

void MainCommands::buildScrollPanels() {
    QTabWidget* tabs = w_.SSTab1;
    // Holds back the tab control's signals until this method returns, so no view change is handled
    // while the pages are half set up.
    const QSignalBlocker block(tabs);
    const int current = tabs->currentIndex();
    // The scroll bars are not made yet, so design() leaves the default bar sizes in place.
    // arrangeWindowLayout asks for the design again once the bars can tell their own size.
    const LayoutDesign d = design();
    // The tab control keeps its design size; the window may be smaller than it.
    tabs->setFixedSize(px(d.tab.width), px(d.tab.height));
    if (auto* outer = qobject_cast<QBoxLayout*>(w_.centralWidget()->layout()))
        outer->setAlignment(tabs, Qt::AlignLeft | Qt::AlignTop);
    // An explicit minimum replaces the one the layout would work out from the fixed-size tab
    // control. Without it the window could not be made smaller than the tabs.
    w_.centralWidget()->setMinimumSize(1, 1);
    for (int i = 0; i < kViewCount && i < tabs->count(); ++i) {
        // The window built each view's frame inside its scroll panel on the tab's page.
        QWidget* page = tabs->widget(i);
        scrollPanel[size_t(i)] = w_.scrollPanel[size_t(i)];
        QWidget* content = TabFrame1[size_t(i)] = w_.TabFrame1[size_t(i)];
        // The frame of view 6 is taller than the others: at 96 dpi 609 pixels against 585.
        const int frameHeight = i == 6 ? 9135 : 8775;
        content->setGeometry(px(90), px(30), px(16545), px(frameHeight));
        FlatScrollBarV[size_t(i)] = new QScrollBar(Qt::Vertical, page);
        FlatScrollBarH[size_t(i)] = new QScrollBar(Qt::Horizontal, page);
        for (QScrollBar* bar : {FlatScrollBarV[size_t(i)], FlatScrollBarH[size_t(i)]}) {
            // The bars count ten steps, not pixels or twips. The change handlers turn a step into
            // a frame position, so the range stays the same whatever the size of the content.
            bar->setRange(0, 10);
            bar->setSingleStep(1);
            bar->setPageStep(1);
            bar->hide();
        }
        FlatScrollBarV[size_t(i)]->setObjectName(QString("FlatScrollBarV_%1").arg(i));
        FlatScrollBarH[size_t(i)]->setObjectName(QString("FlatScrollBarH_%1").arg(i));
        connect(FlatScrollBarH[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { FlatScrollBarH_Change(i); });
        connect(FlatScrollBarV[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { FlatScrollBarV_Change(i); });
        const Rect& p = d.panel[size_t(i)];
        scrollPanel[size_t(i)]->setGeometry(px(p.left), px(p.top) - px(360), px(p.width), px(p.height));
        // The title label lies over the tab's header.
        QLabel* title = w_.TabCaption[size_t(i)];
        // setParent hides a widget, which is why the visibility is set again at the end of the
        // loop body.
        title->setParent(tabs);
        title->setAutoFillBackground(true);
        QPalette pal = title->palette();
        pal.setColor(QPalette::Window, QColor(0xAA, 0xAA, 0xAA));
        pal.setColor(QPalette::WindowText, Qt::white);
        title->setPalette(pal);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(tabs->tabBar()->font());
        // The label covers the tab's header. Letting the mouse through means a click on the title
        // still reaches the tab bar, both to change the view and for the right-click menu.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setVisible(i == current);
    }
    tabs->setCurrentIndex(current);
    shownTab_ = tabs->currentIndex();
    // A frame outside any parent layout lays out its content again when its page shows, and
    // the page's bars follow what its controls need now.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // Qt sends -1 when no tab is left, and the control may hold more tabs than there are
        // views; both must stop before the arrays are indexed.
        if (tab < 0 || tab >= kViewCount || !TabFrame1[size_t(tab)]) return;
        if (QLayout* l = TabFrame1[size_t(tab)]->layout()) {
            l->invalidate();
            l->activate();
        }
        guarded("arrangeWindowLayout", [&] { arrangeWindowLayout(); });
    });
    if (w_.audioStatusLbl) w_.audioStatusLbl->installEventFilter(this);
    // eventFilter arranges the layout again when the tab control moves or the status label moves,
    // shows or hides; these two filters bring it those events.
    tabs->installEventFilter(this);
}

void MainCommands::placeTitleLabels() {
    QTabBar* bar = w_.SSTab1->tabBar();
    // The part of the strip that shows tabs: a title lies on its tab there, clear of the arrows.
    const QPoint barAt = bar->mapTo(w_.SSTab1, QPoint(0, 0));
    // Starts as the whole tab bar and loses the part under each visible arrow. A bar from 0 to 599
    // with arrows at 580 to 599 and 560 to 579 is cut to 579 and then to 559. An arrow left of the
    // strip's middle cuts the left edge instead.
    QRect strip(barAt, bar->size());
    for (QToolButton* arrow : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!arrow->isVisibleTo(bar)) continue;
        const QRect a = arrow->geometry().translated(barAt);
        if (a.center().x() < strip.center().x()) strip.setLeft(std::max(strip.left(), a.right() + 1));
        else strip.setRight(std::min(strip.right(), a.left() - 1));
    }
    for (int i = 0; i < kViewCount && i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i).translated(barAt);
        QLabel* l = w_.TabCaption[size_t(i)];
        QFont f = bar->font();
        // Measuring bold text on every placement is avoided by keeping the width per font and
        // caption; -1 marks an entry not measured yet. The reference writes straight into the map.
        int& bold = boldTitleWidths_.try_emplace({f.key(), l->text()}, -1).first->second;
        if (bold < 0) bold = QFontMetrics([&] { QFont b = f; b.setBold(true); return b; }()).horizontalAdvance(l->text());
        // Bold is used only if the bold caption and 8 pixels more fit the tab: a tab 100 pixels
        // wide takes captions up to 92.
        f.setBold(bold + 8 <= r.width());
        l->setFont(f);
        // Cuts the title to the visible strip. With the strip ending at 559, a tab from 520 to 619
        // gets a title 40 pixels wide, and a tab scrolled out of sight gets an empty one.
        l->setGeometry(r & strip);
        w_.TabCaption[size_t(i)]->raise();
    }
}

void MainCommands::fitTabStrip() {
    QTabBar* bar = w_.SSTab1->tabBar();
    // The room from the bar's left edge to the window's right edge: a bar starting at 10 in a
    // window 800 wide may take 790 pixels. It is never negative, which setMaximumWidth would not
    // accept.
    const int room = std::max(0, w_.width() - bar->mapTo(&w_, QPoint(0, 0)).x());
    // Nothing changed, so the tab control is spared a new layout; arrangeWindowLayout comes
    // through here on every call.
    if (bar->maximumWidth() == room) return;
    bar->setMaximumWidth(room);
    // The tab control lays its strip out again within that width.
    QEvent relayout(QEvent::LayoutRequest);
    // Sent, not posted, so the strip is laid out before this returns. placeTitleLabels runs right
    // after it in arrangeWindowLayout and reads the new tab positions.
    QCoreApplication::sendEvent(w_.SSTab1, &relayout);
}

LayoutDesign MainCommands::design() const {
    LayoutDesign d;
    for (int i = 0; i < kViewCount; ++i) {
        // The size hint is used because a hidden bar has one too, while its actual geometry may be
        // out of date.
        if (FlatScrollBarV[size_t(i)]) d.vBarWidth[size_t(i)] = int32_t(twips(FlatScrollBarV[size_t(i)]->sizeHint().width()));
        if (FlatScrollBarH[size_t(i)])
            d.hBarHeight[size_t(i)] = int32_t(twips(FlatScrollBarH[size_t(i)]->sizeHint().height()));
    }
    return d;
}

WindowMeasures MainCommands::measures() const {
    WindowMeasures m;
    m.outerWidth = int32_t(twips(w_.width()));
    // A minimized window reports no inner size. The outer width is still given as it is.
    m.innerWidth = w_.isMinimized() ? 0 : int32_t(twips(w_.width()));
    m.innerHeight = w_.isMinimized() ? 0 : int32_t(twips(w_.height()));
    // The tab control keeps its design size: what of its pages the window shows ends at the
    // status line (or the status bar) and at the window's right edge.
    int bottom = w_.height();
    if (w_.audioStatusLbl && w_.audioStatusLbl->isVisibleTo(&w_)) bottom = w_.audioStatusLbl->mapTo(&w_, QPoint(0, 0)).y();
    else if (w_.StatusBar1 && w_.StatusBar1->isVisibleTo(&w_)) bottom = w_.StatusBar1->mapTo(&w_, QPoint(0, 0)).y();
    for (int i = 0; i < kViewCount && i < w_.SSTab1->count(); ++i) {
        const QWidget* panel = scrollPanel[size_t(i)];
        const QWidget* page = w_.SSTab1->widget(i);
        const QWidget* frame = TabFrame1[size_t(i)];
        if (!panel || !page || !frame) continue;
        const QPoint corner = panel->mapTo(&w_, QPoint(0, 0));
        const QPoint pageEnd = page->mapTo(&w_, QPoint(page->width(), page->height()));
        ViewRoom& room = m.views[size_t(i)];
        // The room runs from the panel's corner to the end of the page or of the window, whichever
        // comes first. With the page ending at 1100, the window 800 wide and the corner at 10, it
        // is 790 pixels, or 11850 twips at 96 dpi. A corner beyond the edge gives 0.
        room.width = int32_t(twips(std::max(0, std::min(pageEnd.x(), w_.width()) - corner.x())));
        room.height = int32_t(twips(std::max(0, std::min(pageEnd.y(), bottom) - corner.y())));
        // The controls as placed, not the frame's design size: a view whose controls end
        // above the status line needs no bar.
        const QRect controls = frame->childrenRect();
        if (controls.isEmpty()) continue;
        // Measured from the panel's edge, so the frame's own offset counts: frame at 6, controls
        // from 10 and 700 wide give 716 pixels. This is right only while the frame is at rest,
        // which is why arrangeWindowLayout first puts the bars back.
        room.contentWidth = int32_t(twips(frame->x() + controls.x() + controls.width()));
        room.contentHeight = int32_t(twips(frame->y() + controls.y() + controls.height()));
    }
    return m;
}

void MainCommands::arrangeWindowLayout() {
    // Without the scroll panels there is nothing to arrange, and the lines below use them
    // unchecked.
    if (!scrollPanel[0]) return;
    // The strip's width comes first, because the titles are placed on the tabs as they lie within
    // it.
    fitTabStrip();
    placeTitleLabels();
    // Only the view in sight is arranged: a view out of sight is laid out, measured and given
    // its bars when it comes into sight (the tab's change arranges it then).
    const int shown = w_.SSTab1->currentIndex();
    auto inSight = [&](int i) { return i == shown; };
    // The view at rest and laid out before its controls are measured (a bar put back to its
    // minimum moves its content back to the start).
    for (int i = 0; i < kViewCount; ++i) {
        if (!inSight(i)) continue;
        if (QLayout* l = TabFrame1[size_t(i)]->layout()) l->activate();
        for (QScrollBar* b : {FlatScrollBarH[size_t(i)], FlatScrollBarV[size_t(i)]}) b->setValue(b->minimum());
    }
    const WindowMeasures m = measures();
    // Kept for FlatScrollBarH_Change, FlatScrollBarV_Change and bringIntoSight, which run later,
    // between layouts. A view out of sight keeps the values from the last time it was arranged.
    for (int i = 0; i < kViewCount; ++i)
        if (inSight(i)) rooms_[size_t(i)] = m.views[size_t(i)];
    const LayoutResult r = window::arrangeWindowLayout(design(), m);
    if (SSFrame11) SSFrame11->setMinimumWidth(0);
    // A minimized window keeps its panels and bars as they were.
    if (r.minimized) return;
    for (int i = 0; i < kViewCount; ++i) {
        if (!inSight(i)) continue;
        const ViewLayout& v = r.views[size_t(i)];
        QWidget* panel = scrollPanel[size_t(i)];
        panel->resize(px(v.panel.width), px(v.panel.height));
        QScrollBar* h = FlatScrollBarH[size_t(i)];
        QScrollBar* vb = FlatScrollBarV[size_t(i)];
        // The horizontal bar lies directly under the panel and the vertical one directly to its
        // right, each as long as the panel's side. The panel must have its new size before this,
        // since both are placed from it.
        h->setGeometry(panel->x(), panel->y() + panel->height(), panel->width(), px(v.hBar.height));
        vb->setGeometry(panel->x() + panel->width(), panel->y(), px(v.vBar.width), panel->height());
        h->setVisible(v.hBarShown);
        vb->setVisible(v.vBarShown);
    }
}

// The content as last measured, one pixel more: a control at its far edge comes whole into sight
// at the bar's last value, whatever the pixels' rounding.
void MainCommands::FlatScrollBarH_Change(int32_t index) {
    QWidget* frame = TabFrame1[size_t(index)];
    const int32_t content = rooms_[size_t(index)].contentWidth + int32_t(twips(1));
    const int32_t left =
        contentLeftFor(int32_t(twips(scrollPanel[size_t(index)]->width())), FlatScrollBarH[size_t(index)]->value(), content);
    // Only the horizontal position changes, so the vertical bar's position is kept; the panel
    // stays still and the frame moves inside it.
    frame->move(px(left), frame->y());
}

// Scrolls a view just as far as its bars must go to show an area, given in pixels of the view's
// frame. An unknown view or an empty area is ignored. Setting a bar's value runs its change
// handler, which does the actual move, so this method never touches the frame.
void MainCommands::bringIntoSight(int32_t index, const QRect& area) {
    if (index < 0 || index >= kViewCount || !TabFrame1[size_t(index)] || area.isEmpty()) return;
    QWidget* panel = scrollPanel[size_t(index)];
    // Where the frame begins at each bar value, in pixels, as the bars' handlers place it.
    QScrollBar* v = FlatScrollBarV[size_t(index)];
    // A bar that is not shown leaves its direction alone. isVisibleTo asks whether the bar would
    // show with its page, so the answer holds even while the page itself is out of sight.
    if (v->isVisibleTo(panel->parentWidget())) {
        const int32_t viewport = int32_t(twips(panel->height()));
        const int32_t content = rooms_[size_t(index)].contentHeight + int32_t(twips(1));
        v->setValue(scrollValueShowing(
            v->value(), v->minimum(), v->maximum(), [&](int32_t at) { return px(contentTopFor(viewport, at, content)); },
            panel->height(), area.top(), area.top() + area.height()));
    }
    QScrollBar* h = FlatScrollBarH[size_t(index)];
    if (h->isVisibleTo(panel->parentWidget())) {
        const int32_t viewport = int32_t(twips(panel->width()));
        const int32_t content = rooms_[size_t(index)].contentWidth + int32_t(twips(1));
        h->setValue(scrollValueShowing(
            h->value(), h->minimum(), h->maximum(), [&](int32_t at) { return px(contentLeftFor(viewport, at, content)); },
            panel->width(), area.left(), area.left() + area.width()));
    }
}

void MainCommands::FlatScrollBarV_Change(int32_t index) {
    QWidget* frame = TabFrame1[size_t(index)];
    // Must stay the same sum as in bringIntoSight, which predicts where this handler will put the
    // frame.
    const int32_t content = rooms_[size_t(index)].contentHeight + int32_t(twips(1));
    const int32_t top =
        contentTopFor(int32_t(twips(scrollPanel[size_t(index)]->height())), FlatScrollBarV[size_t(index)]->value(), content);
    frame->move(frame->x(), px(top));
}

// ---- Data-entry order

void MainCommands::numberDataEntryControls() {
    // One walk over the window's widgets: a search by name per entry walked them all for each.
    const QHash<QString, QWidget*> byName = host::widgetsByName(w_);
    // Both lists are rebuilt from nothing, so the method can run again after controls have come or
    // gone.
    tabIndex.clear();
    dataEntryControls_.clear();
    for (const TabOrderEntry& e : dataEntryOrder()) {
        const QString name = QString::fromStdString(e.control);
        // A control may be named with an underscore or with brackets, "name_3" or "name(3)"; the
        // first form wins. tabIndex uses the bracket form for both.
        QWidget* c = byName.value(QString("%1_%2").arg(name).arg(e.index));
        if (!c) c = byName.value(QString("%1(%2)").arg(name).arg(e.index));
        // A missing control leaves its number free.
        if (!c) continue;
        tabIndex[e.control + "(" + std::to_string(e.index) + ")"] = e.number;
        dataEntryControls_.emplace_back(e.number, c);
    }
    // Stable, so controls with the same number keep the order of the table.
    std::stable_sort(dataEntryControls_.begin(), dataEntryControls_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::vector<QWidget*> chain = dataEntryChain();
    // Links each control to the one before it: A, B, C gives A to B and B to C. Starting at 1
    // means an empty chain or a single control makes no call.
    for (size_t k = 1; k < chain.size(); ++k) QWidget::setTabOrder(chain[k - 1], chain[k]);
}

std::vector<QWidget*> MainCommands::dataEntryChain() const {
    std::vector<QWidget*> chain;
    for (const auto& [n, c] : dataEntryControls_)
        if (c) chain.push_back(c);
    return chain;
}

// ---- Note boxes

void MainCommands::connectNoteBoxes() {
    // The entry's note boxes, as it keeps them: no walk over the window's widgets.
    const EntryViews& e = w_.entry();
    std::vector<QWidget*> boxes;
    for (QWidget* c : e.notesText) boxes.push_back(c);
    for (QWidget* c : e.reliabilityText) boxes.push_back(c);
    for (QWidget* c : e.PtAvg2Text) boxes.push_back(c);
    for (QWidget* c : e.STtext) boxes.push_back(c);
    for (QWidget* c : boxes) {
        // The property has two uses: it keeps a second run from treating a box again, and it is
        // how eventFilter recognises a note box. Empty slots are passed over.
        if (!c || c->property("noteBoxWatched").toBool()) continue;
        c->setProperty("noteBoxWatched", true);
        c->installEventFilter(this);
    }
}

bool MainCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->property("noteBoxWatched").toBool()) {
        guarded("notesText_GotFocus", [&] {
            // Entering a note box already counts as a change, before anything is typed. The line
            // edit's selection is queued because the mouse press that gives the focus is handled
            // after FocusIn and sets the cursor, which would undo a selection made now.
            setModifiedFlag();
            // Typing replaces the whole entry.
            if (auto* e = qobject_cast<QLineEdit*>(watched)) QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
            if (auto* t = qobject_cast<QTextEdit*>(watched)) t->selectAll();
        });
    }
    // The window's rows settle after its resize (a first show, the toolbar or the title frame
    // coming or going): the room of the views follows the status line and the tab control.
    if ((watched == w_.audioStatusLbl && (event->type() == QEvent::Move || event->type() == QEvent::Show ||
                                          event->type() == QEvent::Hide)) ||
        (watched == w_.SSTab1 && event->type() == QEvent::Move))
        guarded("arrangeWindowLayout", [&] { arrangeWindowLayout(); });
    // A wheel may scroll the strip without changing the view: the title follows once it has.
    if (watched == tabBar_ && event->type() == QEvent::Wheel) QTimer::singleShot(0, this, [this] { placeTitleLabels(); });
    // The tab bar by the pointer kept: the tab control may be going already.
    if (watched == tabBar_ && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // Sends 2, the one button value SSTab1_MouseDown acts on. Returning true keeps the
            // right click from the tab bar; every other event is only watched and goes on to its
            // receiver.
            SSTab1_MouseDown(2);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- Views

void MainCommands::selectTab(int16_t tab) {
    // QTabWidget ignores an index it does not have without a word, so the range is checked first:
    // with seven tabs, 0 to 6 are valid.
    if (tab < 0 || tab >= w_.SSTab1->count()) runtime::raise(380, "Invalid property value", "SSTab1");
    // Selecting the view already shown still runs the handler, with PreviousTab that view.
    if (tab == w_.SSTab1->currentIndex()) {
        SSTab1_Click(tab);
        return;
    }
    // The change emits currentChanged, and the handler connected in buildScrollPanels then
    // arranges the new view.
    w_.SSTab1->setCurrentIndex(tab);
}

void MainCommands::SSTab1_Click(int32_t previousTab) {
    // Set before the switch, so it names the new view even if switchView throws. Such an error is
    // dropped without a report.
    shownTab_ = w_.SSTab1->currentIndex();
    try {
        switchView(*this, shownTab_, previousTab);
    } catch (...) {
    }
}

void MainCommands::SSTab1_MouseDown(int32_t button) {
    if (button != 2) return;
    QMenu* m = menus.count("mnuaudcrv") ? menus.at("mnuaudcrv") : nullptr;
    if (!m) return;
    const QSize s = m->sizeHint();
    // Centres the menu under the pointer: one 200 pixels wide starts 100 pixels to its left. popup
    // returns at once and does not wait for a choice.
    m->popup(QCursor::pos() - QPoint(s.width() / 2, 0));
}

namespace {
// A failing statement is skipped and the next one runs; nothing is reported.
template <class F> void skipOnError(F&& statement) {
    try {
        statement();
    } catch (...) {
    }
}
} // namespace

void MainCommands::setTabVisibility() {
    QTabWidget* tabs = w_.SSTab1;
    if (host::showVORPAudiometerWindow) {
        // Acts only when the flag and the tab disagree, so calling this again with the flag
        // unchanged does not pull the user back to view 6.
        if (!tabs->isTabVisible(6)) {
            skipOnError([&] { tabs->setTabVisible(6, true); });
            skipOnError([&] { selectTab(6); });
        }
    } else if (tabs->isTabVisible(6)) {
        skipOnError([&] { tabs->setTabVisible(6, false); });
    }
}

void MainCommands::setMQ7TabVisibility() {
    QTabWidget* tabs = w_.SSTab1;
    if (host::showMQ7AudiometerWindow) {
        if (!tabs->isTabVisible(5)) {
            // The two steps are trapped separately, so the page is still selected if showing it
            // failed, and the other way round.
            skipOnError([&] { tabs->setTabVisible(5, true); });
            skipOnError([&] { selectTab(5); });
        }
    } else if (tabs->isTabVisible(5)) {
        skipOnError([&] { tabs->setTabVisible(5, false); });
        // The VORP page's title label goes where its header now stands; showing the MQ7 page
        // again leaves it there.
        skipOnError([&] { placeTitleLabels(); });
    }
}

void MainCommands::enableVisibleTabControls() { host::EnableVisibleTabControls(*w_.SSTab1); }
std::string MainCommands::tabCaption(int32_t view) { return w_.SSTab1->tabText(view).toStdString(); }
void MainCommands::setViewTitle(const std::string& caption) {
    if (Label2_55) Label2_55->setText(QString::fromStdString(caption));
}
void MainCommands::showOnlyTitleLabel(int32_t view) {
    // The tabs may have moved since the last layout, so the titles are placed before one is shown.
    // A view outside the range hides them all.
    placeTitleLabels();
    for (QLabel* l : w_.TabCaption) l->hide();
    if (view >= 0 && view < kViewCount) {
        QLabel* l = w_.TabCaption[size_t(view)];
        l->show();
        l->raise();
    }
}
void MainCommands::setHelpContext(int32_t context) { w_.helpContext = context; }

void MainCommands::redraw(const std::string& what) {
    if (onRedraw) onRedraw(what);
}
void MainCommands::drawAudiometerGraphs(int32_t ear) {
    // The hook hears of the drawing before it happens, with the ear added to the name, as in
    // "drawAudiometerGraphs 1".
    redraw("drawAudiometerGraphs " + std::to_string(ear));
    w_.graphsPanel().graphics().drawAudiometerGraphs(ear);
}
void MainCommands::drawAudiometerGraphsMQ7(int32_t ear) {
    redraw("drawAudiometerGraphsMQ7 " + std::to_string(ear));
    w_.graphsPanel().graphics().drawAudiometerGraphsMQ7(ear);
}
void MainCommands::drawAudiometerGraphsVORP(int32_t ear) {
    redraw("drawAudiometerGraphsVORP " + std::to_string(ear));
    w_.graphsPanel().graphics().drawAudiometerGraphsVORP(ear);
}
void MainCommands::focusFrequencyList(bool mq7, int32_t ear) {
    // Ear 0 is right and any other value left: mq7 with ear 1 picks cmbFrequencyMQ7L.
    QComboBox* list = mq7 ? (ear != 0 ? cmbFrequencyMQ7L : cmbFrequencyMQ7R) : (ear != 0 ? cmbFrequencyL : cmbFrequencyR);
    if (list) list->setFocus(Qt::OtherFocusReason);
}
void MainCommands::setAnalyzerToolsVisible(bool visible) {
    // The menu's action is what shows in its parent; the menu's own visibility only says whether
    // it is popped up.
    if (menus.count("mnuAnalyzerTools")) menus.at("mnuAnalyzerTools")->menuAction()->setVisible(visible);
}
int16_t MainCommands::currentCurveType(int32_t ear) { return w_.grids().currentCurveType[ear == 0 ? 0 : 1]; }
void MainCommands::selectCurveType(int32_t ear, int16_t type) { w_.graphsPanel().graphics().selectCurveType(ear, type); }

// ---- Commands

void MainCommands::createNEWSession() { session_.createNEWSession(); }
void MainCommands::createNEWEmptySession() { session_.createNEWEmptySession(); }
void MainCommands::openClientAudiogram() { session_.run("open"); }
void MainCommands::saveAudioSession() { session_.run("save"); }
void MainCommands::saveAsNewAudioSession() { session_.run("saveasnew"); }
void MainCommands::Audio_Exit() { session_.Audio_Exit(); }
void MainCommands::refreshDisplayedAudioSession() { session_.run("refresh"); }
void MainCommands::copyRtoL() { w_.entry().copyRtoL(); }
void MainCommands::copyLtoR() { w_.entry().copyLtoR(); }
void MainCommands::copyAudiogramAsText() { w_.entry().copyAudiogramAsText(); }
void MainCommands::copySelectionToClipboard() { w_.entry().copySelectionToClipboard(); }

bool MainCommands::deleteCurrentRightEarCurve(const std::string& name) {
    return w_.graphsPanel().graphics().deleteCurrentRightEarCurve(name);
}
bool MainCommands::deleteCurrentLeftEarCurve(const std::string& name) {
    return w_.graphsPanel().graphics().deleteCurrentLeftEarCurve(name);
}
bool MainCommands::deleteAllRightEarCurves(int32_t ear) { return w_.graphsPanel().graphics().deleteAllCurvesOfEar(ear); }
bool MainCommands::Audio_DelAll(bool silent) { return w_.graphsPanel().graphics().Audio_DelAll(silent); }
std::string MainCommands::selectedCurveCaption(int32_t ear) {
    const int16_t type = w_.grids().currentCurveType[ear == 0 ? 0 : 1];
    const auto& boxes = ear == 0 ? w_.CrvLblR : w_.CrvLblL;
    // No curve type selected, a type past the last box or a missing box gives an empty caption
    // instead of an error.
    if (type < 0 || size_t(type) >= boxes.size() || !boxes[size_t(type)]) return {};
    return boxes[size_t(type)]->text().toStdString();
}
void MainCommands::setModifiedFlag() { w_.grids().setModifiedFlag(); }
void MainCommands::displayAudioSessionCurves() { w_.graphsPanel().graphics().displayAudioSessionCurves(); }

bool MainCommands::listeningToAudiometer() { return w_.seams().listening.listeningToAudiometer(); }
void MainCommands::setListeningState(bool start) {
    w_.seams().listening.setListeningState(start);
}

void MainCommands::checkAudiometerConnection() { window::checkAudiometerConnection(*this); }
void MainCommands::DSLCheckAnalyzer() { window::DSLCheckAnalyzer(*this); }
// The qualifier is needed: inside the class the plain name means this method, which would call
// itself without end. The same holds for the other calls here that share a method's name.
void MainCommands::AudComCont1() { window::AudComCont1(); }
void MainCommands::levelAnalyzer() { link::levelAnalyzer(); }
void MainCommands::resetAnalyzer() { link::resetAnalyzer(); }
void MainCommands::releaseAudiometer() { w_.seams().link.releaseAudiometer(); }
void MainCommands::startTalkForward() { link::startTalkForward(); }
void MainCommands::stopTalkForward() { link::stopTalkForward(); }
bool MainCommands::isMQ7ReadyForAudiometry() { return link::isMQ7ReadyForAudiometry(); }
void MainCommands::prepareMQ7ForAudiometry(int32_t ear) { link::prepareMQ7ForAudiometry(ear); }
void MainCommands::sendClientInfoToVORP() { w_.seams().link.sendClientInfoToVORP(); }

void MainCommands::showCommSetupWindow() {
    try {
        const OtherWindows::Size s = others_.commSetupWindowSize();
        // The frame geometry includes the title bar and borders, so the placement is worked out
        // from the window's whole outline, in twips.
        const QRect g = w_.frameGeometry();
        const Point p = commSetupPlacement(int32_t(twips(g.x())), int32_t(twips(g.y())), int32_t(twips(g.width())),
                                           int32_t(twips(g.height())), s.width, s.height);
        others_.showCommSetupWindow(p.x, p.y);
    } catch (...) {
    }
}

void MainCommands::sendSelectedAudiogramToAnalyzer() {
    const auto& s = w_.graphsPanel().graphics().send;
    others_.sendSelectedAudiogramToAnalyzer(s.sendAudiogramEar, s.sendAudiogramCurve);
}
void MainCommands::sendAllAudiogramsToAnalyzer() { others_.sendAllAudiogramsToAnalyzer(); }

void MainCommands::showTargetForm() {
    try {
        others_.showTargetWindow();
    } catch (...) {
    }
}

void MainCommands::printAudiometricReports() {
    // Paired with PopPointer at the end. The catch between them swallows every error, so the
    // pointer is put back whatever the printing does.
    host::PushBusyPointer();
    try {
        if (!printers_.hasPrinter()) {
            ui::msgBox("There is a problem getting the printer information from the Windows System. Make sure the printer is set up correctly.",
                       ui::mb::OKOnly, host::kApplicationTitle);
        } else {
            const print::PrintRun run; // one file name asked for all the reports
            // The choices are read from the settings file on each run. A report that throws ends
            // the loop, so those after it are not printed.
            for (reports::Report r : reports::reportsToPrint(reports::readPrintChoices(host::iniFilePath))) {
                switch (r) {
                case reports::Report::OnePage: others_.PrnOnePageReport(); break;
                case reports::Report::Audiogram: others_.PrnAudiogramReport(); break;
                case reports::Report::NumericData: others_.PrnNumericDataReport(); break;
                case reports::Report::SpeechAudiogram: others_.PrnSpeechAudReport(); break;
                }
            }
        }
    } catch (...) {
    }
    host::PopPointer();
}

void MainCommands::showPrintSetup() {
    try {
        const QLabel* panel = w_.StatusBar1Panel1;
        others_.showPrintOptionsWindow(panel ? panel->text().toStdString() : "", panel ? panel->toolTip().toStdString() : "");
    } catch (...) {
    }
}

void MainCommands::Audio_RColors() {
    try {
        others_.showCurveColorWindow(17);
    } catch (...) {
        host::showErrorMessage("Audio_RColors_ERR: ", false, 0);
    }
}
void MainCommands::Audio_LColors() {
    try {
        others_.showCurveColorWindow(18);
    } catch (...) {
        host::showErrorMessage("Audio_LColors_ERR: ", false, 0);
    }
}
void MainCommands::changeSettings() {
    try {
        others_.showOptionsWindow();
    } catch (...) {
        host::showErrorMessage("changeSettings_ERR: ", false, 0);
    }
}
void MainCommands::showContextHelp() {
    try {
        // The help topic follows the tab in sight now, not the helpContext that setHelpContext
        // stores.
        host::openHelpGENERAL(intptr_t(w_.winId()), host::helpFilePath, 15, helpContextOfView(w_.SSTab1->currentIndex()));
    } catch (...) {
    }
}
void MainCommands::showAbout() { others_.showAboutWindow(); }

// Asks the tab control itself; shownTab_ is updated in SSTab1_Click and may lag behind it.
int16_t MainCommands::shownTab() { return int16_t(w_.SSTab1->currentIndex()); }
int32_t MainCommands::selectedEar() { return w_.entry().ear.selectedEar; }
int32_t MainCommands::currentTestEar() { return w_.entry().ear.currentTestEar; }
// Handlers run inside this call, so the view, the ear or the session may have changed when it
// returns.
void MainCommands::doEvents() { QApplication::processEvents(); }

// ---- The window's side

void frmvelaud::makeCommands() {
    // MainCommands keeps references to these, so they are static and outlive it. They are used
    // when the seams give no windows or printers.
    static NoOtherWindows noOthers;
    static NoPrinters noPrinters;
    // commands_ is set only once the constructor has finished. On the first call, nothing the
    // constructor does may go through the window's forwarding methods below.
    commands_ = std::make_unique<MainCommands>(*this, seams_.others ? *seams_.others : noOthers,
                                               seams_.printers ? *seams_.printers : noPrinters);
}

void frmvelaud::SSTab1_Click(int previousTab) { commands_->SSTab1_Click(previousTab); }
void frmvelaud::arrangeWindowLayout() {
    // No error reaches the event loop from the resize hook.
    guarded("arrangeWindowLayout", [&] { commands_->arrangeWindowLayout(); });
}
void frmvelaud::numberDataEntryControls() {
    try {
        commands_->numberDataEntryControls();
    } catch (...) {
    }
}
void frmvelaud::executeToolbarCommand(const std::string& key) { commands_->dispatcher.executeToolbarCommand(key); }
void frmvelaud::selectTab(int16_t tab) { commands_->selectTab(tab); }
void frmvelaud::AudComCont1() { commands_->AudComCont1(); }
void frmvelaud::showCommSetupWindow() { commands_->showCommSetupWindow(); }

// While the module listens the "listen" button turns through pictures 25, 26 and 27; a picture
// whose file is missing leaves the button as it is.
void MainCommands::Timer3_Timer() {
    // setListenAnimation resets the step to 0, so a turn begins with picture 25.
    const QIcon picture = toolbarPicture(25 + listenAnimationStep);
    if (QAction* listen = toolbarButtons.at("listen"); listen && !picture.isNull()) listen->setIcon(picture);
    // The step moves on even if a picture is missing, so the others keep their timing: 0, 1, 2,
    // then 0 again. listenButtonImage is left alone and still holds the index last set by
    // setListenButtonImage.
    listenAnimationStep = static_cast<int16_t>((listenAnimationStep + 1) % 3);
}

} // namespace zam::window
