// The VORP front panel on its controls: layout and pictures, buttons and selections, the
// frequency and level lists, the volumes.
#include "listening/vorp_panel.h"

#include "graphics/painting.h"
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "link/ports.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <filesystem>
#include <functional>

namespace zam::listening {

namespace {

constexpr int32_t kInvalidPicture = 481;

int32_t whole(double v) { return static_cast<int32_t>(runtime::roundHalfEven(v)); }

std::string indexed(const char* base, int32_t i) { return std::string(base) + "_" + std::to_string(i); }

// Runs `fn`; a fault ends it with the common report of `text` (no error number).
template <class Fn>
void reported(const char* text, Fn fn) {
    try {
        fn();
    } catch (...) {
        host::showErrorMessage(text, false, 0);
    }
}
// Runs `fn`; a fault ends it quietly.
template <class Fn>
void quiet(Fn fn) {
    try {
        fn();
    } catch (...) {
    }
}

// "To toggle": true (-1) becomes false, anything else true.
int16_t toggled(int16_t v) { return v == kTrue ? kFalse : kTrue; }

// The position in this table is the row in vorpFrequencyList, which is filled in this order;
// VORPUpdateFrequencyDisplay relies on that and on the count of 12.
constexpr int32_t kFrequencies[12] = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000};

} // namespace

// Channel 0 is right, another number left, the same split as the index channel == 0 ? 0 : 1 into
// the state's arrays.
std::string VORPPanel::channelName(const char* base, int32_t channel) { return std::string(base) + (channel == 0 ? "R" : "L"); }

// The codes are those kept in state, not the rows of the choice frame. Code 4 names the opposite
// channel, so its caption depends on the channel; an unknown code reads as Phone.
std::string VORPPanel::outputCaption(int32_t d, int32_t channel) {
    switch (d) {
    case 2: return "Bone";
    case 3: return "Speaker";
    case 4: return channel == 0 ? "Left Channel" : "Right Channel";
    case 5: return "Insert";
    case 6: return "Line";
    default: return "Phone";
    }
}
std::string VORPPanel::inputCaption(int32_t s) { return s == 5 ? "White" : s == 7 ? "NBN" : "Tone"; }
std::string VORPPanel::optionCaption(int32_t o) { return o == 5 ? "ABLB" : o == 6 ? "MLB" : o == 7 ? "SISI" : "Normal"; }
std::string VORPPanel::testTypeCaption(int32_t t) {
    switch (t) {
    case 1: return "UCL";
    case 2: return "MCL";
    case 3: return "SRT";
    case 4: return "SDS";
    default: return "HTL";
    }
}
std::string VORPPanel::levelItemText(int32_t level) {
    // A plus sign goes before positive levels; zero has none and a negative number brings its own:
    // +20 dB, 0 dB, -10 dB.
    return (level > 0 ? "   +" : "   ") + std::to_string(level) + " dB";
}
std::string VORPPanel::frequencyItemText(int32_t f) { return "   " + std::to_string(f) + " Hz"; }

// ---- state, pictures and layout ---------------------------------------------------------------

void VORPPanel::clearVORPPanelState() { state = VORPPanelState{}; }

void VORPPanel::setVORPPicturePaths() {
    // The folder is joined without a separator, so picturesPath has to end in one. This must run
    // before assignInitialVORPPics, which reads these paths.
    const std::string& f = host::picturesPath;
    paths.buttonPressed = f + "VORP\\buttonPressed.bmp";
    paths.button = f + "VORP\\button.bmp";
    paths.buttonAttention = f + "VORP\\buttonPressedAttentiton.bmp";
    paths.selectorPressed = f + "VORP\\select_button_pressed1.bmp";
    paths.selector = f + "VORP\\select_button1_disabled.bmp";
    paths.choicePressed = f + "VORP\\SelectionButtonPressed.bmp";
    paths.choice = f + "VORP\\SelectionButtonUnPressed2.bmp";
}

namespace {
// `path` as found on disk, empty when it is no file.
std::string foundFile(const std::string& path) {
    std::string found = host::findPathIgnoringCase(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) found.clear();
    return found;
}
} // namespace

void VORPPanel::setPanelPicture(const std::string& image, const std::string& path) {
    if (!view_ || !view_->has(image)) return;
    setFoundPicture(image, foundFile(path));
}

void VORPPanel::setFoundPicture(const std::string& image, const std::string& found) {
    if (!view_ || !view_->has(image)) return;
    if (found.empty()) {
        // Told once at the start: the control keeps the picture it has.
        if (host::moduleFlags.missingPicturesTold) return;
        // The exception goes to the caller: under reported or quiet it ends the rest of that
        // block, while a mouse handler such as VORPButtonMouseDown passes it on.
        runtime::raise(runtime::err::FileNotFound);
    }
    const QImage* picture = pictures_ ? pictures_->get(found) : nullptr;
    if (!picture) runtime::raise(kInvalidPicture);
    view_->setPicture(image, *picture);
    view_->redraw(image);
}

