#include "korva/sim/models.h"

#include <algorithm>
#include <array>

namespace korva::sim {

namespace {

constexpr std::array<Model, 10> kModels{Model::Tax100, Model::Tax102, Model::Tax108, Model::Vorp, Model::Mq1,
                                        Model::Mq2,    Model::Mq3,    Model::Mq4,    Model::Mq7,  Model::Mq8};
constexpr std::array<std::string_view, 10> kNames{"tax100", "tax102", "tax108", "vorp", "mq1",
                                                  "mq2",    "mq3",    "mq4",    "mq7",  "mq8"};

std::optional<Reply> answer(uint16_t code, std::vector<uint16_t> data = {}) { return Reply{code, std::move(data)}; }
std::optional<Reply> refused() { return Reply{vipp::kIllegalCode, {}}; }
uint16_t word(int16_t v) { return static_cast<uint16_t>(v); }
int16_t sword(uint16_t v) { return static_cast<int16_t>(v); }

// Installs a handler that keeps the model alive and answers through `fn`.
template <class T, class Fn>
void on(Simulator& sim, uint16_t code, const std::shared_ptr<T>& model, Fn fn) {
    sim.setHandler(code, [model, fn](const Command& c) { return fn(*model, c); });
}

void installBank(Simulator& sim, const std::shared_ptr<RegisterBank>& bank, std::initializer_list<size_t> alsoAccepted) {
    std::vector<size_t> also(alsoAccepted);
    sim.setHandler(0x1001, [bank](const Command& c) {
        return c.data.empty() ? answer(c.code, bank->words()) : refused();
    });
    sim.setHandler(0x1002, [bank, also](const Command& c) {
        bool ok = c.data.size() == bank->size() || std::ranges::find(also, c.data.size()) != also.end();
        if (!ok) return refused();
        bank->write(c.data, {c.data.size()});
        return answer(c.code);
    });
}

} // namespace

std::span<const Model> allModels() { return kModels; }

std::string_view modelName(Model model) { return kNames[static_cast<size_t>(model)]; }

std::optional<Model> modelFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return kModels[i];
    return std::nullopt;
}

Identity identityOf(Model model) {
    Identity id;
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
    std::lock_guard lock(m_);
    return regs_;
}

uint16_t RegisterBank::get(size_t index) const {
    std::lock_guard lock(m_);
    return regs_.at(index);
}

void RegisterBank::set(size_t index, uint16_t value) {
    std::lock_guard lock(m_);
    regs_.at(index) = value;
}

void RegisterBank::setWords(std::span<const uint16_t> words) {
    std::lock_guard lock(m_);
    std::copy_n(words.begin(), std::min(words.size(), regs_.size()), regs_.begin());
}

void RegisterBank::setBits(size_t index, uint16_t mask) {
    std::lock_guard lock(m_);
    regs_.at(index) |= mask;
}

void RegisterBank::clearBits(size_t index, uint16_t mask) {
    std::lock_guard lock(m_);
    regs_.at(index) &= static_cast<uint16_t>(~mask);
}

bool RegisterBank::write(std::span<const uint16_t> data, std::initializer_list<size_t> alsoAccepted) {
    std::lock_guard lock(m_);
    bool ok = data.size() == regs_.size() || std::ranges::find(alsoAccepted, data.size()) != alsoAccepted.end();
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
    for (uint16_t code : {0x1021, 0x1020, 0x101F})
        sim.setHandler(code, [tax](const Command& c) { return c.data.empty() ? answer(c.code) : refused(); });
    on(sim, 0x1006, tax, [](TaxAudiometer& t, const Command& c) {
        if (!c.data.empty()) return refused();
        std::vector<uint16_t> words{t.state().stateWord};
        const auto regs = t.bank_.words();
        words.insert(words.end(), regs.begin(), regs.end());
        return answer(c.code, std::move(words));
    });
    on(sim, 0x1007, tax, [](TaxAudiometer& t, const Command& c) {
        return c.data.empty() ? answer(c.code, {t.state().readyWord}) : refused();
    });
    on(sim, 0x1008, tax, [](TaxAudiometer& t, const Command& c) {
        return c.data.empty() ? answer(c.code, {0, t.state().errorBits}) : refused();
    });
    return tax;
}

TaxAudiometer::State TaxAudiometer::state() const {
    std::lock_guard lock(m_);
    return s_;
}

void TaxAudiometer::setState(const State& state) {
    std::lock_guard lock(m_);
    s_ = state;
}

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
    installBank(sim, std::shared_ptr<RegisterBank>(vorp, &vorp->bank_), {14});
    installPoll(sim, std::shared_ptr<PollParameters>(vorp, &vorp->poll_));
    // The client number (0xD1) and the user's name (0xA6): 128 data words each, taken as a
    // register write is; the texts stay in the command log.
    for (uint16_t code : {uint16_t(0xD1), uint16_t(0xA6)})
        sim.setHandler(code, [](const Command& c) { return c.data.size() == 128 ? answer(c.code) : refused(); });
    return vorp;
}

