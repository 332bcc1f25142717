/*
 * Brings the window in line with the tab just chosen: title, help context, graphs, focus and tool
 * buttons. Graphs are redrawn depending on the tab that was left, and leaving the first view also
 * gives up a connected audiometer of certain types. An exception ends the switch quietly with the
 * steps done so far in place.
 */
#include "window/view_switch.h"

#include "window/window_rules.h"

#include "host/module_flags.h"
#include "host/settings.h"
#include "link/exchange_lock.h"

namespace zam::window {

// A curve type other than 0 or 1 is set back to 0. Errors stay inside, so that a failure for one
// ear does not stop the other ear or the rest of switchView.
void refreshCurveTypeSelection(ViewHost& host, int32_t ear) {
    try {
        const int32_t e = ear == 0 ? 0 : 1;
        const int16_t type = host.currentCurveType(e);
        if (type != 0 && type != 1) host.selectCurveType(e, 0);
    } catch (...) {
    }
}

void switchView(ViewHost& host, int32_t view, int32_t previousTab) {
    // Before the double colon the compiler looks up only namespaces and types, so this is the
    // namespace host and not the parameter.
    if (host::moduleFlags.suppressControlEvents == -1) return;
    try {
        host.enableVisibleTabControls();
        host.setViewTitle(host.tabCaption(view));
        host.showOnlyTitleLabel(view);
        host.setHelpContext(helpContextOfView(view));
        switch (view) {
        case 0:
            if (previousTab != 0) {
                if (previousTab == 5 || previousTab == 6) {
                    host.drawAudiometerGraphs(0);
                    host.drawAudiometerGraphs(1);
                }
                host.focusFrequencyList(false, host.selectedEar());
            }
            host.setAnalyzerToolsVisible(false);
            break;
        case 1:
        case 2:
        case 3:
        case 4: host.setAnalyzerToolsVisible(false); break;
        case 5:
            refreshCurveTypeSelection(host, 1);
            refreshCurveTypeSelection(host, 0);
            if (previousTab != 5) {
                host.drawAudiometerGraphsMQ7(1);
                host.drawAudiometerGraphsMQ7(0);
                host.focusFrequencyList(true, host.selectedEar());
            }
            host.setAnalyzerToolsVisible(true);
            break;
        case 6:
            if (previousTab != 6) {
                host.drawAudiometerGraphsVORP(1);
                host.drawAudiometerGraphsVORP(0);
            }
            break;
        default: break;
        }
        if (view == 0) {
            host.setTalkForwardButtonsVisible(true);
        } else {
            host.setTalkForwardButtonsVisible(false);
            // The lock lasts to the end of this block, so it covers both the type test and the
            // release.
            link::ExchangeLock hold;
            const int16_t type = host::instrumentPorts.audiometerType;
            if (host::audiometerSettings.audiometerConnected && (type == 135 || type == 100 || type == 102))
                host.releaseAudiometer();
        }
    } catch (...) {
        // Ends without a message; the remaining steps are skipped.
    }
}

} // namespace zam::window
