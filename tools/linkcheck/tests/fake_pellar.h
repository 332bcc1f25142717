#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <vostcom/pellar_regs.h>

namespace linkcheck::testing {

// A scripted register-block driver that answers as the Pellar32 build does,
// with a scripted instrument behind each open port. One instance at a time.
class FakePellar {
public:
    FakePellar();
    ~FakePellar();
    FakePellar(const FakePellar&) = delete;
    FakePellar& operator=(const FakePellar&) = delete;

    static void Call(TPellarRegs* regs);
    CallPellarFn fn() const { return &Call; }

    // Driver identity.
    uint8_t presenceCode = 96;  // 0x60
    uint16_t presenceDX = 0xFFFF;
    uint16_t bannerVersion = 610;
    std::string banner = "PELLAR V6.10 driver as of 04/25/2011\r\n(c) Korva";

    // Ports and instrument.
    std::set<int> missingPorts;     // opening these fails
    bool linkRuns = true;           // AH 3 and AH 1 answer (else AX = -1)
    bool instrumentPolls = true;
    std::vector<uint16_t> identifyData = {620, 0x1234, 0x0001, 0x5678, 0x0002, 100};
    // Response code for a command in a cycle; default echoes the command.
    std::function<uint16_t(uint16_t command, int cycle)> responseCode;
    // Control bit 5 (rate search) in a cycle.
    std::function<bool(int cycle)> seeking;
    // Extra status bits the send call (0xFF15) reports.
    uint16_t sendRefusal = 0;
    // Called when a packet cycle begins (the tick counter is restarted).
    std::function<void(int cycle)> onCycle;

    // What the tool did.
    int cycle = 0;
    std::vector<TPellarRegs> calls;  // inputs, in order
    std::vector<std::vector<uint16_t>> commandsSent;
    std::map<int, int> opens;        // port -> successful opens
    std::set<int> openPorts() const;

    uint16_t status(int port) const { return ports_.at(port).status; }

private:
    struct Port {
        bool running = false;
        int mode = 0;
        uint16_t status = 0x00A0;
        uint16_t control = 0;
        uint16_t ticks = 0;
        uint16_t tickMs = 55;
        uint16_t noPollTicks = 100;
        uint16_t noPollCountdown = 100;
        uint16_t responseTicks = 100;
        uint16_t charTicks = 100;
        uint8_t pollFlags = 0;
        uint32_t baud = 9600;
        bool pending = false;
        int progress = 0;
        std::array<uint16_t, 2100> cmd{};
        std::array<uint16_t, 2100> rsp{};
    };

    void handle(TPellarRegs& r);
    void extended(Port& p, int portIndex, TPellarRegs& r);
    void step(Port& p);
    void answer(Port& p, TPellarRegs& r) const;
    void copyBanner(TPellarRegs& r) const;

    std::map<int, Port> ports_;
};

} // namespace linkcheck::testing
