#include "window/frmvelaud.h"

#include "window/entry_views.h"

// Procedures that the window's load, captions and resize call and that the speech entry, the
// views and the layout fill in; until then they do nothing.
namespace zam::window {

void frmvelaud::fillSpeechAmplitudeCombo() { entry_->speechRules.fillSpeechAmplitudeCombo(); }

void frmvelaud::updateCurrentEarLabels(int32_t ear) { seams_.listening.updateCurrentEarLabels(ear); }

} // namespace zam::window
