// The real-ear windows and measurement behind the main window's commands.
#include "app/later_windows.h"

#include "realear/recd.h"
#include "realear/target_form.h"
#include "window/entry_views.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"

namespace zam::app {

// The form is a local object and ends with this call, after exec() returns; the grids and graphics
// it borrows stay the window's.
void LaterWindowsAdapter::showTargetWindow() {
    if (!window_) return;
    realear::TargetForm form(window_->grids(), window_->graphsPanel().graphics(), window_);
    form.exec();
}

// The ear is the one selected at the start, and the callback redraws the curve data through the
// window's own entry views.
void LaterWindowsAdapter::StartRECDtest() {
    if (!window_) return;
    window::EntryViews& e = window_->entry();
    realear::StartRECDtest(e.realEar, e.ear.selectedEar, [&e] { e.recd.displayAudiometricCurveData(); });
}

} // namespace zam::app
