// The real-ear windows and measurement behind the main window's commands.
#include "app/other_windows.h"

#include "realear/recd.h"
#include "realear/target_form.h"
#include "window/entry_views.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"

namespace zam::app {

// exec() holds this call until the form closes, so the grids and graphics lent to it must stay
// valid until then.
void OtherWindowsAdapter::showTargetWindow() {
    if (!window_) return;
    realear::TargetForm form(window_->grids(), window_->graphsPanel().graphics(), window_);
    form.exec();
}

// The callback holds a reference to the window's entry views, so they must last as long as the
// test may call it.
void OtherWindowsAdapter::StartRECDtest() {
    if (!window_) return;
    window::EntryViews& e = window_->entry();
    realear::StartRECDtest(e.realEar, e.ear.selectedEar, [&e] { e.recd.displayAudiometricCurveData(); });
}

} // namespace zam::app