void VORPPanel::assignInitialVORPPics() {
    reported("assignInitialVorpPics_Err:", [&] {
        // Three files for some forty images: each looked up on disk once.
        const std::string selector = foundFile(paths.selector), choice = foundFile(paths.choice),
                          button = foundFile(paths.button);
        for (const char* c : {"outputButtonImgR", "outputButtonImgL", "inputButtonImgR", "inputButtonImgL", "optionButtonImg",
                              "testTypeButtonImg"})
            setFoundPicture(c, selector);
        for (int i = 0; i <= 5; ++i) {
            setFoundPicture(indexed("outputButtonSelectImgR", i), choice);
            setFoundPicture(indexed("outputButtonSelectImgL", i), choice);
        }
        for (int i = 0; i <= 2; ++i) {
            setFoundPicture(indexed("inputButtonSelectImgR", i), choice);
            setFoundPicture(indexed("inputButtonSelectImgL", i), choice);
        }
        for (int i = 0; i <= 3; ++i) setFoundPicture(indexed("optionButtonSelectImg", i), choice);
        for (int i = 0; i <= 6; ++i) setFoundPicture(indexed("VorpBtnImage", i), button);
    });
}

// Exchanges the left edges of 14 pairs; tops and sizes stay. A second call undoes the first, so
// after set-up it must run exactly once for each change of outputReverse. At set-up, crvGrpVORP_L
// goes from 9900 to 2940 and crvGrpVORP_R the other way.
void VORPPanel::VORPSwapPanelSides() {
    if (!view_) return;
    static const std::pair<const char*, const char*> kPairs[14] = {
        {"stimBtnVORPL", "stimBtnVORPR"},   {"stimReverseBtnVORPL", "stimReverseBtnVORPR"},
        {"crvGrpVORP_L", "crvGrpVORP_R"},   {"showXY_VORP_L", "showXY_VORP_R"},
        {"Label2_46", "Label2_48"},         {"vorpAmpListL", "vorpAmpListR"},
        {"vorpAmpLabelL", "vorpAmpLabelR"}, {"outputButtonImgL", "outputButtonImgR"},
        {"outputButtonLabelL", "outputButtonLabelR"}, {"outputFrameL", "outputFrameR"},
        {"inputButtonImgL", "inputButtonImgR"},       {"inputButtonLabelL", "inputButtonLabelR"},
        {"inputFrameL", "inputFrameR"},               {"stimShapeL_1", "stimShapeR_1"}};
    for (const auto& [l, r] : kPairs) {
        quiet([&] {
            // A pair the window does not have stays as it is.
            if (!view_->has(l) || !view_->has(r)) return;
            // Both edges are read before either is set; read afterwards, the first control's edge
            // would already be the second's, and the second would stay where it is.
            const int32_t a = view_->left(l), b = view_->left(r);
            view_->setLeft(l, b);
            view_->setLeft(r, a);
        });
    }
}

// Repaints from state without looking at shown. The lists are filled before the displays, because
// VORPUpdateFrequencyDisplay takes its text from the list's row and VORPUpdateLevelDisplay checks
// its index against the row count.
void VORPPanel::VORPRefreshWholePanel() {
    quiet([&] {
        VORPUpdateOutputReverseButton();
        VORPUpdatePulseButton();
        VORPUpdateTrackingButton();
        VORPUpdateFMWarbleButton();
        VORPUpdateInterlockButton();
        VORPFillLevelLists();
        VORPFillFrequencyList();
        VORPUpdateDBIncrementLabel();
        VORPUpdateFrequencyDisplay();
        VORPUpdateLevelDisplay(0);
        VORPUpdateLevelDisplay(1);
        for (int i = 0; i < 3; ++i) VORPUpdateVolumeReadouts(i, false);
    });
}

