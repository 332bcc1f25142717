// The main window's "Send Curves" items: the loaded window's curves go to the analyzer.
#include "app/other_windows.h"

#include "listening/analyzer_send.h"
#include "window/frmvelaud.h"

#include <QPointer>
#include <QTimer>

namespace zam::app {

namespace {

listening::AnalyzerSendTarget sendTarget(window::frmvelaud& w) {
    // Cancel in "Communication Error" unloads the window, but only once the menu handler that
    // started the send has returned: the handler's window must outlive it.
    return {w.grids(), [pw = QPointer<window::frmvelaud>(&w)] {
                QTimer::singleShot(0, pw, [pw] {
                    if (pw) pw->Unload();
                });
            }};
}

} // namespace

void OtherWindowsAdapter::sendSelectedAudiogramToAnalyzer(int32_t ear, int16_t curve) {
    if (window_) listening::sendAudiogramToAnalyzer(sendTarget(*window_), ear, curve);
}

void OtherWindowsAdapter::sendAllAudiogramsToAnalyzer() {
    if (window_) listening::sendAllAudiogramsToAnalyzer(sendTarget(*window_));
}

} // namespace zam::app
