/*
 * Drives a shown list box with mouse, wheel and key input and checks its selection, scrolling and
 * raised events. Presses on the scroll bar run a loop inside the press handler, so mousePress()
 * does not return until that loop ends. For this reason the tests schedule releases, moves and
 * samples on a fake clock before they press. The fixture creates the control from stored
 * properties, logs its signals as text and offers points computed from the model's current layout.
 */
#include "widget_fixture.h"

#include "../core/model_fixture.h"
#include "profile/profile.h"
#include "testing/temp_dir.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace zam::controls;
using namespace zam::controls::testing;

namespace {

// A shown control with its events logged in order and the loops on a fake clock.
struct Input : ::testing::Test {
    zam::testing::TempDir dir;
    // Clock and scheduler for the loops inside the control: at() queues an action for a fake time,
    // and now can be read or moved forward by a test.
    FakePump pump;
    std::vector<std::string> log;
    // Declared last and so destroyed first, while the log its handlers write to and the pump it
    // was given still exist.
    std::unique_ptr<Shown> s;

    // Properties the designer would set, loaded with the form.
    void make(const zam::profile::Entries& stored = {}, QSize size = {200, 400}) {
        const std::string file = (dir / "form.ini").string();
        // With no entries nothing is written, so a file stored by an earlier make() in the same
        // test stays as it was.
        if (!stored.empty()) {
            ASSERT_TRUE(zam::profile::writeStrings(file, "lst", stored));
        }
        const PropertyBag bag(file, "lst");
        // The new control is built before the old one is destroyed. The old pointer from w() is
        // invalid after this, so tests call w() afresh.
        s = std::make_unique<Shown>(bag, size);
        s->w->setPump(&pump);
        MorphListBox* w = s->w.get();
        QObject::connect(w, &MorphListBox::Click, [this] { log.push_back("Click"); });
        QObject::connect(w, &MorphListBox::DblClick, [this] { log.push_back("DblClick"); });
        // Only the button number is logged: 1 for left, 2 for right. Shift state and position are
        // dropped to keep the expected logs short.
        QObject::connect(w, &MorphListBox::MouseDown, [this](int b, int, float, float) { log.push_back("MouseDown " + std::to_string(b)); });
        QObject::connect(w, &MorphListBox::MouseUp, [this](int b, int, float, float) { log.push_back("MouseUp " + std::to_string(b)); });
        QObject::connect(w, &MorphListBox::MouseEnter, [this] { log.push_back("MouseEnter"); });
        QObject::connect(w, &MorphListBox::MouseLeave, [this] { log.push_back("MouseLeave"); });
        QObject::connect(w, &MorphListBox::MouseWheel, [this](int d) { log.push_back("MouseWheel " + std::to_string(d)); });
    }
    MorphListBox* w() { return s->w.get(); }
    MorphListModel& m() { return s->m(); }
    QPoint downButton() { return {m().width() - m().B() - 8, m().height() - m().B() - 8}; }
    // Computed from where the thumb is now, 30 pixels below its lower edge. Take the point again
    // after scrolling, or it may fall on the thumb.
    QPoint trackBelowThumb() { return {m().width() - m().B() - 8, m().thumbTop() + m().thumbHeight() + 30}; }
    // Reads the flag of each item instead of trusting SelCount(), so that tests can compare the
    // two.
    std::vector<int> selected() {
        std::vector<int> out;
        for (int i = 0; i < m().count(); ++i)
            if (m().Selected(i)) out.push_back(i);
        return out;
    }
    void wheel(int delta) {
        // Sent straight to the control, wherever the pointer or focus is, so the control itself
        // has to decide whether to act on it.
        QWheelEvent e(QPointF(40, 40), w()->mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w(), &e);
    }
    // A double click as the window system delivers it: press, release, double click, release.
    void doubleClick(QPoint p) {
        QTest::mouseClick(w(), Qt::LeftButton, {}, p);
        // The double click event takes the place of the second press: it carries the left button
        // as down, and the release after it carries none.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, w()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w(), &dbl);
        QMouseEvent up(QEvent::MouseButtonRelease, p, w()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w(), &up);
    }
    size_t count(const std::string& e) { return size_t(std::count(log.begin(), log.end(), e)); }
};

} // namespace

