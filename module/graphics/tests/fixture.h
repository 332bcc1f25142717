#pragma once
#include "audiogram/data_grids.h"
#include "graphics/audiogram_graphics.h"
#include "graphics/level_lists.h"
#include "graphics/surface.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gfx = zam::graphics;
namespace ag = zam::audiogram;

// A recording window: the curve-type boxes with their ticks, colours and captions (a changed
// value raises the box's Click, as the window's boxes do), the panel level lists, readouts,
// markers and speech controls. Its point stores do what the window's do and no more: write the
// text into the cell of the ear's current curve at the frequency's row and redraw the ear.
struct FakeWindow : gfx::WindowSeam {
    ag::AudiogramDataGrids* grids = nullptr;
    gfx::AudiogramGraphics* graphics = nullptr;
    std::vector<std::string> calls;
    std::string failOn; // an operation that raises a run-time error

    struct Box {
        bool value = true;
        gfx::OleColor color = 0;
        std::string caption;
    };
    std::map<std::tuple<int, int, int>, Box> boxes; // (set, ear, type)
    std::map<std::pair<int, int>, bool> markers;     // (set, index)
    std::map<int, std::string> readouts;
    std::map<int, gfx::MemoryLevelList> lists;
    int16_t tab = 0;
    std::string sendCaption;
    int32_t currentEar = -1;

    std::array<int32_t, 8> speechLevels{999, 999, 999, 999, 999, 999, 999, 999};
    std::map<std::pair<int, int>, std::string> speechTexts;
    std::array<bool, 4> speechShown{true, true, true, true};
    std::array<gfx::OleColor, 4> speechColors{0x0000FF, 0xFF0000, 0x800080, 0x000000};

    FakeWindow();
    void fail(const std::string& op) const;
    Box& box(gfx::BoxSet s, int ear, int type) { return boxes[{int(s), ear, type}]; }

    void storeMeasuredPoint(int16_t frequencyIndex, const std::string& level, int32_t& ear) override;
    void storeMeasuredPointMQ7(int16_t frequencyIndex, const std::string& level, int32_t& ear) override;
    void refreshCurveTypeSelection(int32_t ear) override;
    void showCommSetupWindow() override { calls.push_back("showCommSetupWindow"); }
    void popupGraphMenu(int32_t ear) override;
    void popupSendMenu() override { calls.push_back("popupSendMenu"); }
    void setSendAudiogramCaption(const std::string& c) override {
        fail("setSendAudiogramCaption");
        sendCaption = c;
    }
    void setReadout(gfx::GraphId g, const std::string& text) override;
    void showReadout(gfx::GraphId) override { fail("showReadout"); }
    void setCurveMarkerVisible(gfx::BoxSet s, int index, bool visible) override { markers[{int(s), index}] = visible; }
    bool curveBoxValue(gfx::BoxSet s, int32_t ear, int16_t type) override;
    void setCurveBoxValue(gfx::BoxSet s, int32_t ear, int16_t type, bool value) override;
    gfx::OleColor curveBoxColor(gfx::BoxSet s, int32_t ear, int16_t type) override;
    std::string curveBoxCaption(gfx::BoxSet s, int32_t ear, int16_t type) override { return box(s, ear, type).caption; }
    int16_t shownTab() override { return tab; }
    gfx::LevelList* levelList(gfx::PanelList l) override { return &lists[int(l)]; }
    void clearSessionBoxes() override { calls.push_back("clearSessionBoxes"); }
    int32_t speechLevel(int row) override { return speechLevels[row]; }
    std::string speechScoreText(int c, int b) override { return speechTexts[{c, b}]; }
    bool speechCurveShown(int c) override {
        fail("speechCurveShown");
        return speechShown[c];
    }
    gfx::OleColor speechLabelColor(int c) override { return speechColors[c]; }
};

