#pragma once
#include <cstdint>

// What the main window calls of the instrument link. The app wires an adapter over the link
// library (app::InstrumentLink).
namespace zam::window {

class LinkSeam {
public:
    virtual ~LinkSeam() = default;
    // True when an audiometer of type 100, 102, 108 or 135 answers (sets audiometerType and
    // audiometerConnected); any failure gives false.
    virtual bool isAudiometerConnected() = 0;
    // Takes the TAX or VORP audiometer out of computer control.
    virtual void releaseAudiometer() = 0;
    // Clears the client identification marks of the VORP register block.
    virtual void clearVORPClientInfo() = 0;
    // Sends the client's name and number to the VORP's register block.
    virtual void sendClientInfoToVORP() {}
    // Closes the serial port of the index; the link result code (0 success).
    virtual int16_t closeInstrumentPort(int16_t port) = 0;
    // The TAX and VORP panel sections of the settings file.
    virtual void getAUDControlPanelFromRegistery() = 0;
    virtual void setAUDControlPanelToRegistery() = 0;
    virtual void getAUDControlPanelFromRegisteryVORP() = 0;
    virtual void setAUDControlPanelToRegisteryVORP() = 0;

    // The TAX panel's input-source code of a channel (0 rightInputSource, 1 leftInputSource);
    // by default 1 (a tone).
    virtual int32_t inputSource(int32_t /*channel*/) { return 1; }
};

} // namespace zam::window
