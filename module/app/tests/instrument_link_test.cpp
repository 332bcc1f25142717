// The window's link seam over the instrument link.
#include "app/instrument_link.h"

#include "host/settings.h"
#include "link/mq7.h"
#include "link/tax_audiometer.h"
#include "link/vostcom_binding.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

namespace {

namespace app = zam::app;
namespace lnk = zam::link;

// Points the loader at a file missing from an empty temporary directory. Closing a port then
// returns -1001, the adapter reports no audiometer, and releasing it shows no message box.
TEST(InstrumentLinkAdapter, WithoutTheLibraryTheWindowCanStillClose) {
    zam::ui::ScriptedUi ui;
    zam::testing::TempDir dir;
    // The path outlives the test, so the old value is kept here and put back at the end.
    const std::string before = lnk::vostComPath();
    lnk::setVostComPath((dir.path() / "libVostCom.so").string());
    zam::host::instrumentPorts.audiometerType = -1;
    app::InstrumentLink link;
    EXPECT_EQ(link.closeInstrumentPort(0), -1001); // the library's file is not there
    EXPECT_FALSE(link.isAudiometerConnected());
    link.releaseAudiometer();
    EXPECT_TRUE(ui.messages().shown.empty());
    lnk::setVostComPath(before);
}

TEST(InstrumentLinkAdapter, PanelSettingsReachTheSessionRecordsProvider) {
    // Six different numbers, so a swap of two number fields on the way to the provider fails the
    // comparison.
    lnk::taxPanelSettings = {1, 2, 3, 4, 5, 6, true, false, true};
    const auto p = app::LinkTaxPanelSettings().taxPanelSettings();
    EXPECT_EQ(p, (zam::noahdata::TaxPanelSettings{1, 2, 3, 4, 5, 6, true, false, true}));
    lnk::taxPanelSettings = {};
    app::wireMq7Window(nullptr);
    EXPECT_EQ(lnk::mq7WindowLink.grids, nullptr);
}

TEST(InstrumentLinkAdapter, InputSourcesOfEachChannelReachTheEntry) {
    lnk::taxPanelSettings = {};
    // The sides differ so that a left-right swap shows: channel 0 gives the R field's 2, channel 1
    // the L field's 6.
    lnk::taxPanelSettings.panelInputSourceL = 6;
    lnk::taxPanelSettings.panelInputSourceR = 2;
    app::InstrumentLink link;
    EXPECT_EQ(link.inputSource(0), 2);
    EXPECT_EQ(link.inputSource(1), 6);
    lnk::taxPanelSettings = {};
}

} // namespace