struct FakeListening : gfx::ListeningSeam {
    std::vector<std::string> calls;
    std::string failOn;
    int32_t currentEar = 0;
    std::function<void(int32_t)> onResponseButton;
    void updateCurrentEarLabels(int32_t ear) override;
    int32_t windowCurrentEar() override { return currentEar; }
    void selectComboItemByData(gfx::FrequencyList l, int32_t v) override;
    void setPanelRoutingForCurve(int16_t t, int32_t ear) override;
    void presentStimulusR(int32_t f, float level, gfx::GraphId, int16_t column, double x, int16_t index,
                          bool flash) override;
    void presentStimulusMQ7(int32_t f, float level, gfx::GraphId, int16_t column, double x, int16_t index, bool flash,
                            int32_t ear) override;
    void showStimulusShapeL(bool on) override { calls.push_back(std::string("showStimulusShapeL ") + (on ? "1" : "0")); }
    void showStimulusShapeR(bool on) override { calls.push_back(std::string("showStimulusShapeR ") + (on ? "1" : "0")); }
    void showStimulusShapeMQ7(bool on) override {
        calls.push_back(std::string("showStimulusShapeMQ7 ") + (on ? "1" : "0"));
    }
    void setStimulusStateText(int32_t ear, const std::string& t) override;
    void setResponseButton(int32_t ear, bool pressed) override;
    bool graphTonePresented(int32_t ear, int16_t code) override {
        calls.push_back("graphTonePresented " + std::to_string(ear) + " " + std::to_string(code));
        return code == 0;
    }
    bool toneOn = false;
    bool toneOnAtInstrument(int32_t) override { return toneOn; }
    void reportStopFailure(int16_t code) override { calls.push_back("reportStopFailure " + std::to_string(code)); }
};

struct FakeLink : gfx::AudiometerLink {
    std::vector<std::string> calls;
    bool connected = true;
    std::array<int32_t, 2> destinations{1, 1};
    std::function<void()> onWait;
    bool isTAXAudiometerConnected() override { return connected; }
    // What the present and the stops answer (0: the write went).
    int16_t presentResult = 0, stopResult = 0;
    int16_t presentAudiometerStimulus(int32_t f, float level, int16_t channel) override;
    int16_t stopAudiometerStimulusL() override { return stop("stopAudiometerStimulusL"); }
    int16_t stopAudiometerStimulusR() override { return stop("stopAudiometerStimulusR"); }
    int16_t stopMQ7AudioSignal() override { return stop("stopMQ7AudioSignal"); }
    int16_t stop(const char* name) {
        calls.push_back(name);
        return stopResult;
    }
    void waitMilliseconds(float) override {
        if (onWait) onWait();
    }
    int32_t outputDestination(int32_t ear) override { return destinations[ear]; }
    void setOutputDestination(int32_t ear, int32_t d) override;
    void setAUDControlPanelToRegistery() override { calls.push_back("setAUDControlPanelToRegistery"); }
};

// The module's pictures and settings, the grids, six graph surfaces at the design size and the
// speech surface, the scripted message box and the fakes, wired to one AudiogramGraphics.
class GraphicsTest : public ::testing::Test {
protected:
    GraphicsTest();
    ~GraphicsTest() override;

    gfx::PictureSurface& surface(gfx::GraphId g) { return *surfaces[g]; }
    // Fills a level list as the window's load does.
    void fillLists();
    // A scratch settings file for the colour tests.
    std::string writeIni(const std::string& text);
    std::vector<std::string> messageTexts();
    // Saves an image into the build folder when ZAM_SCREENSHOTS is set.
    static void screenshot(const QImage& image, const std::string& name);

    zam::testing::TempDir dir;
    zam::ui::ScriptedUi ui;
    ag::AudiogramDataGrids grids;
    FakeWindow window;
    FakeListening listening;
    FakeLink link;
    gfx::AudiogramGraphics graphics{grids};
    std::map<int, std::unique_ptr<gfx::PictureSurface>> surfaces;
    std::unique_ptr<gfx::PictureSurface> speech;
};

// The design sizes at 15 twips per pixel.
inline constexpr int kGraphPx = 3804 / 15;
inline constexpr int kSpeechWPx = 8400 / 15;
inline constexpr int kSpeechHPx = 3500 / 15;