void VORPPanel::VORPInitializeFrontPanel() {
    // The order matters: state is cleared first, the paths are set before the pictures that use
    // them, and the frame heights are stored before the test for a view, so they are there without
    // one. The controls must stand at their design positions, since the swap at the end starts
    // from those.
    quiet([&] {
        clearVORPPanelState();
        setVORPPicturePaths();
        assignInitialVORPPics();
        outputFrameHeight = 3105;
        inputFrameHeight = 1575;
        if (!view_) return;
        for (int32_t ch : {0, 1}) {
            view_->setFrameVisible(channelName("outputFrame", ch), false);
            view_->setFrameHeight(channelName("outputFrame", ch), outputFrameHeight);
        }
        for (int32_t ch : {0, 1}) {
            view_->setFrameVisible(channelName("inputFrame", ch), false);
            view_->setFrameHeight(channelName("inputFrame", ch), inputFrameHeight);
        }
        for (int i = 0; i < 3; ++i) view_->setEllipticRegion(indexed("volumeKnobPic", i));
        view_->shapeControls({{"vorpAmpLabelR", 16}, {"vorpAmpLabelL", 16}, {"vorpFrequencyLabel", 16},
                              {"crvGrpVORP_L", 32},  {"crvGrpVORP_R", 32},  {"CrvGrpR", 32},
                              {"CrvGrpL", 32},       {"crvGrpRmq7", 32},    {"CrvGrpLmq7", 32},
                              {"crvGrpSpeech", 32},  {"CrvGrid1", 32},      {"CrvGridHdr1", 32},
                              {"CrvGrid2", 32},      {"CrvGridHdr2", 32},   {"Grid3", 32},
                              {"GridHdr3", 32}});
        VORPRefreshWholePanel();
        // The frequency labels under each graph: the first centred on its left edge, the others
        // a seventh of its width apart.
        for (const auto& [labels, graph] : {std::pair{"LblRmq7", "crvGrpVORP_L"}, std::pair{"LblLmq7", "crvGrpVORP_R"}}) {
            if (!view_->has(graph)) continue;
            const double left = view_->left(graph), width = view_->width(graph);
            for (int i = 15; i <= 22; ++i) {
                const std::string label = indexed(labels, i);
                if (!view_->has(label)) continue;
                // Computed in double and rounded once: for a graph at 9900 of width 3804 and a
                // label 420 wide, index 16 goes to 9900 + 543.43 - 210, rounded to 10233.
                view_->setLeft(label, whole(left + (i - 15) * width / 7.0 - view_->width(label) / 2.0));
            }
        }
        // Last, because the labels were placed from the graphs' positions before the swap. The
        // labels are not among the swapped pairs and keep their half of the panel, so LblRmq7 ends
        // up under crvGrpVORP_R.
        VORPSwapPanelSides();
    });
}

// Brings the controls in line with state, taking shown as what is on screen; with onlyChanges
// false it redraws without comparing. Apart from a replaced increment, shown is not advanced here,
// so call it once per setVORPAudControlPanelRegisters: a second call would find the same
// differences and, after a change of outputReverse, swap the sides back.
void VORPPanel::VORPUpdateFrontPanel(bool onlyChanges) {
    reported("VORPUpdateFrontPanel_ERR", [&] {
        const VORPPanelState& was = shown;
        VORPPanelState& s = state;
        auto changed = [&](auto a, auto b) { return !onlyChanges || a != b; };
        // An increment of 0 is replaced before it is compared: a last one of 1 to 4 carries on,
        // else 5 goes into both state and shown. As was refers to shown, the test below then sees
        // no difference. With 2 shown and 0 read, 2 stays, and under onlyChanges the lists are not
        // refilled.
        if (s.dBIncrement == 0) {
            if (was.dBIncrement >= 1 && was.dBIncrement <= 4) s.dBIncrement = was.dBIncrement;
            else s.dBIncrement = shown.dBIncrement = 5;
        }
        if (changed(s.dBIncrement, was.dBIncrement)) {
            VORPUpdateDBIncrementLabel();
            // Done before the levels below, whose row is computed from the increment and so needs
            // lists filled with it.
            VORPFillLevelLists();
        }
        if (changed(s.frequency, was.frequency)) VORPUpdateFrequencyDisplay();
        for (int32_t ch : {1, 0}) {
            const size_t c = size_t(ch);
            if (changed(s.level[c], was.level[c])) VORPUpdateLevelDisplay(ch);
            if (changed(s.inputSource[c], was.inputSource[c])) VORPUpdateInputSelection(ch);
            if (changed(s.outputDestination[c], was.outputDestination[c])) VORPUpdateOutputLabel(ch);
        }
        if (changed(s.pulsed, was.pulsed)) VORPUpdatePulseButton();
        if (changed(s.warble, was.warble)) VORPUpdateFMWarbleButton();
        if (changed(s.tracking, was.tracking)) VORPUpdateTrackingButton();
        if (changed(s.interlock, was.interlock)) VORPUpdateInterlockButton();
        if (changed(s.unaided, was.unaided)) VORPUpdateAidedButton();
        if (changed(s.testType, was.testType)) VORPUpdateTestTypeSelectionButton();
        if (changed(s.talkForward, was.talkForward)) VORPUpdateTalkForwardButton();
        if (changed(s.outputReverse, was.outputReverse)) {
            VORPUpdateOutputReverseButton();
            // Tested apart from changed, which is true throughout when onlyChanges is false:
            // painting a button again does no harm, but a swap without a real change would put the
            // sides the wrong way round.
            if (s.outputReverse != was.outputReverse) VORPSwapPanelSides();
        }
        if (changed(s.boost, was.boost)) {
            VORPUpdateBoostButton();
            // The lists' top moves with the boost: refill them, or the level display would
            // count its index from a top the lists do not have.
            if (s.boost != was.boost) {
                VORPFillLevelLists();
                VORPUpdateLevelDisplay(1);
                VORPUpdateLevelDisplay(0);
            }
        }
        if (changed(s.talkbackVolume, was.talkbackVolume)) VORPUpdateVolumeKnob(0);
        if (changed(s.talkforwardVolume, was.talkforwardVolume)) VORPUpdateVolumeKnob(1);
        if (changed(s.stereoMonitorVolume, was.stereoMonitorVolume)) VORPUpdateVolumeKnob(2);
    });
}

