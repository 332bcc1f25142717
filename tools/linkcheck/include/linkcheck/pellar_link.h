#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include <vostcom/pellar_regs.h>

namespace linkcheck {

// Tool error numbers (see errorName for their texts).
enum LinkError : uint16_t {
    errNone = 0,
    errReceiveError = 1,
    errReceiveOverrun = 2,
    errSendOverflow = 3,
    errSendOverrun = 4,
    errIllegalPacket = 5,
    errBadPacket = 6,
    errResponseError = 7,
    errCommandError = 8,
    errNoCommDriver = 9,
    errNoPoll = 10,
    errNoBios = 100,
    errNoHardware = 101,
    errNoInterrupt = 102,
    errBadCommDriver = 103,
    errBadCommConfig = 104,
    errNoBaudrate = 105,
    errPortNotWorking = 106,
};

// Driver-side state of the port under test.
struct LinkCheckState {
    uint16_t driverVersion = 0;  // version x 100, 0 until the port was opened
    uint16_t portIndex = 0;      // COM number - 1
    uint16_t rateSetting = 0;
    uint16_t noPollTicks = 0;
    uint16_t errorNumber = 0;
    uint16_t statusHigh = 0;
    uint16_t statusWord2 = 0;
    bool portOpen = false;
    bool idleAnswer = true;
    bool rateMarker = false;
    bool seekingRate = false;
    std::array<uint16_t, 4> statusRegs{};
    std::array<uint16_t, 4> counterRegs{};
    std::array<uint16_t, 256> commandWords{};
    std::array<uint16_t, 1025> responseWords{};
    TPellarRegs regs{};
};

inline uint16_t low16(intptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint8_t low8(intptr_t v) { return static_cast<uint8_t>(v & 0xFF); }

// The tool's operations on the register-block driver. Every call names the
// port under test in DX unless it says otherwise.
class PellarLink {
public:
    explicit PellarLink(CallPellarFn callPellar) : callPellar_(callPellar) {}

    LinkCheckState state;
    // Bound on every busy wait for a driver that stops answering.
    std::chrono::milliseconds waitLimit{15000};

    // One register call on the state's block; fields the call does not name are 0.
    const TPellarRegs& call(uint32_t ax, uint32_t cx = 0, intptr_t bx = 0);
    const TPellarRegs& call(const TPellarRegs& in);
    TPellarRegs request(uint32_t ax, uint32_t cx = 0, intptr_t bx = 0) const;

    bool OpenDriverPort(unsigned comNumber);
    void CloseDriverPort();
    uint8_t ReadDriverStatus();
    bool ReadIdleAnswerFlag();
    uint16_t ReadDriverTicks();
    bool CheckNoPoll();
    void WaitBaudSeekTick();
    bool CheckReady();
    void WaitReady();
    void WaitPollCycle();
    void ClearResponseReady();
    bool PokeCommand();
    bool PeekResponse();
    bool CheckEcho();
    bool TransferPacket();

    // Banner of the driver read with 0xFFFE into buffer; returns the returned DX.
    uint16_t ReadBanner(std::string& banner);

private:
    CallPellarFn callPellar_;
    std::array<uint8_t, 256> bannerBuffer_{};
};

std::string ErrorName(uint32_t number);
std::string StatusBitText(const LinkCheckState& state);

} // namespace linkcheck
