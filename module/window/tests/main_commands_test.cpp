// The main window's commands, views and layout, offscreen: the view switches, the scrolling
// pages, the data-entry order, the other window commands, the toolbar and the menu tree.
#include "window/frmvelaud.h"
#include "window/session_procedures.h"

#include "window/entry_views.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window_fakes.h"

#include "host/error_report.h"
#include "host/settings_file.h"
#include "testing/other_windows_fake.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

#include <filesystem>
#include <set>

using namespace zam;
using namespace zam::window;
using fakes::ModuleFolder;
using Calls = std::vector<std::string>;

namespace {

// The fixture of the tests below: the usual fakes, with other windows and printers that record or
// can be switched off, and a list of the redraws asked for. They are members, so they outlive the
// window that a test holds as a local while it keeps pointers to them.
class WindowCommandsTest : public ModuleFolder {
protected:
    std::unique_ptr<frmvelaud> load() {
        WindowSeams s = f.seams();
        s.others = &others;
        s.printers = &printers;
        auto w = std::make_unique<frmvelaud>(s);
        w->Form_Load();
        // Hooked up after Form_Load, so redraws during the load are not recorded. The callback
        // writes into this fixture and must not be called after it is gone.
        w->commands().onRedraw = [this](const std::string& r) { redraws.push_back(r); };
        return w;
    }
    // The switch through the window's own select path, with the redraws it asked for.
    void select(frmvelaud& w, int tab) {
        // Emptied before every switch, so the list holds the redraws of the last one alone.
        redraws.clear();
        w.selectTab(int16_t(tab));
    }
    // The index of the title label shown, or -2 when none or several are shown; comparing with the
    // page number thus also proves that the others are hidden. isVisibleTo asks relative to the
    // tab widget, so it works before the window itself is on the screen.
    static int shownTitleLabel(frmvelaud& w) {
        int shown = -1, count = 0;
        for (int i = 0; i < 7; ++i)
            if (w.TabCaption[i]->isVisibleTo(w.SSTab1)) {
                shown = i;
                ++count;
            }
        return count == 1 ? shown : -2;
    }
    fakes::FakeSeams f;
    zam::testing::RecordingOtherWindows others;
    zam::testing::FakePrinters printers;
    Calls redraws;
};

TEST_F(WindowCommandsTest, ViewSwitchesAsATable) {
    auto w = load();
    w->show();
    // Without an active window QApplication::focusWidget() would be null, and the focus column
    // could not be checked.
    QApplication::setActiveWindow(w.get());
    w->entry().ear.selectedEar = 0; // the right ear
    auto& c = w->commands();
    QAction* tools = c.menus.at("mnuAnalyzerTools")->menuAction();
    QAction* talk = c.toolbarButtons.at("talkforward");
    struct Case {
        int from, to;
        Calls redraws;
        const char* focus; // "" none
        bool analyzerTools;
        int help;
    };
    // Read by the page arrived at: pages 0, 5 and 6 redraw two graphs, 5 and 6 with argument 1
    // first and page 0 with argument 0 first. Only 0 and 5 move the focus to a frequency list. The
    // rows 0 to 0 and 5 to 5 are no change of page and so trigger nothing, while the help number
    // and the menu stay as they were.
    const Case cases[] = {
        {0, 5, {"drawAudiometerGraphsMQ7 1", "drawAudiometerGraphsMQ7 0"}, "cmbFrequencyMQ7R", true, 2},
        {5, 6, {"drawAudiometerGraphsVORP 1", "drawAudiometerGraphsVORP 0"}, "", true, 6},
        {6, 0, {"drawAudiometerGraphs 0", "drawAudiometerGraphs 1"}, "cmbFrequencyR", false, 55},
        {0, 0, {}, "", false, 55},
        {0, 3, {}, "", false, 80},
        {3, 0, {}, "cmbFrequencyR", false, 55},
        {0, 2, {}, "", false, 20},
        {2, 4, {}, "", false, 78},
        {4, 1, {}, "", false, 55},
        {1, 5, {"drawAudiometerGraphsMQ7 1", "drawAudiometerGraphsMQ7 0"}, "cmbFrequencyMQ7R", true, 2},
        {5, 5, {}, "", true, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.from) + " -> " + std::to_string(k.to));
        // This switch only sets the start. The focus it may give is cleared next, so a focus found
        // afterwards comes from the switch under test.
        select(*w, k.from);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        select(*w, k.to);
        EXPECT_EQ(w->SSTab1->currentIndex(), k.to);
        EXPECT_EQ(c.Label2_55->text(), w->SSTab1->tabText(k.to));
        EXPECT_EQ(shownTitleLabel(*w), k.to);
        EXPECT_EQ(w->helpContext, k.help);
        EXPECT_EQ(redraws, k.redraws);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : "", k.focus);
        EXPECT_EQ(tools->isVisible(), k.analyzerTools);
        EXPECT_EQ(talk->isVisible(), k.to == 0);
    }
    // The left ear's list when the left ear is selected.
    w->entry().ear.selectedEar = 1;
    select(*w, 3);
    select(*w, 0);
    EXPECT_EQ(QApplication::focusWidget(), c.cmbFrequencyL);
}

