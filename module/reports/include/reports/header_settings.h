#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The report settings window's model: the values its controls show, the changed flag, the
// long-logo rules and the save. The window is a thin layer over it.
namespace zam::reports {

class HeaderSettingsModel {
public:
    // Asks the user (OK and Cancel: true for OK) and tells the user (OK only).
    std::function<bool(const std::string& text)> askOkCancel;
    std::function<void(const std::string& text)> tell;
    // The main window's refresh after a save (only while it is loaded).
    std::function<void()> refreshMainWindow;

    // The controls' values.
    std::array<std::string, 5> RepLine;  // header lines 1..5
    std::array<std::string, 3> RepLogo;  // logo paths
    std::array<bool, 3> selPic{};        // the logo size chosen
    bool Check1 = false;                 // Enable Header
    bool Check2 = false;                 // Enable Logo
    int paperOption = 0;                 // SSOption1: 0 letter, 1 A4
    int symbolOption = 0;                // SSOption2: 0 USA, 1 UK
    int currentLogoSlot = 0;

    std::string tabCaption(int tab) const;
    bool isSettingsChanged() const { return changed_; }
    void setChanged() { changed_ = true; }

    // Form_Load: from the shared settings (a paper code other than 1 and 9 and a symbol
    // standard other than 1 and 2 are set to 1; a chosen long logo turns the header off).
    void load();
    void selPic_Click(int slot);
    bool checkLongLogo(int slot);
    void Check1_Click();
    void Check2_Click() { changed_ = true; }
    void SSOption1_Click(int index);
    void SSOption2_Click(int index);
    void removePicture();
    // The controls into the shared settings and the settings file in one write. False when the
    // write failed: reported as "saveSettings_ERR: " with the file's path, still changed.
    bool saveSettings();

private:
    bool changed_ = false;
};

} // namespace zam::reports
