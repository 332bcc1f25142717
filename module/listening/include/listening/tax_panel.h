#pragma once
#include "audiogram/flex_grid.h"
#include "audiogram/session_entries.h"
#include "graphics/seams.h"
#include "link/tax_audiometer.h"
#include "listening/vorp_panel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zam::audiogram {
class AudiogramDataGrids;
}

// The TAX panel of tab 0: its routing lists and options taken into the TAX audiometer's
// registers and the settings file, the lists' and options' handlers, and the main window's
// ear selection and panel lists that go with it. All on the user-interface thread; every
// handler here does nothing while a listening loop runs.
namespace zam::listening {

// The record of the panel's state: each list's position (-1 none) and the three options.
link::TaxPanelSettings taxPanelSettingsFrom(const audiogram::TaxPanelEntries& panel);

// The 14 registers a panel apply writes, from the block as read: r0 with both computer-control
// bits set, both tones off and the option bits as chosen; the routing registers r4 to r6
// (left) and r10 to r12 (right) from the settings, a position outside the list's items giving
// its fallback (input 0, output 1, simulator 1); every other register as read.
link::AudiometerRegisterBlock taxPanelRegisterValues(const link::TaxPanelSettings& settings,
                                                     link::AudiometerRegisterBlock read);

// An ear's curve type once its output is the destination: Bone makes it Bone-HTL, Phone keeps
// Air-HTL and Air-UCL and makes any other Air-HTL, Speaker keeps Aided and Unaided and makes
// any other Unaided; None, the other channel and no selection keep it.
int16_t curveTypeForOutput(int32_t destination, int16_t curveType);

// The items of the panel's lists, as the design has them (each item's value is its index).
enum class TaxList { InputListL, InputListR, OutputListL, OutputListR, SimulatorListL, SimulatorListR };
const std::vector<std::string>& taxListItems(TaxList list);
// The three option frames' captions ("Pulsed", "Warble", "Output Reverse"); items 2k and
// 2k + 1 of SSOption1 are "ON" and "OFF" of frame k.
const std::vector<std::string>& taxOptionFrames();

// The ear's captions and colours of the current-ear update (0 right, any other value left).
struct EarLabels {
    int32_t ear = 0;                     // the entry's ear fields, analyzerEar and currentEar
    audiogram::OleColor rightTitles = 0; // Label2 (22) and (12)
    audiogram::OleColor leftTitles = 0;  // Label2 (21) and (3)
    std::string earCaption;              // curEarLabel (0)
    audiogram::OleColor earColor = 0;
    std::string recdCaption, reddCaption; // AudDataNameLabel (4) and (5)
};
EarLabels earLabelsFor(int32_t ear);

// The main window as the TAX panel and the ear selection see it; module/window implements it.
class TaxPanelWindow {
public:
    virtual ~TaxPanelWindow() = default;
    // The curve-type markers CrShp: 0 to 5 the right ear's types, 6 to 11 the left ear's.
    virtual void setCurveMarkerVisible(int index, bool visible) = 0;
    // The ear titles Label2 (3, 12, 21, 22): back colour.
    virtual void setEarTitleBackColor(int index, audiogram::OleColor color) = 0;
    // curEarLabel (0): caption and text colour.
    virtual void setCurrentEarLabel(const std::string& caption, audiogram::OleColor color) = 0;
    // The entry's ear fields (selected ear, analyzer's ear, the session record's currentEar).
    virtual void setEntryEar(int32_t ear) = 0;
    // AudDataNameLabel (4) RECD and (5) REDD.
    virtual void setRecdReddCaptions(const std::string& recd, const std::string& redd) = 0;
    // The RECD and REDD boxes show the selected ear's values.
    virtual void displayAudiometricCurveData() = 0;
    // The panels' level and frequency lists; null when the window has none.
    virtual graphics::LevelList* levelList(graphics::PanelList list) = 0;
    virtual graphics::LevelList* frequencyList(graphics::FrequencyList list) = 0;
};

// The current ear: the captions, colours and fields of earLabelsFor, then the RECD and REDD
// boxes. A failing step is skipped and the next one runs.
void updateCurrentEarLabels(TaxPanelWindow& window, int32_t ear);
// Label2 Click: 3 and 21 select the left ear, 12 and 22 the right; others nothing.
void Label2_Click(TaxPanelWindow& window, int32_t index);

// The eight panel lists refilled with control events suppressed: the 11 frequencies of the
// TAX and MQ7 frequency lists and the levels at the settings' step; then
// initializeAmpAndFrequency.
void fillFrequencyLevelCombos(TaxPanelWindow& window);
// Selects 30 dB in the four level lists and 1000 Hz in the four frequency lists, with control
// events suppressed; a list without such an item keeps its selection. An error shows
// "initializeAmpAndFrequency_ERR: " with its description.
void initializeAmpAndFrequency(TaxPanelWindow& window);

// The TAX panel over the window's panel entries (which its widgets show and write) and the
// audiogram whose curve types follow the outputs. The app owns one and sets it as the
// TAXPanelRegisters of applyTAXPanelChange.
class TaxPanel : public TAXPanelRegisters {
public:
    // Any may be null: what needs it is skipped.
    void attach(audiogram::TaxPanelEntries* entries, audiogram::AudiogramDataGrids* grids, TaxPanelWindow* window);

    // Takes the panel into link::taxPanelSettings, writes the registers (one read and one
    // write of the 14-register block), moves the curve types and markers with the outputs and
    // saves the settings section. A failed read or write ends it through
    // "setAUDControlPanelRegisters_ERROR: " with the driver's text; the file stays as it was.
    void setAUDControlPanelRegisters() override;

    // The six lists' and the option buttons' Click: the modified flag, the panel applied; the
    // lists then end the reverse mode. Nothing while control events are suppressed or a
    // listening loop runs.
    void listClick(TaxList list);
    void SSOption1_Click(int32_t index);
    // Ends the TAX reverse mode of each ear in it, switching its tone off.
    void cancelStimulusReverse();

    // What the stimulus side provides: an ear's TAX reverse flag, the end of the reverse mode
    // (each ear in it leaves it and its tone goes off), and the ear's running tone presented
    // again with the panel's new settings. Unset: skipped.
    std::function<bool(int32_t ear)> reverseOn;
    std::function<void()> endReverse;
    std::function<void(int32_t ear)> rePresentTone;

private:
    audiogram::TaxPanelEntries* entries_ = nullptr;
    audiogram::AudiogramDataGrids* grids_ = nullptr;
    TaxPanelWindow* window_ = nullptr;
};

} // namespace zam::listening
