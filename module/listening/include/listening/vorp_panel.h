#pragma once
#include "link/vorp_registers.h"
#include "listening/vorp_panel_state.h"
#include "listening/vorp_panel_view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zam::audiogram {
class AudiogramDataGrids;
}
namespace zam::graphics {
class PictureCache;
}

// The VORP front panel: its state and shadow, their exchange with the audiometer and the
// settings file, and the procedures that draw the state on the panel's controls and take the
// professional's changes. The app owns one for the life of the program. All on the
// user-interface thread.
namespace zam::listening {

// The TAX panel's register write, which the stimulus side provides.
class TAXPanelRegisters {
public:
    virtual ~TAXPanelRegisters() = default;
    virtual void setAUDControlPanelRegisters() = 0;
};
// Set by the app (its TaxPanel, once a window is attached); with none the change is not sent.
void setTAXPanelRegisters(TAXPanelRegisters* registers);
// After a change on the TAX panel: with the setting on and a TAX answering, its registers are
// written. Quiet on an error.
void applyTAXPanelChange();

class VORPPanel {
public:
    VORPPanelState state;
    VORPPanelState shown; // VORPPanelShown: the state as the panel last showed it

    // Full heights in twips of the drop-down frames (the option frame takes the input one's).
    int16_t outputFrameHeight = 3105;
    int16_t inputFrameHeight = 1575;

    struct PicturePaths {
        std::string buttonPressed, button, buttonAttention, selectorPressed, selector, choicePressed, choice;
    };
    PicturePaths paths;

    // The panel's controls, the audiogram whose curve types follow the outputs, and the
    // window's picture cache. Any may be null: what needs it is skipped.
    void attach(VORPPanelView* view, audiogram::AudiogramDataGrids* grids, graphics::PictureCache* pictures);
    VORPPanelView* view() const { return view_; }

    // ---- the register block and the settings ----
    // Copies the state into `shown`, decodes the block into the state, then the curve types.
    void setVORPAudControlPanelRegisters(link::VORPRegisterBlock& block);
    // Reads the registers, writes the panel into them, and stores the panel section on success;
    // a failed read or write shows "Error reading/setting ..." only with showErrors.
    void applyVORPControlPanel(bool showErrors = false);
    // One channel's tone with the panel's routing; the read's code, else the send's.
    link::LinkResultCode setVORPChannelRegisters(int32_t frequency, float level, int32_t leftChannel);
    float getVORPChannelLevel(int32_t channel) const;
    float getVORPFrequency() const;
    void getAUDControlPanelFromRegisteryVORP();
    void setAUDControlPanelToRegisteryVORP();
    void VORPUpdateOutputSelection();
    void VORPAdjustOutputSelection();
    // With the setting on and the VORP answering, the whole panel goes to the audiometer.
    void applyVORPPanelChange();

    // ---- state, pictures and layout ----
    void VORPInitializeFrontPanel();
    void clearVORPPanelState();
    void setVORPPicturePaths();
    void assignInitialVORPPics();
    // The picture file into the image; a missing file raises File not found (53), one that does
    // not read Invalid picture (481), into the caller's trap.
    void setPanelPicture(const std::string& image, const std::string& path);
    // The same with `path` already looked up on disk (`found`, empty when it is no file).
    void setFoundPicture(const std::string& image, const std::string& found);
    void VORPSwapPanelSides();
    void VORPRefreshWholePanel();
    void VORPUpdateFrontPanel(bool onlyChanges);

    // ---- buttons and selections ----
    void VORPButtonMouseDown(int32_t index);
    void VORPButtonMouseUp(int32_t index);
    void VORPToggleOutputReverse(int32_t index);
    void VORPToggleBoost(int32_t index);
    void VORPStepDBIncrement();
    void VORPUpdateInterlockButton();
    void VORPUpdateOutputReverseButton();
    void VORPUpdatePulseButton();
    void VORPUpdateTalkForwardButton();
    void VORPUpdateFMWarbleButton();
    void VORPUpdateBoostButton();
    void VORPUpdateTrackingButton();
    void VORPUpdateAidedButton();

    // The selectors get x in twips of their button image; channel 0 right, 1 left.
    void VORPOutputButtonMouseDown(int32_t channel, double x);
    void VORPInputButtonMouseDown(int32_t channel, double x);
    void VORPOptionButtonMouseDown(double x);
    void VORPOutputButtonMouseUp(int32_t channel);
    void VORPInputButtonMouseUp(int32_t channel);
    void VORPOptionButtonMouseUp();
    void VORPOutputChoiceMouseDown(int32_t index, int32_t channel);
    void VORPInputChoiceMouseDown(int32_t index, int32_t channel);
    void VORPOptionChoiceMouseDown(int32_t index);
    void VORPOutputChoiceMouseUp(int32_t index, int32_t channel);
    void VORPInputChoiceMouseUp(int32_t index, int32_t channel);
    void VORPOptionChoiceMouseUp(int32_t index);
    void openSelectionFrame(const std::string& frame, int32_t fullHeight, int32_t steps);
    void closeSelectionFrame(const std::string& frame, int32_t fullHeight, int32_t steps);
    void VORPUpdateOutputLabel(int32_t channel);
    void VORPUpdateInputSelection(int32_t channel);
    void VORPUpdateOptionSelectionButton();
    void VORPUpdateTestTypeSelectionButton();
    void VORPIncrementOutputSelectedButton(int32_t channel);
    void VORPIncrementInputSelectedButton(int32_t channel);
    void VORPIncrementOptionSelectedButton();

    // ---- frequency, levels and volumes ----
    void setVORPPanelFrequency(int16_t frequency);
    void setVORPPanelLevel(int32_t channel, int16_t level);
    void VORPFillFrequencyList();
    void VORPFillLevelList(int32_t channel);
    void VORPFillLevelLists();
    void VORPUpdateFrequencyDisplay();
    void VORPUpdateLevelDisplay(int32_t channel);
    void VORPUpdateDBIncrementLabel();
    void VORPUpdateVolumeKnob(int32_t index);
    void VORPUpdateVolumeReadouts(int32_t index, bool all = false);

    // ---- the window's handlers of the lists ----
    void vorpFrequencyListClick();
    void vorpAmpListClick(int32_t channel);
    // direction 0 or less: up (towards the end of the list), above 0: down.
    void vorpFrequencyListWheel(int32_t direction);
    void vorpAmpListWheel(int32_t channel, int32_t direction);

    // The names of a channel's controls (1 left: "...L", 0 right: "...R").
    static std::string channelName(const char* base, int32_t channel);
    // Captions of the codes.
    static std::string outputCaption(int32_t destination, int32_t channel);
    static std::string inputCaption(int32_t source);
    static std::string optionCaption(int32_t option);
    static std::string testTypeCaption(int32_t type);
    // The level list's item text ("   +110 dB", "   0 dB") and the frequency's ("   1000 Hz").
    static std::string levelItemText(int32_t level);
    static std::string frequencyItemText(int32_t frequency);
    int16_t topLevel() const { return state.boost != 0 ? 120 : 110; }

private:
    void functionButtonPicture(int32_t index, bool pressed, const std::string& pressedPath);
    void stepSelector(const std::string& image, const std::string& frame, int32_t fullHeight, int32_t steps, double x,
                      const std::function<void()>& step);
    void levelClickFrom(VORPList& list, int32_t channel);

    VORPPanelView* view_ = nullptr;
    audiogram::AudiogramDataGrids* grids_ = nullptr;
    graphics::PictureCache* pictures_ = nullptr;
};

} // namespace zam::listening
