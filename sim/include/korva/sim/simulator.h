#pragma once
// The instrument's side of the VIPP link over a pseudo-terminal: it polls,
// answers commands through a handler table, paces its bytes at its own baud,
// garbles what it sends while the driver's line settings differ from that baud,
// and plays faults on request. Tests and the demo use it as the instrument.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vostcom/vipp_frame.hpp"

namespace korva::sim {

// Check word of the frames: the complemented word sum, or CRC-16/ARC.
using Mode = vipp::CheckMode;

// A command frame as it arrived with a good check word.
struct Command {
    uint16_t code = 0;
    std::vector<uint16_t> data;
    Mode mode = Mode::Checksum; // the check word the frame carried
    // For timing an exchange: when the last byte was in (with pacing, after its
    // wire time), when the poll before it had gone out, and when the answer's
    // last byte was handed to the line (unset while none has gone).
    std::chrono::steady_clock::time_point receivedAt{};
    std::chrono::steady_clock::time_point lastPollAt{};
    std::chrono::steady_clock::time_point answeredAt{};
};

// A response to send: the response code (normally the command's code) and data.
struct Reply {
    uint16_t code = 0;
    std::vector<uint16_t> data;
};

// Answers one command; no value leaves the command unanswered. Runs on the
// simulator's thread: what it shares with a test needs its own lock.
using Handler = std::function<std::optional<Reply>(const Command&)>;

// What the identification command 28 reports: data words 0 version, 1-2 and
// 3-4 the two identity numbers (low half first), 5 machine type, 7 sub-model.
struct Identity {
    uint16_t version = 1;
    uint32_t identityS = 0;
    uint32_t identityC = 0;
    uint16_t machineType = 100;
    uint16_t subModel = 0;
};

struct Config {
    int portIndex = 0;                    // 0-based: index 2 is linked as COM3
    std::filesystem::path deviceDir{};    // folder of the COM link
    Mode mode = Mode::Checksum;
    int baud = 9600;                      // the instrument's own rate
    std::chrono::milliseconds pollInterval{50};
    bool pacing = true;                   // bytes take their wire time
    bool ackPollAfterSync = true;         // FA FF 00 00 05 00 after a sync (checksum mode)
    bool silent = false;                  // no polls, no answers
    Identity identity{};
    // A running simulator's link to its port is kept unless this is set: then
    // the new one takes the port over. Anything but a symbolic link is never replaced.
    bool takeOver = false;
};

// Faults, each spent on the next command answered (queued in order).
enum class Fault {
    Nak,          // answer 0xFFFB
    Illegal,      // answer 0xFFFA
    BadCheckWord, // the response's check word is wrong
    LostByte,     // one byte in the middle of the response never leaves
    PollInPlace,  // a poll, then the response
    TwoPolls,     // two polls and no response, then polls as usual
    TooLongCount, // the count word claims tooLongCount() data words
    Truncated,    // only code and count go out, then the quiet time
    NoResponse,   // nothing at all, then the quiet time
    HangUp,       // the device goes away instead of answering
};

// Faults aimed at one command code, each spent on the next command of that
// code; other commands are answered as usual (and spend the queued faults).
enum class AimedFault {
    NoAnswer, // nothing at all, then the quiet time
    Refused,  // answer 0xFFFA
    Nak,      // answer 0xFFFB
    Silence,  // no answer, and neither polls nor answers from then on (setSilent)
};

class Simulator {
public:
    // Opens the pty, links it as COM<portIndex+1> in deviceDir and starts polling.
    // Throws when that name is not a symbolic link, or is the link of a running
    // simulator and takeOver is not set; the name is left as it was.
    explicit Simulator(Config config);
    // Stops the thread and removes the link.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    int portIndex() const;
    int comNumber() const { return portIndex() + 1; }
    std::filesystem::path devicePath() const;

    void setMode(Mode mode);
    Mode mode() const;
    void setBaud(int baud);
    int baud() const;
    // The baud the driver set the line to (0 when unreadable or hung up).
    int lineBaud() const;
    void setPollInterval(std::chrono::milliseconds interval);
    void setPacing(bool on);
    void setAckPollAfterSync(bool on);
    void setIdentity(const Identity& identity);
    Identity identity() const;

    // The handler table. Built in: 28 identification, 33 echo, and the sync
    // command 32767 in CRC mode (answered with its own code). Unknown codes get 0xFFFA.
    void setHandler(uint16_t code, Handler handler);
    void removeHandler(uint16_t code);

    void addFault(Fault fault, int times = 1);
    void aimFault(uint16_t code, AimedFault fault, int times = 1);
    void clearFaults(); // the queued and the aimed ones
    // The count that Fault::TooLongCount claims (default 0xFFFF).
    void setTooLongCount(uint16_t count);
    // How long the instrument stays quiet after leaving a command unanswered
    // (Truncated, NoResponse, a handler returning nothing), so the driver's
    // timeout runs out before the next poll. Default 3000 ms.
    void setQuietTime(std::chrono::milliseconds quiet);
    // Bytes sent just before the next poll.
    void injectNoise(std::vector<uint8_t> bytes);
    // No polls and no answers while on.
    void setSilent(bool on);
    bool silent() const;
    // No polls and no answers for `duration` from now (an instrument busy on its
    // own, such as levelling); a reply being sent still goes out first.
    void silenceFor(std::chrono::milliseconds duration);
    // The simulator's thread stops after the first byte of its next send until `until`, as a
    // thread of a loaded machine is held up; the bytes whose wire time is over then go at once.
    void stallNextSend(std::chrono::steady_clock::time_point until);
    // The device goes away: the link is removed and the pty closed for good.
    // From a handler it takes effect once the handler returns.
    void hangUp();
    bool hungUp() const;

    // A gate holds the answer to every command of `code` from when it arrives until the gate
    // opens again (polls wait with it, as an instrument busy with that answer sends nothing).
    void closeGate(uint16_t code);
    void openGate(uint16_t code);
    // Whether a command of `code` waits at the closed gate, waiting at most `timeout`.
    bool waitAtGate(uint16_t code, std::chrono::milliseconds timeout) const;

    // Told of each command once it has been answered (or left unanswered), and called on the
    // simulator's thread between its steps; a script plays its steps through it.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        virtual void handled(Simulator& sim, const Command& command) = 0;
        virtual void tick(Simulator& sim, std::chrono::steady_clock::time_point now) = 0;
    };
    void setWatcher(std::shared_ptr<Watcher> watcher);

    // The log of commands received (idle packets and sync commands included).
    std::vector<Command> commands() const;
    void clearCommands();
    // The first logged command with this code, waiting at most `timeout`.
    std::optional<Command> waitForCommand(uint16_t code, std::chrono::milliseconds timeout) const;
    // Whether at least `count` commands are logged within `timeout`.
    bool waitForCommands(size_t count, std::chrono::milliseconds timeout) const;

    uint64_t pollsSent() const;
    bool waitForPolls(uint64_t count, std::chrono::milliseconds timeout) const;
    uint64_t badFrames() const;     // frames with a wrong check word or cut short
    uint64_t garbledBytes() const;  // bytes sent or dropped while the bauds differed

    struct State; // shared with the thread

private:
    std::unique_ptr<State> state_;
};

} // namespace korva::sim