// ---- function buttons -----------------------------------------------------------------------

void VORPPanel::functionButtonPicture(int32_t index, bool pressed, const std::string& pressedPath) {
    setPanelPicture(indexed("VorpBtnImage", index), pressed ? pressedPath : paths.button);
}

// The index is the button's number in the design, with 9 for the increment. Pulse and warble are
// applied at once; the other cases change state and screen and leave sending to a later apply.
void VORPPanel::VORPButtonMouseDown(int32_t index) {
    auto toggle = [&](int16_t& field) {
        field = toggled(field);
        functionButtonPicture(index, field == kTrue, paths.buttonPressed);
    };
    switch (index) {
    case 0: toggle(state.interlock); break;
    case 1: VORPToggleOutputReverse(index); break;
    case 2:
        toggle(state.pulsed);
        applyVORPPanelChange();
        break;
    case 3:
        state.talkForward = kTrue;
        setPanelPicture(indexed("VorpBtnImage", index), paths.buttonPressed);
        break;
    case 4:
        toggle(state.warble);
        applyVORPPanelChange();
        break;
    case 5: VORPToggleBoost(index); break;
    case 6: toggle(state.tracking); break;
    case 7:
        // Reversed against the other switches: unaided 0 means Aided is on and shows pressed.
        // VORPUpdateAidedButton follows the same rule.
        if (state.unaided != 0) {
            state.unaided = 0;
            setPanelPicture(indexed("VorpBtnImage", index), paths.buttonPressed);
        } else {
            state.unaided = -1;
            setPanelPicture(indexed("VorpBtnImage", index), paths.button);
        }
        break;
    case 9:
        setPanelPicture(indexed("VorpBtnImage", index), paths.buttonPressed);
        VORPStepDBIncrement();
        break;
    default: break;
    }
}

void VORPPanel::VORPButtonMouseUp(int32_t index) {
    // The picture of these two is pressed while the mouse button is held; the toggles keep the
    // picture of their state.
    if (index == 3 || index == 9) setPanelPicture(indexed("VorpBtnImage", index), paths.button);
}

void VORPPanel::VORPToggleOutputReverse(int32_t index) {
    state.outputReverse = toggled(state.outputReverse);
    functionButtonPicture(index, state.outputReverse == kTrue, paths.buttonPressed);
    VORPSwapPanelSides();
}

void VORPPanel::VORPToggleBoost(int32_t index) {
    if (state.boost != 0) {
        state.boost = kFalse;
        setPanelPicture(indexed("VorpBtnImage", index), paths.button);
    } else {
        state.boost = kTrue;
        setPanelPicture(indexed("VorpBtnImage", index), paths.buttonAttention);
    }
    // The list's top depends on the boost, so the rows have to be rebuilt; the fill also selects
    // the channel's own level again if it is among them.
    VORPFillLevelLists();
}

void VORPPanel::VORPStepDBIncrement() {
    int16_t& d = state.dBIncrement;
    // Cycles 1, 2, 5 and back to 1; another value, such as 3, goes to 5.
    d = d == 1 ? 2 : d == 2 ? 5 : d == 5 ? 1 : 5;
    if (view_) view_->setText("vorpdBIncrementLabel", std::to_string(d));
    VORPFillLevelLists();
}

// This and the following button updates repaint from state and neither change it nor send
// anything. The tests against kTrue, which is -1, mean that another non-zero value shows as not
// pressed.
void VORPPanel::VORPUpdateInterlockButton() {
    reported("VORPUpdateInterlockButton_ERR", [&] { functionButtonPicture(0, state.interlock == kTrue, paths.buttonPressed); });
}
void VORPPanel::VORPUpdateOutputReverseButton() {
    quiet([&] { functionButtonPicture(1, state.outputReverse == kTrue, paths.buttonPressed); });
}
void VORPPanel::VORPUpdatePulseButton() {
    reported("VORPUpdatePulseButton_ERR", [&] { functionButtonPicture(2, state.pulsed == kTrue, paths.buttonPressed); });
}
void VORPPanel::VORPUpdateTalkForwardButton() {
    quiet([&] { functionButtonPicture(3, state.talkForward == kTrue, paths.buttonPressed); });
}
void VORPPanel::VORPUpdateFMWarbleButton() {
    reported("VORPUpdateFMWarbleButton_ERR", [&] { functionButtonPicture(4, state.warble == kTrue, paths.buttonPressed); });
}
void VORPPanel::VORPUpdateBoostButton() {
    quiet([&] { functionButtonPicture(5, state.boost == kTrue, paths.buttonAttention); });
}
void VORPPanel::VORPUpdateTrackingButton() {
    quiet([&] { functionButtonPicture(6, state.tracking == kTrue, paths.buttonPressed); });
}
void VORPPanel::VORPUpdateAidedButton() {
    quiet([&] { functionButtonPicture(7, state.unaided == 0, paths.buttonPressed); });
}

