// The settings windows behind the main window's commands.
#include "app/later_windows.h"
#include "app/settings_windows.h"

#include "host/error_report.h"
#include "window/frmvelaud.h"

namespace zam::app {

// Opens the options, curve-colour and About windows as modal dialogs on the stack, gone once
// exec() returns. The first two work on the main window and do nothing while it is null.
void showAboutFrm(QWidget* parent) {
    AboutFrm about(parent);
    about.exec();
}

void LaterWindowsStandIn::showOptionsWindow() {
    if (!window_) return;
    AudOptionsForm form(*window_, window_);
    form.Form_Load();
    form.exec();
}

void LaterWindowsStandIn::showCurveColorWindow(int32_t mode) {
    if (!window_) return;
    CrvColor form(*window_, mode, window_);
    form.exec();
}

void LaterWindowsStandIn::showAboutWindow() { showAboutFrm(window_); }

} // namespace zam::app