// Types 100, 102 and 135 are released when connected; 108 and 35 are not, nor is 100 without a
// connection. Going to page 0 releases nothing, whatever the type.
TEST_F(WindowCommandsTest, ReleaseOnlyWhenAConnectedTaxOrVorpLeavesForAnotherView) {
    auto w = load();
    struct Case {
        bool connected;
        int16_t type;
        bool released;
    };
    for (const Case k : {Case{true, 100, true}, Case{true, 102, true}, Case{true, 135, true}, Case{true, 108, false},
                         Case{true, 35, false}, Case{false, 100, false}}) {
        host::audiometerSettings.audiometerConnected = k.connected;
        host::instrumentPorts.audiometerType = k.type;
        select(*w, 2);
        // The switch to page 2 can itself release the device, so its calls are dropped before the
        // one that counts.
        f.log.calls.clear();
        select(*w, 3);
        EXPECT_EQ(f.log.has("releaseAudiometer"), k.released) << k.type << k.connected;
        f.log.calls.clear();
        select(*w, 0);
        EXPECT_FALSE(f.log.has("releaseAudiometer"));
    }
    // The settings belong to the whole process; later tests must not find a connected device.
    host::audiometerSettings.audiometerConnected = false;
}

TEST_F(WindowCommandsTest, SuppressedEventsChangeOnlyThePage) {
    auto w = load();
    select(*w, 0);
    const QString title = w->commands().Label2_55->text();
    // Any suppression has to be lifted again by hand. While it is on, the page changes but its
    // handler does nothing: page 5 would otherwise bring help 2, two redraws and the analyzer
    // menu, yet the title and help 55 of page 0 remain.
    host::moduleFlags.suppressControlEvents = -1;
    select(*w, 5);
    host::moduleFlags.suppressControlEvents = 0;
    EXPECT_EQ(w->SSTab1->currentIndex(), 5);
    EXPECT_EQ(w->commands().Label2_55->text(), title);
    EXPECT_EQ(w->helpContext, 55);
    EXPECT_TRUE(redraws.empty());
    EXPECT_FALSE(w->commands().menus.at("mnuAnalyzerTools")->menuAction()->isVisible());
}

TEST_F(WindowCommandsTest, TheMq7ViewKeepsOnlyAirCurves) {
    auto w = load();
    w->graphsPanel().graphics().selectCurveType(1, 2); // left Bone-HTL
    w->graphsPanel().graphics().selectCurveType(0, 1); // right Air-UCL
    select(*w, 5);
    // Type 2 of the left ear is no air curve and falls back to 0; type 1 of the right ear is one
    // and is kept.
    EXPECT_EQ(w->grids().currentCurveType[1], 0);
    EXPECT_EQ(w->grids().currentCurveType[0], 1);

    // The MQ7 graphs ask through their panel; any ear but 0 is the left one.
    select(*w, 0);
    w->graphsPanel().graphics().selectCurveType(1, 2);
    w->graphsPanel().graphics().selectCurveType(0, 2);
    // Only the ear asked for is narrowed. The right ear keeps type 2 here, although the switch to
    // page 5 would have changed it.
    w->graphsPanel().refreshCurveTypeSelection(2);
    EXPECT_EQ(w->grids().currentCurveType[1], 0);
    EXPECT_EQ(w->grids().currentCurveType[0], 2);
}

TEST_F(WindowCommandsTest, RightClickOnTheTabStripOpensDelete) {
    auto w = load();
    w->show();
    QTabBar* bar = w->SSTab1->tabBar();
    // The click goes to the header of page 3 while page 0 is shown, so an unchanged index proves
    // that the right button opens the menu without selecting the page under it.
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(3).center());
    QMenu* del = w->commands().menus.at("mnuaudcrv");
    EXPECT_TRUE(del->isVisible());
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    // Closed by hand, so that the last check tells whether the left click opens it again.
    del->hide();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(w->SSTab1->currentIndex(), 3);
    EXPECT_FALSE(del->isVisible());
}

