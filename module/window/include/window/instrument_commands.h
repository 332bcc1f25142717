#pragma once
#include <cstdint>

// The main window's instrument commands over the instrument link: the connection checks of
// the audiometer and the analyzer and AudComCont1. Each leaves the pointer stack as it found it.
namespace zam::window {

// What the checks ask of the window.
class InstrumentCommandHost {
public:
    virtual ~InstrumentCommandHost() = default;
    // Lets pending window messages run once.
    virtual void doEvents() = 0;
    // Sends the client's name and number to the VORP.
    virtual void sendClientInfoToVORP() = 0;
    virtual void selectTab(int16_t tab) = 0;
};

// Opens the configured audiometer port and identifies what answers (or searches the ports
// when automatic search is on); a VORP gets the client and view 6, a TAX view 0.
void checkAudiometerConnection(InstrumentCommandHost& host);
// The same for the analyzer port.
void DSLCheckAnalyzer(InstrumentCommandHost& host);
// Identifies the instrument on the audiometer port itself; reports in "Serial Communication".
void AudComCont1();

} // namespace zam::window