// ---- selectors and choices ------------------------------------------------------------------

void VORPPanel::stepSelector(const std::string& image, const std::string& frame, int32_t fullHeight, int32_t steps,
                             double x, const std::function<void()>& step) {
    if (!view_) return;
    // The button's left 74 % steps the selection, the rest opens or closes its choices.
    const float threshold = static_cast<float>(view_->width(image) * 3.7 / 5.0);
    if (x <= threshold) {
        setPanelPicture(image, paths.selectorPressed);
        step();
        applyVORPPanelChange();
    } else if (view_->frameVisible(frame)) {
        closeSelectionFrame(frame, fullHeight, steps);
    } else {
        openSelectionFrame(frame, fullHeight, steps);
    }
}

void VORPPanel::VORPOutputButtonMouseDown(int32_t channel, double x) {
    // The 6 is the number of choices in the frame, so the frame grows by about one choice at a
    // time; input passes 3 and option 4 for the same reason.
    stepSelector(channelName("outputButtonImg", channel), channelName("outputFrame", channel), outputFrameHeight, 6, x,
                 [&] { VORPIncrementOutputSelectedButton(channel); });
}
void VORPPanel::VORPInputButtonMouseDown(int32_t channel, double x) {
    stepSelector(channelName("inputButtonImg", channel), channelName("inputFrame", channel), inputFrameHeight, 3, x,
                 [&] { VORPIncrementInputSelectedButton(channel); });
}
void VORPPanel::VORPOptionButtonMouseDown(double x) {
    // Borrows the input frames' height: the option frame has the same 1575 in the design.
    stepSelector("optionButtonImg", "optionSelectionFrame", inputFrameHeight, 4, x,
                 [&] { VORPIncrementOptionSelectedButton(); });
}
void VORPPanel::VORPOutputButtonMouseUp(int32_t channel) { setPanelPicture(channelName("outputButtonImg", channel), paths.selector); }
void VORPPanel::VORPInputButtonMouseUp(int32_t channel) { setPanelPicture(channelName("inputButtonImg", channel), paths.selector); }
void VORPPanel::VORPOptionButtonMouseUp() { setPanelPicture("optionButtonImg", paths.selector); }

void VORPPanel::VORPOutputChoiceMouseDown(int32_t index, int32_t channel) {
    // Pressing shows the picture; the choice itself is made when the button is released, in
    // VORPOutputChoiceMouseUp.
    setPanelPicture(indexed(channelName("outputButtonSelectImg", channel).c_str(), index), paths.choicePressed);
}
void VORPPanel::VORPInputChoiceMouseDown(int32_t index, int32_t channel) {
    setPanelPicture(indexed(channelName("inputButtonSelectImg", channel).c_str(), index), paths.choicePressed);
}
void VORPPanel::VORPOptionChoiceMouseDown(int32_t index) {
    setPanelPicture(indexed("optionButtonSelectImg", index), paths.choicePressed);
}

void VORPPanel::VORPOutputChoiceMouseUp(int32_t index, int32_t channel) {
    static constexpr int32_t kValues[6] = {1, 2, 3, 5, 6, 4};
    state.outputDestination[channel == 0 ? 0 : 1] = index >= 0 && index <= 5 ? kValues[index] : 1;
    VORPUpdateOutputLabel(channel);
    setPanelPicture(indexed(channelName("outputButtonSelectImg", channel).c_str(), index), paths.choice);
    // The frame is closed before the change is applied, so the closing steps are not held up by
    // the exchange with the audiometer.
    closeSelectionFrame(channelName("outputFrame", channel), outputFrameHeight, 6);
    applyVORPPanelChange();
}
void VORPPanel::VORPInputChoiceMouseUp(int32_t index, int32_t channel) {
    // Rows Tone, NBN and White as codes 0, 7 and 5; an index outside the rows falls back to Tone.
    static constexpr int32_t kValues[3] = {0, 7, 5};
    state.inputSource[channel == 0 ? 0 : 1] = index >= 0 && index <= 2 ? kValues[index] : 0;
    VORPUpdateInputSelection(channel);
    setPanelPicture(indexed(channelName("inputButtonSelectImg", channel).c_str(), index), paths.choice);
    closeSelectionFrame(channelName("inputFrame", channel), inputFrameHeight, 3);
    applyVORPPanelChange();
}
void VORPPanel::VORPOptionChoiceMouseUp(int32_t index) {
    static constexpr int32_t kValues[4] = {0, 5, 6, 7};
    state.testOption = index >= 0 && index <= 3 ? kValues[index] : 0;
    VORPUpdateOptionSelectionButton();
    setPanelPicture(indexed("optionButtonSelectImg", index), paths.choice);
    closeSelectionFrame("optionSelectionFrame", inputFrameHeight, 4);
    applyVORPPanelChange();
}

