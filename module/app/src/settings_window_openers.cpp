// The settings windows behind the main window's commands.
#include "app/comm_setup_form.h"
#include "app/other_windows.h"
#include "app/settings_windows.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "window/frmvelaud.h"

namespace zam::app {

void showAboutFrm(QWidget* parent) {
    AboutFrm about(parent);
    about.exec();
}

void OtherWindowsAdapter::showOptionsWindow() {
    if (!window_) return;
    AudOptionsForm form(*window_, window_);
    // Form_Load fills the controls and clears the changed flag, so it has to run before exec()
    // shows the window.
    form.Form_Load();
    form.exec();
}

void OtherWindowsAdapter::showCurveColorWindow(int32_t mode) {
    if (!window_) return;
    CrvColor form(*window_, mode, window_);
    form.exec();
}

void OtherWindowsAdapter::showAboutWindow() { showAboutFrm(window_); }

window::OtherWindows::Size OtherWindowsAdapter::commSetupWindowSize() {
    // Measured on a form that is built, filled and laid out but never shown. The result is in
    // twips: at 96 dpi a pixel is 15 twips, so 400 pixels give 6000.
    Ecomset setup(window_);
    setup.SerialPortsLoad();
    setup.adjustSize();
    const double dpi = setup.logicalDpiX();
    return {host::pixelsToTwips(setup.width(), dpi), host::pixelsToTwips(setup.height(), dpi)};
}

void OtherWindowsAdapter::showCommSetupWindow(int32_t left, int32_t top) {
    Ecomset setup(window_, window_);
    setup.SerialPortsLoad();
    // The position arrives in twips, the unit commSetupWindowSize() answers in, and move() takes
    // pixels.
    const double dpi = setup.logicalDpiX();
    setup.move(host::twipsToPixels(left, dpi), host::twipsToPixels(top, dpi));
    setup.exec();
}

} // namespace zam::app
