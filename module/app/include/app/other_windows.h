#pragma once
#include "window/other_windows.h"

// The windows that the main window's commands end in; each member is filled in the file named
// beside it.
namespace zam::app {

class OtherWindowsAdapter : public window::OtherWindows {
public:
    void attachWindow(window::frmvelaud* w) override { window_ = w; }
    void showOptionsWindow() override;                  // settings_window_openers.cpp
    void showCurveColorWindow(int32_t mode) override;   // settings_window_openers.cpp
    void showAboutWindow() override;                    // settings_window_openers.cpp
    void sendSelectedAudiogramToAnalyzer(int32_t ear, int16_t curve) override; // analyzer_send_windows.cpp
    void sendAllAudiogramsToAnalyzer() override; // analyzer_send_windows.cpp
    void showTargetWindow() override;                   // realear_window_openers.cpp
    void StartRECDtest() override;                      // realear_window_openers.cpp
    void PrnOnePageReport() override;      // report_windows.cpp
    void PrnAudiogramReport() override;    // report_windows.cpp
    void PrnNumericDataReport() override;  // report_windows.cpp
    void PrnSpeechAudReport() override;    // report_windows.cpp
    void showPrintOptionsWindow(const std::string& statusText, const std::string& statusToolTip) override; // report_windows.cpp
    // The open test whose opened date the reports print (report_windows.cpp).
    class NoahSessionAdapter* noahSession = nullptr;
    Size commSetupWindowSize() override;                // settings_window_openers.cpp
    void showCommSetupWindow(int32_t left, int32_t top) override; // settings_window_openers.cpp

protected:
    window::frmvelaud* window_ = nullptr;
};

// The printers of the system, as the print system lists them.
class SystemPrinters : public window::PrinterQuery {
public:
    bool hasPrinter() override;
};

} // namespace zam::app