void VORPPanel::openSelectionFrame(const std::string& frame, int32_t fullHeight, int32_t steps) {
    if (!view_ || steps < 1) return;
    // For 3105 and 6 steps, 517.5 rounds half to even to 518, so the open frame ends at 3108, a
    // little over its full height.
    const int32_t step = whole(double(fullHeight) / steps);
    // The first height is set while the frame is still hidden, so it does not appear at its old
    // height for a moment.
    view_->setFrameHeight(frame, step);
    view_->redraw(frame);
    view_->setFrameVisible(frame, true);
    link::waitMilliseconds(20);
    for (int32_t i = 2; i <= steps; ++i) {
        view_->setFrameHeight(frame, step * i);
        view_->redraw(frame);
        link::waitMilliseconds(20);
    }
}

void VORPPanel::closeSelectionFrame(const std::string& frame, int32_t fullHeight, int32_t steps) {
    if (!view_ || steps < 1) return;
    const int32_t step = whole(double(fullHeight) / steps);
    view_->setFrameHeight(frame, fullHeight - step);
    view_->redraw(frame);
    link::waitMilliseconds(20);
    for (int32_t i = 2; i <= steps; ++i) {
        // The last round sets the height to 0 and the frame is hidden after it; openSelectionFrame
        // sets a height of its own before showing it again. From 3105 in 6 steps the heights are
        // 2587, 2072, 1554, 1036, 518 and 0.
        view_->setFrameHeight(frame, step * (steps - i));
        view_->redraw(frame);
        link::waitMilliseconds(20);
    }
    view_->setFrameVisible(frame, false);
}

void VORPPanel::VORPUpdateOutputLabel(int32_t channel) {
    quiet([&] {
        // A reference, so that a code outside 1 to 6 is corrected to 1, Phone, in state itself and
        // not just in the caption. The input and option labels leave unknown codes in state.
        int32_t& d = state.outputDestination[channel == 0 ? 0 : 1];
        if (d < 1 || d > 6) d = 1;
        if (view_) view_->setText(channelName("outputButtonLabel", channel), outputCaption(d, channel));
    });
}
void VORPPanel::VORPUpdateInputSelection(int32_t channel) {
    reported("VORPUpdateInputSelection_ERR", [&] {
        if (view_) view_->setText(channelName("inputButtonLabel", channel), inputCaption(state.inputSource[channel == 0 ? 0 : 1]));
    });
}
void VORPPanel::VORPUpdateOptionSelectionButton() {
    reported("VORPUpdateOptionSelectionButton_ERR", [&] {
        if (view_) view_->setText("optionButtonLabel", optionCaption(state.testOption));
    });
}
void VORPPanel::VORPUpdateTestTypeSelectionButton() {
    reported("VORPUpdateTestTypeSelectionButton_ERR", [&] {
        if (view_) view_->setText("testTypeButtonLabel", testTypeCaption(state.testType));
    });
}
void VORPPanel::VORPIncrementOutputSelectedButton(int32_t channel) {
    reported("VORPIncrementOutputSelectedButton_ERR", [&] {
        int32_t& d = state.outputDestination[channel == 0 ? 0 : 1];
        // Steps through Phone, Bone, Speaker, Line, Insert and the opposite channel, codes 1, 2,
        // 3, 6, 5, 4, then back to 1; another code also goes to 1.
        d = d == 1 ? 2 : d == 2 ? 3 : d == 3 ? 6 : d == 6 ? 5 : d == 5 ? 4 : 1;
        if (view_) view_->setText(channelName("outputButtonLabel", channel), outputCaption(d, channel));
    });
}
void VORPPanel::VORPIncrementInputSelectedButton(int32_t channel) {
    reported("VORPIncrementInputSelectedButton_ERR", [&] {
        int32_t& s = state.inputSource[channel == 0 ? 0 : 1];
        // Tone 0, NBN 7, White 5, then Tone again, in the order of the frame's rows.
        s = s == 0 ? 7 : s == 7 ? 5 : 0;
        if (view_) view_->setText(channelName("inputButtonLabel", channel), inputCaption(s));
    });
}
void VORPPanel::VORPIncrementOptionSelectedButton() {
    reported("VORPIncrementOptionSelectedButton_ERR", [&] {
        int32_t& o = state.testOption;
        o = o == 0 ? 5 : o == 5 ? 6 : o == 6 ? 7 : 0;
        if (view_) view_->setText("optionButtonLabel", optionCaption(o));
    });
}

