// The tests' main: one application object for the window tests, on the offscreen platform, and
// the module's paths and tables from the build folder, where its pictures are drawn.
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZAM_HOME", ZAM_BUILD_DIR, 1);
    QApplication app(argc, argv);
    zam::host::setModulePaths();
    zam::host::ProjectLOAD();
    zam::host::audiometerSettings.symbolStandard = 1;
    zam::host::changeAudiometricSymbols(zam::host::audiometerSettings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
