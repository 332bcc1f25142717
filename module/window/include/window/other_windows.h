#pragma once
#include <cstdint>
#include <string>

// The other windows and reports that the main window's commands open, which live in the
// libraries above or beside the window: the options, curve-colour, About, target and print
// options windows, the report drivers, the communication setup window, the RECD measurement
// and the sends to the analyzer. The app wires the implementation (app::OtherWindowsAdapter).
namespace zam::window {

class frmvelaud;

class OtherWindows {
public:
    virtual ~OtherWindows() = default;
    // The loaded window, once its pages exist (its grids, its Unload); a later load hands the
    // new one.
    virtual void attachWindow(frmvelaud*) {}
    // AudOptionsForm, modal.
    virtual void showOptionsWindow() = 0;
    // SetCurveColorForm with mode 17 (right ear) or 18 (left ear), then CrvColor modally.
    virtual void showCurveColorWindow(int32_t mode) = 0;
    // AboutFrm, modal.
    virtual void showAboutWindow() = 0;
    // TargetForm, modal.
    virtual void showTargetWindow() = 0;
    // Measures the RECD through the analyzer into the RECD boxes.
    virtual void StartRECDtest() = 0;
    // The report drivers.
    virtual void PrnOnePageReport() = 0;
    virtual void PrnAudiogramReport() = 0;
    virtual void PrnNumericDataReport() = 0;
    virtual void PrnSpeechAudReport() = 0;
    // PrnOptFrm, not modal, with panel 1 of its status bar set from the main window's.
    virtual void showPrintOptionsWindow(const std::string& statusText, const std::string& statusToolTip) = 0;
    // The size of Ecomset in twips, and showing it modally with its top left corner there.
    struct Size {
        int32_t width = 0;
        int32_t height = 0;
    };
    virtual Size commSetupWindowSize() = 0;
    virtual void showCommSetupWindow(int32_t left, int32_t top) = 0;
    // The sends to the analyzer: the curve chosen on a curve-type box (sendCurveSelection: the
    // ear, and 0 AC, 1 UCL, 2 BC), and all audiograms.
    virtual void sendSelectedAudiogramToAnalyzer(int32_t ear, int16_t curve) = 0;
    virtual void sendAllAudiogramsToAnalyzer() = 0;
};

// Whether the system has a printer (the printer collection is not empty).
class PrinterQuery {
public:
    virtual ~PrinterQuery() = default;
    virtual bool hasPrinter() = 0;
};

// What a window given none of them uses: nothing opens, no printer.
class NoOtherWindows : public OtherWindows {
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
class NoPrinters : public PrinterQuery {
public:
    bool hasPrinter() override { return false; }
};

} // namespace zam::window