// ---- frequency, levels and volumes ----------------------------------------------------------

void VORPPanel::setVORPPanelFrequency(int16_t frequency) {
    // Values out of range are dropped without a report. The limit of 16000 is above the list's
    // last entry, 12000, so a frequency can be accepted without having a row. The display is left
    // to the caller.
    if (frequency < 125 || frequency > 16000) return;
    state.frequency = frequency;
    applyVORPPanelChange();
}

void VORPPanel::setVORPPanelLevel(int32_t channel, int16_t level) {
    // The upper limit moves with the boost; a level beyond it is dropped and nothing is sent.
    if (level < -10 || level > topLevel()) return;
    state.level[channel == 0 ? 0 : 1] = level;
    applyVORPPanelChange();
}

void VORPPanel::VORPFillFrequencyList() {
    quiet([&] {
        VORPList* l = view_ ? view_->list("vorpFrequencyList") : nullptr;
        if (!l) return;
        l->Clear();
        for (int32_t f : kFrequencies) {
            l->AddItem(frequencyItemText(f));
            // The number itself is stored with the row, so that vorpFrequencyListClick need not
            // read it back from the text.
            l->setItemData(l->NewIndex(), f);
        }
    });
}

void VORPPanel::VORPFillLevelList(int32_t channel) {
    quiet([&] {
        // Guards the loop below: an increment of 0 would never reach its end, and a negative one
        // would count upwards. The 5 is written to state, not just used here.
        if (state.dBIncrement < 1) state.dBIncrement = 5;
        VORPList* l = view_ ? view_->list(channelName("vorpAmpList", channel)) : nullptr;
        if (!l) return;
        const int16_t own = state.level[channel == 0 ? 0 : 1];
        l->Clear();
        int32_t select = -1;
        // Rows run from the top downwards. With a top of 100, say, and an increment of 5 there are
        // 23, from 100 to -10; an increment of 2 gives even levels, so an own level of 35 has no
        // row and select stays -1.
        for (int32_t level = topLevel(); level >= -10; level -= state.dBIncrement) {
            l->AddItem(levelItemText(level));
            l->setItemData(l->NewIndex(), level);
            if (level == own) select = l->NewIndex();
        }
        if (select >= 0) l->setListIndex(select);
    });
}

void VORPPanel::VORPFillLevelLists() {
    VORPFillLevelList(1);
    VORPFillLevelList(0);
}

void VORPPanel::VORPUpdateFrequencyDisplay() {
    quiet([&] {
        VORPList* l = view_ ? view_->list("vorpFrequencyList") : nullptr;
        for (int32_t i = 0; i < 12; ++i) {
            // A frequency that is not in the table leaves list and label as they are.
            if (kFrequencies[i] != state.frequency) continue;
            if (!l) return;
            l->setListIndex(i);
            l->DisplayFrom(i);
            l->Refresh();
            // The view exists here, since l came from it. The label takes the text of the row, so
            // the list has to be filled beforehand.
            view_->setText("vorpFrequencyLabel", l->List(i));
            return;
        }
    });
}

void VORPPanel::VORPUpdateLevelDisplay(int32_t channel) {
    quiet([&] {
        VORPList* l = view_ ? view_->list(channelName("vorpAmpList", channel)) : nullptr;
        if (!l) return;
        const int16_t level = state.level[channel == 0 ? 0 : 1];
        // An increment the lists never use counts as the fill's 5.
        const int32_t step = state.dBIncrement < 1 ? 5 : state.dBIncrement;
        // The row is computed, not searched for: with a top of 100, say, and step 5, level 40 is
        // row 12. A level between rows goes to the nearest, 43 to row 11, which is 45, while the
        // readout shows 43.
        const int32_t index = whole(double(topLevel() - level) / step);
        // A level outside the list selects no item; its readout still shows it.
        l->setListIndex(index >= 0 && index < l->ListCount() ? index : -1);
        l->DisplayFrom(l->ListIndex());
        l->Refresh();
        view_->setText(channelName("vorpAmpLabel", channel), std::to_string(level));
    });
}

void VORPPanel::VORPUpdateDBIncrementLabel() {
    quiet([&] {
        if (view_) view_->setText("vorpdBIncrementLabel", std::to_string(state.dBIncrement));
    });
}

