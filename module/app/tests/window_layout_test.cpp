// The main window at its own start-up size, as the module program lays it out: every view's
// controls within reach (scroll bars where a view needs more room than the window shows), the
// bars following the room when the window is made smaller and restored, and the TAX panels'
// rulers showing what their boxes hold.
#include "app/document.h"
#include "app/run.h"
#include "app/settings_windows.h"
#include "program_session.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>

using namespace zam;

namespace {

using namespace zam::apptest;

class WindowLayout : public ::testing::Test {
protected:
    WindowLayout() {
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        unsetenv("NOAH_DB");
        host::noahSession = {};
        host::moduleFlags.reset();
        host::audiometerSettings = {};
    }
    ~WindowLayout() override {
        unsetenv("ZAM_HOME");
        host::noahSession = {};
    }
    // The module program on the empty folder, once its start-up has ended.
    void run(const std::function<void(window::frmvelaud&)>& body) {
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            body(*w);
            ran = true;
            ui.messages().answers = {ui::mb::No};
            w->close();
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(status, 0);
    }
    static void screenshot(QWidget& w, const std::string& name) {
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString("window-layout-" + name + ".png"));
    }
    zam::testing::TempDir dir;
    ui::ScriptedUi ui;
};

void show(window::frmvelaud& w, int view) {
    w.selectTab(int16_t(view));
    QApplication::processEvents();
}

// The part of a view's viewport that the window shows: above the status line, inside the window.
QRect shownViewport(window::frmvelaud& w, int view) {
    QWidget* panel = w.commands().scrollPanel[size_t(view)];
    const QRect viewport(panel->mapTo(&w, QPoint(0, 0)), panel->size());
    return viewport & QRect(0, 0, w.width(), w.audioStatusLbl->mapTo(&w, QPoint(0, 0)).y());
}

// Whether `control` comes whole into the shown viewport at one of the view's pan positions
// (each shown bar at its minimum or its maximum).
bool reachable(window::frmvelaud& w, int view, QWidget* control) {
    auto& c = w.commands();
    QScrollBar* h = c.FlatScrollBarH[size_t(view)];
    QScrollBar* v = c.FlatScrollBarV[size_t(view)];
    bool found = false;
    for (bool right : {false, true}) {
        if (right && !h->isVisibleTo(&w)) continue;
        for (bool down : {false, true}) {
            if (down && !v->isVisibleTo(&w)) continue;
            h->setValue(right ? h->maximum() : h->minimum());
            v->setValue(down ? v->maximum() : v->minimum());
            const QRect at(control->mapTo(&w, QPoint(0, 0)), control->size());
            if (shownViewport(w, view).contains(at)) found = true;
        }
    }
    h->setValue(h->minimum());
    v->setValue(v->minimum());
    return found;
}

// Every control the view shows that cannot be brought into sight, by name or text.
std::vector<std::string> outOfReach(window::frmvelaud& w, int view) {
    std::vector<std::string> out;
    QWidget* frame = w.commands().TabFrame1[size_t(view)];
    for (QWidget* control : frame->findChildren<QWidget*>()) {
        // The leaves: a control's parts come with it.
        if (!control->isVisibleTo(frame) || !control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) continue;
        if (reachable(w, view, control)) continue;
        const auto* label = qobject_cast<QLabel*>(control);
        out.push_back(control->objectName().toStdString() + (label ? " \"" + label->text().toStdString() + "\"" : ""));
    }
    return out;
}

struct Bars {
    bool h = false, v = false;
    bool operator==(const Bars&) const = default;
};
void PrintTo(const Bars& b, std::ostream* os) {
    *os << (b.h ? "a horizontal" : "no horizontal") << " and " << (b.v ? "a vertical" : "no vertical") << " bar";
}
Bars bars(window::frmvelaud& w, int view) {
    return {w.commands().FlatScrollBarH[size_t(view)]->isVisibleTo(&w), w.commands().FlatScrollBarV[size_t(view)]->isVisibleTo(&w)};
}

} // namespace

TEST_F(WindowLayout, EveryViewsControlsAreWithinReachAtTheStartUpSize) {
    run([&](window::frmvelaud& w) {
        ASSERT_EQ(w.size(), QSize(1180, 720));
        for (int view = 0; view < 7; ++view) {
            show(w, view);
            EXPECT_EQ(outOfReach(w, view), std::vector<std::string>{}) << "view " << view;
        }
        // The VORP panel is taller than the room the window gives it: its volume knobs' values
        // and captions come into sight with the vertical bar.
        show(w, 6);
        EXPECT_EQ(bars(w, 6), (Bars{false, true}));
        screenshot(w, "view6-start");
        QWidget* frame = w.commands().TabFrame1[6];
        int knobs = 0;
        for (auto* label : frame->findChildren<QLabel*>()) {
            const QString t = label->text();
            const QString name = label->objectName();
            if (t != "Talkback" && t != "Talk Fwd" && t != "Monitor" && name != "Label2_50" && name != "Label2_53" &&
                name != "Label2_54")
                continue;
            ++knobs;
            EXPECT_FALSE(shownViewport(w, 6).contains(QRect(label->mapTo(&w, QPoint(0, 0)), label->size())))
                << t.toStdString() << ": below the status line at rest";
            EXPECT_TRUE(reachable(w, 6, label)) << t.toStdString();
        }
        EXPECT_EQ(knobs, 6);
        QScrollBar* down = w.commands().FlatScrollBarV[6];
        down->setValue(down->maximum());
        QApplication::processEvents();
        screenshot(w, "view6-scrolled");
        down->setValue(down->minimum());
        // The TAX view fits as it is.
        show(w, 0);
        EXPECT_EQ(bars(w, 0), (Bars{false, false}));
        screenshot(w, "view0-start");
    });
}

