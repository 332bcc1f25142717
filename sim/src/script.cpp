/*
 * Plays a list of steps against a running simulator, each changing the instrument or its faults
 * after a number of commands or a stretch of time. Text is parsed into steps whose actions are
 * closures, and play hands them to the simulator as its watcher. From then on the simulator's
 * thread drives them through tick and handled, which fire the step at next_ and move on, so steps
 * run strictly in order. The progress is guarded by m_, which other threads take to read it or
 * wait for it.
 */
#include "korva/sim/script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace korva::sim {

namespace {

RegisterBank& bankOf(Instrument& model) {
    if (auto* tax = dynamic_cast<TaxAudiometer*>(&model)) return tax->registers();
    if (auto* vorp = dynamic_cast<VorpAudiometer*>(&model)) return vorp->registers();
    throw std::invalid_argument("the model has no registers");
}

TaxAudiometer& taxOf(Instrument& model) {
    if (auto* tax = dynamic_cast<TaxAudiometer*>(&model)) return *tax;
    throw std::invalid_argument("the model has no TAX state");
}

} // namespace

namespace change {

ScriptStep::Change registers(size_t first, std::vector<uint16_t> values) {
    return [first, values](Simulator&, Instrument& m) {
        auto& bank = bankOf(m);
        for (size_t i = 0; i < values.size(); ++i) bank.set(first + i, values[i]);
    };
}

ScriptStep::Change setBits(size_t index, uint16_t mask) {
    return [index, mask](Simulator&, Instrument& m) { bankOf(m).setBits(index, mask); };
}

ScriptStep::Change clearBits(size_t index, uint16_t mask) {
    return [index, mask](Simulator&, Instrument& m) { bankOf(m).clearBits(index, mask); };
}

// Edits a copy of the whole state and writes it all back, so fields that edit leaves alone keep
// the values just read.
ScriptStep::Change taxState(std::function<void(TaxAudiometer::State&)> edit) {
    return [edit](Simulator&, Instrument& m) {
        auto& tax = taxOf(m);
        auto s = tax.state();
        edit(s);
        tax.setState(s);
    };
}

// The fault joins the queue shared by all codes; a command draws from it only when no fault is
// aimed at its own code.
ScriptStep::Change fault(Fault f) {
    return [f](Simulator& sim, Instrument&) { sim.addFault(f); };
}

ScriptStep::Change aimed(uint16_t code, AimedFault f) {
    return [code, f](Simulator& sim, Instrument&) { sim.aimFault(code, f); };
}

} // namespace change

Script::Script(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

namespace {

// Base 0 accepts decimal, 0x hex and leading-zero octal: 010 is 8, while 08 stops at the 8 and is
// refused. errno is cleared first because strtol sets it on overflow but does not reset it on
// success.
long number(const std::string& token, long min, long max, int line) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(token.c_str(), &end, 0);
    if (token.empty() || errno != 0 || *end != '\0' || v < min || v > max)
        throw std::invalid_argument("line " + std::to_string(line) + ": not a number in range: " + token);
    return v;
}

// Checks the form only, not the range: in "after 3 70000 hangup" the 70000 counts as a code and is
// then refused by number, not taken for an action.
bool isNumber(const std::string& token) {
    char* end = nullptr;
    std::strtol(token.c_str(), &end, 0);
    return !token.empty() && *end == '\0';
}

// Negative values wrap to their 16-bit pattern, so -1 and 0xFFFF give the same word.
uint16_t word(const std::string& token, int line) { return static_cast<uint16_t>(number(token, -32768, 0xFFFF, line)); }

} // namespace

