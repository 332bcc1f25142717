/*
 * Checks default answers, the scripted doubles and the Qt implementations against a real
 * QApplication. The doubles are reached through the global accessors, which also proves that they
 * were installed and removed. The Qt dialogs block while open, so their tests queue a zero-delay
 * timer first; it fires inside the dialog's own event loop and plays the user.
 */
#include "ui/qt_ui.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QTimer>

namespace ui = zam::ui;

namespace {

TEST(DefaultAnswer, FollowsButtonsAndDefaultButton) {
    EXPECT_EQ(ui::defaultAnswer(0), ui::mb::OK);
    // 48 sets only icon bits, which neither the button mask nor the default-button mask picks up.
    EXPECT_EQ(ui::defaultAnswer(48), ui::mb::OK);
    EXPECT_EQ(ui::defaultAnswer(ui::mb::YesNo + ui::mb::Question), ui::mb::Yes);
    // 4 + 256 picks the second button of Yes/No.
    EXPECT_EQ(ui::defaultAnswer(ui::mb::YesNo + ui::mb::DefaultButton2), ui::mb::No);
    EXPECT_EQ(ui::defaultAnswer(ui::mb::YesNoCancel + ui::mb::DefaultButton3), ui::mb::Cancel);
    EXPECT_EQ(ui::defaultAnswer(ui::mb::RetryCancel), ui::mb::Retry);
}

TEST(ScriptedUi, AnswersFromQueueRecordsAndRestores) {
    {
        ui::ScriptedUi doubles;
        // One answer for two boxes: the first takes No from the queue, the second falls back to
        // Yes, the first button of the style.
        doubles.messages().answers = {ui::mb::No};
        EXPECT_EQ(ui::msgBox("Delete?", ui::mb::YesNo, "Warning!"), ui::mb::No);
        EXPECT_EQ(ui::msgBox("Again?", ui::mb::YesNo, "Warning!"), ui::mb::Yes); // queue empty: default
        ASSERT_EQ(doubles.messages().shown.size(), 2u);
        EXPECT_EQ(doubles.messages().shown[0].text, "Delete?");
        EXPECT_EQ(doubles.messages().shown[0].caption, "Warning!");
        ui::pointerDisplay().set(ui::pointer::Hourglass);
        EXPECT_EQ(doubles.pointer().history, std::vector<int16_t>{ui::pointer::Hourglass});
        ui::clipboard().setText("a\tb\n");
        EXPECT_EQ(doubles.clipboard().text(), "a\tb\n");
        doubles.colors().answers = {0x123456u};
        EXPECT_EQ(ui::colorChooser().choose("Pick", 0xFFu), std::optional<ui::ColorValue>(0x123456u));
        EXPECT_EQ(ui::colorChooser().choose("Again", 0x123456u), std::nullopt); // queue empty: a cancel
        ASSERT_EQ(doubles.colors().asked.size(), 2u);
        EXPECT_EQ(doubles.colors().asked[0].title, "Pick");
        EXPECT_EQ(doubles.colors().asked[1].start, 0x123456u);
        EXPECT_TRUE(ui::webOpener().open("https://www.example.com/"));
        EXPECT_EQ(doubles.web().opened, std::vector<std::string>{"https://www.example.com/"});
    }
    // Leaving the block destroyed the doubles' owner, so the accessors must yield the Qt
    // implementations again.
    EXPECT_NE(dynamic_cast<ui::QtMessageBox*>(&ui::messageBox()), nullptr);
    EXPECT_NE(dynamic_cast<ui::QtColorChooser*>(&ui::colorChooser()), nullptr);
    EXPECT_NE(dynamic_cast<ui::QtWebOpener*>(&ui::webOpener()), nullptr);
}

// The Qt chooser opens on the starting colour and hands back the one chosen, red in the low byte;
// a cancel gives none.
TEST(QtColorChooser, StartsOnTheColourAndAnswersTheChosenOne) {
    // The same steps run for both outcomes. The colour is changed even before a reject, which
    // shows that a cancel discards it.
    for (const bool accept : {true, false}) {
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Select");
            // 0x123456 read from the low byte up: red 0x56, green 0x34, blue 0x12.
            EXPECT_EQ(dialog->currentColor(), QColor(0x56, 0x34, 0x12));
            dialog->setCurrentColor(QColor(0x01, 0x02, 0x03));
            accept ? dialog->accept() : dialog->reject();
        });
        ui::QtColorChooser chooser;
        // Red 1, green 2 and blue 3 pack to 0x030201, with blue in the highest of the three bytes.
        EXPECT_EQ(chooser.choose("Select", 0x123456u), accept ? std::optional<ui::ColorValue>(0x030201u) : std::nullopt);
    }
}

// The Qt box answers with the button the user pressed, mapped to the answer numbers.
TEST(QtMessageBox, ReturnsThePressedButton) {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Caption");
        EXPECT_EQ(box->text(), "Save changes?");
        // No is not the default of this style, which is Yes, so the result can only come from the
        // click.
        box->button(QMessageBox::No)->click();
    });
    ui::QtMessageBox box;
    EXPECT_EQ(box.show("Save changes?", ui::mb::YesNoCancel + ui::mb::Question, "Caption"), ui::mb::No);
}

TEST(QtPointerDisplay, OverridesAndRestoresTheCursor) {
    ui::QtPointerDisplay p;
    p.set(ui::pointer::Hourglass);
    // Qt gives null here when no override is in force, so this must be checked before the shape is
    // read.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Arrow is an override like any other code; only Default removes it.
    p.set(ui::pointer::Arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    p.set(ui::pointer::Default);
    // A null after a single Default shows that the second set replaced the first cursor and did
    // not stack another on it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(p.current(), ui::pointer::Default);
}

} // namespace

int main(int argc, char** argv) {
    // Widget tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the tests run: without it the Qt classes take their no-application paths
    // and no dialog would open. The platform variable is set earlier because Qt reads it while
    // constructing this object.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
