#pragma once
#include "controls/morph_listbox.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zam::controls::testing {

inline OleColor T(OleColor c) { return MorphListModel::TranslateColour(c); }

// The pixel at (x, y), counted from the top, of a gradient built afresh from the colours.
inline QRgb gradientPixel(int w, int h, OleColor c1, OleColor c2, float angle, bool middleOut, bool circular, int x,
                          int y) {
    GradientImage g;
    BuildGradient(w, h, T(c1), T(c2), angle, middleOut, g, circular);
    return 0xFF000000u | g.atTop(x, y);
}

inline QRgb rgb(OleColor c) { return rgbOf(T(c)); }

// With ZAM_SCREENSHOTS set, the image goes into the build folder as <name>.png.
inline void saveShot(const QImage& image, const std::string& name) {
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    QDir().mkpath(ZAM_SHOTS_DIR "/screenshots");
    image.save(QString::fromStdString(std::string(ZAM_SHOTS_DIR) + "/screenshots/" + name + ".png"));
}

// A shown list control with the keyboard focus, in run mode or in design mode.
struct Shown {
    std::unique_ptr<MorphListBox> w;
    explicit Shown(bool userMode = true, QSize size = {200, 400}) {
        w = std::make_unique<MorphListBox>(nullptr, nullptr, userMode);
        show(size);
    }
    explicit Shown(const PropertyBag& bag, QSize size = {200, 400}) {
        w = std::make_unique<MorphListBox>(nullptr, &bag, true);
        show(size);
    }
    void show(QSize size) {
        w->resize(size);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    MorphListModel& m() { return w->model(); }
    void focus() {
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "Level %03d dB", i);
            m().AddItem(buf);
            m().setItemData(m().NewIndex(), i);
        }
    }
    QImage grab() {
        QCoreApplication::processEvents();
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    int rowTop(int item) { return m().rowTops()[size_t(item - m().topItem())]; }
    QPoint rowPoint(int item, int x = 40) { return {x, rowTop(item) + m().rowHeight() / 2}; }
};

} // namespace zam::controls::testing
