// The TAX panel's routing into the audiometer's registers and the settings file, its lists'
// and options' handlers, and the window's ear selection and panel lists.
#include "listening/tax_panel.h"

#include "audiogram/data_grids.h"
#include "graphics/level_lists.h"
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/result_texts.h"
#include "runtime/error.h"
#include "ui/message_box.h"

#include <array>
#include <utility>

namespace zam::listening {

namespace {

// OLE colours hold blue, green and red from high byte to low, so 0xC0FFFF is a pale yellow. The
// set high bit in kButtonFace marks a system colour index instead of a literal colour.
constexpr audiogram::OleColor kSelectedTitle = 0xC0FFFF;
constexpr audiogram::OleColor kButtonFace = 0x8000000F;

// Both ends are inclusive. A list with nothing selected reports -1 and so gets the fallback:
// within(-1, 4, 1) gives 1, while within(4, 4, 1) stays 4.
int32_t within(int32_t value, int32_t last, int32_t fallback) { return value >= 0 && value <= last ? value : fallback; }

// The work is done on the unsigned pattern so that bit 15 is treated like the others; bits outside
// the mask keep their value.
void setBits(int16_t& reg, uint16_t mask, bool on) {
    const auto v = static_cast<uint16_t>(reg);
    reg = static_cast<int16_t>(on ? (v | mask) : (v & ~mask));
}

// A step of a procedure whose failures are skipped.
template <class F>
void skipping(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// Click handlers ask this first, so that filling lists from code or a running listening loop does
// not trigger a register write.
bool panelQuiet() {
    return host::moduleFlags.suppressControlEvents != 0 || host::moduleFlags.listeningLoopActive;
}

} // namespace

link::TaxPanelSettings taxPanelSettingsFrom(const audiogram::TaxPanelEntries& p) {
    link::TaxPanelSettings s;
    s.panelInputSourceL = p.InputListL.ListIndex;
    s.panelOutputDestinationL = p.OutputListL.ListIndex;
    s.panelSimulatorSelectionL = p.SimulatorListL.ListIndex;
    s.panelInputSourceR = p.InputListR.ListIndex;
    s.panelOutputDestinationR = p.OutputListR.ListIndex;
    s.panelSimulatorSelectionR = p.SimulatorListR.ListIndex;
    // The options come in pairs, and the even button of each pair is the one read: 0 for pulsed, 2
    // for warble, 4 for output reverse.
    s.panelPulsed = p.SSOption1[0];
    s.panelWarble = p.SSOption1[2];
    s.panelOutputReverse = p.SSOption1[4];
    return s;
}

// The block is taken by value and returned, so registers and bits not set here keep what was read
// from the device. Left routing goes to registers 4 to 6, right routing to 10 to 12.
link::AudiometerRegisterBlock taxPanelRegisterValues(const link::TaxPanelSettings& s, link::AudiometerRegisterBlock r) {
    setBits(r[0], link::r0::LeftComputer | link::r0::RightComputer, true);
    // Both On bits are cleared whatever the panel shows, so applying a routing leaves neither
    // channel switched on.
    setBits(r[0], link::r0::LeftOn | link::r0::RightOn, false);
    setBits(r[0], link::r0::OutputReverse, s.panelOutputReverse);
    setBits(r[0], link::r0::Pulsed, s.panelPulsed);
    setBits(r[0], link::r0::Warble, s.panelWarble);
    r[4] = static_cast<int16_t>(within(s.panelInputSourceL, 7, 0));
    // Destinations are indexes into the output lists, so an unselected list falls back to 1,
    // "Phone".
    r[5] = static_cast<int16_t>(within(s.panelOutputDestinationL, 4, 1));
    r[6] = static_cast<int16_t>(within(s.panelSimulatorSelectionL, 7, 1));
    r[10] = static_cast<int16_t>(within(s.panelInputSourceR, 7, 0));
    r[11] = static_cast<int16_t>(within(s.panelOutputDestinationR, 4, 1));
    r[12] = static_cast<int16_t>(within(s.panelSimulatorSelectionR, 7, 1));
    return r;
}

// Keeps the curve type if it suits the output, else picks a default. Speaker (3) with AirHTL gives
// Unaided, but with Aided stays Aided; phone (1) with AirUCL stays AirUCL. None, the other channel
// and an unselected list (-1) leave the type alone.
int16_t curveTypeForOutput(int32_t destination, int16_t t) {
    using namespace audiogram::curve;
    switch (destination) {
    case 1: return t == AirHTL || t == AirUCL ? t : AirHTL;
    case 2: return BoneHTL;
    case 3: return t == Aided || t == Unaided ? t : Unaided;
    default: return t;
    }
}

// The position of each text is the value written to the registers, so reordering or inserting
// items changes the routing. Entries 2 and 3 of the input lists are swapped between ears, so index
// 2 is the channel's own side.
const std::vector<std::string>& taxListItems(TaxList list) {
    static const std::vector<std::string> inputL{"Tone",         "Mic",          "Left External", "Right External",
                                                 "Stenger",      "White Noise",  "Speech Noise",  "NarrowBand Noise"};
    static const std::vector<std::string> inputR{"Tone",         "Mic",          "Right External", "Left External",
                                                 "Stenger",      "White Noise",  "Speech Noise",   "NarrowBand Noise"};
    static const std::vector<std::string> outputL{"None", "Phone", "Bone", "Speaker", "Right Channel"};
    static const std::vector<std::string> outputR{"None", "Phone", "Bone", "Speaker", "Left Channel"};
    static const std::vector<std::string> simL{"OFF", "6 dB", "12 dB", "18 dB", "HFE", "Option C", "Option B", "5A"};
    static const std::vector<std::string> simR{"OFF",      "6 dB",     "12 dB",   "18 dB",
                                               "HFE",      "Option C", "Option B", "Option A"};
    switch (list) {
    case TaxList::InputListL: return inputL;
    case TaxList::InputListR: return inputR;
    case TaxList::OutputListL: return outputL;
    case TaxList::OutputListR: return outputR;
    case TaxList::SimulatorListL: return simL;
    case TaxList::SimulatorListR: return simR;
    }
    // Reached only for a value outside the enumeration.
    return inputL;
}

const std::vector<std::string>& taxOptionFrames() {
    static const std::vector<std::string> frames{"Pulsed", "Warble", "Output Reverse"};
    return frames;
}

// Ear 0 is right; any other value is treated as left and stored as 1.
EarLabels earLabelsFor(int32_t ear) {
    const bool right = ear == 0;
    EarLabels l;
    l.ear = right ? 0 : 1;
    l.rightTitles = right ? kSelectedTitle : kButtonFace;
    l.leftTitles = right ? kButtonFace : kSelectedTitle;
    l.earCaption = right ? "RIGHT" : "LEFT";
    l.earColor = right ? 0x0000FF : 0x966823;
    l.recdCaption = right ? "RECD (Right ear)" : "RECD (Left ear)";
    l.reddCaption = right ? "REDD (Right ear)" : "REDD (Left ear)";
    return l;
}

// Each step is guarded separately, so one failing control does not keep the rest from being
// updated. The curve data is displayed last, after the entry ear has been set.
void updateCurrentEarLabels(TaxPanelWindow& w, int32_t ear) {
    const EarLabels l = earLabelsFor(ear);
    skipping([&] { w.setEntryEar(l.ear); });
    for (int i : {22, 12}) skipping([&] { w.setEarTitleBackColor(i, l.rightTitles); });
    for (int i : {21, 3}) skipping([&] { w.setEarTitleBackColor(i, l.leftTitles); });
    skipping([&] { w.setCurrentEarLabel(l.earCaption, l.earColor); });
    skipping([&] { w.setRecdReddCaptions(l.recdCaption, l.reddCaption); });
    skipping([&] { w.displayAudiometricCurveData(); });
}

// The indexes are the same titles that updateCurrentEarLabels colours: 3 and 21 for left, 12 and
// 22 for right. Others do nothing.
void Label2_Click(TaxPanelWindow& w, int32_t index) {
    skipping([&] {
        if (index == 3 || index == 21) updateCurrentEarLabels(w, 1);
        else if (index == 12 || index == 22) updateCurrentEarLabels(w, 0);
    });
}

namespace {

constexpr std::array<std::pair<const char*, int32_t>, 11> kFrequencyItems{{{" 125 Hz", 125},
                                                                          {" 250 Hz", 250},
                                                                          {" 500 Hz", 500},
                                                                          {" 750 Hz", 750},
                                                                          {" 1  KHz", 1000},
                                                                          {" 1.5  KHz", 1500},
                                                                          {" 2 KHz", 2000},
                                                                          {" 3 KHz", 3000},
                                                                          {" 4 KHz", 4000},
                                                                          {" 6 KHz", 6000},
                                                                          {" 8 KHz", 8000}}};

constexpr graphics::PanelList kLevelLists[] = {graphics::PanelList::cmbAmpR, graphics::PanelList::cmbAmpL,
                                               graphics::PanelList::cmbAmpMQ7R, graphics::PanelList::cmbAmpMQ7L};
constexpr graphics::FrequencyList kFrequencyLists[] = {
    graphics::FrequencyList::cmbFrequencyR, graphics::FrequencyList::cmbFrequencyL,
    graphics::FrequencyList::cmbFrequencyMQ7R, graphics::FrequencyList::cmbFrequencyMQ7L};

// Selects the first item whose data matches; without a match the current selection stays.
void selectByData(graphics::LevelList& list, int32_t value) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.ItemData(i) == value) {
            list.setListIndex(i);
            return;
        }
}

} // namespace