std::vector<ScriptStep> Script::parse(std::string_view text) {
    std::vector<ScriptStep> steps;
    std::istringstream in{std::string(text)};
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        if (t.empty()) continue;
        auto bad = [&](const std::string& why) {
            return std::invalid_argument("line " + std::to_string(line) + ": " + why);
        };
        ScriptStep step;
        size_t i = 0;
        // "after 3 28 hangup" gives count 3 and code 28; "after 3 hangup" names no code and leaves
        // the choice to play. Code 0 is refused here because play reads it as unset.
        if (t[0] == "after") {
            if (t.size() < 2) throw bad("after needs a count");
            step.count = static_cast<int>(number(t[1], 1, 1'000'000, line));
            i = 2;
            // A second number before the action is the command code.
            if (i < t.size() && isNumber(t[i])) step.code = static_cast<uint16_t>(number(t[i++], 1, 0xFFFF, line));
        } else if (t[0] == "wait") {
            if (t.size() < 2) throw bad("wait needs milliseconds");
            // Even "wait 0" makes a timed step: tick and handled look at whether after is set, not
            // at its value.
            step.after = std::chrono::milliseconds(number(t[1], 0, 3'600'000, line));
            i = 2;
        }
        if (i >= t.size()) throw bad("no action");
        const std::string action = t[i];
        std::vector<std::string> args(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.end());
        auto want = [&](size_t n) {
            if (args.size() != n) throw bad(action + " takes " + std::to_string(n) + " value(s)");
        };
        if (action == "set") {
            if (args.size() < 2) throw bad("set takes a register and at least one value");
            const auto first = static_cast<size_t>(number(args[0], 0, 25, line));
            std::vector<uint16_t> values;
            for (size_t k = 1; k < args.size(); ++k) values.push_back(word(args[k], line));
            // "set 24" with two values reaches 26 and passes; with three it reaches 27 and is
            // refused.
            if (first + values.size() > 26) throw bad("set runs past register 25");
            step.change = change::registers(first, std::move(values));
        } else if (action == "bits" || action == "clear") {
            want(2);
            const auto index = static_cast<size_t>(number(args[0], 0, 25, line));
            const uint16_t mask = word(args[1], line);
            step.change = action == "bits" ? change::setBits(index, mask) : change::clearBits(index, mask);
        } else if (action == "state" || action == "ready" || action == "errors") {
            want(1);
            const uint16_t v = word(args[0], line);
            if (action == "state") step.change = change::taxState([v](TaxAudiometer::State& s) { s.stateWord = v; });
            if (action == "ready") step.change = change::taxState([v](TaxAudiometer::State& s) { s.readyWord = v; });
            if (action == "errors") step.change = change::taxState([v](TaxAudiometer::State& s) { s.errorBits = v; });
        } else if (action == "hangup") {
            want(0);
            // The line does not drop when the step fires: the fault waits in the queue until a
            // later command draws it in place of an answer.
            step.change = change::fault(Fault::HangUp);
        } else if (action == "silence" || action == "noanswer") {
            want(1);
            const auto code = static_cast<uint16_t>(number(args[0], 0, 0xFFFF, line));
            // Silence stops polls and answers until the simulator's silent flag is cleared;
            // NoAnswer drops one answer, and polls resume after the quiet time.
            step.change = change::aimed(code, action == "silence" ? AimedFault::Silence : AimedFault::NoAnswer);
        } else {
            throw bad("unknown action " + action);
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

std::shared_ptr<Script> Script::play(Simulator& sim, std::shared_ptr<Instrument> model, std::vector<ScriptStep> steps) {
    auto script = std::make_shared<Script>(std::move(steps));
    {
        std::lock_guard lock(script->m_);
        script->model_ = std::move(model);
        for (auto& s : script->steps_)
            if (s.code == 0) s.code = stateRequestOf(script->model_->model());
        script->since_ = std::chrono::steady_clock::now();
    }
    // Installed last, so the simulator's thread cannot meet a step whose code is still 0 or a
    // start time not yet set.
    sim.setWatcher(script);
    return script;
}

// The caller holds m_ and has checked that next_ is in range. The change runs under that lock, so
// it must not call this script's own locking methods.
void Script::fire(Simulator& sim) {
    // A change that does not fit the model (registers on an analyzer) is skipped, not fatal:
    // the simulator's thread goes on answering.
    try {
        if (steps_[next_].change) steps_[next_].change(sim, *model_);
    } catch (const std::exception&) {
    }
    // Outside the try, so a step that threw still counts as done; otherwise tick would retry it
    // forever.
    ++next_;
    seen_ = 0;
    since_ = std::chrono::steady_clock::now();
    changed_.notify_all();
}

// Runs after the answer has gone out: with count 3, the third matching command still sees the old
// state and the fourth the new. Commands that arrive while a timed step is current are not counted
// towards later steps.
void Script::handled(Simulator& sim, const Command& command) {
    std::lock_guard lock(m_);
    if (next_ >= steps_.size() || steps_[next_].after) return;
    if (command.code != steps_[next_].code) return;
    if (++seen_ >= steps_[next_].count) fire(sim);
}

// fire restarts since_ from a fresh clock reading, so each wait runs from the previous step's
// firing, or from play for the first.
void Script::tick(Simulator& sim, std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(m_);
    while (next_ < steps_.size() && steps_[next_].after && now - since_ >= *steps_[next_].after) fire(sim);
}

size_t Script::stepsDone() const {
    std::lock_guard lock(m_);
    return next_;
}

// Returns at once if the count is already reached; a count above the number of steps waits out the
// timeout and gives false.
bool Script::waitForSteps(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_);
    return changed_.wait_for(lock, timeout, [&] { return next_ >= count; });
}

bool Script::finished() const {
    std::lock_guard lock(m_);
    return next_ >= steps_.size();
}

} // namespace korva::sim
