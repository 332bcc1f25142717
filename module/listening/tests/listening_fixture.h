/*
 * Sets up what a listening test needs and gives the means to drive it and read the outcome. A test
 * calls instrument() to attach a model, then makeControl(), then switches listening on; the order
 * matters, since the wait helpers read both the simulator and the control. Work posted to the
 * window waits in its queue and runs only while the test drains it, through untilIdle(),
 * untilRequests() or drainUntil(). The recorded calls, texts and cells are compared afterwards.
 * Settings, module flags and the label target are process-wide, so SetUp() puts them in a known
 * state and TearDown() undoes what would outlive the test.
 */
#pragma once
// Listening over the simulator: a simulated audiometer on COM2 (the audiometer port) through
// libVostCom.so and the link, the real grid model, scripted message boxes, a recording window
// whose hand-over is a queue that the test's thread drains as the window's thread would, and
// a recording clock, so that response windows depend on the script alone.
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "korva/sim/script.h"
#include "link/clock.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/status_label.h"
#include "link/vostcom_binding.h"
#include "listening/listening_control.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace listeningtest {

namespace host = zam::host;
namespace link = zam::link;
namespace listening = zam::listening;
namespace sim = korva::sim;
using namespace std::chrono_literals;

// The mutex guards the deque alone. Posting may come from another thread, while the calls run on
// the thread that drains, in the order they were posted.
class QueueHandOver : public listening::HandOver {
public:
    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(m_);
            calls_.push_back(std::move(call));
        }
        // Notified after the lock is released, so the woken thread doesn't run straight into a
        // held mutex.
        cv_.notify_all();
    }
    // Runs posted calls on this thread until `done` holds; false after `limit` without it.
    template <class Done>
    bool drainUntil(Done done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The condition is tested before each call, so calls still queued when it becomes true
        // stay there for the next drain. The limit is checked only between calls: one that blocks
        // is not interrupted.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::function<void()> call;
            {
                std::unique_lock lock(m_);
                // The wait is cut into 10 ms slices because the condition may depend on something
                // that posts nothing, such as the simulator's command count. An empty slice just
                // goes back to test it again.
                if (!cv_.wait_for(lock, 10ms, [this] { return !calls_.empty(); })) continue;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            // Runs with the mutex released, so a call may itself post another without a deadlock.
            call();
        }
        return true;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

class RecordingWindow : public listening::ListeningWindow {
public:
    bool pressed = false;
    // Starts at the value that expectIdle() requires once listening has ended.
    int32_t image = 24;
    bool animation = false;
    // Counts calls in both directions, on and off: a start followed by a stop makes 2.
    int animationResets = 0;
    // Starts on a tab that is neither 0 nor 6, the two that the start tests expect, so that a
    // selection by the control shows.
    int16_t tab = 1;
    std::vector<std::string> calls; // ticks, markers, tabs
    int flashes = 0;
    QueueHandOver queue;

    void setListenButtonPressed(bool p) override { pressed = p; }
    void setListenButtonImage(int32_t i) override { image = i; }
    void setListenAnimation(bool on) override {
        animation = on;
        ++animationResets;
    }
    int16_t shownTab() override { return tab; }
    void selectTab(int16_t t) override {
        tab = t;
        calls.push_back("selectTab " + std::to_string(t));
    }
    void tickCurveTypeBox(int32_t ear, int16_t type) override {
        calls.push_back("tick " + std::to_string(ear) + " " + std::to_string(type));
    }
    void showCurveMarker(int32_t ear, int16_t type) override {
        calls.push_back("marker " + std::to_string(ear) + " " + std::to_string(type));
    }
    bool modalOpen() override { return false; }
    listening::HandOver& handOver() override { return queue; }
    void flashPatientResponseShape() override { ++flashes; }
};

// Holds just the latest colour and caption, so a test sees which of several status texts came
// last, not the ones before it.
class RecordingLabel : public link::AudioStatusLabel {
public:
    uint32_t colour = 0;
    std::string caption;
    void setForeColor(uint32_t rgb) override { colour = rgb; }
    void setCaption(const std::string& text) override { caption = text; }
};

class ListeningTest : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ::setenv("ZAM_HOME", home_.path().c_str(), 1);
        host::setModulePaths();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::instrumentPorts = {};
        // Ports count from 0 here, so 1 is COM2; instrument() attaches the simulated device to the
        // same index.
        host::instrumentPorts.audiometerPort = 1;
        host::audiometerSettings = {};
        host::audiometerSettings.patientResponseDelayTime = 1;
        host::audiometerSettings.showNoResponsePointOnListenMode = true;
        host::audiometerBaudRates.fill(9600);
        host::autoBaudSearch = false;
        host::moduleFlags.reset();
        host::noahSession.sessionMode = host::kNewTest;
        link::identification = {};
        // The target is a plain global pointer to a member of this fixture, which is why
        // TearDown() clears it before the label is destroyed.
        link::setAudioStatusLabelTarget(&label);
        grids.Audio_PrepareGrids();
        clock_ = std::make_unique<link::ScopedLinkClock>(recordingClock);
    }
    void TearDown() override {
        // The control goes first: its callbacks capture this fixture and its loop may still use
        // the clock and the port, both of which are taken away in the next steps.
        control.reset();
        clock_.reset();
        link::setAudioStatusLabelTarget(nullptr);
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        host::moduleFlags.reset();
        ::unsetenv("ZAM_HOME");
    }

    // The instrument on COM2, polling every 100 ms: a loaded machine's round trip needs it.
    template <class Model = sim::Instrument>
    std::shared_ptr<Model> instrument(sim::Model m) {
        sim::Config c;
        c.portIndex = 1;
        c.pollInterval = 100ms;
        c.takeOver = true;
        // Replaced at every call, so count() and codes() look at the simulator of the latest one.
        sim_ = &startSimulator(c);
        // The cast is unchecked: the type asked for must fit the model, for example TaxAudiometer
        // with Tax100. The default type fits whichever model is attached.
        return std::static_pointer_cast<Model>(sim::attachModel(*sim_, m));
    }
    sim::Simulator& simulator() { return *sim_; }

    // May be called again within a test. The new control is built before the old one is destroyed,
    // so the earlier loop should be idle by then.
    listening::ListeningControl& makeControl() {
        listening::ListeningTargets t;
        t.grids = &grids;
        t.drawAudiometerGraphs = [this](int32_t ear) { redraws.push_back("tax " + std::to_string(ear)); };
        t.drawAudiometerGraphsVORP = [this](int32_t ear) { redraws.push_back("vorp " + std::to_string(ear)); };
        t.clearAllCurves = [this] {
            redraws.push_back("clear all");
            for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
                for (int r = 0; r < g->Rows(); ++r)
                    for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, "");
        };
        // The comma expression counts the save and then returns true to the control.
        t.saveAudioSession = [this] { return ++saves, true; };
        t.mirrorVORPPanel = [this](const std::vector<int16_t>& regs, bool onlyChanges) {
            mirrors.push_back({regs, onlyChanges});
        };
        control = std::make_unique<listening::ListeningControl>(window, std::move(t));
        return *control;
    }

    // Runs the window's side until listening is idle again.
    bool untilIdle() {
        return window.queue.drainUntil([this] { return !control->loopRunning(); });
    }
    // Runs the window's side until the instrument has been asked `n` times for `code`: the batch
    // of each request before the last has been applied by then.
    bool untilRequests(uint16_t code, size_t n) {
        // Also stops waiting when the loop has ended, as the count could then no longer grow and
        // the drain would use up its whole limit. The second count tells the two outcomes apart:
        // too few requests give false.
        return window.queue.drainUntil([&] { return count(code) >= n || !control->loopRunning(); }) && count(code) >= n;
    }
    size_t count(uint16_t code) const {
        size_t n = 0;
        for (const auto& c : sim_->commands()) n += c.code == code;
        return n;
    }
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        // Drops 0x7FFF and folds a run of equal codes into one, except 0x1006 and 0x1001, whose
        // repeats stay visible. So 0x1002, 0x1002, 0x1006, 0x1006 becomes 0x1002, 0x1006, 0x1006.
        for (const auto& c : sim_->commands())
            if (c.code != 0x7FFF && (out.empty() || out.back() != c.code || c.code == 0x1006 || c.code == 0x1001))
                out.push_back(c.code);
        return out;
    }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& m : ui.messages().shown) out.push_back(m.text);
        return out;
    }
    // Every data cell that holds text, as grid:row:col=text.
    std::vector<std::string> filledCells() const {
        std::vector<std::string> out;
        // The order is fixed as grid, row, column, because tests compare the whole list. Column 0
        // is left out, while row 0 counts as data.
        for (const auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
            for (int r = 0; r < g->Rows(); ++r)
                for (int c = 1; c < g->Cols(); ++c)
                    if (!g->TextMatrix(r, c).empty())
                        out.push_back(g->name() + ":" + std::to_string(r) + ":" + std::to_string(c) + "=" +
                                      g->TextMatrix(r, c));
        return out;
    }
    // Checks the control, the module-wide flag and the window together, since a stop has to bring
    // all three back.
    void expectIdle() {
        EXPECT_FALSE(control->bListeningToAudiometer());
        EXPECT_FALSE(control->loopRunning());
        EXPECT_FALSE(host::moduleFlags.listeningLoopActive.load());
        EXPECT_FALSE(window.pressed);
        EXPECT_EQ(window.image, 24);
        EXPECT_FALSE(window.animation);
    }

    zam::ui::ScriptedUi ui;
    zam::audiogram::AudiogramDataGrids grids;
    RecordingWindow window;
    RecordingLabel label;
    // Moves only when a test advances it, however long the simulator really takes.
    link::RecordingLinkClock recordingClock;
    std::vector<std::string> redraws;
    std::vector<std::pair<std::vector<int16_t>, bool>> mirrors;
    int saves = 0;
    // Declared after the window, label and grids it works on, so it would be destroyed before them
    // even without the reset in TearDown().
    std::unique_ptr<listening::ListeningControl> control;

private:
    zam::testing::TempDir home_;
    std::unique_ptr<link::ScopedLinkClock> clock_;
    sim::Simulator* sim_ = nullptr;
};

} // namespace listeningtest
