#pragma once
#include "link/mq7.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The controls of the TAX, MQ7 and VORP panels that present tones from the screen: the
// stimulus and reverse buttons, the rulers and their markers, the frames whose pointer moves end
// a mouse-over tone, and the per-ear layout of tab 0 and tab 5 (right ear red, left ear blue),
// into which the panels' controls made elsewhere (the indicators, the response buttons, the TAX
// panel's routing lists and option frames) are placed by name.
namespace zam::window {

class frmvelaud;

// The MQ7 tab's curOutputDeviceLbl as the MQ7 procedures write it; a label gone takes nothing.
class OutputDeviceLabelView : public link::OutputDeviceLabel {
public:
    explicit OutputDeviceLabelView(QLabel* label) : label_(label) {}
    void setCaption(const std::string& caption) override;

private:
    QPointer<QLabel> label_;
};

// A picture button: press, move, release and leave go to its hooks. A press and a release go at
// once (Qt gives the release to the pressed button); a move and a leave go once Qt has delivered
// the event, so that a tone the hook holds lets the button get its Leave.
class PanelButton : public QLabel {
public:
    explicit PanelButton(QWidget* parent);
    std::function<void()> onPress, onMove, onRelease, onLeave;
    // The picture shown, or a plain face in the ear's colour while none could be read.
    void setPicture(const QImage* picture);
    QColor face;
    bool pressedFace = false; // the plain face drawn pressed

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool hasPicture_ = false;
};

// A ruler: a row of "I" tick marks; a pointer move over it goes to onMove with x in pixels of
// the ruler, once Qt has delivered the move (as a button's).
class PanelRuler : public QLabel {
public:
    PanelRuler(int ticks, QWidget* parent);
    std::function<void(double x)> onMove;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
};

// A frame whose pointer moves (over the frame itself, not its controls) go to onMove, once Qt
// has delivered them (as a button's).
class PanelFrame : public QFrame {
public:
    explicit PanelFrame(QWidget* parent);
    std::function<void()> onMove;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
};

// The key code that the window's key handlers take for a Qt key: letters by their upper-case
// code, the arrows 37 to 40, the keypad's digits 96 to 105, + 107 and - 109, Space 32, F1 112;
// 0 for any other key (it goes to the controls as it is).
int32_t panelKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The panels' controls, by the names and indexes of the design. Ruler index: 0 TAX right,
// 1 TAX left, 2 MQ7 right, 3 MQ7 left. A ruler and its marker share a parent, so that the
// marker's left is in the ruler's coordinates.
class StimulusPanels {
public:
    // Makes the controls on tabs 0, 5 and 6 of the window; the level lists, PRCheckBox and the
    // graphs must exist already (the frequency lists are made here, empty).
    explicit StimulusPanels(frmvelaud& window);
    ~StimulusPanels();

    // Places the panels' controls made elsewhere (indicators, response buttons, the
    // TAX routing lists and option frames), each by its name; what is not there is skipped.
    // Runs again without harm.
    void placeNamedControls();

    std::array<PanelRuler*, 4> AmpLabel{}, FrqLabel{};
    std::array<QFrame*, 4> AmpShape{}, FrqShape{};
    PanelButton* stimBtnR = nullptr;
    PanelButton* stimBtnL = nullptr;
    PanelButton* stimReverseR = nullptr;
    PanelButton* stimReverseL = nullptr;
    PanelButton* stimBtnMQ7R = nullptr;
    PanelButton* stimBtnMQ7L = nullptr;
    PanelButton* stimBtnVORPR = nullptr;
    PanelButton* stimBtnVORPL = nullptr;
    PanelButton* stimReverseBtnVORPR = nullptr;
    PanelButton* stimReverseBtnVORPL = nullptr;
    PanelFrame* SSFrame5 = nullptr; // around the right ear's TAX panel
    PanelFrame* SSFrame7 = nullptr; // around the left ear's
    std::map<int, PanelFrame*> Frame16; // 14 right, 15 left: around the MQ7 stimulus buttons
    QLineEdit* putFocusText1 = nullptr;
    QLabel* curOutputDeviceLbl = nullptr;
    // The frequency lists made here, by their design names (cmbFrequencyR, cmbFrequencyL,
    // cmbFrequencyMQ7R, cmbFrequencyMQ7L).
    std::map<std::string, QComboBox*> frequencyLists;

    // The window's key preview (frmvelaud::keyPreview): while it is set, the keys that the
    // window's controls would get go to this first, with the key code above; true swallows the
    // key. A key held down is one key-down, then its repeats with `repeat` set, and one key-up,
    // also where the window system sends each repeat as a release and a press
    // (window/key_repeats.h): a key-up goes on once no repeat can follow it, within a fraction of
    // a second, or at once when other input comes, the window is deactivated or closed or the
    // view changes.
    std::function<bool(int32_t keyCode, bool down, bool repeat)> onKey;
    // Whether onKey will swallow this key-up once it comes: asked as a key-up waits, since the
    // control under it gets the key or not there and then. Unset: it gets it.
    std::function<bool(int32_t keyCode)> swallowsKeyUp;

    // A stimulus or reverse button by its name; null for another name.
    PanelButton* button(const std::string& name) const;
    // The file of a button's normal or pressed picture (host::symbolPictures): red for the
    // right ear's buttons, blue for the left's, the reverse pictures for the reverse buttons.
    static std::string picturePath(const std::string& button, bool pressed);
    // Shows the picture file on the button, read once through the graphs' picture cache; a file
    // that cannot be read leaves the plain face (pressed or not).
    void setButtonPicture(const std::string& button, const std::string& path);

private:
    void buildTax();
    void buildMq7();
    void buildVorp();

    frmvelaud& w_;
    std::unique_ptr<QObject> keyFilter_;
    // A place for a control made elsewhere: the cell that takes it (its caption shown once it is
    // there); `frameOfControl` takes the control's parent (an option buttons' frame).
    struct Slot {
        std::string name;
        QWidget* cell = nullptr;
        bool frameOfControl = false;
    };
    std::vector<Slot> slots_;
    QVBoxLayout* middle_ = nullptr; // tab 0's column between the ears
};

} // namespace zam::window
