#pragma once
// The instruments that the module tells apart, as command handlers over a
// Simulator: what each identifies as, the audiometers' register banks, the
// analyzers' screens, levelling and poll parameters, and the MQ7's built-in
// audiometer. Each model keeps its state behind its own lock; tests read and
// set it while the simulator's thread answers from it.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "korva/sim/simulator.h"

namespace korva::sim {

enum class Model { Tax100, Tax102, Tax108, Vorp, Mq1, Mq2, Mq3, Mq4, Mq7, Mq8 };

// Every model, in the order korva-sim lists them.
std::span<const Model> allModels();
// "tax100", "tax102", "tax108", "vorp", "mq1" ... "mq8".
std::string_view modelName(Model model);
std::optional<Model> modelFromName(std::string_view name);
// What the model's identification (command 28) reports, with a software
// version that the module accepts for it (an MQ2 below version 2 reads as no
// instrument).
Identity identityOf(Model model);

// The audiometers' control registers, read with 0x1001 and written with 0x1002.
class RegisterBank {
public:
    explicit RegisterBank(size_t size) : regs_(size, 0) {}
    size_t size() const { return regs_.size(); }
    std::vector<uint16_t> words() const;
    uint16_t get(size_t index) const;
    void set(size_t index, uint16_t value);
    void setWords(std::span<const uint16_t> words); // the first min(size) registers
    // Bits of one register, as the instrument's own keys would change them.
    void setBits(size_t index, uint16_t mask);
    void clearBits(size_t index, uint16_t mask);
    // Stores `data` when it holds `size()` words, or one of `alsoAccepted`
    // counts (the first registers only); false for any other length.
    bool write(std::span<const uint16_t> data, std::initializer_list<size_t> alsoAccepted = {});

private:
    mutable std::mutex m_;
    std::vector<uint16_t> regs_;
};

class Instrument {
public:
    virtual ~Instrument() = default;
    Model model() const { return model_; }

protected:
    explicit Instrument(Model model) : model_(model) {}

private:
    Model model_;
};

// Poll delay and holdoff of the analyzers and the VORP: 74 reads them, 73
// with two words sets them.
class PollParameters {
public:
    struct Values {
        int16_t delay = 40;
        int16_t holdoff = 20;
    };
    Values get() const;
    void set(Values values);

private:
    mutable std::mutex m_;
    Values v_{};
};

// TAX 100, 102 and 108: 14 registers; 0x1021, 0x1020 and 0x101F are answered without data
// and change nothing. The state request 0x1006 answers 15 words: the state word, then r0 to
// r13 (so its word k is register k - 1); 0x1007 answers one word, 0x1008 two: 0, then the
// error bits (0x0080 left, 0x8000 right).
class TaxAudiometer : public Instrument {
public:
    static std::shared_ptr<TaxAudiometer> attach(Simulator& sim, Model model = Model::Tax100);
    RegisterBank& registers() { return bank_; }

    struct State {
        uint16_t stateWord = 0;  // word 0 of the 0x1006 answer
        uint16_t readyWord = 1;  // the 0x1007 answer
        uint16_t errorBits = 0;  // word 1 of the 0x1008 answer
    };
    State state() const;
    void setState(const State& state);

private:
    explicit TaxAudiometer(Model model) : Instrument(model), bank_(14) {}
    RegisterBank bank_;
    mutable std::mutex m_;
    State s_{};
};

// The command by which the module asks a model for its state: 0x1006 for the TAX, 0x1001 for
// the VORP, the screen request 60 for the analyzers.
uint16_t stateRequestOf(Model model);

// VORP: 26 registers; a write takes 26 words, or 14 for r0 to r13; the client number 0xD1
// and the user name 0xA6 take 128 words each; 0x1021 is answered without data as the TAX
// answers it.
class VorpAudiometer : public Instrument {
public:
    static std::shared_ptr<VorpAudiometer> attach(Simulator& sim);
    RegisterBank& registers() { return bank_; }
    PollParameters& pollParameters() { return poll_; }

private:
    VorpAudiometer() : Instrument(Model::Vorp), bank_(26) {}
    RegisterBank bank_;
    PollParameters poll_;
};

// The hearing-aid analyzers: screens (60 reads [screen, second]; 59 [s, -1]
// leaves s for the main screen 1, 59 [n, 0] selects n; 38 resets to the main
// screen), levelling (17) and the poll parameters.
// Every analyzer also answers 0, 4, 12, 16, 52, 54, 62 and 77 without data, 143 with one word,
// 134 [n] (its setting word, which 135 reads), and 9 with curve data, whose words it keeps: 25
// words on the MQ3 and MQ4, 89 (a target) on the others, 25 or 89 on the MQ7. The ear: 76
// reads it, 75 sets it; on the MQ3, MQ4 and MQ7 76 reads 2 right / 1 left, 75 [1] or [0] sets
// right or left and 75 [e, 0] sets e itself; on the MQ1, MQ2 and MQ8 both use 1 right / 0 left.
class Analyzer : public Instrument {
public:
    static std::shared_ptr<Analyzer> attach(Simulator& sim, Model model);

