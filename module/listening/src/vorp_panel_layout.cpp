/*
 * Builds the VORP panel's design, a list of controls with place, size, caption, parent and
 * visibility, and serves it whole or by name. makeDesign runs once, on the first request;
 * vorpDesignControl then indexes that same list by pointer, so both ways in agree. The order of
 * the list matters, since later controls cover earlier ones. Choices inside a frame are placed
 * from the frame's own corner.
 */
#include "listening/vorp_panel_layout.h"

#include <map>

namespace zam::listening {

namespace {

using K = VORPControlKind;

VORPControl ctl(std::string name, K kind, int32_t left, int32_t top, int32_t width, int32_t height,
                std::string caption, std::string parent = {}, bool visible = true) {
    return VORPControl{std::move(name), kind, left, top, width, height, std::move(caption), std::move(parent), visible};
}

std::string at(const char* base, int i) { return std::string(base) + "_" + std::to_string(i); }

// Right-channel controls in the left half, left-channel ones in the right half: the swap at
// the end of the panel's set-up shows the left channel on the left.
constexpr int32_t kRightGraph = 2940, kLeftGraph = 9900, kGraphTop = 810, kGraph = 3804;
// A choice 450 high at a step of 510 leaves 60 twips between neighbours.
constexpr int32_t kSelectorTop = 5100, kSelectorWidth = 1800, kSelectorHeight = 450, kChoiceStep = 510;
// The middle column runs from 6840 to 9480, between the end of one graph at 2940 + 3804 = 6744 and
// the start of the other at 9900.
constexpr int32_t kMiddle = 6840, kMiddleWidth = 2640;

void graphGroup(std::vector<VORPControl>& d, bool left) {
    const int32_t x = left ? kLeftGraph : kRightGraph;
    const char* side = left ? "L" : "R";
    d.push_back(ctl(left ? "Label2_46" : "Label2_48", K::Title, x, 300, kGraph, 240, left ? "Left Ear" : "Right Ear"));
    d.push_back(ctl(std::string("showXY_VORP_") + side, K::Readout, x, 555, kGraph, 240, ""));
    d.push_back(ctl(std::string("crvGrpVORP_") + side, K::Graph, x, kGraphTop, kGraph, kGraph, ""));
    // The axis labels of the graph in the right half are LblRmq7, of the other LblLmq7; each
    // centred on its frequency (placed again at set-up).
    static const char* const kCaptions[8] = {"0.125 ", "0.25 ", "0.5 ", "1 ", "2", "4 ", "8 ", "16"};
    // Index 15 is centred on the graph's left edge and 22 on its right: the 210 taken off is half
    // the label's width. Multiplying by kGraph before dividing by 7 keeps the rounding under one
    // twip; seven steps of a truncated 543 would end 3 short of 3804.
    for (int i = 15; i <= 22; ++i)
        d.push_back(ctl(at(left ? "LblRmq7" : "LblLmq7", i), K::AxisLabel, x + (i - 15) * kGraph / 7 - 210,
                     kGraphTop + kGraph + 30, 420, 195, kCaptions[i - 15]));
}

void levelGroup(std::vector<VORPControl>& d, bool left) {
    // Clear of the graph's level scale on the left side of the right-half graph.
    const int32_t x = left ? 13950 : 300;
    const char* side = left ? "L" : "R";
    d.push_back(ctl(std::string("vorpAmpLabel") + side, K::TextBox, x, kGraphTop, 2100, 420, "20"));
    d.push_back(ctl(std::string("vorpAmpList") + side, K::List, x, 1290, 2100, 3300, ""));
}

void selectorGroup(std::vector<VORPControl>& d, bool left) {
    const int32_t x = left ? kLeftGraph : kRightGraph;
    const char* side = left ? "L" : "R";
    // The gap of 204 makes both selectors together as wide as the graph above: 1800 + 204 + 1800 =
    // 3804.
    const int32_t inputX = x + kSelectorWidth + 204;
    d.push_back(ctl("", K::Heading, x, kSelectorTop - 270, kSelectorWidth, 240, "Output"));
    d.push_back(ctl("", K::Heading, inputX, kSelectorTop - 270, kSelectorWidth, 240, "Input"));
    d.push_back(ctl(std::string("outputButtonImg") + side, K::Image, x, kSelectorTop, kSelectorWidth, kSelectorHeight, ""));
    // The caption covers 74 % of the image, 1332 of 1800 twips, the same part in which
    // stepSelector steps the selection; the rest is left for opening the choices.
    d.push_back(ctl(std::string("outputButtonLabel") + side, K::Caption, x, kSelectorTop, kSelectorWidth * 74 / 100,
                    kSelectorHeight, "Phone"));
    d.push_back(ctl(std::string("inputButtonImg") + side, K::Image, inputX, kSelectorTop, kSelectorWidth, kSelectorHeight, ""));
    d.push_back(ctl(std::string("inputButtonLabel") + side, K::Caption, inputX, kSelectorTop, kSelectorWidth * 74 / 100,
                    kSelectorHeight, "Tone"));
}

// A frame of choices, `step` twips apart, each `height` high.
void choiceFrame(std::vector<VORPControl>& d, const std::string& frame, const std::string& images, int32_t x, int32_t top,
                 int32_t frameHeight, std::vector<std::string> captions, int32_t step, int32_t height) {
    // Hidden until its selector opens it. The height has to hold the last choice: six at a step of
    // 510 end at 60 + 5 * 510 + 450 = 3060 in a frame of 3105.
    d.push_back(ctl(frame, K::Frame, x, top, kSelectorWidth, frameHeight, "", "", false));
    for (size_t i = 0; i < captions.size(); ++i) {
        const int32_t y = 60 + int32_t(i) * step;
        // Image and caption share one rectangle, the caption added second so that it lies on top.
        // The index in the image's name is the row that the choice handlers translate into a code,
        // so the order of the captions and those tables must change together.
        d.push_back(ctl(at(images.c_str(), int(i)), K::Choice, 60, y, kSelectorWidth - 120, height, "", frame));
        d.push_back(ctl("", K::ChoiceCaption, 60, y, kSelectorWidth - 120, height, captions[i], frame));
    }
}

std::vector<VORPControl> makeDesign() {
    std::vector<VORPControl> d;
    graphGroup(d, false);
    graphGroup(d, true);
    levelGroup(d, false);
    levelGroup(d, true);

    // The middle: frequency, increment, test type, function buttons, volumes.
    d.push_back(ctl("", K::Heading, kMiddle, 540, kMiddleWidth, 240, "Frequency"));
    d.push_back(ctl("vorpFrequencyLabel", K::TextBox, kMiddle, kGraphTop, kMiddleWidth, 420, "   1000 Hz"));
    // Tall enough for all twelve frequencies.
    d.push_back(ctl("vorpFrequencyList", K::List, kMiddle, 1290, kMiddleWidth, 2790, ""));
    // Two buttons and a gap of 120 fill the column: 1260 + 120 + 1260 = 2640.
    constexpr int32_t kHalf = (kMiddleWidth - 120) / 2;
    d.push_back(ctl("VorpBtnImage_9", K::Image, kMiddle, 4200, kHalf, 420, ""));
    d.push_back(ctl("VorpBtnLabel_9", K::Caption, kMiddle, 4200, kHalf, 420, "dB"));
    d.push_back(ctl("vorpdBIncrementLabel", K::Label, kMiddle + kHalf + 120, 4200, kHalf, 420, "5"));
    d.push_back(ctl("testTypeButtonImg", K::Image, kMiddle, 4740, kMiddleWidth, 420, ""));
    d.push_back(ctl("testTypeButtonLabel", K::Caption, kMiddle, 4740, kMiddleWidth * 74 / 100, 420, "HTL"));
    static const char* const kButtons[8] = {"Interlock", "Output Reverse", "Pulse", "Talk Forward",
                                            "FM",        "+10 dB Boost",   "Tracking", "Aided"};
    // Two per row: button 5 goes to column 1, row 2, at x 6840 + 1380 = 8220 and y 5280 + 960 =
    // 6240. The index is also the case number in VORPButtonMouseDown, so kButtons has to keep its
    // order.
    for (int i = 0; i < 8; ++i) {
        const int32_t x = kMiddle + (i % 2) * (kHalf + 120), y = 5280 + (i / 2) * 480;
        d.push_back(ctl(at("VorpBtnImage", i), K::Image, x, y, kHalf, 420, ""));
        d.push_back(ctl(at("VorpBtnLabel", i), K::Caption, x, y, kHalf, 420, kButtons[i]));
    }
    static const char* const kVolumes[3] = {"Talkback", "Talk Fwd", "Monitor"};
    static const char* const kReadouts[3] = {"Label2_50", "Label2_53", "Label2_54"};
    // Bar, knob and readout of one volume belong to the same i, the number setVolumeFromBar uses:
    // 0 talkback, 1 talk forward, 2 monitor. Knob and bar share the centre line x + 440.
    for (int i = 0; i < 3; ++i) {
        const int32_t x = kMiddle + i * 880;
        d.push_back(ctl(at("volumeBarImg", i), K::Bar, x + 290, 7380, 300, 1000, ""));
        d.push_back(ctl(at("volumeKnobPic", i), K::Knob, x + 230, 7760, 420, 240, ""));
        d.push_back(ctl(kReadouts[i], K::Label, x + 50, 8430, 780, 255, "50"));
        d.push_back(ctl("", K::Heading, x, 8700, 880, 240, kVolumes[i]));
    }

    // The test option below the right channel's level list.
    d.push_back(ctl("", K::Heading, 300, 4800, kSelectorWidth, 240, "Test Option"));
    d.push_back(ctl("optionButtonImg", K::Image, 300, 5040, kSelectorWidth, kSelectorHeight, ""));
    d.push_back(ctl("optionButtonLabel", K::Caption, 300, 5040, kSelectorWidth * 74 / 100, kSelectorHeight, "Normal"));

    selectorGroup(d, false);
    selectorGroup(d, true);

    // The drop-downs last: an open one covers what lies below it. The option frame opens to
    // the input frames' height.
    const int32_t frameTop = kSelectorTop + kSelectorHeight + 30;
    for (bool left : {false, true}) {
        const int32_t x = left ? kLeftGraph : kRightGraph;
        const std::string side = left ? "L" : "R";
        choiceFrame(d, "outputFrame" + side, "outputButtonSelectImg" + side, x, frameTop, 3105,
                    {"Phone", "Bone", "Speaker", "Insert", "Line", left ? "Right Channel" : "Left Channel"}, kChoiceStep,
                    kSelectorHeight);
        choiceFrame(d, "inputFrame" + side, "inputButtonSelectImg" + side, x + kSelectorWidth + 204, frameTop, 1575,
                    {"Tone", "NBN", "White"}, kChoiceStep, kSelectorHeight);
    }
    choiceFrame(d, "optionSelectionFrame", "optionButtonSelectImg", 300, 5040 + kSelectorHeight + 30, 1575,
                {"Normal", "ABLB", "MLB", "SISI"}, 375, 345);
    return d;
}

} // namespace

const std::vector<VORPControl>& vorpPanelDesign() {
    static const std::vector<VORPControl> design = makeDesign();
    return design;
}

// Returns null for a name the design lacks. The map points into the static list, which is not
// altered once built, so the pointers stay valid; nameless headings are left out, as they would
// share one key.
const VORPControl* vorpDesignControl(const std::string& name) {
    static const std::map<std::string, const VORPControl*> byName = [] {
        std::map<std::string, const VORPControl*> m;
        for (const auto& c : vorpPanelDesign())
            if (!c.name.empty()) m[c.name] = &c;
        return m;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

} // namespace zam::listening
