#pragma once
#include "app/settings_windows.h"
#include "link/comm_setup.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The communication setup window Ecomset: it shows the setup rules' state and forwards the
// user's choices and clicks to them (link/comm_setup.h); after a check it does what reaches
// the main window: the VORP's client identification and the view, the MQ7's preparation for
// the main window's ear.
namespace zam::app {

class Ecomset : public ModuleDialog {
public:
    // `mainWindow` may be null (no main window loaded).
    explicit Ecomset(window::frmvelaud* mainWindow, QWidget* parent = nullptr);

    void SerialPortsLoad();
    void SSCommand1_Click(); // audiometer check
    void SSCommand2_Click(); // analyzer check
    void cmdAdvancedSettings_Click();
    void SSCommand7_Click(); // "Set Analyzer"
    void SSCommand6_Click(); // "Set to Defaults"

    link::Ecomset::State state;

    // Index 0 analyzer, 1 audiometer.
    std::array<QComboBox*, 2> Combo1{}; // ports
    std::array<QComboBox*, 2> Combo2{}; // bauds
    std::array<QLineEdit*, 2> Instext{};
    QToolButton* SSCommand1 = nullptr;
    QToolButton* SSCommand2 = nullptr;
    QCheckBox* autoBaudChkBox = nullptr;
    QPushButton* cmdAdvancedSettings = nullptr;
    QGroupBox* advancedSettingsFrame = nullptr;
    QComboBox* pollDelayList = nullptr;
    QComboBox* PollHoldoffList = nullptr;
    QToolButton* SSCommand7 = nullptr;
    QToolButton* SSCommand6 = nullptr;

protected:
    bool unload() override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showState();
    int32_t mainWindowEar() const;

    window::frmvelaud* main_;
};

} // namespace zam::app
