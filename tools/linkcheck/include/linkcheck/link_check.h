#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "linkcheck/console.h"
#include "linkcheck/pellar_link.h"
#include "linkcheck/run_state.h"
#include "linkcheck/screen.h"

namespace linkcheck {

// The link-check sequence: four test steps on the chosen port, then packet
// cycles until the link is declared operational, with keys that change the
// port, restart the test or quit. The driver must already be bound.
class LinkCheck {
public:
    LinkCheck(Console& console, CallPellarFn callPellar)
        : link_(callPellar), screen_(console, link_, run_) {}

    // Runs until a quit key; the result is the exit code (0).
    int RunLinkCheck(const std::vector<std::string>& args);

    const RunState& run() const { return run_; }
    const PellarLink& link() const { return link_; }
    const Screen& screen() const { return screen_; }

    void TestRun();
    void Cycle();
    void ReleaseFirstPorts();
    bool TestPortHardware();
    bool TestPortOperation();
    bool TestDriverPresence();
    bool TestDriverOperation();
    void UpdateDriverInfo();
    void TestPacketRound();
    void ShowErrorExplanation(bool fromCycles);
    void LinkCheckExitProc();

private:
    void readKeys();
    bool driverReportsDeviceGone() const;
    void clearDriverInfo();
    void explainStep(uint32_t error, const std::string& message, std::initializer_list<const char*> lines);

    RunState run_;
    uint16_t retryCycles_ = 0;
    PellarLink link_;
    Screen screen_;
};

// The notice line shown right of the information box, on row 2.
extern const char* const bannerNotice;

} // namespace linkcheck
