#pragma once
// A script: steps that change a model while the module talks to it, so that a test (or a user
// trying the program) plays a hearing test pass by pass. A step fires after the module's n-th
// command of a chosen code since the step before (by default the model's state request), or
// once a time has passed since the step before; its change is made after that command's answer
// went out, so the next request sees it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/sim/models.h"
#include "korva/sim/simulator.h"

namespace korva::sim {

struct ScriptStep {
    uint16_t code = 0; // 0: the model's state request
    int count = 1;
    std::optional<std::chrono::milliseconds> after; // set: fires on time, not on commands
    using Change = std::function<void(Simulator&, Instrument&)>;
    Change change;
};

// Changes a step makes, for scripts built in code.
namespace change {
ScriptStep::Change registers(size_t first, std::vector<uint16_t> values); // registers first, first + 1, ...
ScriptStep::Change setBits(size_t index, uint16_t mask);
ScriptStep::Change clearBits(size_t index, uint16_t mask);
ScriptStep::Change taxState(std::function<void(TaxAudiometer::State&)> edit);
ScriptStep::Change fault(Fault fault);
ScriptStep::Change aimed(uint16_t code, AimedFault fault);
} // namespace change

class Script : public Simulator::Watcher, public std::enable_shared_from_this<Script> {
public:
    explicit Script(std::vector<ScriptStep> steps);

    // One step a line: "[after N [CODE] | wait MS] ACTION ARGS", numbers decimal or 0x hex, "#"
    // to the end of a line a comment. A line without "after" or "wait" fires after the next
    // state request. Actions: "set R V..." (registers R, R+1, ...), "bits R MASK", "clear R
    // MASK", "state V", "ready V", "errors V" (the TAX's 0x1006 word 0, 0x1007 word, 0x1008
    // error bits), "hangup", "silence CODE", "noanswer CODE". Throws std::invalid_argument
    // naming the line of the first fault.
    static std::vector<ScriptStep> parse(std::string_view text);

    // Plays on `sim` against `model`, from now.
    static std::shared_ptr<Script> play(Simulator& sim, std::shared_ptr<Instrument> model, std::vector<ScriptStep> steps);

    size_t stepsDone() const;
    bool waitForSteps(size_t count, std::chrono::milliseconds timeout) const;
    bool finished() const;

    void handled(Simulator& sim, const Command& command) override;
    void tick(Simulator& sim, std::chrono::steady_clock::time_point now) override;

private:
    void fire(Simulator& sim); // under m_

    mutable std::mutex m_;
    mutable std::condition_variable changed_;
    std::vector<ScriptStep> steps_;
    std::shared_ptr<Instrument> model_;
    size_t next_ = 0;
    int seen_ = 0;
    std::chrono::steady_clock::time_point since_{};
};

} // namespace korva::sim
