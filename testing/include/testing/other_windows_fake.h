/*
 * Turns each request to open a window, print or send an audiogram into one string on a shared
 * list, so a test can compare what was asked, in what order and with which arguments, while
 * nothing opens or prints. The two queries, for a size and for a printer, leave no entry and
 * answer from public fields that the test may change.
 */
#pragma once
// A recording fake of the windows that the main window's commands end in, and a printer double.
#include "window/other_windows.h"

#include <string>
#include <vector>

namespace zam::testing {

class RecordingOtherWindows : public window::OtherWindows {
public:
    // Grows in call order and is not cleared here; a test checking in stages must clear it between
    // them.
    std::vector<std::string> calls;
    Size setupSize{6000, 4500};

    void showOptionsWindow() override { calls.push_back("showOptionsWindow"); }
    void showCurveColorWindow(int32_t mode) override { calls.push_back("showCurveColorWindow " + std::to_string(mode)); }
    void showAboutWindow() override { calls.push_back("showAboutWindow"); }
    void showTargetWindow() override { calls.push_back("showTargetWindow"); }
    void StartRECDtest() override { calls.push_back("StartRECDtest"); }
    void PrnOnePageReport() override { calls.push_back("PrnOnePageReport"); }
    void PrnAudiogramReport() override { calls.push_back("PrnAudiogramReport"); }
    void PrnNumericDataReport() override { calls.push_back("PrnNumericDataReport"); }
    void PrnSpeechAudReport() override { calls.push_back("PrnSpeechAudReport"); }
    // Text "A" with tip "B" records "showPrintOptionsWindow A|B"; a bar inside either is not
    // escaped.
    void showPrintOptionsWindow(const std::string& text, const std::string& tip) override {
        calls.push_back("showPrintOptionsWindow " + text + "|" + tip);
    }
    Size commSetupWindowSize() override { return setupSize; }
    void showCommSetupWindow(int32_t left, int32_t top) override {
        calls.push_back("showCommSetupWindow " + std::to_string(left) + "," + std::to_string(top));
    }
    // Ear 1 with curve 3 ends in "1 3".
    void sendSelectedAudiogramToAnalyzer(int32_t ear, int16_t curve) override {
        calls.push_back("sendSelectedAudiogramToAnalyzer " + std::to_string(ear) + " " + std::to_string(curve));
    }
    void sendAllAudiogramsToAnalyzer() override { calls.push_back("sendAllAudiogramsToAnalyzer"); }
};

class FakePrinters : public window::PrinterQuery {
public:
    // Read afresh at each query, so a change takes effect at the next one.
    bool present = true;
    bool hasPrinter() override { return present; }
};

} // namespace zam::testing
