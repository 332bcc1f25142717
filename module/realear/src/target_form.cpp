/*
 * Shows a modal dialog in which the user picks a conversion rule and an ear, creates a target
 * curve, sees it drawn and sends it to the analyzer. Creating writes the Target column of the
 * ear's grid through CreatingTargetCurve, which calls back to clear and redraw the graph. Sending
 * reads that same column, so it needs targets that were created before. The chosen rule lives in
 * host::audiometerSettings, from which Form_Load selects it again.
 */
#include "realear/target_form.h"

#include "audiogram/data_grids.h"
#include "graphics/audiogram_graphics.h"
#include "graphics/graph_widget.h"
#include "graphics/painting.h"
#include "graphics/scales.h"
#include "host/error_report.h"
#include "host/helpers.h"
#include "host/paths.h"
#include "host/settings.h"
#include "realear/send_targets.h"
#include "realear/target_graph.h"
#include "realear/targets.h"
#include "ui/message_box.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zam::realear {

namespace {
// In kHz, one octave apart. Entry i - 1 is the text of Lbll[i].
constexpr std::array<const char*, 8> kFrequencyLabels{"0.125", "0.25", "0.5", "1", "2", "4", "8", "16"};
// Listed from top to bottom. The span from 120 to -20 is the 140 dB by which the constructor
// divides when placing these labels, so the two must change together.
constexpr std::array<int, 8> kLevelLabels{120, 100, 80, 60, 40, 20, 0, -20};
} // namespace

