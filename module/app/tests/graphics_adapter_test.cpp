// The window's graphics seam over the real graphics.
#include "app/app_seams.h"
#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/graphs_panel.h"
#include "window_fakes.h"

#include "host/settings_file.h"
#include "link/tax_audiometer.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace zam;

namespace {

class RealGraphics : public window::fakes::ModuleFolder {
protected:
    app::AppSeams seams;
};

} // namespace

TEST_F(RealGraphics, TheWindowLoadsWithColoursListsAndSelection) {
    {
        auto w = std::make_unique<window::frmvelaud>(seams.seams());
        w->Form_Load();
        // The colours of the settings' defaults.
        EXPECT_EQ(w->CrvLblR[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(w->CrvLblL[0]->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
        EXPECT_EQ(w->CrvLblMQ7L[0]->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
        // The level lists in the stored step, the load's start values selected: 30 dB and
        // 1000 Hz on both panels.
        ASSERT_EQ(w->cmbAmpL->count(), 25);
        EXPECT_EQ(w->cmbAmpL->itemText(0).toStdString(), "-10 dB");
        EXPECT_EQ(w->cmbAmpL->itemData(24).toInt(), 1100);
        EXPECT_EQ(w->cmbAmpR->currentText().toStdString(), "30 dB");
        EXPECT_EQ(w->graphsPanel().cmbAmpMQ7L->currentData().toInt(), 300);
        for (QComboBox* f : {w->commands().cmbFrequencyR, w->commands().cmbFrequencyMQ7L}) {
            ASSERT_EQ(f->count(), 11);
            EXPECT_EQ(f->currentText().toStdString(), " 1  KHz");
        }
        // Air thresholds selected (no panel settings of an audiometer), their markers shown.
        auto& panel = w->graphsPanel();
        EXPECT_FALSE(panel.CrShp[0]->isHidden());
        EXPECT_FALSE(panel.CrShp[6]->isHidden());
        EXPECT_TRUE(panel.CrShp[2]->isHidden());
        EXPECT_FALSE(panel.CrShpMq7[0]->isHidden());
        EXPECT_FALSE(panel.CrShpMq7[2]->isHidden());
        EXPECT_TRUE(messages().empty());
        w->show();
        w->grids().CrvGrid2.setTextMatrix(4, 1, "40");
        panel.graphics().displayAudioSessionCurves();
        screenshot(*w, "app_tab0_audiogram");
    }
    // The window gone, the adapter does nothing.
    seams.graphics.placeGraphAxisLabels();
    seams.graphics.initCurveTypeSelection();
}

TEST_F(RealGraphics, TheCurveTypeAtLoadAndTheBoxesUseTheTaxPanelSettings) {
    auto w = std::make_unique<window::frmvelaud>(seams.seams());
    w->Form_Load();
    link::taxPanelSettings.panelOutputDestinationL = 3;
    w->graphsPanel().graphics().initCurveTypeSelection();
    EXPECT_EQ(w->grids().currentCurveType[1], 4);
    EXPECT_FALSE(w->graphsPanel().CrShp[10]->isHidden());
    // A click on the left bone box stores output destination 2 in the panel section.
    w->CrvLblL[2]->click();
    w->CrvLblL[2]->click();
    EXPECT_EQ(link::taxPanelSettings.panelOutputDestinationL, 2);
    EXPECT_EQ(host::iniText(host::readINIValue(host::iniFilePath, "Audiometer Control Panel", "Left Output Destination")), "2");
    // No audiometer: a tone from the left graph asks for the communication setup.
    host::audiometerSettings.sendSignalRightClickOnGraph = true;
    ui.messages().answers = {ui::mb::No};
    w->graphsPanel().graphics().graphMouseDown(graphics::CrvGrpL, 2, 0, 1200, 40);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().rfind("No connection found with the KORVA Audiometer.", 0), 0u);
    link::taxPanelSettings = {};
}