TEST_F(WindowCommandsTest, PageVisibilityFollowsTheSettingsFlags) {
    auto w = load();
    w->show();
    auto& c = w->commands();
    QTabWidget& tabs = *w->SSTab1;
    struct Case {
        const char* name;
        int page;
        bool flag, visibleBefore;
        bool visibleAfter;
        int currentAfter; // -1: the view shown before stays
    };
    // A page is selected only when it changes from hidden to shown. Calling the procedure again
    // while it is shown leaves the user on the current page, and hiding it does too.
    const Case cases[] = {
        {"VORP shown again is selected", 6, true, false, true, 6},
        {"VORP already shown stays where it is", 6, true, true, true, -1},
        {"VORP hidden", 6, false, true, false, -1},
        {"MQ7 shown again is selected", 5, true, false, true, 5},
        {"MQ7 already shown stays where it is", 5, true, true, true, -1},
        {"MQ7 hidden", 5, false, true, false, -1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Both pages are brought back and page 1 is selected, so neither is current when the case
        // hides one; hiding the current page would make the tab widget choose another by itself.
        tabs.setTabVisible(5, true);
        tabs.setTabVisible(6, true);
        w->selectTab(1);
        tabs.setTabVisible(k.page, k.visibleBefore);
        (k.page == 6 ? host::showVORPAudiometerWindow : host::showMQ7AudiometerWindow) = k.flag;
        if (k.page == 6) c.setTabVisibility();
        else c.setMQ7TabVisibility();
        EXPECT_EQ(tabs.isTabVisible(k.page), k.visibleAfter);
        EXPECT_EQ(tabs.currentIndex(), k.currentAfter < 0 ? 1 : k.currentAfter);
    }
    // With the MQ7 page hidden, the VORP page's title label covers the header it has now.
    tabs.setTabVisible(5, true);
    host::showMQ7AudiometerWindow = false;
    c.setMQ7TabVisibility();
    QTabBar* bar = tabs.tabBar();
    // tabRect gives the header in the coordinates of the tab bar, while the label lies in the tab
    // widget, so the bar's offset is added. Hiding page 5 moves the header of page 6, and the
    // label has to be placed anew.
    EXPECT_EQ(w->TabCaption[6]->geometry(), bar->tabRect(6).translated(bar->mapTo(&tabs, QPoint(0, 0))));
}

TEST_F(WindowCommandsTest, ScrollingMovesTheContentFrame) {
    auto w = load();
    auto& c = w->commands();
    // A fixed width in twips makes the scroll step known: the second check below puts the frame at
    // -8290, so ten steps are 60 + 8290 = 8350, or 835 each, a twentieth of 16700. The first check
    // states the formula, the second the number, so an error in scrollStep cannot cancel itself
    // out.
    c.scrollPanel[0]->resize(c.px(16700), c.scrollPanel[0]->height());
    c.FlatScrollBarH[0]->setValue(10);
    EXPECT_EQ(c.TabFrame1[0]->x(), c.px(60 - 10 * scrollStep(int32_t(c.twips(c.scrollPanel[0]->width())))));
    EXPECT_EQ(c.TabFrame1[0]->x(), c.px(-8290));
    // The vertical bar must leave the horizontal pan alone.
    c.FlatScrollBarV[0]->setValue(2);
    EXPECT_EQ(c.TabFrame1[0]->x(), c.px(-8290));
}

// What a view's bars and viewport look like: the bars shown, the viewport's size, and what
// is wrong with them (a bar where the content fits or none where it does not, a bar or
// viewport outside the room the window shows of the page).
struct ViewState {
    bool h = false, v = false;
    QSize viewport;
    std::string faults;
    // Equality takes in the bars, the viewport's size and the faults, so one comparison of two
    // lists tells whether every view returned to its earlier state.
    bool operator==(const ViewState&) const = default;
};
// Measures one view as it stands. It has to be the current page with its layout done, so callers
// select it and process the events first.
ViewState viewState(frmvelaud& w, int view) {
    auto& c = w.commands();
    ViewState s;
    QWidget* panel = c.scrollPanel[size_t(view)];
    QWidget* frame = c.TabFrame1[size_t(view)];
    s.h = c.FlatScrollBarH[size_t(view)]->isVisibleTo(w.SSTab1->widget(view));
    s.v = c.FlatScrollBarV[size_t(view)]->isVisibleTo(w.SSTab1->widget(view));
    s.viewport = panel->size();
    // childrenRect is in the frame's coordinates; moved by the frame's position it is in those of
    // the viewport, with any pan included.
    const QRect content = frame->childrenRect().translated(frame->pos());
    auto fault = [&](bool bad, const char* what) {
        if (bad) s.faults += std::string(what) + "; ";
    };
    // QRect::right() is the last pixel inside, hence >= and not >. In a viewport 100 wide, content
    // ending at pixel 99 fits, and content reaching 100 needs the bar.
    fault(s.h != (content.right() >= panel->width()), "horizontal bar does not follow the content's width");
    fault(s.v != (content.bottom() >= panel->height()), "vertical bar does not follow the content's height");
    // The room: the page as far as the window shows it, above the status line.
    QWidget* page = w.SSTab1->widget(view);
    const QPoint pageAt = page->mapTo(&w, QPoint(0, 0));
    // A page can reach beyond the window when the window is made smaller than its layout needs.
    // The room therefore ends at whichever comes first: the page's edge or the window's, and for
    // the height the top of the status line.
    const int right = std::min(pageAt.x() + page->width(), w.width());
    const int bottom = std::min(pageAt.y() + page->height(), w.audioStatusLbl->mapTo(&w, QPoint(0, 0)).y());
    for (QWidget* x : {panel, static_cast<QWidget*>(c.FlatScrollBarH[size_t(view)]),
                       static_cast<QWidget*>(c.FlatScrollBarV[size_t(view)])}) {
        // A hidden or empty widget covers nothing and cannot be outside the room.
        if (!x->isVisibleTo(page) || x->width() == 0 || x->height() == 0) continue;
        const QRect at(x->mapTo(&w, QPoint(0, 0)), x->size());
        fault(at.right() >= right || at.bottom() >= bottom, "viewport or bar outside the room");
    }
    return s;
}

TEST_F(WindowCommandsTest, ScrollBarsComeAndGoWithTheRoomEachViewHas) {
    auto w = load();
    w->show();
    QApplication::processEvents();
    auto& c = w->commands();
    // Visits all seven views, checks each for faults on the way and goes back to page 0, so the
    // pan checks below start from that page.
    auto states = [&] {
        std::vector<ViewState> out;
        for (int i = 0; i < 7; ++i) {
            w->selectTab(int16_t(i));
            // Resizes and layouts are delivered as events; measured before they ran, the view
            // would show its old sizes.
            QApplication::processEvents();
            out.push_back(viewState(*w, i));
            EXPECT_EQ(out.back().faults, "") << "view " << i << " at " << w->width() << "x" << w->height();
        }
        w->selectTab(0);
        return out;
    };
    const std::vector<ViewState> atStart = states();
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(atStart[size_t(i)].h) << i; // the views fit the start-up width
    w->resize(1600, 1000);
    QApplication::processEvents();
    for (const ViewState& s : states()) EXPECT_FALSE(s.h || s.v);
    w->resize(700, 500);
    QApplication::processEvents();
    const std::vector<ViewState> small = states();
    // Only page 0 is certain to need both bars at this size. For the others the fault check has
    // already compared bars and content.
    EXPECT_TRUE(small[0].h && small[0].v);
    fakes::ModuleFolder::screenshot(*w, "frmvelaud-scroll-mode");
    // A pan goes back to the start when the room changes: no content stays panned without a bar.
    const QPoint rest = c.TabFrame1[0]->pos();
    // The bars are moved to make a real pan first; the check that follows makes sure of it, as the
    // return to the start would otherwise prove nothing.
    c.FlatScrollBarH[0]->setValue(5);
    c.FlatScrollBarV[0]->setValue(5);
    EXPECT_NE(c.TabFrame1[0]->pos(), rest);
    w->resize(1180, 720);
    QApplication::processEvents();
    // 60 and 30 twips are the frame's place without a pan.
    EXPECT_EQ(c.TabFrame1[0]->pos(), QPoint(c.px(60), c.px(30)));
    // Back at the start-up size, every view is as it was at the start.
    EXPECT_EQ(states(), atStart);
    fakes::ModuleFolder::screenshot(*w, "frmvelaud-restored");
    // A window smaller than the margins: each viewport shrinks into what the window shows of its
    // page, to no height where the window ends above it, and nothing fails.
    w->resize(60, 40);
    QApplication::processEvents();
    // Measured directly here and not through states(), since bars need not match the content in a
    // window this small; only the limits of the viewport count.
    for (int i = 0; i < 7; ++i) {
        w->selectTab(int16_t(i));
        QApplication::processEvents();
        const QWidget* panel = c.scrollPanel[size_t(i)];
        const QWidget* page = w->SSTab1->widget(i);
        const QRect at(panel->mapTo(w.get(), QPoint(0, 0)), panel->size());
        const QPoint pageEnd = page->mapTo(w.get(), QPoint(page->width(), page->height()));
        const int right = std::min(pageEnd.x(), w->width());
        const int bottom = std::min(pageEnd.y(), w->audioStatusLbl->mapTo(w.get(), QPoint(0, 0)).y());
        EXPECT_LE(at.x() + at.width(), right) << "view " << i;
        // The status line can lie above the top of the viewport, which makes the difference
        // negative; max turns that into no height at all.
        EXPECT_LE(at.height(), std::max(0, bottom - at.y())) << "view " << i;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(WindowCommandsTest, DataEntryOrderFollowsTheTable) {
    auto w = load();
    auto& c = w->commands();
    // Every placed control has its number; the numbers rise along the focus chain.
    ASSERT_FALSE(c.tabIndex.empty());
    const auto chain = c.dataEntryChain();
    // Has to hold before the loop: a control that has a number but no place in the chain would
    // escape the comparison of neighbours.
    ASSERT_EQ(chain.size(), c.tabIndex.size());
    for (size_t k = 1; k < chain.size(); ++k) {
        // The next focusable widget after each control is the next in the table.
        QWidget* next = chain[k - 1]->nextInFocusChain();
        while (next && next != chain[k] && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, chain[k]) << chain[k - 1]->objectName().toStdString();
    }
    // These numbers, 25 apart, belong to no control; giving one of them away fails here.
    for (int free : {9, 34, 59, 84, 109})
        for (const auto& [name, n] : c.tabIndex) EXPECT_NE(n, free) << name;
}

TEST_F(WindowCommandsTest, HelpPrintAndSetupCommands) {
    auto w = load();
    auto& c = w->commands();
    // Print: no printer.
    printers.present = false;
    // The command breaks off when no printer is found, and the pointer depth has to be what it was
    // before, or a wait pointer would be left behind.
    const int16_t depth = host::PointerDepth();
    w->executeToolbarCommand("print");
    EXPECT_EQ(host::PointerDepth(), depth);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "There is a problem getting the printer information from the Windows System. Make sure the printer is set up correctly.");
    EXPECT_TRUE(others.calls.empty());
    // A printer and nothing stored: the one-page report.
    printers.present = true;
    w->executeToolbarCommand("print");
    EXPECT_EQ(others.calls, Calls{"PrnOnePageReport"});
    // Print setup hands on panel 1's text and tool tip.
    others.calls.clear();
    w->StatusBar1Panel1->setText("PATIENT: Ann Lee");
    w->StatusBar1Panel1->setToolTip("Ann Lee, 1234");
    w->executeToolbarCommand("printsetup");
    EXPECT_EQ(others.calls, Calls{"showPrintOptionsWindow PATIENT: Ann Lee|Ann Lee, 1234"});
    // The setup window over the main window.
    others.calls.clear();
    w->move(c.px(1000), c.px(500));
    w->resize(c.px(17300), c.px(11000));
    // The expected place is worked out from the frame the window really has, not from the size
    // asked for, and in twips, the unit commSetupPlacement is given here. 6000 by 4500 is the size
    // passed for the setup window.
    const QRect g = w->frameGeometry();
    const Point p = commSetupPlacement(int32_t(c.twips(g.x())), int32_t(c.twips(g.y())), int32_t(c.twips(g.width())),
                                       int32_t(c.twips(g.height())), 6000, 4500);
    w->showCommSetupWindow();
    EXPECT_EQ(others.calls, Calls{"showCommSetupWindow " + std::to_string(p.x) + "," + std::to_string(p.y)});
    // Colours, settings, target, About reach their windows.
    others.calls.clear();
    // The recorded list is compared in order, so it also ties each key to its window: RColors to
    // 17 and LColors to 18.
    for (const char* key : {"RColors", "LColors", "settings", "target"}) w->executeToolbarCommand(key);
    c.dispatcher.menuClick("mnuAboutZAM");
    EXPECT_EQ(others.calls, (Calls{"showCurveColorWindow 17", "showCurveColorWindow 18", "showOptionsWindow",
                                  "showTargetWindow", "showAboutWindow"}));
}

TEST_F(WindowCommandsTest, EnteringANoteBoxMarksTheAudiogramAndSelectsItsText) {
    auto w = load();
    auto& notes = w->sessionProcedures().notes;
    // The texts are put into the data behind the boxes; notify() then brings them to the controls.
    // Each text differs, so a box showing its neighbour's would be found.
    notes.notesText = {"right note", "left note"};
    notes.reliabilityText = {"good", "fair"};
    notes.STtext = {"first test", "second test"};
    notes.changed.notify();
    w->show();
    // The boxes react to receiving the focus, which Qt delivers only within the active window.
    // They also have to be visible, hence the switch to page 1.
    QApplication::setActiveWindow(w.get());
    w->selectTab(1);
    QApplication::processEvents();
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {{"notesText_0", "right note"}, {"notesText_1", "left note"}, {"reliabilityText_0", "good"},
                          {"reliabilityText_1", "fair"}, {"STtext_0", "first test"},  {"STtext_1", "second test"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = w->findChild<QWidget*>(c.name);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        // Cleared for every box, so the mark found afterwards was set by entering this one.
        w->grids().clearModifiedFlag();
        box->setFocus();
        // Lets anything the focus change has queued run before the mark and the selection are
        // read.
        QApplication::processEvents();
        EXPECT_TRUE(w->grids().getModifiedFlag());
        // The boxes are single-line or multi-line edits, and the two classes give their selection
        // in different ways.
        const QString selected = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box)->selectedText()
                                                                 : qobject_cast<QTextEdit*>(box)->textCursor().selectedText();
        EXPECT_EQ(selected, c.text);
    }
    // The unload asks.
    ui.messages().answers = {ui::mb::No};
    EXPECT_TRUE(w->Unload());
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(ui.messages().shown.back().caption, "Exiting Audigrams");
}

TEST_F(WindowCommandsTest, ToolbarAndMenuTreeCarryTheirNames) {
    auto w = load();
    auto& c = w->commands();
    for (const auto& b : toolbarButtons()) {
        // A dash is a separator and has no entry in toolbarButtons; at() would throw for it.
        if (b.key == "-") continue;
        QAction* a = c.toolbarButtons.at(std::string(b.key));
        EXPECT_EQ(a->objectName().toStdString(), b.key);
    }
    // The talk-forward button is found by its key; its separator follows it.
    auto it = std::find(c.toolbarOrder.begin(), c.toolbarOrder.end(), c.toolbarButtons.at("talkforward"));
    ASSERT_NE(it + 1, c.toolbarOrder.end());
    EXPECT_TRUE((*(it + 1))->isSeparator());
    // Each menu item of the tree exists once under its name.
    for (const auto& e : menuEntries()) {
        if (e.name == "-" || e.submenu) continue;
        // Entries with an index share one name in the table, so their number is added to tell them
        // apart; an index below 0 means the name is used as it is.
        const std::string name = e.index >= 0 ? "mnuAudiometerView" + std::to_string(e.index) : std::string(e.name);
        ASSERT_TRUE(c.menuItems.count(name)) << name;
        // Searches all descendants of the window: a second action of the same name, in a second
        // menu for example, makes the count 2.
        EXPECT_EQ(w->findChildren<QAction*>(QString::fromStdString(name)).size(), 1) << name;
    }
    QStringList bar;
    // Menus hidden at the moment are left out, and the ampersands that mark the shortcut letters
    // are removed. Only the first five titles are compared, so further ones may follow.
    for (QAction* a : w->menuBar()->actions())
        if (a->isVisible()) bar << a->text().remove('&');
    EXPECT_EQ(bar.mid(0, 5), (QStringList{"File", "Edit", "View", "Tools", "Help"}));
    // Tools > Refresh marks the audiogram; the toolbar's refresh does not.
    w->grids().clearModifiedFlag();
    w->executeToolbarCommand("refresh");
    EXPECT_FALSE(w->grids().getModifiedFlag());
    c.menuItems.at("mnuaudcrvrefresh")->trigger();
    EXPECT_TRUE(w->grids().getModifiedFlag());
    // The talk-forward button follows the state, with pictures 32 and 33.
    c.showTalkForwardButton(true);
    EXPECT_TRUE(c.toolbarButtons.at("talkforward")->isChecked());
    // The property holds the number of the picture chosen, so the choice can be checked without
    // comparing pixels.
    EXPECT_EQ(c.toolbarButtons.at("talkforward")->property("picture").toInt(), 33);
    c.showTalkForwardButton(false);
    EXPECT_EQ(c.toolbarButtons.at("talkforward")->property("picture").toInt(), 32);
}

// The toolbar's icon of a button or drop-down button, as 24 x 24 pixels.
QImage toolbarIcon(MainCommands& c, const std::string& key) {
    QAction* a = c.toolbarButtons.at(key);
    QIcon icon = a->icon();
    // A drop-down button sits in the toolbar inside a QWidgetAction, and its icon is on the inner
    // button rather than on the action.
    if (auto* holder = qobject_cast<QWidgetAction*>(a))
        if (auto* button = qobject_cast<QToolButton*>(holder->defaultWidget())) icon = button->icon();
    if (icon.isNull()) return {};
    // This and imageListFile convert to the same pixel format, as QImage's comparison is about
    // pixels only when the formats agree.
    return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
QImage imageListFile(int32_t index) {
    // The path is joined without a separator, so picturesPath has to end in one. A file that
    // cannot be read gives a null image.
    return QImage(QString::fromStdString(host::picturesPath + "ImageList2_" + std::to_string(index) + ".png"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(WindowCommandsTest, ToolbarPicturesAreTheImageListFilesOfThePicturesFolder) {
    auto w = load();
    auto& c = w->commands();
    std::set<QByteArray> distinct;
    size_t buttons = 0;
    for (const auto& b : toolbarButtons()) {
        if (b.key == "-") continue;
        const QImage shown = toolbarIcon(c, std::string(b.key));
        // Checked first: two null images would compare equal, and a button without a picture would
        // pass when its file is absent too.
        ASSERT_FALSE(shown.isNull()) << b.key;
        EXPECT_EQ(shown, imageListFile(b.picture)) << b.key;
        ++buttons;
        // The raw pixels serve as the key of the set, so two buttons that look the same leave it
        // smaller than the count, even if their picture numbers differ.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(shown.constBits()), shown.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), buttons); // no two commands share a picture
    // Talk forward's picture follows its pressed state.
    w->executeToolbarCommand("talkforward");
    EXPECT_TRUE(c.toolbarButtons.at("talkforward")->isChecked());
    EXPECT_EQ(toolbarIcon(c, "talkforward"), imageListFile(33));
    w->executeToolbarCommand("talkforward");
    EXPECT_FALSE(c.toolbarButtons.at("talkforward")->isChecked());
    EXPECT_EQ(toolbarIcon(c, "talkforward"), imageListFile(32));
}

TEST_F(WindowCommandsTest, ListenButtonTurnsThroughItsThreePicturesOnTimer3) {
    auto w = load();
    auto& c = w->commands();
    // A fixed start: the pictures follow from the step, 0 giving 25, 1 giving 26 and 2 giving 27.
    c.listenAnimationStep = 0;
    for (int32_t picture : {25, 26, 27, 25}) {
        // QTimer's timeout is a private signal and cannot be emitted from here, so it is invoked
        // by name. The direct connection runs the handler before the call returns, and the icon
        // can be read at once.
        QMetaObject::invokeMethod(c.Timer3, "timeout", Qt::DirectConnection); // one tick, driven here
        EXPECT_EQ(toolbarIcon(c, "listen"), imageListFile(picture));
    }
    // Four ticks have passed: the turn went through 25, 26 and 27, began again with 25 and now
    // stands before 26.
    EXPECT_EQ(c.listenAnimationStep, 1);
    // Were two of the files alike, the loop above could pass with the wrong picture shown.
    EXPECT_NE(imageListFile(25), imageListFile(26));
    EXPECT_NE(imageListFile(26), imageListFile(27));
    EXPECT_NE(imageListFile(25), imageListFile(27));
    // Pictures for looking at, made only when the environment variable is set; they go to the
    // current folder.
    if (std::getenv("ZAM_SCREENSHOTS")) {
        w->show();
        for (int i = 0; i < 3; ++i) {
            c.Timer3_Timer();
            QApplication::processEvents();
            c.Toolbar1->grab().save(QString("listen-turn-%1.png").arg(i));
        }
    }
}

TEST_F(WindowCommandsTest, AMissingToolbarPictureLeavesItsButtonWithItsCaption) {
    // std::filesystem::remove takes away a link or an empty folder, not a full one. The copy made
    // next belongs to this test alone, so deleting files from it leaves the source folder as it
    // is.
    std::filesystem::remove(dir / "Pictures");
    std::filesystem::copy(ZAM_PICTURES_DIR, dir / "Pictures");
    for (const char* gone : {"ImageList2_4.png", "ImageList2_6.png", "ImageList2_33.png"})
        std::filesystem::remove(dir / "Pictures" / gone);
    // Loaded after the deletion, so the window never sees the three files.
    auto w = load();
    auto& c = w->commands();
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(toolbarIcon(c, "Save").isNull());
    EXPECT_TRUE(toolbarIcon(c, "deletecurves").isNull());
    EXPECT_EQ(toolbarIcon(c, "Open"), imageListFile(3));
    for (const char* key : {"Save", "deletecurves"}) {
        auto* button = qobject_cast<QToolButton*>(c.Toolbar1->widgetForAction(c.toolbarButtons.at(key)));
        ASSERT_NE(button, nullptr) << key;
        // The caption takes the place of the picture, so the button can still be recognised.
        EXPECT_FALSE(button->text().isEmpty()) << key;
    }
    // Talk forward still switches, without its pressed picture.
    w->executeToolbarCommand("talkforward");
    EXPECT_TRUE(c.toolbarButtons.at("talkforward")->isChecked());
    // The pressed picture is the one deleted. The button must not keep showing the released one,
    // and releasing it brings picture 32 back.
    EXPECT_TRUE(toolbarIcon(c, "talkforward").isNull());
    w->executeToolbarCommand("talkforward");
    EXPECT_EQ(toolbarIcon(c, "talkforward"), imageListFile(32));
    EXPECT_TRUE(messages().empty());
}

TEST_F(WindowCommandsTest, EveryCaptionFitsItsControlAtTheDesignSize) {
    auto w = load();
    w->show();
    QApplication::processEvents();
    std::vector<std::string> cut;
    for (int tab = 0; tab < 7; ++tab) {
        w->selectTab(int16_t(tab));
        QApplication::processEvents();
        // Searches the whole window for every view, but only the controls visible now count, which
        // leaves out those of the other pages.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible()) continue;
            QString text;
            if (auto* l = qobject_cast<QLabel*>(c)) {
                // A label that wraps can use several lines, and one with a picture has no caption
                // to cut off; for both the size hint says nothing about a cut text.
                if (l->wordWrap() || !l->pixmap().isNull()) continue;
                text = l->text();
            } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
                if (qobject_cast<QToolButton*>(c)) continue; // pictures
                text = b->text();
            } else {
                continue;
            }
            if (text.isEmpty()) continue;
            const QSize need = c->sizeHint();
            if (need.width() > c->width() || need.height() > c->height())
                cut.push_back("view " + std::to_string(tab) + ": " + c->objectName().toStdString() + " \"" +
                              text.toStdString() + "\" needs " + std::to_string(need.width()) + "x" +
                              std::to_string(need.height()) + ", has " + std::to_string(c->width()) + "x" +
                              std::to_string(c->height()));
        }
    }
    std::sort(cut.begin(), cut.end());
    // Controls of one view with the same name, caption and sizes give equal lines; sorting first
    // lets unique() drop them.
    cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
    // All the captions that were cut are gathered and compared with an empty list, so one failure
    // names every one of them and not just the first.
    EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(WindowCommandsTest, EachViewShowsWholeOnALargeScreen) {
    auto server = startNoah();
    // The birth date is set 900 days before today, so the client's age is the same on whatever day
    // the test runs and views that depend on it do not change.
    server->store().createClient({1234, "Ann", "Lee", std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) - std::chrono::days(900)});
    // Only the client is selected, without a session or an action, and this has to be done before
    // the window loads.
    server->store().select({1234, std::nullopt, std::nullopt, std::nullopt});
    auto w = load();
    w->grids().CrvGrid2.setTextMatrix(2, 1, "20");
    w->grids().CrvGrid2.setTextMatrix(4, 1, "35");
    w->grids().CrvGrid2.setTextMatrix(6, 1, "45");
    w->grids().CrvGrid1.setTextMatrix(2, 1, "15");
    w->grids().CrvGrid1.setTextMatrix(4, 1, "30");
    w->grids().CrvGrid1.setTextMatrix(6, 4, "*70");
    // Called after the grids are filled, so that the graphs show these values in the pictures.
    w->graphsPanel().graphics().displayAudioSessionCurves();
    w->show();
    QApplication::processEvents();
    for (int tab = 0; tab < 7; ++tab) {
        w->selectTab(int16_t(tab));
        QApplication::processEvents();
        EXPECT_EQ(w->SSTab1->currentIndex(), tab);
        // A bar on a page that is not current counts as hidden for the window, so the page has to
        // be selected before this check can mean anything.
        EXPECT_FALSE(w->commands().FlatScrollBarH[tab]->isVisibleTo(w.get())) << tab;
        EXPECT_FALSE(w->commands().FlatScrollBarV[tab]->isVisibleTo(w.get())) << tab;
        screenshot(*w, "frmvelaud-view-" + std::to_string(tab));
    }
}

TEST_F(WindowCommandsTest, TheRecdButtonMarksTheTestAndMeasuresTheSelectedEar) {
    auto w = load();
    auto& e = w->entry();
    ASSERT_NE(e.SSCommand3, nullptr);
    EXPECT_EQ(e.SSCommand3->text(), "Measure RECD");
    for (int32_t ear : {0, 1}) {
        others.calls.clear();
        w->grids().clearModifiedFlag();
        e.ear.selectedEar = ear;
        // Both are set to the opposite ear first, so the click has to change them; with equal
        // values a button that did nothing would pass.
        e.ear.currentTestEar = 1 - ear;
        e.currentEar = 1 - ear;
        e.SSCommand3->click();
        // -1 is the value of the set mark. It was cleared above, so the click has set it before
        // any measuring took place in earnest: the other window is a recording fake.
        EXPECT_EQ(w->grids().getModifiedFlag(), -1);
        EXPECT_EQ(e.ear.currentTestEar, ear);
        EXPECT_EQ(e.currentEar, ear);
        EXPECT_EQ(others.calls, Calls{"StartRECDtest"});
    }
}

} // namespace