TEST_F(WindowLayout, MadeSmallerAndRestoredTheViewsAreAsAtTheStart) {
    run([&](window::frmvelaud& w) {
        std::vector<Bars> atStart;
        for (int view = 0; view < 7; ++view) {
            show(w, view);
            atStart.push_back(bars(w, view));
        }
        show(w, 0);
        w.resize(700, 500);
        QApplication::processEvents();
        EXPECT_EQ(bars(w, 0), (Bars{true, true}));
        EXPECT_EQ(outOfReach(w, 0), std::vector<std::string>{});
        screenshot(w, "view0-small");
        w.resize(1180, 720);
        QApplication::processEvents();
        for (int view = 0; view < 7; ++view) {
            show(w, view);
            EXPECT_EQ(bars(w, view), atStart[size_t(view)]) << "view " << view;
            EXPECT_EQ(outOfReach(w, view), std::vector<std::string>{}) << "view " << view;
            if (view == 0 || view == 6) screenshot(w, "view" + std::to_string(view) + "-restored");
        }
    });
}

// Made smaller than its tabs, the window keeps its tab strip inside it: arrows scroll the tabs,
// whose captions stay whole, and the current tab's title stays on the strip, clear of the arrows.
TEST_F(WindowLayout, AtASmallSizeTheTabStripScrollsToEveryTab) {
    run([&](window::frmvelaud& w) {
        QTabBar* bar = w.SSTab1->tabBar();
        std::vector<QString> captions;
        for (int i = 0; i < bar->count(); ++i) captions.push_back(bar->tabText(i));
        auto arrows = [&] {
            std::vector<QToolButton*> shown;
            for (auto* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                if (b->isVisibleTo(bar)) shown.push_back(b);
            return shown;
        };
        // The part of the strip that shows tabs, in the window.
        auto strip = [&] {
            QRect r(bar->mapTo(&w, QPoint(0, 0)), bar->size());
            for (QToolButton* b : arrows()) r.setRight(std::min(r.right(), b->mapTo(&w, QPoint(0, 0)).x() - 1));
            return r & w.rect();
        };
        auto tabShown = [&](int i) { return strip().contains(bar->tabRect(i).translated(bar->mapTo(&w, QPoint(0, 0)))); };
        auto titleOnStrip = [&] {
            QLabel* title = w.TabCaption[size_t(w.SSTab1->currentIndex())];
            return title->isVisible() && strip().contains(QRect(title->mapTo(&w, QPoint(0, 0)), title->size()));
        };
        EXPECT_TRUE(arrows().empty());
        w.resize(700, 500);
        QApplication::processEvents();
        EXPECT_LE(bar->mapTo(&w, QPoint(bar->width(), 0)).x(), w.width());
        ASSERT_EQ(arrows().size(), 2u);
        EXPECT_TRUE(titleOnStrip());
        screenshot(w, "tabs-small");
        const int last = bar->count() - 1;
        EXPECT_FALSE(tabShown(last));
        QToolButton* right = arrows().back()->x() > arrows().front()->x() ? arrows().back() : arrows().front();
        for (int i = 0; i < 10 && !tabShown(last); ++i) QTest::mouseClick(right, Qt::LeftButton);
        EXPECT_TRUE(tabShown(last));
        EXPECT_EQ(w.SSTab1->currentIndex(), 0); // scrolling the strip changes no view
        EXPECT_TRUE(titleOnStrip() || !strip().intersects(QRect(w.TabCaption[0]->mapTo(&w, QPoint(0, 0)),
                                                                   w.TabCaption[0]->size())));
        screenshot(w, "tabs-small-scrolled");
        show(w, last);
        EXPECT_TRUE(tabShown(last));
        EXPECT_TRUE(titleOnStrip());
        for (int i = 0; i < bar->count(); ++i) EXPECT_EQ(bar->tabText(i), captions[size_t(i)]);
        // Restored, every tab shows again without arrows.
        w.resize(1180, 720);
        QApplication::processEvents();
        EXPECT_TRUE(arrows().empty());
        for (int i = 0; i < bar->count(); ++i) EXPECT_TRUE(tabShown(i)) << i;
        EXPECT_TRUE(titleOnStrip());
        show(w, 0);
    });
}

// Each drop-down of the VORP panel opened at the start-up size shows all its choices: the view
// scrolls as far as the open list needs, and the list stays where the panel puts it.
TEST_F(WindowLayout, TheVorpPanelsDropDownsOpenWholeInSight) {
    struct DropDown {
        const char* button;
        const char* frame;
        int choices;
    };
    const DropDown dropDowns[] = {{"outputButtonImgL", "outputFrameL", 6},
                                  {"outputButtonImgR", "outputFrameR", 6},
                                  {"inputButtonImgL", "inputFrameL", 3},
                                  {"inputButtonImgR", "inputFrameR", 3},
                                  {"optionButtonImg", "optionSelectionFrame", 4}};
    run([&](window::frmvelaud& w) {
        ASSERT_EQ(w.size(), QSize(1180, 720));
        show(w, 6);
        QWidget* content = w.commands().TabFrame1[6];
        QScrollBar* down = w.commands().FlatScrollBarV[6];
        for (const DropDown& d : dropDowns) {
            SCOPED_TRACE(d.frame);
            down->setValue(down->minimum());
            auto* button = content->findChild<QWidget*>(d.button);
            auto* frame = content->findChild<QWidget*>(d.frame);
            ASSERT_TRUE(button && frame);
            const QPoint placed = frame->pos();
            const QPoint arrow(button->width() - 4, button->height() / 2);
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, arrow);
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, arrow);
            ASSERT_TRUE(frame->isVisible());
            EXPECT_EQ(frame->pos(), placed);
            QApplication::processEvents();
            if (std::string(d.frame) == "outputFrameL") screenshot(w, "view6-output-open");
            const QRect shown = shownViewport(w, 6);
            EXPECT_TRUE(shown.contains(QRect(frame->mapTo(&w, QPoint(0, 0)), frame->size())));
            for (int i = 0; i < d.choices; ++i) {
                const std::string name = std::string(d.button).replace(std::string(d.button).find("Img"), 3, "SelectImg") +
                                         "_" + std::to_string(i);
                auto* choice = frame->findChild<QWidget*>(QString::fromStdString(name));
                ASSERT_NE(choice, nullptr) << name;
                EXPECT_TRUE(shown.contains(QRect(choice->mapTo(&w, QPoint(0, 0)), choice->size()))) << name;
            }
            // Pressed again, the list closes; the view stays where it went.
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, arrow);
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, arrow);
            EXPECT_FALSE(frame->isVisible());
        }
        down->setValue(down->minimum());
    });
}

