// The RECD command over a simulated analyzer: which analyzers it refuses, the MQ7 exchange word
// for word, the stored RECD and REDD, and each way the run ends early.
#include "analyzer_fixture.h"

#include "realear/recd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zam::realear::testing {
namespace {

using Values = std::array<double, 10>;

// Runs StartRECDtest against a simulated analyzer and checks what it sends, asks, waits for and
// stores. A test attaches a model, sets its state and the scripted answers, and then calls run,
// which marks the other ear's slot and counts the calls of the display callback. Results are
// compared with the 999 that the constructor puts everywhere, so a slot left alone can be told
// from a stored one. Commands are compared as code and data, through sentEnding where the last
// frame may arrive after run has returned. A pointer depth of -1 is expected after early ends as
// well as after full runs.
class RecdCommand : public AnalyzerTest {
protected:
    std::shared_ptr<sim::Mq7> mq7(uint16_t version = 700) {
        auto m = analyzer<sim::Mq7>(sim::Model::Mq7, version);
        return m;
    }
    // Edits a copy of the whole state and puts it back, so fields that f does not touch keep their
    // settings. Call it before run.
    void change(const std::shared_ptr<sim::Mq7>& m, const std::function<void(sim::Mq7::State&)>& f) {
        auto s = m->state();
        f(s);
        m->setState(s);
    }
    // StartRECDtest for `ear`, the other ear's slot holding 1..10.
    void run(int32_t ear) {
        // The index 1 - ear works for ears 0 and 1 only. Ten different numbers make a write to the
        // wrong ear visible.
        for (size_t i = 0; i < 10; ++i) values_.RECDValues[1 - ear][i] = values_.REDDValues[1 - ear][i] = i + 1;
        StartRECDtest(values_, ear, [this] { ++displayed_; });
    }
    void expectUntouched(int32_t ear) {
        const Values fill{999, 999, 999, 999, 999, 999, 999, 999, 999, 999};
        EXPECT_EQ(values_.RECDValues[ear], fill);
        EXPECT_EQ(values_.REDDValues[ear], fill);
    }

