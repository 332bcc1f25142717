#pragma once
#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zam::audiogram {
class AudiogramDataGrids;
}
namespace zam::graphics {
class AudiogramGraphics;
class GraphWidget;
class PictureCache;
} // namespace zam::graphics

// The target window: makes an ear's insertion-gain target by a fitting rule, draws it on its
// graph and sends it to the analyzer. Modal; its graph is the graphics' target graph while the
// window lives.
namespace zam::realear {

class TargetForm : public QDialog {
public:
    TargetForm(audiogram::AudiogramDataGrids& grids, graphics::AudiogramGraphics& graphics, QWidget* parent = nullptr);
    ~TargetForm() override;

    // Controls, by the names of the design.
    graphics::GraphWidget* CrvGrpT = nullptr;
    std::array<QLabel*, 9> Lbll{}; // 1 to 8: 0.125 .. 16 kHz
    std::array<QLabel*, 8> LblY{}; // 120 .. -20 dB
    QListWidget* List2 = nullptr;
    std::array<QRadioButton*, 2> SSOption1{}; // 0 "LEFT", 1 "RIGHT"
    QPushButton* SSCommand3 = nullptr;        // create
    QPushButton* SSCommand1 = nullptr;        // send
    int32_t helpContext = 0;

    void Form_Load();
    void List2_Click();
    void SSCommand3_Click();
    void SSCommand1_Click();
    // The ear's target on the graph (earFlag 0 right, 1 left); reports "DrawTargetCurve_ERR: ".
    void DrawTargetCurve(int16_t curveType, int32_t earFlag);
    // The ear of the option buttons: 1 for "LEFT", else 0.
    int32_t chosenEar() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clearGraph();
    audiogram::AudiogramDataGrids& grids_;
    graphics::AudiogramGraphics& graphics_;
    std::unique_ptr<graphics::PictureCache> pictures_;
};

} // namespace zam::realear