// Form_Load comes last because it uses the graph, the labels and the list. The signals are
// connected before it, so selecting the stored rule there already reaches List2_Click.
TargetForm::TargetForm(audiogram::AudiogramDataGrids& grids, graphics::AudiogramGraphics& graphics, QWidget* parent)
    : QDialog(parent), grids_(grids), graphics_(graphics), pictures_(std::make_unique<graphics::PictureCache>()) {
    setObjectName("TargetForm");
    setWindowTitle(" KORVA NOAH Module - Target Curves");
    setModal(true);
    auto* outer = new QVBoxLayout(this);

    auto* panel = new QFrame(this);
    panel->setObjectName("SSPanel1");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* heading = new QLabel("Creating and Sending Real-Ear Targets", panel);
    heading->setObjectName("Label7");
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);
    (new QHBoxLayout(panel))->addWidget(heading);
    outer->addWidget(panel);

    auto* body = new QHBoxLayout;
    outer->addLayout(body);

    // The graph with its level labels beside it and its frequency labels under it.
    auto* graphArea = new QWidget(this);
    CrvGrpT = new graphics::GraphWidget(graphics_, graphics::CrvGrpT, graphArea);
    CrvGrpT->setObjectName("CrvGrpT");
    const int gw = CrvGrpT->width(), gh = CrvGrpT->height();
    // The left margin holds the level labels, which are 30 pixels wide. The top margin of 8 takes
    // the upper half of the 120 label, which would otherwise be cut off.
    const int left = 34, top = 8;
    CrvGrpT->move(left, top);
    for (size_t i = 0; i < LblY.size(); ++i) {
        LblY[i] = new QLabel(QString::number(kLevelLabels[i]), graphArea);
        LblY[i]->setObjectName(QString("LblY_%1").arg(i));
        LblY[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Maps a level to its height in the graph. With a graph 280 pixels high, 60 dB gives 8 +
        // 280 * 60 / 140 = 128, and the 16 pixel label then starts at 120 to be centred on it.
        const int y = top + static_cast<int>(gh * (120.0 - kLevelLabels[i]) / 140.0);
        LblY[i]->setGeometry(0, y - 8, left - 4, 16);
    }
    // Lbll counts from 1, and entry 0 gets no label here. The positions follow in Form_Load.
    for (int i = 1; i <= 8; ++i) {
        auto* l = new QLabel(kFrequencyLabels[static_cast<size_t>(i - 1)], graphArea);
        l->setObjectName(QString("Lbll_%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        Lbll[static_cast<size_t>(i)] = l;
    }
    auto* kHz = new QLabel("kHz", graphArea);
    kHz->setAlignment(Qt::AlignCenter);
    kHz->setGeometry(left + gw / 2 - 20, top + gh + 22, 40, 16);
    graphArea->setFixedSize(left + gw + 24, top + gh + 42);
    body->addWidget(graphArea);

    auto* side = new QVBoxLayout;
    auto* ruleLabel = new QLabel("Target Conversion Rule", this);
    ruleLabel->setObjectName("Label1");
    side->addWidget(ruleLabel);
    List2 = new QListWidget(this);
    List2->setObjectName("List2");
    for (size_t i = 0; i < ruleListNames.size(); ++i) {
        auto* item = new QListWidgetItem(ruleListNames[i], List2);
        // Each item carries its rule code, row number plus one, so the order of ruleListNames must
        // follow the codes 1 to 6.
        item->setData(Qt::UserRole, static_cast<int>(i + 1));
    }
    // Room for six rows plus frame. The height is measured on row 0, so the list has to be filled
    // first.
    List2->setFixedHeight(List2->sizeHintForRow(0) * 6 + 2 * List2->frameWidth() + 4);
    side->addWidget(List2);
    auto* earFrame = new QGroupBox("Ear", this);
    earFrame->setObjectName("Frame3");
    auto* earRow = new QHBoxLayout(earFrame);
    SSOption1[0] = new QRadioButton("LEFT", earFrame);
    SSOption1[1] = new QRadioButton("RIGHT", earFrame);
    for (int i = 0; i < 2; ++i) {
        SSOption1[static_cast<size_t>(i)]->setObjectName(QString("SSOption1_%1").arg(i));
        earRow->addWidget(SSOption1[static_cast<size_t>(i)]);
    }
    // Right is the preset. The two buttons share a parent, so Qt keeps them exclusive and checking
    // one unchecks the other.
    SSOption1[1]->setChecked(true);
    side->addWidget(earFrame);
    SSCommand3 = new QPushButton("Create Target", this);
    SSCommand3->setObjectName("SSCommand3");
    side->addWidget(SSCommand3);
    SSCommand1 = new QPushButton("Send Target to analyzer", this);
    SSCommand1->setObjectName("SSCommand1");
    SSCommand1->setToolTip("Send right ear target curve");
    side->addWidget(SSCommand1);
    side->addStretch(1);
    body->addLayout(side);

    // Fires for keyboard moves and setCurrentRow as well as for mouse clicks.
    connect(List2, &QListWidget::currentRowChanged, this, [this](int) { List2_Click(); });
    connect(SSCommand3, &QPushButton::clicked, this, [this] { SSCommand3_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    Form_Load();
}

// Defaulted here because unique_ptr needs the complete PictureCache type at the point where it
// destroys the object.
TargetForm::~TargetForm() = default;

// DrawTargetCurve paints on top of whatever the surface holds, so this has to run before it to
// remove an earlier curve.
void TargetForm::clearGraph() {
    CrvGrpT->surface().clear();
    graphics_.drawAudiogramBackground(graphics::CrvGrpT);
    CrvGrpT->surface().refresh();
}

void TargetForm::Form_Load() {
    try {
        helpContext = 29;
        // Label i centred under the graph's octave line i.
        const QPoint origin = CrvGrpT->pos();
        for (int i = 1; i <= 8; ++i) {
            QLabel* l = Lbll[static_cast<size_t>(i)];
            // Eight lines enclose seven octaves, hence the 7. With a width of 350, label 1 is
            // centred on the graph's left edge and label 4 lies 150 pixels to its right.
            // Multiplying before dividing avoids adding up rounding errors.
            const int x = origin.x() + (i - 1) * CrvGrpT->width() / 7;
            l->setGeometry(x - 20, origin.y() + CrvGrpT->height() + 4, 40, 16);
        }
        clearGraph();
        const int32_t stored = host::audiometerSettings.targetConversionRule;
        // A stored 0 or a code beyond the list selects nothing. A valid code 1 to 6 maps to row 0
        // to 5.
        if (stored >= 1 && stored <= List2->count()) List2->setCurrentRow(stored - 1);
    } catch (...) {
        host::showErrorMessage("TargetErr1: An error occured while loading 'Convert to Target' Form.", true,
                               ui::mb::Exclamation);
    }
}

// Stores 0 when no item is current, a value that Form_Load skips.
void TargetForm::List2_Click() {
    const QListWidgetItem* item = List2->currentItem();
    host::audiometerSettings.targetConversionRule = item ? item->data(Qt::UserRole).toInt() : 0;
}

// Gives 1 for left and 0 for right, the reverse of the button indexes. SendTargets and
// CreatingTargetCurve expect this coding.
int32_t TargetForm::chosenEar() const { return SSOption1[0]->isChecked() ? 1 : 0; }

void TargetForm::SSCommand3_Click() {
    host::PushBusyPointer();
    const QListWidgetItem* item = List2->currentItem();
    // Falls back to NAL-RP when nothing is selected in the list.
    const int32_t rule = item ? item->data(Qt::UserRole).toInt() : rule::NalRp;
    // The callback runs after the grid has been filled, and only if a target was created.
    // Otherwise the previous drawing stays on screen.
    CreatingTargetCurve(grids_, static_cast<int16_t>(chosenEar()), rule, [this](int32_t earFlag) {
        clearGraph();
        DrawTargetCurve(1, earFlag);
    });
    host::PopPointer();
}

// Sends what the Target column holds now. Picking another rule in the list has no effect on it
// until a target is created again.
void TargetForm::SSCommand1_Click() { SendTargets(grids_, chosenEar()); }

void TargetForm::DrawTargetCurve(int16_t, int32_t earFlag) {
    host::PushBusyPointer();
    graphics::PictureSurface& s = CrvGrpT->surface();
    // CrvGrid2 belongs to the right ear (flag 0) and CrvGrid1 to the left.
    const audiogram::FlexGridModel& grid = earFlag == 0 ? grids_.CrvGrid2 : grids_.CrvGrid1;
    const TargetGraph g = targetGraph(grid, s.scaleWidthW(), earFlag);
    {
        // The enclosing block ends the painter before the surface is refreshed from the finished
        // image.
        QPainter p(&s.image());
        paintTargetGraph(p, s.transform(), g, earFlag, host::audiometerSettings.showGraphSymbols, *pictures_);
    }
    s.refresh();
    // Points read before the failure have already been painted at this stage; the message reports
    // the error that targetGraph kept.
    if (g.failure) {
        host::showErrorMessage("DrawTargetCurve_ERR: ", false, ui::mb::OKOnly, *g.failure);
        return;
    }
    host::PopPointer();
}

void TargetForm::keyPressEvent(QKeyEvent* e) {
    // F1 with Shift goes to the base class like the other keys, which keeps QDialog's handling of
    // Escape and Enter.
    if (e->key() == Qt::Key_F1 && !(e->modifiers() & Qt::ShiftModifier)) {
        host::openHelpGENERAL(intptr_t(winId()), host::helpFilePath, 0, helpContext);
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zam::realear