void initializeAmpAndFrequency(TaxPanelWindow& w) {
    try {
        // Held for the whole block, because selecting an item from code could otherwise run the
        // lists' click handlers.
        host::SuppressControlEvents quiet;
        for (auto which : kLevelLists)
            if (graphics::LevelList* l = w.levelList(which)) selectByData(*l, 300);
        for (auto which : kFrequencyLists)
            if (graphics::LevelList* l = w.frequencyList(which)) selectByData(*l, 1000);
    } catch (...) {
        ui::msgBox("initializeAmpAndFrequency_ERR: " + runtime::currentError().description, ui::mb::OKOnly,
                   host::kApplicationTitle);
    }
}

void fillFrequencyLevelCombos(TaxPanelWindow& w) {
    try {
        host::SuppressControlEvents quiet;
        float step = host::audiometerSettings.defaultAmplitudeIncrement;
        // Only 5 and 2.5 are accepted, so a stored step of 1 becomes 5. Exact comparison works
        // because floats hold both values exactly.
        if (step != 5.0f && step != 2.5f) step = 5.0f;
        for (auto which : kFrequencyLists)
            if (graphics::LevelList* l = w.frequencyList(which)) {
                // Clearing first keeps a repeated call from doubling the entries.
                l->Clear();
                for (const auto& [text, hz] : kFrequencyItems) {
                    l->AddItem(text);
                    // NewIndex ties the frequency to the item just added, which selectByData later
                    // relies on to find 1000.
                    l->setItemData(l->NewIndex(), hz);
                }
            }
        for (auto which : kLevelLists)
            if (graphics::LevelList* l = w.levelList(which)) graphics::fillAmplitudeList(*l, step);
    } catch (...) {
        host::showErrorMessage("fillFrequencyLevelCombos_ERR: ", false, 0);
        // Default selections are skipped when filling failed, since the lists may be incomplete.
        return;
    }
    initializeAmpAndFrequency(w);
}

