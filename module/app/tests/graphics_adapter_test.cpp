// The window's graphics seam over the real graphics.
#include "app/not_built.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window_fakes.h"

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
        // The level lists in the stored step, with 10 dB selected.
        ASSERT_EQ(w->cmbAmpL->count(), 25);
        EXPECT_EQ(w->cmbAmpL->itemText(0).toStdString(), "-10 dB");
        EXPECT_EQ(w->cmbAmpL->itemData(24).toInt(), 1100);
        EXPECT_EQ(w->cmbAmpR->currentText().toStdString(), "10 dB");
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
