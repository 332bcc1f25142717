#pragma once
#include "window/later_windows.h"

// The windows that the main window's commands end in and that are not built yet: each member
// does nothing (the setup window has no size). The issues that build those windows fill them.
namespace zam::app {

class LaterWindowsStandIn : public window::LaterWindows {
public:
    void showOptionsWindow() override {}
    void showCurveColorWindow(int32_t) override {}
    void showAboutWindow() override {}
    void showTargetWindow() override {}
    void StartRECDtest() override {}
    void PrnOnePageReport() override {}
    void PrnAudiogramReport() override {}
    void PrnNumericDataReport() override {}
    void PrnSpeechAudReport() override {}
    void showPrintOptionsWindow(const std::string&, const std::string&) override {}
    Size commSetupWindowSize() override { return {}; }
    void showCommSetupWindow(int32_t, int32_t) override {}
    void sendSelectedAudiogramToAnalyzer(int32_t, int16_t) override {}
    void sendAllAudiogramsToAnalyzer() override {}
};

// The printers of the system, as the print system lists them.
class SystemPrinters : public window::PrinterQuery {
public:
    bool hasPrinter() override;
};

} // namespace zam::app