// Only the pointers are kept, so the objects must outlive their use here. Each may be null, and
// the code using it checks for that.
void TaxPanel::attach(audiogram::TaxPanelEntries* entries, audiogram::AudiogramDataGrids* grids, TaxPanelWindow* window) {
    entries_ = entries;
    grids_ = grids;
    window_ = window;
}

void TaxPanel::setAUDControlPanelRegisters() {
    try {
        host::PushBusyPointer();
        // Without attached entries, the settings already held in link::taxPanelSettings are
        // applied again.
        if (entries_) link::taxPanelSettings = taxPanelSettingsFrom(*entries_);
        const link::TaxPanelSettings s = link::taxPanelSettings;
        const link::RegisterChange change = link::readModifyWrite([&](link::AudiometerRegisterBlock& r) {
            r = taxPanelRegisterValues(s, r);
            // This leaves only the lambda; the register values set above are still in the block.
            if (!grids_) return;
            // A reference, so the adjusted types are stored in the grids. Element 0 is the right
            // ear, element 1 the left.
            auto& types = grids_->currentCurveType;
            types[0] = curveTypeForOutput(s.panelOutputDestinationR, types[0]);
            types[1] = curveTypeForOutput(s.panelOutputDestinationL, types[1]);
            if (!window_) return;
            // Markers 0 to 5 belong to the right ear and 6 to 11 to the left, hence the offset of
            // 6. All are hidden first so that one per ear remains.
            for (int i = 0; i < 12; ++i) window_->setCurveMarkerVisible(i, false);
            window_->setCurveMarkerVisible(types[0], true);
            window_->setCurveMarkerVisible(types[1] + 6, true);
        });
        // A read failure takes precedence; the write code counts only when the read gave 0.
        const link::LinkResultCode code = change.read != 0 ? change.read : change.write;
        if (code != 0)
            runtime::raise(code, link::commErrorText(code));
        // Reached only when both codes are 0, because raising jumps to the handler below.
        link::setAUDControlPanelToRegistery();
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("setAUDControlPanelRegisters_ERROR: ", false, 0);
    }
}

// Which list was clicked does not matter, as all of them are read again. A failure in one step
// skips those after it, including the end of reverse mode.
void TaxPanel::listClick(TaxList) {
    if (panelQuiet()) return;
    skipping([&] {
        if (grids_) grids_->setModifiedFlag();
        applyTAXPanelChange();
        cancelStimulusReverse();
    });
}

void TaxPanel::SSOption1_Click(int32_t index) {
    if (panelQuiet()) return;
    skipping([&] {
        if (grids_) grids_->setModifiedFlag();
        // Checked after the grids are marked modified, so an index out of range still sets that
        // flag.
        if (index < 0 || index > 5) return;
        applyTAXPanelChange();
        if (!reverseOn || !rePresentTone) return;
        // Unlike a list click, an option keeps reverse mode and presents the tone again with the
        // new settings. Ear 0 is asked first, so only one ear is presented.
        if (reverseOn(0)) rePresentTone(0);
        else if (reverseOn(1)) rePresentTone(1);
    });
}

// Does nothing while no endReverse handler is set, and its failures do not reach the caller.
void TaxPanel::cancelStimulusReverse() {
    skipping([&] {
        if (endReverse) endReverse();
    });
}

} // namespace zam::listening
