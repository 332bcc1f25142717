/*
 * Holds shared module state and a count of live CloseWait objects; work passed to whenReleased
 * runs at once or when the last of them is destroyed.
 */
#include "host/module_flags.h"
#include "host/settings.h"

#include <utility>
#include <vector>

namespace zam::host {

ModuleFlags moduleFlags;
InstrumentPorts instrumentPorts;

namespace {

int closeWaits = 0;
std::vector<std::function<void()>> afterCloseWaits;

} // namespace

CloseWait::CloseWait() { ++closeWaits; }

CloseWait::~CloseWait() {
    if (--closeWaits > 0) return;
    // The list is moved out first, because a callback may itself queue more work.
    auto waiting = std::move(afterCloseWaits);
    afterCloseWaits.clear();
    for (auto& then : waiting) then();
}

bool CloseWait::held() { return closeWaits > 0; }

void CloseWait::whenReleased(std::function<void()> then) {
    if (closeWaits > 0) afterCloseWaits.push_back(std::move(then));
    else then();
}

} // namespace zam::host
