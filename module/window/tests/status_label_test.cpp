// The status label as the listening code writes it through the link.
#include "link/status_label.h"
#include "window/status_label.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <thread>

namespace {

using zam::link::setAudioStatusLabel;

TEST(AudioStatusLabel, ColourAlwaysCaptionOnlyWhenGivenNothingWithoutAWindow) {
    QLabel label("Ready");
    zam::window::AudioStatusLabelView view(&label);
    zam::link::setAudioStatusLabelTarget(&view);

    setAudioStatusLabel(0x0000FF, ""); // red, caption kept
    QApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label.text(), "Ready");

    // From another thread the write reaches the label through its event queue.
    std::thread([] { setAudioStatusLabel(0xFF0000, "Listening..."); }).join();
    QApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(label.text(), "Listening...");

    zam::link::setAudioStatusLabelTarget(nullptr);
    setAudioStatusLabel(0x00FF00, "Gone");
    QApplication::processEvents();
    EXPECT_EQ(label.text(), "Listening...");
}

} // namespace
