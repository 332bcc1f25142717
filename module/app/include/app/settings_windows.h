#pragma once
#include "app/options_rules.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace zam::window {
class frmvelaud;
}

// The module's settings windows: the options window, the curve-colour window and the About
// window. Each shows its rules' record and forwards its events to them; the main window is
// the loaded one (the curve-colour and options windows need it, the About window does not).
namespace zam::app {

// The picture of a picture button, from the module's pictures folder.
QPixmap modulePicture(const char* file);

// Modal dialogs of the module: no button is a default button and Escape does nothing; every
// way to close runs the window's unload, which may keep it open.
class ModuleDialog : public QDialog {
public:
    explicit ModuleDialog(QWidget* parent);
    int32_t helpContext = 0;

protected:
    // The unload: false keeps the window open.
    virtual bool unload() { return true; }
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

class AudOptionsForm : public ModuleDialog {
public:
    AudOptionsForm(window::frmvelaud& mainWindow, QWidget* parent = nullptr);

    void Form_Load();
    void displaySettings();
    void applyChanges();
    void saveAudSettings();
    bool settingsChanged = false;

    // The controls, by the names and indexes of the design.
    QTabWidget* SSTab1 = nullptr;
    std::array<QCheckBox*, options::kCheckBoxes> Check1{};
    QComboBox* Combo1 = nullptr;
    std::array<QRadioButton*, 2> selPic1{}; // 0 "UK", 1 "USA"
    std::array<QRadioButton*, 2> selPic2{}; // 0 "5 dB", 1 "2.5 dB"
    std::array<QRadioButton*, 5> selPic3{};
    std::array<QCheckBox*, options::kPtFrequencies> PtFreq{};
    std::array<QComboBox*, options::kSpeechLists> speechAmpCmb{};
    QLineEdit* SRTtxt = nullptr;
    std::array<QLineEdit*, 4> totalTxt{};
    QToolButton* SSCommand3 = nullptr; // save
    QToolButton* SSCommand2 = nullptr; // apply

protected:
    bool unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    options::Controls controls() const;
    void showControls(const options::Controls& c);
    options::SpeechTarget speechTarget();

    window::frmvelaud& main_;
    std::array<QButtonGroup*, 3> groups_{};
};

class CrvColor : public ModuleDialog {
public:
    // SetCurveColorForm: the ear of `mode` (17 right, 18 left) and its visible curves listed.
    CrvColor(window::frmvelaud& mainWindow, int32_t mode, QWidget* parent = nullptr);

    const int16_t earMode;
    void List1_Click();
    void Picture1_Click();
    void SSCommand1_Click();
    void ChangeToDefaultColors();
    void CloseCurveColors();

    QListWidget* List1 = nullptr;
    QLabel* Picture1 = nullptr;
    QToolButton* SSCommand1 = nullptr; // save
    QToolButton* SSCommand3 = nullptr; // reset
    QMenuBar* menuBar = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuColor = nullptr;
    QAction* mnuDefault = nullptr;

    uint32_t swatchColor() const { return swatch_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The ear's legend labels; none for another mode.
    std::array<QCheckBox*, 6>* labels();
    void setSwatch(uint32_t color);

    window::frmvelaud& main_;
    uint32_t swatch_ = 0x00FFFFFF;
    uint32_t lastChosen_ = 0; // the chooser opens on it: black at first
};

class AboutFrm : public ModuleDialog {
public:
    explicit AboutFrm(QWidget* parent = nullptr);

    void OpenVostWeb();
    void Label4_DblClick();
    int16_t creditClickCount = 0;

    QLabel* Label1 = nullptr; // the maker's name line
    QLabel* Label2 = nullptr; // the version line
    QLabel* Label3 = nullptr; // the postal address
    QLabel* Label4 = nullptr; // the telephone and fax numbers
    QLabel* Label5 = nullptr; // the web address
    QLabel* Labe6 = nullptr;  // the credit, hidden

    static const char* webAddress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Loads and shows each window modally over `parent`; the call returns when it is closed.
void showAboutFrm(QWidget* parent);

} // namespace zam::app