TEST_F(Input, PressesThatSelectNothing) {
    make();
    s->fill(3);
    log.clear();
    // Row 2 is the last of three items, so three pitches below its top is where row 5 would be,
    // and there is no item to hit.
    const QPoint below(40, s->rowTop(2) + 3 * m().rowPitch());
    QTest::mouseClick(w(), Qt::LeftButton, {}, below);
    EXPECT_EQ(m().ListIndex(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown 1", "MouseUp 1"}));

    // A right click on an item changes nothing and raises no Click.
    log.clear();
    QTest::mouseClick(w(), Qt::RightButton, {}, s->rowPoint(1));
    EXPECT_EQ(m().ListIndex(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown 2", "MouseUp 2"}));
    // The next left click selects and clicks.
    log.clear();
    QTest::mouseClick(w(), Qt::LeftButton, {}, s->rowPoint(1));
    EXPECT_EQ(m().ListIndex(), 1);
    // Click is raised after MouseUp, not on the press.
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown 1", "MouseUp 1", "Click"}));

    // A click on the scroll bar: the press holds until its release (made inside the press).
    s->fill(40);
    log.clear();
    const QPoint track = trackBelowThumb();
    // Must be queued before the press: mousePress() stays in the paging loop until this release
    // arrives.
    pump.at(pump.now + 10, [&] { QTest::mouseRelease(w(), Qt::LeftButton, {}, track); });
    QTest::mousePress(w(), Qt::LeftButton, {}, track);
    // MouseUp comes first because MouseDown is raised only once the loop inside the press has
    // returned.
    EXPECT_EQ(log, (std::vector<std::string>{"MouseUp 1", "MouseDown 1"}));
    EXPECT_EQ(count("Click"), 0u);
}

TEST_F(Input, ExtendedDragSelectsTheRange) {
    make({{"MultiSelect", "2"}});
    s->fill(10);
    QTest::mousePress(w(), Qt::LeftButton, {}, s->rowPoint(2));
    QTest::mouseMove(w(), s->rowPoint(5));
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(m().SelCount(), 4);
    // Dragging back shrinks the range. It is rebuilt from the pressed row, so rows 4 and 5 lose
    // their selection and the count falls from 4 to 2.
    QTest::mouseMove(w(), s->rowPoint(3));
    QTest::mouseRelease(w(), Qt::LeftButton, {}, s->rowPoint(3));
    EXPECT_EQ(selected(), (std::vector<int>{2, 3}));
    EXPECT_EQ(m().SelCount(), 2);
}

TEST_F(Input, WheelScrollsOneRowWhenFocusedAndEnabled) {
    make();
    s->fill(40);
    s->focus();
    // Starts away from the top, so that there is room to scroll in both directions.
    m().DisplayFrom(10);
    log.clear();
    wheel(120);
    // The event's argument is a direction and not a distance: 1 for a positive delta, 0 for a
    // negative one.
    EXPECT_EQ(log, std::vector<std::string>{"MouseWheel 1"});
    EXPECT_EQ(m().topItem(), 9);
    wheel(-120);
    EXPECT_EQ(m().topItem(), 10);
    EXPECT_EQ(log.back(), "MouseWheel 0");
    EXPECT_FALSE(m().mouseInside()); // no leave was asked for, so none is waited for

    log.clear();
    w()->clearFocus();
    QCoreApplication::processEvents();
    wheel(120);
    m().setEnabled(true);
    // Focus is given back before the control is disabled, so the second wheel tests the disabled
    // state and not the missing focus of the first.
    s->focus();
    m().setEnabled(false);
    wheel(120);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m().topItem(), 10);
}

TEST_F(Input, DoubleClickByBehaviour) {
    make();
    s->fill(5);
    // Selects row 1 first, so the double click on row 3 also has to move the selection.
    QTest::mouseClick(w(), Qt::LeftButton, {}, s->rowPoint(1));
    log.clear();
    doubleClick(s->rowPoint(3));
    EXPECT_EQ(count("DblClick"), 1u);
    EXPECT_EQ(m().ListIndex(), 3);
    EXPECT_EQ(selected(), std::vector<int>{3});

    // DblClickBehavior 0 in simple mode: two presses, the item toggled twice.
    make({{"DblClickBehavior", "0"}, {"MultiSelect", "1"}});
    s->fill(5);
    log.clear();
    doubleClick(s->rowPoint(2));
    EXPECT_EQ(count("DblClick"), 0u);
    // The double click event is treated as a second press. Item 2 is switched on by the first
    // click and off by the second, which brings the count back to 0.
    EXPECT_EQ(count("MouseDown 1"), 2u);
    EXPECT_EQ(count("Click"), 2u);
    EXPECT_FALSE(m().Selected(2));
    EXPECT_EQ(m().SelCount(), 0);
}

TEST_F(Input, HeldDownButtonRepeatsOverTheBar) {
    make();
    s->fill(100);
    log.clear();
    const QPoint down = downButton();
    const int64_t t0 = pump.now;
    std::map<int64_t, int> topAt;
    // Samples the top row while the press is still running. The time is captured by value because
    // the loop variable is gone by the time the action runs.
    for (int64_t t : {300, 640, 700, 900, 1190}) pump.at(t0 + t, [&, t] { topAt[t] = m().topItem(); });
    pump.at(t0 + 650, [&] { QTest::mouseMove(w(), s->rowPoint(m().topItem() + 2)); }); // off the bar: paused
    pump.at(t0 + 901, [&] { QTest::mouseMove(w(), down); });                          // back: resumed
    pump.at(t0 + 1200, [&] { QTest::mouseRelease(w(), Qt::LeftButton, {}, down); });
    QTest::mousePress(w(), Qt::LeftButton, {}, down);
    EXPECT_EQ(topAt[300], 1);                          // the first step at once, then a wait
    // The first step plus four to six repeats puts the top row between 5 and 7 at 640 ms. The
    // first wait is longer than 300 ms, as the sample before shows.
    EXPECT_GE(topAt[640], 1 + 4);                      // then one step per 50 ms
    EXPECT_LE(topAt[640], 1 + 6);
    // The pointer leaves the bar at 650 and returns at 901, so the samples at 700 and 900 both
    // fall within the pause and must agree.
    EXPECT_EQ(topAt[900], topAt[700]);                 // paused off the bar
    EXPECT_GT(topAt[1190], topAt[900]);                // resumed over it
    const int stopped = m().topItem();
    // Lets real events run after the release: a repeat left over would move the list again.
    QTest::qWait(1);
    EXPECT_EQ(m().topItem(), stopped);
    // MouseEnter comes from the pointer moves and is not under test here, so it is taken out
    // before the order is compared.
    log.erase(std::remove(log.begin(), log.end(), "MouseEnter"), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"MouseUp 1", "MouseDown 1"}));
    EXPECT_EQ(m().scrollPressPart(), 0);
}

// Starts a repeating press on the down button and breaks it off in five ways at 600 ms. Only
// MiddleReleased has a release queued, so in the other cases the loop must notice the change
// itself or the press would not return in time.
TEST_F(Input, RepeatEndsWhenThePressCannotEndNormally) {
    enum Ending { FocusLost, MiddleReleased, Disabled, Cleared, Deleted };
    for (Ending ending : {FocusLost, MiddleReleased, Disabled, Cleared, Deleted}) {
        make();
        // At one step per 50 ms, 600 ms allows about a dozen steps, far from the end of 200 rows.
        // The loop therefore cannot have stopped merely because the list ran out.
        s->fill(200);
        s->focus();
        const QPoint down = downButton();
        const Qt::MouseButton button = ending == MiddleReleased ? Qt::MiddleButton : Qt::LeftButton;
        const int64_t t0 = pump.now;
        pump.at(t0 + 600, [&] {
            switch (ending) {
            case FocusLost: w()->clearFocus(); break;
            case MiddleReleased: QTest::mouseRelease(w(), Qt::MiddleButton, {}, down); break;
            case Disabled: m().setEnabled(false); break;
            case Cleared: m().Clear(); break;
            // Deletion is deferred because the control's press handler is still on the call stack
            // when this action runs.
            case Deleted: w()->deleteLater(); break;
            }
        });
        QPointer<MorphListBox> guard(w());
        QTest::mousePress(w(), button, {}, down);
        EXPECT_LT(pump.now, t0 + 1000) << ending; // the loop ended soon after
        if (ending == Deleted) {
            // Deferred deletions are sent explicitly here, since no event loop of the application
            // is running to carry them out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The widget is gone, so the owning pointer has to let go of it, or it would be
            // deleted a second time when the fixture replaces it.
            EXPECT_TRUE(guard.isNull());
            (void)s->w.release();
            continue;
        }
        if (ending != Cleared) { // a cleared list ends the loop, not the press
            EXPECT_EQ(m().scrollPressPart(), 0) << ending;
        }
        const int top = m().topItem();
        // Moves the clock on by a second and handles pending events: a repeat that had survived
        // would shift the top row.
        pump.now += 1000;
        QCoreApplication::processEvents();
        EXPECT_EQ(m().topItem(), top);
        QTest::mouseRelease(w(), button, {}, down);
    }
}

TEST_F(Input, TrackPagesUntilTheThumbPassesThePointer) {
    make();
    s->fill(100);
    const QPoint p(m().width() - m().B() - 8, m().height() / 2);
    // The release is queued late on purpose. Paging has to stop by itself well before it,
    // otherwise the list would have reached its end.
    pump.at(pump.now + 3000, [&] { QTest::mouseRelease(w(), Qt::LeftButton, {}, p); });
    QTest::mousePress(w(), Qt::LeftButton, {}, p);
    // The paging stopped once the thumb had passed the pointer, short of the end.
    EXPECT_GT(m().thumbTop(), p.y());
    EXPECT_GT(m().topItem(), 0);
    EXPECT_LT(m().topItem(), 100 - m().visibleRows());
    // The rows shown are the rows a click hits.
    const int shownTop = m().topItem();
    QTest::mouseClick(w(), Qt::LeftButton, {}, s->rowPoint(shownTop + 3));
    EXPECT_EQ(m().ListIndex(), shownTop + 3);
    EXPECT_EQ(m().List(m().ListIndex()), m().List(shownTop + 3));
    const QImage shot = s->grab();
    saveShot(shot, "list_after_paging");
}

TEST_F(Input, ThumbDraggedPastTheTrackEnds) {
    make();
    s->fill(100);
    const int x = m().width() - m().B() - 8;
    const QPoint onThumb(x, m().thumbTop() + 3);
    const int64_t t0 = pump.now;
    pump.at(t0 + 100, [&] { QTest::mouseMove(w(), QPoint(x, m().height() + 30)); });
    pump.at(t0 + 3000, [&] { QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(x, m().height() + 30)); });
    QTest::mousePress(w(), Qt::LeftButton, {}, onThumb);
    // The release queued for 3000 ms has not run: moving beyond the track ends the drag and leaves
    // the list at its end.
    EXPECT_LT(pump.now, t0 + 3000); // the drag ended at the jump
    EXPECT_EQ(m().bottomItem(), 99);
    // The largest possible top row: the item count less the rows that fit.
    EXPECT_EQ(m().topItem(), 100 - m().visibleRows());
    QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(x, m().height() + 30));

    // The thumb now sits at the bottom of the track, so the point to grab it by has to be computed
    // again.
    const QPoint onThumbNow(x, m().thumbTop() + 3);
    pump.at(pump.now + 100, [&] { QTest::mouseMove(w(), QPoint(x, -20)); });
    pump.at(pump.now + 3000, [&] { QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(x, -20)); });
    QTest::mousePress(w(), Qt::LeftButton, {}, onThumbNow);
    EXPECT_EQ(m().topItem(), 0);
    QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(x, -20));

    // Dragged halfway down the track, the thumb follows the pointer and the list moves on.
    const int centre = m().thumbTop() + m().thumbHeight() / 2;
    // Half the track's height, measured from the thumb's centre with the list back at the top.
    // Pressing exactly at the centre lets the check compare pointer and thumb centre directly, to
    // within a pixel of rounding.
    const int half = (m().scrollBarRects().track.bottom() - m().scrollBarRects().track.top()) / 2;
    pump.at(pump.now + 100, [&] { QTest::mouseMove(w(), QPoint(x, centre + half)); });
    pump.at(pump.now + 400, [&] { QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(x, centre + half)); });
    QTest::mousePress(w(), Qt::LeftButton, {}, QPoint(x, centre));
    EXPECT_NEAR(m().thumbTop() + m().thumbHeight() / 2, centre + half, 1);
    EXPECT_GT(m().topItem(), 30);
    EXPECT_LT(m().topItem(), 100 - m().visibleRows());
}

