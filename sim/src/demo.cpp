// korva-demo: a simulated audiometer on a pty and a few exchanges with it
// through the serial link library's port API, printed as they happen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "korva/sim/simulator.h"
#include "vostcom/vostcom.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* resultName(int32_t r) {
    switch (r) {
    case VOSTCOM_OK: return "ok";
    case VOSTCOM_NOT_YET: return "not yet";
    case VOSTCOM_NOT_OPEN: return "port not open";
    case VOSTCOM_NO_POLL: return "no poll from the instrument";
    case VOSTCOM_NO_RESPONSE: return "no response";
    case VOSTCOM_RECEIVE_FAILURE: return "receive failure";
    case VOSTCOM_NAK: return "refused (NAK)";
    case VOSTCOM_ILLEGAL_COMMAND: return "illegal command";
    case VOSTCOM_POLL_AS_RESPONSE: return "a poll in place of the response";
    case VOSTCOM_OTHER_RESPONSE: return "answer to another command";
    default: return "failure";
    }
}

// Shows each word as unsigned, so a stored -1 prints as 65535. With n of zero the result is empty
// and w is not read.
std::string words(const int16_t* w, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(static_cast<uint16_t>(w[i]));
    return s;
}

// Asks until the answer is no longer "not yet", for at most 10 s.
template <class F>
int32_t untilDone(F call) {
    // The call comes before the clock test, so it is made at least once even if time is short.
    // When the time runs out the result is still VOSTCOM_NOT_YET, which exchange() reports like a
    // failure.
    auto end = Clock::now() + std::chrono::seconds(10);
    int32_t r;
    while ((r = call()) == VOSTCOM_NOT_YET && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r;
}

// One command and its response; prints both and returns the result code.
int32_t exchange(int port, const char* what, uint16_t code, std::vector<uint16_t> data, std::vector<int16_t>* reply = nullptr) {
    // A record is the code, the count of data words, then the data: the echo of 1, 2, 3 goes out
    // as 33, 3, 1, 2, 3.
    std::vector<int16_t> cmd{static_cast<int16_t>(code), static_cast<int16_t>(data.size())};
    for (uint16_t w : data) cmd.push_back(static_cast<int16_t>(w));
    std::printf("  -> %-24s command %u [%s]\n", what, code, words(cmd.data() + 2, static_cast<int>(data.size())).c_str());
    auto start = Clock::now();
    // Every later step runs only while r is still VOSTCOM_OK, so the code printed and returned is
    // that of the first step that failed.
    int32_t r = untilDone([&] { return SendReady(port, nullptr); });
    if (r == VOSTCOM_OK) r = SendCmdArray(port, cmd.data());
    if (r == VOSTCOM_OK) r = untilDone([&] { return RspReady(port); });
    std::vector<int16_t> rsp(VOSTCOM_RECORD_WORDS, 0);
    if (r == VOSTCOM_OK) r = GetRspArray(port, rsp.data());
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (r == VOSTCOM_OK) {
        // The response has the layout of the command: code at 0, count at 1, data from 2 on.
        int n = rsp[1];
        std::printf("  <- %-24s code %u [%s]  (%lld ms)\n", "", static_cast<uint16_t>(rsp[0]), words(rsp.data() + 2, n).c_str(),
                    static_cast<long long>(ms));
        // Filled only on success; after a failure the caller's vector keeps what it had.
        if (reply) reply->assign(rsp.begin() + 2, rsp.begin() + 2 + n);
    } else {
        std::printf("  <- %-24s %d: %s  (%lld ms)\n", "", r, resultName(r), static_cast<long long>(ms));
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    bool crc = argc > 1 && std::strcmp(argv[1], "--crc") == 0;
    if (argc > 1 && !crc) {
        std::fprintf(stderr, "usage: korva-demo [--crc]\n");
        return 2;
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/korva-demo-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("korva-demo: mkdtemp");
        return 1;
    }
    // The simulator gets this folder as deviceDir and the environment variable names the same one,
    // replacing any value it had.
    const std::filesystem::path dir = pattern;
    ::setenv("VOSTCOM_DEVICE_DIR", dir.c_str(), 1);
    // The block below ends the simulator's life before the folder is deleted: its destructor stops
    // the thread and removes the link first.
    int status = 0;
    {
        const int port = 0; // COM1
        korva::sim::Simulator sim({.portIndex = port,
                                   .deviceDir = dir,
                                   .mode = crc ? korva::sim::Mode::Crc : korva::sim::Mode::Checksum,
                                   .identity = {.version = 3, .identityS = 0x00012345, .identityC = 0x00000042, .machineType = 102}});
        std::printf("Simulated KORVA audiometer on COM%d (%s): %s mode, 9600 baud, a poll every 50 ms\n", sim.comNumber(),
                    sim.devicePath().c_str(), crc ? "CRC" : "checksum");

        // The check word chosen here has to match the simulator's mode above, so both come from
        // the same crc flag.
        int32_t r = OpenPort(port, (crc ? VOSTCOM_CRC_MODE : 0) | VOSTCOM_WAIT_FOR_POLL, 9600, nullptr);
        std::printf("OpenPort(COM%d, 9600 baud): %d %s\n", sim.comNumber(), r, resultName(r));
        if (r != VOSTCOM_OK) {
            status = 1;
        } else {
            std::vector<int16_t> id;
            if (exchange(port, "echo", 33, {1, 2, 3}) != VOSTCOM_OK) status = 1;
            // Words 0 and 5 are read below, so a reply shorter than six words counts as a failure.
            if (exchange(port, "identify", 28, {}, &id) == VOSTCOM_OK && id.size() >= 6) {
                std::printf("     instrument: machine type %d, version %d\n", id[5], id[0]);
            } else {
                status = 1;
            }
            // Queued before the exchange, because a fault is spent on the next command answered.
            // Two NAKs mean the echo succeeds on its third sending.
            sim.addFault(korva::sim::Fault::Nak, 2);
            std::printf("  (the instrument refuses the next command twice; the driver sends it again)\n");
            if (exchange(port, "echo after two NAKs", 33, {7}) != VOSTCOM_OK) status = 1;
            // No handler is set for this code, so the simulator answers 0xFFFA. Here the
            // illegal-command result is the expected one and anything else fails the demo.
            if (exchange(port, "unknown command", 0x0BAD, {}) != VOSTCOM_ILLEGAL_COMMAND) status = 1;
            std::printf("ClosePort(COM%d): %d\n", sim.comNumber(), ClosePort(port));
        }
        // The log also holds repeats, idle packets and sync commands, so the number can exceed the
        // four exchanges above.
        std::printf("The instrument received %zu commands.\n", sim.commands().size());
    }
    std::error_code ec;
    // The error_code form does not throw, and a folder that stays behind does not change the exit
    // status.
    std::filesystem::remove_all(dir, ec);
    return status;
}