void VORPPanel::VORPUpdateVolumeKnob(int32_t index) {
    quiet([&] {
        if (!view_ || index < 0 || index > 2) return;
        const int16_t volumes[3] = {state.talkbackVolume, state.talkforwardVolume, state.stereoMonitorVolume};
        // Volumes run from 50 to 90 around 70. One outside changes neither knob nor readout.
        const int32_t v = volumes[index] - 70;
        if (v < -20 || v > 20) return;
        const std::string bar = indexed("volumeBarImg", index), knob = indexed("volumeKnobPic", index);
        const int32_t barTop = view_->top(bar), barHeight = view_->height(bar);
        const int32_t unit = whole(barHeight / 40.0);
        // The place of the knob's middle, counted up from the bar's lower end. For a bar at 7380
        // of height 1000 and volume 80, unit is 25 and y is 8380 - 25 * 30 = 7630, where pressAt
        // puts it for a press at 250. The sum is formed in 64 bits before it is narrowed to 16.
        const int16_t y = runtime::checkedInteger(int64_t(barTop) + barHeight - int64_t(unit) * (v + 20));
        if (y >= barTop && y <= barTop + barHeight) {
            view_->setKnobTop(knob, whole(y - view_->height(knob) / 2.0));
            view_->redraw(knob);
        }
        VORPUpdateVolumeReadouts(index, false);
    });
}

void VORPPanel::VORPUpdateVolumeReadouts(int32_t index, bool all) {
    if (!view_) return;
    auto show = [&](const char* label, int16_t value) {
        // Guarded label by label, so that a fault in one does not stop the next.
        quiet([&] {
            view_->setText(label, std::to_string(value));
            view_->redraw(label);
        });
    };
    if (all) {
        show("Label2_54", state.stereoMonitorVolume);
        show("Label2_50", state.talkbackVolume);
        show("Label2_53", state.talkforwardVolume);
        return;
    }
    switch (index) {
    case 0: show("Label2_50", state.talkbackVolume); break;
    case 1: show("Label2_53", state.talkforwardVolume); break;
    case 2: show("Label2_54", state.stereoMonitorVolume); break;
    default: break;
    }
}

// ---- the lists' handlers --------------------------------------------------------------------

void VORPPanel::vorpFrequencyListClick() {
    VORPList* l = view_ ? view_->list("vorpFrequencyList") : nullptr;
    if (!l) return;
    const int32_t i = l->ListIndex();
    if (i < 0) return;
    setVORPPanelFrequency(static_cast<int16_t>(l->ItemData(i)));
    view_->setText("vorpFrequencyLabel", l->List(i));
}

// Shared by click and wheel, which have the list's selection in place before they call. Stores and
// applies the level through setVORPPanelLevel, then puts the row's text in the readout.
void VORPPanel::levelClickFrom(VORPList& l, int32_t channel) {
    const int32_t i = l.ListIndex();
    if (i < 0) return;
    setVORPPanelLevel(channel, static_cast<int16_t>(l.ItemData(i)));
    view_->setText(channelName("vorpAmpLabel", channel), l.List(i));
    if (state.interlock == kTrue) {
        // The other list follows on screen only: its channel's level is not set.
        const int32_t other = channel == 0 ? 1 : 0;
        // The same row number means the same level in both lists, because VORPFillLevelLists fills
        // them with one top and one increment.
        if (VORPList* o = view_->list(channelName("vorpAmpList", other))) {
            o->setListIndex(i);
            view_->setText(channelName("vorpAmpLabel", other), o->List(i));
        }
    }
}

void VORPPanel::vorpAmpListClick(int32_t channel) {
    VORPList* l = view_ ? view_->list(channelName("vorpAmpList", channel)) : nullptr;
    if (l) levelClickFrom(*l, channel);
}

namespace {
// Zero or a negative direction goes one row down, a positive one up; at the ends the selection
// stays. With nothing selected (-1), a step down picks row 0 if there is one, and a step up does
// nothing.
void wheelStep(VORPList& l, int32_t direction) {
    const int32_t i = l.ListIndex();
    if (direction <= 0) {
        if (i < l.ListCount() - 1) l.setListIndex(i + 1);
    } else if (i > 0) {
        l.setListIndex(i - 1);
    }
}
} // namespace

void VORPPanel::vorpFrequencyListWheel(int32_t direction) {
    quiet([&] {
        VORPList* l = view_ ? view_->list("vorpFrequencyList") : nullptr;
        if (!l) return;
        wheelStep(*l, direction);
        // Called even when the selection did not move, so a turn at either end applies the present
        // value again.
        vorpFrequencyListClick();
    });
}

void VORPPanel::vorpAmpListWheel(int32_t channel, int32_t direction) {
    quiet([&] {
        VORPList* l = view_ ? view_->list(channelName("vorpAmpList", channel)) : nullptr;
        if (!l) return;
        wheelStep(*l, direction);
        levelClickFrom(*l, channel);
    });
}

} // namespace zam::listening