// The level and frequency rulers of both TAX ears point at the item their boxes select.
TEST_F(WindowLayout, TheTaxRulersFollowTheirBoxes) {
    auto check = [](window::frmvelaud& w, const char* when) {
        window::StimulusPanels& p = w.stimulusPanels();
        const std::pair<QComboBox*, int> lists[] = {{w.cmbAmpR, 0}, {w.cmbAmpL, 1}};
        for (auto [combo, ear] : lists) {
            for (bool level : {true, false}) {
                QComboBox* box = level ? combo : (ear == 0 ? w.commands().cmbFrequencyR : w.commands().cmbFrequencyL);
                QWidget* ruler = level ? static_cast<QWidget*>(p.AmpLabel[size_t(ear)]) : p.FrqLabel[size_t(ear)];
                QWidget* marker = level ? p.AmpShape[size_t(ear)] : p.FrqShape[size_t(ear)];
                ASSERT_GT(box->count(), 1);
                ASSERT_GT(box->currentIndex(), 0) << when; // 30 dB, 1 kHz: not the first item
                // The item under the marker, read back from its place on the ruler.
                const double shown = double(marker->x() - ruler->x()) * (box->count() - 1) / ruler->width();
                EXPECT_EQ(std::lround(shown), box->currentIndex())
                    << when << ": ear " << ear << (level ? " level " : " frequency ") << box->currentText().toStdString();
            }
        }
    };
    run([&](window::frmvelaud& w) {
        check(w, "at the start");
        const int levels = w.cmbAmpR->count();
        // Tools > Settings, the level increment 2.5 dB chosen and saved, closed: the level lists
        // are filled again.
        bool used = false;
        std::function<void()> poll = [&] {
            auto* form = dynamic_cast<app::AudOptionsForm*>(QApplication::activeModalWidget());
            if (!form) return QTimer::singleShot(1, poll);
            QTest::mouseClick(form->selPic2[1], Qt::LeftButton);
            QTest::mouseClick(form->SSCommand3, Qt::LeftButton);
            used = true;
            form->close();
        };
        QTimer::singleShot(0, poll);
        w.findChild<QAction*>("mnuSettings")->trigger();
        ASSERT_TRUE(used);
        EXPECT_GT(w.cmbAmpR->count(), levels); // in 2.5 dB steps
        check(w, "after the settings window");
        // The last level: the marker at the ruler's right end.
        w.cmbAmpL->setCurrentIndex(w.cmbAmpL->count() - 1);
        check(w, "at the last level");
        screenshot(w, "tax-rulers");
    });
}