    int16_t ear() const;
    void setEar(int16_t ear);
    // The real-ear readings of the analyzers other than the MQ7 (which keeps its own): 2 [f] sets
    // the frequency, 31 answers the response there in hundredths (`otherResponse` where none is
    // set), 29 the levelled word (2 or more unlevelled), 35 its word 0; 112 [c] or [c, 1] selects
    // a curve, 113 reads it, 25 [c] answers word 1 and the RECD in words 10 to 19.
    struct Measurement {
        int16_t frequency = 1000;
        std::vector<std::pair<int16_t, int16_t>> response; // frequency, hundredths
        int16_t otherResponse = 6000;
        int16_t levelledWord = 2;
        int16_t word35 = 1;
        int16_t curve = 1;
        uint16_t curveWord1 = 0x0800;
        std::array<int16_t, 10> recd{550, 700, 800, 900, 1100, 1250, 1350, 1400, 1500, 1600};
    };
    Measurement measurement() const;
    void setMeasurement(const Measurement& m);
    // The words of each command 9, in order.
    std::vector<std::vector<uint16_t>> targets() const;
    // The setting word of the MQ3, MQ4 and MQ7 that 135 reads and 134 sets; 0 at start.
    int16_t settingWord() const;
    void setSettingWord(int16_t value);
    // The n-th command of `code` from now on (1 the next) is not answered and the analyzer goes
    // away (hangs up), as a cable pulled mid-run.
    void goneAt(uint16_t code, int n);

    struct Screen {
        int16_t screen = 1;
        int16_t second = 0;
    };
    Screen screen() const;
    void setScreen(Screen screen);
    // A screen that ignores every request to leave it (59 [s, -1]).
    void setStuck(bool stuck);
    // How long the analyzer stops polling after a levelling command.
    void setLevellingTime(std::chrono::milliseconds time);
    int levellings() const; // levelling commands answered
    int resets() const;     // reset commands answered
    PollParameters& pollParameters() { return poll_; }

protected:
    explicit Analyzer(Model model) : Instrument(model) {}
    static void install(Simulator& sim, const std::shared_ptr<Analyzer>& analyzer);
    virtual void levelled() {}
    // True once for the command that goneAt names: the caller hangs up instead of answering.
    bool spendGone(uint16_t code);
    template <class T, class Fn>
    static void handle(Simulator& sim, uint16_t code, const std::shared_ptr<T>& model, Fn fn) {
        Simulator* s = &sim;
        sim.setHandler(code, [s, model, fn](const Command& c) -> std::optional<Reply> {
            if (model->spendGone(c.code)) {
                s->hangUp();
                return std::nullopt;
            }
            return fn(*model, c);
        });
    }

private:
    mutable std::mutex m_;
    int16_t ear_ = 1;
    Measurement measurement_{};
    std::vector<std::vector<uint16_t>> targets_;
    int16_t settingWord_ = 0;
    uint16_t goneCode_ = 0;
    int goneIn_ = 0;
    Screen screen_{};
    bool stuck_ = false;
    std::chrono::milliseconds levellingTime_{0};
    int levellings_ = 0;
    int resets_ = 0;
    PollParameters poll_;
};

// The MQ7 with its built-in audiometer: level (0), frequency (2), levelled
// state (29), tone (54), ear (75 sets 1 right / 0 left, 76 reads 2 right /
// 1 left), output device (105 reads [word, device], 106 sets both), curve
// (112 sets, 113 reads), beside the analyzer's own commands. A levelling
// leaves the levelled state at 1.
class Mq7 : public Analyzer {
public:
    static std::shared_ptr<Mq7> attach(Simulator& sim);

    struct State {
        int16_t ear = 2;          // 2 right, 1 left
        int16_t outputWord = 0;   // the word beside the device, sent back by 106
        int16_t outputDevice = 3; // 1 speaker, 2 one insert, 3 two inserts, 5 TDH39
        int16_t levelledState = 2; // 0 or 1 levelled
        int16_t curve = 1;        // 1 HTL, 2 UCL
        int16_t level = 0;        // hundredths of a dB
        int16_t frequency = 1000; // Hz
        bool toneOn = false;
        // The RECD curve (curve 4): 72 [2] steps the selected curve towards it, reaching it after
        // recdStepsAway steps (-1: never); 113 answers the selected curve, one lower at version
        // 220; 112 [c] or [c, 1] selects c.
        int recdStepsAway = 2;
        // The measured RECD in hundredths from 250 to 8000 Hz; the analyzer shows it when
        // measuredCurrent, else its average (3, 3, 4, 5, 7, 9, 9, 10, 11, 13 dB). 72 [3] and then 16
        // make the measured one current.
        std::array<int16_t, 10> measuredRecd{550, 700, 800, 900, 1100, 1250, 1350, 1400, 1500, 1600};
        bool measuredCurrent = true;
        bool measuredPending = false;
        // Word 1 of the reply to 25 [curve] (words 10 to 19: the RECD shown).
        uint16_t curveWord1 = 0x0800;
        // Frequencies whose reading is -32768, in 25's block and in 21 after 2 [f].
        std::vector<int16_t> noReadingAt;
        // 25 answers zeros in words 10 to 19 (a firmware that keeps no block).
        bool emptyBlock = false;
    };
    State state() const;
    void setState(const State& state);

private:
    Mq7() : Analyzer(Model::Mq7) {}
    void levelled() override;
    int16_t recdAt(size_t i) const; // under m_
    mutable std::mutex m_;
    State s_{};
};

// Sets the simulator's identity to the model's and installs its handlers; the
// model lives as long as the simulator's handlers do.
std::shared_ptr<Instrument> attachModel(Simulator& sim, Model model);

} // namespace korva::sim