TEST_F(Input, ExtendedShiftKeys) {
    make({{"MultiSelect", "2"}});
    s->fill(10);
    s->focus();
    QTest::mouseClick(w(), Qt::LeftButton, {}, s->rowPoint(3));
    QTest::keyClick(w(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(w(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(m().SelCount(), 3);
    QTest::keyClick(w(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(m().caretIndex(), 4);
    // Unlike a drag, moving the caret back from 5 to 4 with Shift does not deselect the row it
    // leaves.
    EXPECT_TRUE(m().Selected(5));
    // Shift alone moves the anchor to the caret.
    QTest::keyPress(w(), Qt::Key_Shift);
    EXPECT_EQ(m().anchorIndex(), 4);
    QTest::keyRelease(w(), Qt::Key_Shift);
    // Shift+Space on a selected item keeps the count equal to the flags.
    QTest::keyClick(w(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(m().SelCount(), int(selected().size()));
    // End without Shift: only the last item.
    QTest::keyClick(w(), Qt::Key_End);
    EXPECT_EQ(selected(), std::vector<int>{9});
    EXPECT_EQ(m().SelCount(), 1);
}

TEST_F(Input, PageDownMovesByPages) {
    make({}, {200, 100});
    const int pitch = m().rowPitch();
    // The height is derived from the row pitch, so that ten rows fit whatever the font; the
    // assertion below stops the test if they do not.
    w()->resize(200, 10 * pitch + 12);
    QCoreApplication::processEvents();
    ASSERT_EQ(m().visibleRows(), 10);
    s->fill(25);
    s->focus();
    m().setListIndex(0);
    std::vector<std::array<int, 3>> seen;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(w(), Qt::Key_PageDown);
        seen.push_back({m().topItem(), m().bottomItem(), m().caretIndex()});
    }
    // The first page moves the caret to the last visible row, 9. The next makes that row the top,
    // showing 9 to 18. The third would begin at 18, but the top is limited to 25 - 10 = 15, so it
    // shows 15 to 24.
    EXPECT_EQ(seen, (std::vector<std::array<int, 3>>{{0, 9, 9}, {9, 18, 18}, {15, 24, 24}}));
}

TEST_F(Input, EnterAndLeave) {
    make();
    s->fill(5);
    log.clear();
    // Positions no other test uses: a move to where the pointer already is sends nothing.
    QTest::mouseMove(w(), QPoint(43, 47));
    QTest::mouseMove(w(), QPoint(53, 51));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w(), &leave);
    // Two moves inside give a single MouseEnter: the second finds the pointer already in the
    // control.
    EXPECT_EQ(log, (std::vector<std::string>{"MouseEnter", "MouseLeave"}));

    log.clear();
    m().setEnabled(false);
    QTest::mouseMove(w(), QPoint(61, 67));
    // While the control is disabled, neither the move in nor the leave may raise an event.
    QApplication::sendEvent(w(), &leave);
    EXPECT_TRUE(log.empty());
}