// --- Analyzers -----------------------------------------------------------------------------

std::shared_ptr<Analyzer> Analyzer::attach(Simulator& sim, Model model) {
    if (model == Model::Mq7) return Mq7::attach(sim);
    auto a = std::shared_ptr<Analyzer>(new Analyzer(model));
    sim.setIdentity(identityOf(model));
    install(sim, a);
    return a;
}

void Analyzer::install(Simulator& sim, const std::shared_ptr<Analyzer>& analyzer) {
    Simulator* simulator = &sim; // the handlers live in it
    on(sim, 60, analyzer, [](Analyzer& a, const Command& c) {
        if (!c.data.empty()) return refused();
        auto s = a.screen();
        return answer(c.code, {word(s.screen), word(s.second)});
    });
    on(sim, 59, analyzer, [](Analyzer& a, const Command& c) {
        if (c.data.size() != 2) return refused();
        std::lock_guard lock(a.m_);
        const int16_t screen = sword(c.data[0]), action = sword(c.data[1]);
        if (action == -1) {
            if (!a.stuck_ && screen == a.screen_.screen) a.screen_ = {1, 0};
        } else if (action == 0) {
            a.screen_ = {screen, 0};
        }
        return answer(c.code);
    });
    on(sim, 38, analyzer, [](Analyzer& a, const Command& c) {
        std::lock_guard lock(a.m_);
        a.screen_ = {1, 0};
        ++a.resets_;
        return answer(c.code);
    });
    on(sim, 17, analyzer, [simulator](Analyzer& a, const Command& c) {
        std::chrono::milliseconds busy;
        {
            std::lock_guard lock(a.m_);
            ++a.levellings_;
            busy = a.levellingTime_;
        }
        a.levelled();
        if (busy.count() > 0) simulator->silenceFor(busy);
        return answer(c.code);
    });
    installPoll(sim, std::shared_ptr<PollParameters>(analyzer, &analyzer->poll_));
}

Analyzer::Screen Analyzer::screen() const {
    std::lock_guard lock(m_);
    return screen_;
}

void Analyzer::setScreen(Screen screen) {
    std::lock_guard lock(m_);
    screen_ = screen;
}

void Analyzer::setStuck(bool stuck) {
    std::lock_guard lock(m_);
    stuck_ = stuck;
}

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
    install(sim, mq7);
    // A setter takes one word (two for the device), a query none.
    auto setter = [&sim, &mq7](uint16_t code, size_t words, void (*apply)(State&, const std::vector<uint16_t>&)) {
        on(sim, code, mq7, [words, apply](Mq7& m, const Command& c) {
            if (c.data.size() != words) return refused();
            std::lock_guard lock(m.m_);
            apply(m.s_, c.data);
            return answer(c.code);
        });
    };
    auto query = [&sim, &mq7](uint16_t code, std::vector<uint16_t> (*read)(const State&)) {
        on(sim, code, mq7, [read](Mq7& m, const Command& c) {
            if (!c.data.empty()) return refused();
            std::lock_guard lock(m.m_);
            return answer(c.code, read(m.s_));
        });
    };
    setter(0, 1, [](State& s, const std::vector<uint16_t>& d) { s.level = sword(d[0]); });
    setter(2, 1, [](State& s, const std::vector<uint16_t>& d) { s.frequency = sword(d[0]); });
    setter(54, 1, [](State& s, const std::vector<uint16_t>& d) { s.toneOn = d[0] != 0; });
    setter(75, 1, [](State& s, const std::vector<uint16_t>& d) { s.ear = d[0] == 1 ? 2 : 1; });
    setter(106, 2, [](State& s, const std::vector<uint16_t>& d) {
        s.outputWord = sword(d[0]);
        s.outputDevice = sword(d[1]);
    });
    setter(112, 2, [](State& s, const std::vector<uint16_t>& d) { s.curve = sword(d[0]); });
    query(29, [](const State& s) { return std::vector<uint16_t>{word(s.levelledState)}; });
    query(76, [](const State& s) { return std::vector<uint16_t>{word(s.ear)}; });
    query(105, [](const State& s) { return std::vector<uint16_t>{word(s.outputWord), word(s.outputDevice)}; });
    query(113, [](const State& s) { return std::vector<uint16_t>{word(s.curve)}; });
    return mq7;
}

Mq7::State Mq7::state() const {
    std::lock_guard lock(m_);
    return s_;
}

void Mq7::setState(const State& state) {
    std::lock_guard lock(m_);
    s_ = state;
}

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
    default: return Analyzer::attach(sim, model);
    }
}

} // namespace korva::sim