    RecdCommand() {
        // 999 differs from -999, which the command stores for a frequency without a reading.
        for (auto& t : {&values_.RECDValues, &values_.REDDValues})
            for (auto& slot : *t) slot.fill(999);
    }
    audiogram::RealEarValues values_;
    int displayed_ = 0;
};

TEST_F(RecdCommand, OnlyAnMq7FromVersion220IsMeasured) {
    struct Case {
        sim::Model model;
        uint16_t version;
        std::string message;
        std::string caption;
    };
    // Version 219 is one below the first that is accepted, so the limit itself is tested. The
    // other models are turned down whatever their version, and the last has a text and caption of
    // its own.
    const Case cases[] = {
        {sim::Model::Mq2, 3, "This KORVA analyzer is not supported.", "KORVA NOAH Audiometer Module"},
        {sim::Model::Mq8, 3, "This KORVA analyzer is not supported.", "KORVA NOAH Audiometer Module"},
        {sim::Model::Mq3, 3, "KORVA MQ3 is not supported.", "KORVA NOAH Audiometer Module"},
        {sim::Model::Mq4, 3, "KORVA MQ4 is not supported.", "KORVA NOAH Audiometer Module"},
        {sim::Model::Mq7, 219,
         "This version of KORVA MQ7 doesn't support RECD with this KORVA NOAH audiometer module. Please upgrade your "
         "KORVA MQ7 software.",
         "KORVA NOAH Audiometer Module"},
        {sim::Model::Tax100, 3, "Please make sure you have the correct  analyzer connected!", "ZAM-DSL:   Error"},
    };
    for (const auto& c : cases) {
        ui_.messages().shown.clear();
        analyzer<sim::Instrument>(c.model, c.version); // the TAX is no analyzer
        run(0);
        ASSERT_EQ(shown(), std::vector<std::string>{c.message}) << sim::modelName(c.model);
        EXPECT_EQ(ui_.messages().shown[0].caption, c.caption);
        // sent() leaves out syncs and identifications, so an empty list means that the refusal
        // comes before any other command.
        EXPECT_EQ(sent(), Sent{}) << sim::modelName(c.model);
        expectUntouched(0);
        EXPECT_EQ(host::PointerDepth(), -1);
    }
    // The display callback is not called for a refused analyzer.
    EXPECT_EQ(displayed_, 0);
}

TEST_F(RecdCommand, Version222ReadsTheBlock) {
    auto m = mq7(222);
    run(0);
    // The two 60s in a row survive because sent() exempts that code when it drops repeats. 113 and
    // 72 with 2 alternate until the RECD curve is up, here after two steps, and the single 25 with
    // 4 fetches all ten values at once.
    const Sent golden{{60, {}},     {60, {}},     {59, {25, 0}}, {75, {1}},  {105, {}},     {0, {0}},   {52, {0}},
                      {4, {0}},     {143, {}},    {62, {1}},     {113, {}},  {72, {2}},     {113, {}},  {72, {2}},
                      {113, {}},    {112, {4, 1}}, {113, {}},    {16, {}},   {25, {4}},     {62, {0}}};
    EXPECT_EQ(sentEnding({62, {0}}), golden);
    EXPECT_EQ(secondWaits(), (std::vector<double>{1, 1, 1}));
    // 5.5 6; 7; 8; 9; 11; 12.5 12; 13.5 14; 14; 15; 16, with the correction halves to even.
    EXPECT_EQ(values_.RECDValues[0], (Values{6, 7, 8, 9, 11, 12, 14, 14, 15, 16}));
    // The figures fit a REDD made from the RECD after rounding, plus a correction for the
    // frequency, rounded again. At 3000 Hz 13.5 becomes 14, and 14 with a correction of 3.5 is
    // 17.5, stored as 18; adding 3.5 to the unrounded 13.5 would give 17.
    EXPECT_EQ(values_.REDDValues[0], (Values{20, 12, 10, 9, 13, 15, 18, 20, 17, 16}));
    // The other ear still holds the marker that run put there.
    EXPECT_EQ(values_.RECDValues[1][0], 1);
    EXPECT_EQ(displayed_, 1);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(host::PointerDepth(), -1);
    EXPECT_EQ(m->state().curve, 4);
}

TEST_F(RecdCommand, Version221ReadsFrequencyByFrequency) {
    auto m = mq7(221);
    // The simulated values are in hundredths and in the order of the ten frequencies, so 1250 is
    // 12.5 at 250 Hz. The 0 at 750 Hz and the missing reading at 1500 Hz are there to be told
    // apart.
    change(m, [](auto& s) {
        s.measuredRecd = {1250, 1300, 0, 1350, 700, 900, 900, 1000, 1100, 1300};
        s.noReadingAt = {1500};
    });
    run(1);
    // Up to the 113 after 112 the list matches version 222 but for the ear word of 75. Then there
    // is no 25: one reading at 250 Hz comes first, and the ten readings follow after 62 with 0.
    Sent golden{{60, {}},  {60, {}},  {59, {25, 0}}, {75, {0}},     {105, {}}, {0, {0}},   {52, {0}},  {4, {0}},
                {143, {}}, {62, {1}}, {113, {}},     {72, {2}},     {113, {}}, {72, {2}},  {113, {}},  {112, {4, 1}},
                {113, {}}, {2, {250}}, {21, {}},     {16, {}},      {62, {0}}};
    for (uint16_t f : {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000}) {
        golden.push_back({2, {f}});
        golden.push_back({21, {}});
    }
    EXPECT_EQ(sentEnding({21, {}}), golden);
    // The last wait is 5 seconds here, against 1 when the block is read.
    EXPECT_EQ(secondWaits(), (std::vector<double>{1, 1, 5}));
    // 1250 12, 1300 13 (REDD 18.5 18), 0 a measured 0 (REDD the correction), 1350 14, no reading.
    EXPECT_EQ(values_.RECDValues[1], (Values{12, 13, 0, 14, -999, 9, 9, 10, 11, 13}));
    // A measured 0 is a reading, so its REDD is the correction alone, 2. Without a reading both
    // arrays get -999, and no correction is added to it.
    EXPECT_EQ(values_.REDDValues[1], (Values{26, 18, 2, 14, -999, 12, 12, 16, 13, 13}));
    EXPECT_EQ(values_.RECDValues[0][3], 4); // the other ear
}

TEST_F(RecdCommand, CurveWordsOfVersion220AreOneLowAndEmptyBlocksAreNoValues) {
    struct Case {
        uint16_t version;
        bool emptyBlock;
        bool blockRead;
    };
    // Two ways into the readings one by one: version 220 does not ask for the block at all, while
    // 222 asks once, gets an empty one and falls back.
    for (const Case c : {Case{220, false, false}, Case{222, true, true}}) {
        auto m = mq7(c.version);
        change(m, [&](auto& s) { s.emptyBlock = c.emptyBlock; });
        run(0);
        const Sent s = sentEnding({21, {}});
        EXPECT_EQ(std::ranges::count(s, std::pair<uint16_t, std::vector<uint16_t>>{25, {4}}), c.blockRead ? 1 : 0);
        // One reading at 250 Hz ahead of the series and then ten, as in the list for version 221.
        EXPECT_EQ(std::ranges::count_if(s, [](const auto& x) { return x.first == 21; }), 11) << c.version;
        // The same values as from the block, so the way of reading makes no difference to the
        // result.
        EXPECT_EQ(values_.RECDValues[0], (Values{6, 7, 8, 9, 11, 12, 14, 14, 15, 16})) << c.version;
        sim_->clearCommands();
    }
}

TEST_F(RecdCommand, AnAverageOnlyCurveIsReplacedByTheMeasuredOne) {
    auto m = mq7(221);
    change(m, [](auto& s) { s.measuredCurrent = false; });
    run(0);
    const Sent s = sentEnding({21, {}});
    const Sent swap{{62, {1}}, {72, {3}}, {62, {0}}, {16, {}}, {62, {0}}};
    // Looks for the five commands as one unbroken run anywhere in the list; an empty range means
    // they were not found in that order.
    auto at = std::ranges::search(s, swap);
    EXPECT_FALSE(at.empty()) << "no switch to the measured curve";
    // Twenty readings, against eleven when the curve is a measured one from the start.
    EXPECT_EQ(std::ranges::count_if(s, [](const auto& x) { return x.first == 21; }), 20);
    EXPECT_EQ(values_.RECDValues[0], (Values{6, 7, 8, 9, 11, 12, 14, 14, 15, 16}));
}

TEST_F(RecdCommand, AnOutputDeviceOtherThanInsertsIsAskedAbout) {
    // Device 3 is the pair of inserts that the command wants; 1 and 5 are two others, named in the
    // question.
    for (int16_t device : {1, 5}) {
        for (int answer : {ui::mb::Yes, ui::mb::No}) {
            auto m = mq7(222);
            change(m, [&](auto& s) {
                s.outputDevice = device;
                // An arbitrary word that has to come back as the first data word of command 106,
                // which shows that the change of device keeps what was read.
                s.outputWord = 77;
            });
            ui_.messages().shown.clear();
            ui_.messages().answers = {answer};
            // The fixture lives through all four passes, so values stored after a Yes must be
            // wiped or the check after a No would see them.
            for (auto& slot : values_.RECDValues) slot.fill(999);
            run(0);
            const std::string name = device == 1 ? "Speaker" : "TDH39";
            ASSERT_FALSE(shown().empty());
            EXPECT_EQ(shown()[0], "MQ7 Audiometer 'output device' parameter is set to: '" + name +
                                      "'. This output device setting is not compatible with  the RECD measurements. "
                                      "The 'output device' will be set to 'Two Insert Earphones'.");
            EXPECT_EQ(ui_.messages().shown[0].style, ui::mb::YesNo);
            if (answer == ui::mb::Yes) {
                const Sent s = sentEnding({62, {0}});
                EXPECT_NE(std::ranges::find(s, std::pair<uint16_t, std::vector<uint16_t>>{106, {77, 3}}), s.end());
                EXPECT_EQ(values_.RECDValues[0][0], 6);
                EXPECT_EQ(m->state().outputDevice, 3);
            } else {
                EXPECT_EQ(shown().at(1), "RECD measurement has been aborted.");
                // 105 is the fifth command of a normal run, so a No ends it before the 0 that
                // would come next.
                EXPECT_EQ(sent().back().first, 105);
                EXPECT_EQ(values_.RECDValues[0][0], 999);
            }
            EXPECT_EQ(host::PointerDepth(), -1);
        }
    }
}

TEST_F(RecdCommand, ErrorAndMenuScreensAreClearedOnlyWithConsent) {
    for (int16_t screen : {21, 22}) {
        for (int answer : {ui::mb::OK, ui::mb::Cancel}) {
            auto m = mq7(222);
            m->setScreen({screen, 0});
            ui_.messages().shown.clear();
            ui_.messages().answers = {answer};
            for (auto& slot : values_.RECDValues) slot.fill(999);
            run(0);
            ASSERT_FALSE(shown().empty());
            EXPECT_EQ(shown()[0].find(screen == 21 ? "error message" : "menu screen") != std::string::npos, true);
            if (answer == ui::mb::OK) {
                const Sent s = sentEnding({62, {0}});
                // With consent the screen that was up is cleared by 59 with its own number and
                // 0xFFFF, and the screen is read again before 59 asks for 25.
                EXPECT_EQ(Sent(s.begin(), s.begin() + 4),
                          (Sent{{60, {}}, {59, {static_cast<uint16_t>(screen), 0xFFFF}}, {60, {}}, {59, {25, 0}}}));
                EXPECT_EQ(values_.RECDValues[0][0], 6);
            } else {
                // Cancel ends the run after the first screen read, with nothing sent to change the
                // analyzer.
                EXPECT_EQ(sent(), (Sent{{60, {}}}));
                EXPECT_EQ(values_.RECDValues[0][0], 999);
            }
        }
    }
}

// Answers each question through `fn`, then as scripted.
struct CallbackBox : ui::MessageBox {
    std::function<int(const std::string&)> fn;
    std::vector<std::string> texts;
    // The answer is worked out at the moment of the question, so a test can change the simulator
    // between two questions, which a fixed list of answers cannot do.
    int show(const std::string& text, int, const std::string&) override {
        texts.push_back(text);
        return fn(text);
    }
};

TEST_F(RecdCommand, TheScreenCommandFailingIsRetriedOrCancelled) {
    for (int last : {ui::mb::Retry, ui::mb::Cancel}) {
        auto m = mq7(222);
        for (auto* t : {&values_.RECDValues, &values_.REDDValues})
            for (auto& slot : *t) slot.fill(999);
        // Silent from the first screen read on: the screen command's send fails until the
        // analyzer answers again.
        sim_->aimFault(60, sim::AimedFault::Silence);
        auto box = std::make_shared<CallbackBox>();
        int asked = 0;
        // The first failure is answered with Retry while the analyzer is still silent, so a second
        // one must follow. Only then is the line brought back and the case's own answer given.
        // Other questions get OK and are not counted.
        box->fn = [&](const std::string& text) {
            if (text != "Could not communicate with a KORVA instrument.") return ui::mb::OK;
            if (++asked < 2) return ui::mb::Retry;
            sim_->setSilent(false);
            return last;
        };
        auto before = ui::setMessageBox(box);
        run(0);
        // The callback refers to locals of this loop pass, so the earlier box has to be back
        // before they go out of scope.
        ui::setMessageBox(before);
        // Retry asks again for as long as the line takes to come back.
        if (last == ui::mb::Retry) EXPECT_GE(asked, 2);
        else EXPECT_EQ(asked, 2);
        if (last == ui::mb::Retry) {
            EXPECT_EQ(values_.RECDValues[0][0], 6);
        } else {
            expectUntouched(0);
            // Command 75 follows the screen commands in a normal run; its absence shows that
            // Cancel stopped before it.
            EXPECT_EQ(std::ranges::count_if(sent(), [](const auto& c) { return c.first == 75; }), 0);
        }
        EXPECT_EQ(host::PointerDepth(), -1);
    }
}

TEST_F(RecdCommand, TheRecdCurveNeverSelectedStoresNothing) {
    auto m = mq7(222);
    // With -1 the stepping does not arrive at the RECD curve, whatever the number of steps.
    change(m, [](auto& s) { s.recdStepsAway = -1; });
    run(0);
    const Sent s = sentEnding({62, {0}});
    // The search gives up after 21 rounds of 113 and 72; a normal run needs two steps. The closing
    // 62 with 0 is still sent, so the analyzer is not left as the search had it.
    EXPECT_EQ(std::ranges::count(s, std::pair<uint16_t, std::vector<uint16_t>>{113, {}}), 21);
    EXPECT_EQ(std::ranges::count(s, std::pair<uint16_t, std::vector<uint16_t>>{72, {2}}), 21);
    EXPECT_EQ(std::ranges::count_if(s, [](const auto& x) { return x.first == 25 || x.first == 21 || x.first == 112; }), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"RECD measurement has been aborted."});
    EXPECT_EQ(ui_.messages().shown[0].caption, "KORVA Audiometer Module");
    expectUntouched(0);
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(RecdCommand, AnAnalyzerGoneMidRunStoresNothingAndSaysSo) {
    struct Case {
        const char* name;
        uint16_t version;
        uint16_t code;
        int n;
    };
    // Before the block read; midway through the readings one by one.
    for (const Case c : {Case{"before the block", 222, 16, 1}, Case{"midway through the readings", 221, 21, 6}}) {
        auto m = mq7(c.version);
        m->goneAt(c.code, c.n);
        ui_.messages().shown.clear();
        run(0);
        ASSERT_EQ(shown().size(), 1u) << c.name;
        // The spelling is that of the module's own message and has to match letter for letter.
        EXPECT_NE(shown()[0].find("KORVA comunication "), std::string::npos) << shown()[0];
        EXPECT_NE(shown()[0].find("\nRECD measurement has been aborted."), std::string::npos) << shown()[0];
        // Not even the values read before the break are stored: a slot gets all ten or none.
        expectUntouched(0);
        EXPECT_EQ(host::PointerDepth(), -1);
        // The display callback has run although nothing was stored, unlike for a refused analyzer.
        EXPECT_EQ(displayed_ > 0, true);
    }
}

} // namespace
} // namespace zam::realear::testing
