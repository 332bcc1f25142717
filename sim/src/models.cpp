/*
 * Gives the simulator the behaviour of particular instruments. Attaching a model creates its
 * object, sets its identity in the simulator and fills the handler table by command code. The
 * handlers run on the simulator's thread while a test or script uses the getters and setters, so
 * both sides reach the shared state under the object's mutex. Handlers hold a shared pointer to
 * their model, which keeps it alive as long as they are installed. Setting a handler replaces the
 * one before for that code, so the MQ7 installs the common analyzer handlers first and its own
 * afterwards.
 */
#include "korva/sim/models.h"

#include <algorithm>
#include <array>

namespace korva::sim {

namespace {

constexpr std::array<Model, 10> kModels{Model::Tax100, Model::Tax102, Model::Tax108, Model::Vorp, Model::Mq1,
                                        Model::Mq2,    Model::Mq3,    Model::Mq4,    Model::Mq7,  Model::Mq8};
// In the order of kModels, as modelFromName pairs the two arrays by index. modelName uses the
// enumerator's value as the index, so a new model has to take the same place in the enum and in
// both arrays.
constexpr std::array<std::string_view, 10> kNames{"tax100", "tax102", "tax108", "vorp", "mq1",
                                                  "mq2",    "mq3",    "mq4",    "mq7",  "mq8"};

// Without data this is the plain acknowledgement: the command's own code and a count of zero.
std::optional<Reply> answer(uint16_t code, std::vector<uint16_t> data = {}) { return Reply{code, std::move(data)}; }
// A refusal is still a reply. Returning no value instead would leave the command unanswered and
// make the driver wait for its timeout.
std::optional<Reply> refused() { return Reply{vipp::kIllegalCode, {}}; }
// Keeps the bit pattern: -1 travels as 0xFFFF and -32768 as 0x8000. sword() is the way back.
uint16_t word(int16_t v) { return static_cast<uint16_t>(v); }
// The position in this list is also the index into the ten RECD values, so the order must match
// theirs.
constexpr std::array<int16_t, 10> kRecdFrequencies{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
int16_t sword(uint16_t v) { return static_cast<int16_t>(v); }

// Installs a handler that keeps the model alive and answers through `fn`.
template <class T, class Fn>
void on(Simulator& sim, uint16_t code, const std::shared_ptr<T>& model, Fn fn) {
    // The shared pointer is captured by value; the handler would otherwise outlive the caller's
    // reference to it.
    sim.setHandler(code, [model, fn](const Command& c) { return fn(*model, c); });
}

// Installs the read (0x1001) and write (0x1002) of a whole register bank. A write must have the
// bank's size or one of the extra lengths, which are copied into a vector because an initializer
// list's array is gone by the time a handler runs.
void installBank(Simulator& sim, const std::shared_ptr<RegisterBank>& bank, std::initializer_list<size_t> alsoAccepted) {
    std::vector<size_t> also(alsoAccepted);
    sim.setHandler(0x1001, [bank](const Command& c) {
        return c.data.empty() ? answer(c.code, bank->words()) : refused();
    });
    sim.setHandler(0x1002, [bank, also](const Command& c) {
        bool ok = c.data.size() == bank->size() || std::ranges::find(also, c.data.size()) != also.end();
        if (!ok) return refused();
        // The length has been checked above, so it is passed on as an accepted one. A write
        // shorter than the bank fills the registers from 0 and leaves the rest as they were.
        bank->write(c.data, {c.data.size()});
        return answer(c.code);
    });
}

} // namespace

std::span<const Model> allModels() { return kModels; }

std::string_view modelName(Model model) { return kNames[static_cast<size_t>(model)]; }

std::optional<Model> modelFromName(std::string_view name) {
    // The match is exact and case-sensitive: "TAX100" finds nothing.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return kModels[i];
    return std::nullopt;
}

Identity identityOf(Model model) {
    Identity id;
    // Holds for every model except the MQ7, which sets its own below; the two identity numbers
    // keep their default of zero.
    id.version = 3;
    switch (model) {
    case Model::Tax100: id.machineType = 100; break;
    case Model::Tax102: id.machineType = 102; break;
    case Model::Tax108: id.machineType = 108; break;
    case Model::Vorp: id.machineType = 135; break;
    case Model::Mq1: id.machineType = 1; break;
    case Model::Mq2: id.machineType = 0; break; // version 2 or more, else no instrument
    case Model::Mq3: id.machineType = 7000; break;
    case Model::Mq4:
        // The same machine type as the MQ3, so only the sub-model tells the two apart.
        id.machineType = 7000;
        id.subModel = 8000;
        break;
    case Model::Mq7:
        id.machineType = 35;
        id.version = 700; // past both of the module's gates (360, 630)
        break;
    case Model::Mq8: id.machineType = 40; break;
    }
    return id;
}

// --- RegisterBank --------------------------------------------------------------------------

std::vector<uint16_t> RegisterBank::words() const {
    // The copy is made under the lock, so a reader gets all registers as of one moment.
    std::lock_guard lock(m_);
    return regs_;
}

uint16_t RegisterBank::get(size_t index) const {
    std::lock_guard lock(m_);
    // at() throws std::out_of_range for an index past the bank, here and in the three
    // single-register changes below.
    return regs_.at(index);
}

void RegisterBank::set(size_t index, uint16_t value) {
    std::lock_guard lock(m_);
    regs_.at(index) = value;
}

void RegisterBank::setWords(std::span<const uint16_t> words) {
    std::lock_guard lock(m_);
    // Extra words are dropped and missing ones leave their registers unchanged: three words change
    // registers 0 to 2.
    std::copy_n(words.begin(), std::min(words.size(), regs_.size()), regs_.begin());
}

void RegisterBank::setBits(size_t index, uint16_t mask) {
    std::lock_guard lock(m_);
    // Reading and writing back happen under one lock, so a register write from the simulator's
    // thread cannot fall between them and get lost.
    regs_.at(index) |= mask;
}

void RegisterBank::clearBits(size_t index, uint16_t mask) {
    std::lock_guard lock(m_);
    // The complement is computed as an int, hence the cast back to 16 bits. Clearing 0x0002 in
    // 0x0007 leaves 0x0005.
    regs_.at(index) &= static_cast<uint16_t>(~mask);
}

bool RegisterBank::write(std::span<const uint16_t> data, std::initializer_list<size_t> alsoAccepted) {
    std::lock_guard lock(m_);
    bool ok = data.size() == regs_.size() || std::ranges::find(alsoAccepted, data.size()) != alsoAccepted.end();
    // An extra length may be accepted and still exceed the bank; the second test keeps the copy
    // inside it. On false nothing has been written.
    if (!ok || data.size() > regs_.size()) return false;
    std::ranges::copy(data, regs_.begin());
    return true;
}

// --- PollParameters ------------------------------------------------------------------------

PollParameters::Values PollParameters::get() const {
    std::lock_guard lock(m_);
    return v_;
}

void PollParameters::set(Values values) {
    std::lock_guard lock(m_);
    v_ = values;
}

// --- Audiometers ---------------------------------------------------------------------------

namespace {

// Command 74 reads the delay and the holdoff, 73 sets both. They are stored in one call under the
// lock, so a read cannot see a new delay with an old holdoff.
void installPoll(Simulator& sim, const std::shared_ptr<PollParameters>& poll) {
    sim.setHandler(74, [poll](const Command& c) {
        if (!c.data.empty()) return refused();
        auto v = poll->get();
        return answer(c.code, {word(v.delay), word(v.holdoff)});
    });
    sim.setHandler(73, [poll](const Command& c) {
        if (c.data.size() != 2) return refused();
        poll->set({sword(c.data[0]), sword(c.data[1])});
        return answer(c.code);
    });
}

} // namespace

std::shared_ptr<TaxAudiometer> TaxAudiometer::attach(Simulator& sim, Model model) {
    auto tax = std::shared_ptr<TaxAudiometer>(new TaxAudiometer(model));
    sim.setIdentity(identityOf(model));
    // The parts live in the model; each handler keeps the model.
    installBank(sim, std::shared_ptr<RegisterBank>(tax, &tax->bank_), {});
    // Acknowledged when they carry no data; they change nothing in the model.
    for (uint16_t code : {0x1021, 0x1020, 0x101F})
        sim.setHandler(code, [tax](const Command& c) { return c.data.empty() ? answer(c.code) : refused(); });
    on(sim, 0x1006, tax, [](TaxAudiometer& t, const Command& c) {
        if (!c.data.empty()) return refused();
        // The state word goes first and the registers follow, so register n is word n + 1 of this
        // answer. State and registers are copied under separate locks, so a change from another
        // thread may show in one and not yet in the other.
        std::vector<uint16_t> words{t.state().stateWord};
        const auto regs = t.bank_.words();
        words.insert(words.end(), regs.begin(), regs.end());
        return answer(c.code, std::move(words));
    });
    on(sim, 0x1007, tax, [](TaxAudiometer& t, const Command& c) {
        return c.data.empty() ? answer(c.code, {t.state().readyWord}) : refused();
    });
    on(sim, 0x1008, tax, [](TaxAudiometer& t, const Command& c) {
        // The error bits are the second word; the first is constantly 0.
        return c.data.empty() ? answer(c.code, {0, t.state().errorBits}) : refused();
    });
    return tax;
}

TaxAudiometer::State TaxAudiometer::state() const {
    std::lock_guard lock(m_);
    return s_;
}

// Replaces the whole state, so a caller that wants to change one field starts from a copy taken
// with state().
void TaxAudiometer::setState(const State& state) {
    std::lock_guard lock(m_);
    s_ = state;
}

// The request that reports the model's state: 0x1006 on the TAX, the read of the whole register
// bank on the VORP, and the screen query 60 on the analyzers.
uint16_t stateRequestOf(Model model) {
    switch (model) {
    case Model::Tax100:
    case Model::Tax102:
    case Model::Tax108: return 0x1006;
    case Model::Vorp: return 0x1001;
    default: return 60;
    }
}

std::shared_ptr<VorpAudiometer> VorpAudiometer::attach(Simulator& sim) {
    auto vorp = std::shared_ptr<VorpAudiometer>(new VorpAudiometer());
    sim.setIdentity(identityOf(Model::Vorp));
    // This shared pointer points at the member bank_ but shares ownership of the whole audiometer,
    // so a handler holding it keeps the audiometer alive. The VORP also takes register writes of
    // 14 words.
    installBank(sim, std::shared_ptr<RegisterBank>(vorp, &vorp->bank_), {14});
    installPoll(sim, std::shared_ptr<PollParameters>(vorp, &vorp->poll_));
    // The tone-done command that the TAX stop ends with, which the VORP's off procedure also
    // sends: answered without data, as the TAX answers it, and changing nothing.
    sim.setHandler(0x1021, [](const Command& c) { return c.data.empty() ? answer(c.code) : refused(); });
    // The client number (0xD1) and the user's name (0xA6): 128 data words each, taken as a
    // register write is; the texts stay in the command log.
    for (uint16_t code : {uint16_t(0xD1), uint16_t(0xA6)})
        sim.setHandler(code, [](const Command& c) { return c.data.size() == 128 ? answer(c.code) : refused(); });
    return vorp;
}

// --- Analyzers -----------------------------------------------------------------------------

std::shared_ptr<Analyzer> Analyzer::attach(Simulator& sim, Model model) {
    // The MQ7 needs its own class and handlers, so a request for it through the base class is
    // passed on instead of making a plain Analyzer.
    if (model == Model::Mq7) return Mq7::attach(sim);
    auto a = std::shared_ptr<Analyzer>(new Analyzer(model));
    sim.setIdentity(identityOf(model));
    install(sim, a);
    return a;
}

void Analyzer::install(Simulator& sim, const std::shared_ptr<Analyzer>& analyzer) {
    Simulator* simulator = &sim; // the handlers live in it
    handle(sim, 60, analyzer, [](Analyzer& a, const Command& c) {
        if (!c.data.empty()) return refused();
        auto s = a.screen();
        return answer(c.code, {word(s.screen), word(s.second)});
    });
    // Action 0 or more opens the named screen: {5, 2} gives screen 5 with second word 2. Action -1
    // closes it, back to {1, 0}, but only if that screen is the current one and the model is not
    // stuck. The answer is the same when nothing changed.
    handle(sim, 59, analyzer, [](Analyzer& a, const Command& c) {
        if (c.data.size() != 2) return refused();
        std::lock_guard lock(a.m_);
        const int16_t screen = sword(c.data[0]), action = sword(c.data[1]);
        if (action == -1) {
            if (!a.stuck_ && screen == a.screen_.screen) a.screen_ = {1, 0};
        } else if (action >= 0) {
            a.screen_ = {screen, action};
        }
        return answer(c.code);
    });
    // Unlike closing a screen, this returns to screen 1 even when the model is stuck.
    handle(sim, 38, analyzer, [](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        a.screen_ = {1, 0};
        ++a.resets_;
        return answer(c.code);
    });
    handle(sim, 17, analyzer, [simulator](Analyzer& a, const Command& c) {
        std::chrono::milliseconds busy;
        {
            // The lock ends with this block because levelled() is called after it, and the MQ7's
            // version locks m_ itself.
            std::lock_guard lock(a.m_);
            ++a.levellings_;
            busy = a.levellingTime_;
        }
        a.levelled();
        // The quiet time starts now, but a reply being sent still goes out first; after that
        // neither polls nor answers come until it is over.
        if (busy.count() > 0) simulator->silenceFor(busy);
        return answer(c.code);
    });
    // What the real-ear code sends every analyzer: answered without data, or with one word.
    for (uint16_t code : {0, 4, 12, 16, 52, 54, 62, 77})
        handle(sim, code, analyzer, [](Analyzer&, const Command& c) { return answer(c.code); });
    handle(sim, 143, analyzer, [](Analyzer&, const Command& c) { return answer(c.code, {0}); });
    // Commands 134 and 135 write and read the same word. The accessors take the lock themselves,
    // so the handlers must not hold it.
    handle(sim, 134, analyzer, [](Analyzer& a, const Command& c) {
        if (c.data.size() != 1) return refused();
        a.setSettingWord(sword(c.data[0]));
        return answer(c.code);
    });
    handle(sim, 135, analyzer, [](Analyzer& a, const Command& c) {
        return c.data.empty() ? answer(c.code, {word(a.settingWord())}) : refused();
    });
    // Curve data: the MQ3 and MQ4 take 25 words (an audiogram curve or a target), the other
    // analyzers an 89-word target, and the MQ7 also a 25-word audiogram curve.
    const Model m = analyzer->model();
    const bool takes25 = m == Model::Mq3 || m == Model::Mq4 || m == Model::Mq7;
    const bool takes89 = m != Model::Mq3 && m != Model::Mq4;
    handle(sim, 9, analyzer, [takes25, takes89](Analyzer& a, const Command& c) {
        // Each length counts only with its flag: 25 words are refused by the MQ1 and 89 by the
        // MQ3, while the MQ7 takes both.
        if (!(c.data.size() == 25 && takes25) && !(c.data.size() == 89 && takes89)) return refused();
        std::lock_guard lock(a.m_);
        // Appended as received, so targets() lists them in order of arrival, repeats included.
        a.targets_.push_back(c.data);
        return answer(c.code);
    });
    // The ear: 2 right / 1 left on the MQ3, MQ4 and MQ7, 1 right / 0 left on the others.
    const bool newEars = analyzer->model() == Model::Mq3 || analyzer->model() == Model::Mq4 || analyzer->model() == Model::Mq7;
    {
        // Handlers are already installed and the simulator's thread is running, so even this first
        // value is set under the lock.
        std::lock_guard lock(analyzer->m_);
        analyzer->ear_ = newEars ? 2 : 1;
    }
    handle(sim, 76, analyzer, [](Analyzer& a, const Command& c) {
        if (!c.data.empty()) return refused();
        std::lock_guard lock(a.m_);
        return answer(c.code, {word(a.ear_)});
    });
    // Where the ears are 2 and 1, the one-word form is translated: 1 becomes 2 and anything else
    // 1. The two-word form stores its first word as it is. The other analyzers store their single
    // word unchanged and refuse two.
    handle(sim, 75, analyzer, [newEars](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        if (c.data.size() == 1) a.ear_ = newEars ? (c.data[0] == 1 ? 2 : 1) : sword(c.data[0]);
        else if (c.data.size() == 2 && newEars) a.ear_ = sword(c.data[0]);
        else return refused();
        return answer(c.code);
    });
    // The readings of the analyzers other than the MQ7 (whose own handlers replace these).
    handle(sim, 2, analyzer, [](Analyzer& a, const Command& c) {
        // The frequency set here selects which response command 31 returns.
        if (c.data.size() != 1) return refused();
        std::lock_guard lock(a.m_);
        a.measurement_.frequency = sword(c.data[0]);
        return answer(c.code);
    });
    handle(sim, 31, analyzer, [](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        const auto& m = a.measurement_;
        // Used when no entry has the current frequency. The loop does not stop at a match, so
        // among repeated frequencies the last one counts.
        int16_t v = m.otherResponse;
        for (const auto& [f, r] : m.response)
            if (f == m.frequency) v = r;
        return answer(c.code, {word(v)});
    });
    handle(sim, 29, analyzer, [](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        return answer(c.code, {word(a.measurement_.levelledWord)});
    });
    handle(sim, 35, analyzer, [](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        return answer(c.code, {word(a.measurement_.word35)});
    });
    // A second word is allowed but not used. Command 113 reads the stored curve back.
    handle(sim, 112, analyzer, [](Analyzer& a, const Command& c) {
        if (c.data.empty() || c.data.size() > 2) return refused();
        std::lock_guard lock(a.m_);
        a.measurement_.curve = sword(c.data[0]);
        return answer(c.code);
    });
    handle(sim, 113, analyzer, [](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        return answer(c.code, {word(a.measurement_.curve)});
    });
    handle(sim, 25, analyzer, [](Analyzer& a, const Command& c) {
        if (c.data.size() != 1) return refused();
        std::lock_guard lock(a.m_);
        // Word 1 is the curve word and words 10 to 19 are the ten RECD values; the others stay 0.
        // The request's one word is required, but its value is not looked at.
        std::vector<uint16_t> words(20, 0);
        words[1] = a.measurement_.curveWord1;
        for (size_t i = 0; i < 10; ++i) words[10 + i] = word(a.measurement_.recd[i]);
        return answer(c.code, words);
    });
    installPoll(sim, std::shared_ptr<PollParameters>(analyzer, &analyzer->poll_));
}

Analyzer::Measurement Analyzer::measurement() const {
    std::lock_guard lock(m_);
    return measurement_;
}

void Analyzer::setMeasurement(const Measurement& m) {
    std::lock_guard lock(m_);
    measurement_ = m;
}

int16_t Analyzer::settingWord() const {
    std::lock_guard lock(m_);
    return settingWord_;
}

void Analyzer::setSettingWord(int16_t value) {
    std::lock_guard lock(m_);
    settingWord_ = value;
}

int16_t Analyzer::ear() const {
    std::lock_guard lock(m_);
    return ear_;
}

void Analyzer::setEar(int16_t ear) {
    std::lock_guard lock(m_);
    ear_ = ear;
}

std::vector<std::vector<uint16_t>> Analyzer::targets() const {
    std::lock_guard lock(m_);
    return targets_;
}

// Arms a countdown for one command code, replacing an earlier one. An n of zero or less leaves it
// off.
void Analyzer::goneAt(uint16_t code, int n) {
    std::lock_guard lock(m_);
    goneCode_ = code;
    goneIn_ = n;
}

// True exactly once per countdown, at the n-th command of the code: after goneAt(60, 3) the calls
// for 60 give false, false, true, then false. Calls for other codes do not count.
bool Analyzer::spendGone(uint16_t code) {
    std::lock_guard lock(m_);
    if (goneIn_ <= 0 || code != goneCode_) return false;
    return --goneIn_ == 0;
}

Analyzer::Screen Analyzer::screen() const {
    std::lock_guard lock(m_);
    return screen_;
}

void Analyzer::setScreen(Screen screen) {
    std::lock_guard lock(m_);
    screen_ = screen;
}

// Affects only the closing action of command 59; command 38 and setScreen() still change the
// screen.
void Analyzer::setStuck(bool stuck) {
    std::lock_guard lock(m_);
    stuck_ = stuck;
}

// Zero means that command 17 adds no silence after its answer.
void Analyzer::setLevellingTime(std::chrono::milliseconds time) {
    std::lock_guard lock(m_);
    levellingTime_ = time;
}

int Analyzer::levellings() const {
    std::lock_guard lock(m_);
    return levellings_;
}

int Analyzer::resets() const {
    std::lock_guard lock(m_);
    return resets_;
}

// --- MQ7 -----------------------------------------------------------------------------------

std::shared_ptr<Mq7> Mq7::attach(Simulator& sim) {
    auto mq7 = std::shared_ptr<Mq7>(new Mq7());
    sim.setIdentity(identityOf(Model::Mq7));
    // Has to come before the handlers below: several of them replace codes set here, and in the
    // other order the common versions would win.
    install(sim, mq7);
    Simulator* simulator = &sim;
    // A setter takes one word (two for the device), a query none.
    auto setter = [&sim, &mq7](uint16_t code, size_t words, void (*apply)(State&, const std::vector<uint16_t>&)) {
        handle(sim, code, mq7, [words, apply](Mq7& m, const Command& c) {
            if (c.data.size() != words) return refused();
            std::lock_guard lock(m.m_);
            apply(m.s_, c.data);
            return answer(c.code);
        });
    };
    // The reading function also runs under the lock, so an answer of two words shows both from the
    // same moment.
    auto query = [&sim, &mq7](uint16_t code, std::vector<uint16_t> (*read)(const State&)) {
        handle(sim, code, mq7, [read](Mq7& m, const Command& c) {
            if (!c.data.empty()) return refused();
            std::lock_guard lock(m.m_);
            return answer(c.code, read(m.s_));
        });
    };
    // The common handler for 0 accepts any data and stores nothing; this one, like those for 2 and
    // 54 below, insists on one word and records it.
    setter(0, 1, [](State& s, const std::vector<uint16_t>& d) { s.level = sword(d[0]); });
    setter(2, 1, [](State& s, const std::vector<uint16_t>& d) { s.frequency = sword(d[0]); });
    setter(54, 1, [](State& s, const std::vector<uint16_t>& d) { s.toneOn = d[0] != 0; });
    // The ear lives in the state (76 and 75 of every analyzer are replaced here).
    handle(sim, 75, mq7, [](Mq7& m, const Command& c) {
        std::lock_guard lock(m.m_);
        // One word uses the numbering of the other analyzers, so 1 becomes 2 (right) and the rest
        // 1 (left). Two words already carry the MQ7's own numbering.
        if (c.data.size() == 1) m.s_.ear = c.data[0] == 1 ? 2 : 1;
        else if (c.data.size() == 2) m.s_.ear = sword(c.data[0]);
        else return refused();
        return answer(c.code);
    });
    setter(106, 2, [](State& s, const std::vector<uint16_t>& d) {
        s.outputWord = sword(d[0]);
        s.outputDevice = sword(d[1]);
    });
    handle(sim, 112, mq7, [](Mq7& m, const Command& c) {
        if (c.data.empty() || c.data.size() > 2) return refused();
        std::lock_guard lock(m.m_);
        m.s_.curve = sword(c.data[0]);
        return answer(c.code);
    });
    handle(sim, 72, mq7, [](Mq7& m, const Command& c) {
        if (c.data.size() != 1) return refused();
        std::lock_guard lock(m.m_);
        State& s = m.s_;
        // Word 2 steps to the next curve, 1, 2, 3 and back to 1, until the countdown recdStepsAway
        // ends and the step lands on 4. From curve 1 with two steps away, the first step gives 2
        // and the second 4. On curve 4 further steps change nothing, and with a countdown of 0 the
        // cycle never reaches it.
        if (c.data[0] == 2 && s.curve != 4) {
            if (s.recdStepsAway > 0 && --s.recdStepsAway == 0) s.curve = 4;
            else s.curve = static_cast<int16_t>(s.curve % 3 + 1);
        } else if (c.data[0] == 3) {
            // Only noted here; the measured values come into use when command 16 follows.
            s.measuredPending = true;
        }
        return answer(c.code);
    });
    handle(sim, 16, mq7, [](Mq7& m, const Command& c) {
        std::lock_guard lock(m.m_);
        // Makes the measured values current if a 3 of command 72 came before. Without one, the
        // command is answered and measuredCurrent stays as it is.
        if (m.s_.measuredPending) m.s_.measuredCurrent = true;
        m.s_.measuredPending = false;
        return answer(c.code);
    });
    handle(sim, 113, mq7, [simulator](Mq7& m, const Command& c) {
        if (!c.data.empty()) return refused();
        // Version 220 counts curves from one lower, so curve 4 is reported as 3. The version is
        // asked from the simulator at each request, so a later setIdentity() takes effect, and
        // before the model's lock is taken.
        const bool lower = simulator->identity().version == 220;
        std::lock_guard lock(m.m_);
        return answer(c.code, {word(static_cast<int16_t>(m.s_.curve - (lower ? 1 : 0)))});
    });
    handle(sim, 25, mq7, [](Mq7& m, const Command& c) {
        if (c.data.size() != 1) return refused();
        std::lock_guard lock(m.m_);
        std::vector<uint16_t> words(20, 0);
        words[1] = m.s_.curveWord1;
        // An empty block zeroes only the ten values; the curve word at 1 is still sent.
        for (size_t i = 0; i < 10; ++i) words[10 + i] = m.s_.emptyBlock ? 0 : word(m.recdAt(i));
        return answer(c.code, words);
    });
    handle(sim, 21, mq7, [](Mq7& m, const Command& c) {
        if (!c.data.empty()) return refused();
        std::lock_guard lock(m.m_);
        // At frequency 1000 the index is 3, so the average answer is 500. A frequency outside the
        // list gets -32768, the same value recdAt() gives for a missing reading.
        for (size_t i = 0; i < kRecdFrequencies.size(); ++i)
            if (kRecdFrequencies[i] == m.s_.frequency) return answer(c.code, {word(m.recdAt(i))});
        return answer(c.code, {word(-32768)});
    });
    query(29, [](const State& s) { return std::vector<uint16_t>{word(s.levelledState)}; });
    query(76, [](const State& s) { return std::vector<uint16_t>{word(s.ear)}; });
    query(105, [](const State& s) { return std::vector<uint16_t>{word(s.outputWord), word(s.outputDevice)}; });
    return mq7;
}

// Reads s_ without locking, so the caller must hold m_, as the handlers of 25 and 21 do. A
// frequency listed in noReadingAt gives -32768 even after a measurement; otherwise the measured
// value is used once current, and the average before that.
int16_t Mq7::recdAt(size_t i) const {
    static constexpr std::array<int16_t, 10> average{300, 300, 400, 500, 700, 900, 900, 1000, 1100, 1300};
    if (std::ranges::find(s_.noReadingAt, kRecdFrequencies[i]) != s_.noReadingAt.end()) return -32768;
    return s_.measuredCurrent ? s_.measuredRecd[i] : average[i];
}

Mq7::State Mq7::state() const {
    std::lock_guard lock(m_);
    return s_;
}

// Overwrites everything, including the step countdown and a pending measurement.
void Mq7::setState(const State& state) {
    std::lock_guard lock(m_);
    s_ = state;
}

// Called by the common handler of command 17, which has released the lock by then. Query 29
// reports the value from here on.
void Mq7::levelled() {
    std::lock_guard lock(m_);
    s_.levelledState = 1;
}

// --- Any model -----------------------------------------------------------------------------

std::shared_ptr<Instrument> attachModel(Simulator& sim, Model model) {
    switch (model) {
    case Model::Tax100:
    case Model::Tax102:
    case Model::Tax108: return TaxAudiometer::attach(sim, model);
    case Model::Vorp: return VorpAudiometer::attach(sim);
    // Covers all the analyzers, the MQ7 too, which Analyzer::attach hands to its own class.
    default: return Analyzer::attach(sim, model);
    }
}

} // namespace korva::sim

