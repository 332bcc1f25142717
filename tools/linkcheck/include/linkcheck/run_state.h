#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace linkcheck {

// The tool's run state for the port under test.
struct RunState {
    uint16_t comNumber = 1;
    char comDigit = '1';
    bool quitRequested = false;
    bool restartRequested = false;
    bool irqKeyPending = false;
    uint32_t currentError = 0;
    bool driverOk = false;
    uint16_t cycleCount = 0;
    uint16_t seekCount = 0;
    uint16_t failCount = 0;
    uint16_t lastShownError = 0;
    bool noSound = false;
    bool testComplete = false;
    bool testFinished = false;
    uint16_t instrumentType = 0xFFFF;
    uint16_t instrumentVersion = 0;
    uint32_t identityS = 0;
    uint32_t identityC = 0;
    // This run has shown its outcome: the success line, or an error with its explanation.
    bool resultShown = false;
    // The driver reported the device gone (I/O error status): runs open the
    // port afresh until one finds the instrument again.
    bool deviceGone = false;

    // Driver information.
    uint8_t driverLevel = 0;
    uint16_t speedDivisor = 0;
    std::string versionText;
    std::string dateText;
    std::string bannerText;
};

struct CommandLine {
    uint16_t comNumber = 1;
    bool idleAnswer = true;
    bool noSound = false;
};

// Arguments without the program name. Each is judged by its first character;
// they are taken from the last to the first, so the first occurrence wins.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// One key of the packet cycles (already in its one-character form).
void ApplyKey(int key, RunState& run);

} // namespace linkcheck
