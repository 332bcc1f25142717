#pragma once
#include "audiogram/data_grids.h"
#include "audiogram/entry_host.h"
#include "audiogram/pure_tone_average.h"
#include "host/module_flags.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "runtime/error.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace entrytest {

using namespace zam::audiogram;

// Records the entry rules' calls above the audiogram library in order, answers from its
// fields, and throws from the call named in `throwOn`.
class RecordingHost : public EntryHost {
public:
    std::vector<std::string> calls;
    std::vector<int16_t> suppressSeen; // suppressControlEvents at each call
    std::string throwOn;
    std::array<bool, 2> stimReverse{};     // channel 0 right, 1 left
    std::array<int32_t, 2> input{1, 1};    // input-source codes
    std::array<float, 2> amplitude{40, 50}; // cmbAmpR 40 dB, cmbAmpL 50 dB
    std::array<int32_t, 2> vorpDestination{1, 1};
    std::array<std::array<bool, 6>, 2> boxes{};
    std::array<std::array<bool, 2>, 2> boxesMQ7{};

    void drawAudiometerGraphs(int32_t ear) override { record("drawAudiometerGraphs(" + std::to_string(ear) + ")"); }
    void drawAudiometerGraphsMQ7(int32_t ear) override {
        record("drawAudiometerGraphsMQ7(" + std::to_string(ear) + ")");
    }
    void drawAudiometerGraphsVORP(int32_t ear) override {
        record("drawAudiometerGraphsVORP(" + std::to_string(ear) + ")");
    }
    void displayAudioSessionCurves() override { record("displayAudioSessionCurves"); }
    void refreshSpeechogramCurves() override { record("refreshSpeechogramCurves"); }
    bool stimReverseOn(int32_t channel) override { return stimReverse.at(channel); }
    int32_t inputSource(int32_t channel) override { return input.at(channel); }
    float getAmplitudeFromList(int32_t channel) override { return amplitude.at(channel); }
    int32_t vorpOutputDestination(int32_t ear) override { return vorpDestination.at(ear); }
    bool curveTypeBox(int32_t ear, int16_t index) override { return boxes.at(ear).at(index); }
    void setCurveTypeBox(int32_t ear, int16_t index, bool value) override {
        record("CrvLbl" + std::string(ear == 0 ? "R" : "L") + "(" + std::to_string(index) + ")");
        boxes.at(ear).at(index) = value;
    }
    void setCurveTypeBoxMQ7(int32_t ear, int16_t index, bool value) override {
        record("CrvLblMQ7" + std::string(ear == 0 ? "R" : "L") + "(" + std::to_string(index) + ")");
        boxesMQ7.at(ear).at(index) = value;
    }

    // The redraws only, in order.
    std::vector<std::string> redraws() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("draw", 0) == 0 || c == "displayAudioSessionCurves" || c == "refreshSpeechogramCurves")
                out.push_back(c);
        return out;
    }

private:
    void record(const std::string& call) {
        calls.push_back(call);
        suppressSeen.push_back(zam::host::moduleFlags.suppressControlEvents);
        if (!throwOn.empty() && call.rfind(throwOn, 0) == 0) zam::runtime::raise(91, "Object variable not set");
    }
};

// Default settings, module flags reset, scripted message boxes and clipboard, prepared grids.
struct EntryFixture : ::testing::Test {
    EntryFixture() {
        zam::host::SetGlobalVariables();
        zam::host::audiometerSettings = {};
        auto& s = zam::host::audiometerSettings;
        s.ptAvgFrequencies.Both[2] = s.ptAvgFrequencies.Both[4] = s.ptAvgFrequencies.Both[6] = true;
        for (int r = 0; r < 8; ++r) s.speechDefaultAmplitude[r] = static_cast<int16_t>((r + 3) * 10);
        s.speechDefaultWordCount = {50, 50, 50, 50};
        zam::host::moduleFlags.reset();
        grids.Audio_PrepareGrids();
    }
    ~EntryFixture() override {
        zam::host::moduleFlags.reset();
        zam::host::audiometerSettings = {};
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& m : ui.messages().shown) out.push_back(m.text);
        return out;
    }

    zam::ui::ScriptedUi ui;
    AudiogramDataGrids grids;
    PureToneAverages averages;
    RecordingHost host;
};

// Every data cell of the three grids holds a mark naming its grid, row and column, so that a
// value out of place shows which cell it came from.
inline std::string mark(const FlexGridModel& g, int r, int c) {
    return g.name() + ":" + std::to_string(r) + ":" + std::to_string(c);
}
inline void fillMarks(AudiogramDataGrids& grids) {
    for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, mark(*g, r, c));
}
// The cells (grid:row:col) that no longer hold their own mark, with what they hold.
inline std::vector<std::string> changedCells(const AudiogramDataGrids& grids) {
    std::vector<std::string> out;
    for (const auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 1; c < g->Cols(); ++c)
                if (g->TextMatrix(r, c) != mark(*g, r, c)) out.push_back(mark(*g, r, c) + "=" + g->TextMatrix(r, c));
    return out;
}

// Every data cell's text, to compare before and after.
using CellTexts = std::vector<std::string>;
inline CellTexts cellTexts(const AudiogramDataGrids& grids) {
    CellTexts out;
    for (const auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c) out.push_back(g->TextMatrix(r, c));
    return out;
}
// The cells (grid:row:col=text) that differ from `before`.
inline std::vector<std::string> changedSince(const CellTexts& before, const AudiogramDataGrids& grids) {
    std::vector<std::string> out;
    size_t i = 0;
    for (const auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c, ++i)
                if (g->TextMatrix(r, c) != before[i]) out.push_back(mark(*g, r, c) + "=" + g->TextMatrix(r, c));
    return out;
}

} // namespace entrytest
