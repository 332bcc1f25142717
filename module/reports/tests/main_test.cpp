// The tests' main: one application object for the page's fonts and the window tests, on the
// offscreen platform.
#include "host/pictures.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zam::host::SetGlobalVariables();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
