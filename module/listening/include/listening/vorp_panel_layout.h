#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The VORP front panel's design: every control of tab 6 with its place and size in twips on the
// tab's page, and its caption. The window places the graphs and their companions from it, the
// panel's widget part makes the rest.
namespace zam::listening {

enum class VORPControlKind {
    Graph,     // an audiogram (the window's)
    Title,     // a graph's ear caption (the window's)
    Readout,   // a graph's frequency and level readout (the window's)
    AxisLabel, // a frequency label under a graph (the window's)
    Image,     // a button picture
    Caption,   // a label over a button picture
    TextBox,   // a readout of a list
    Label,     // a plain number readout
    List,      // a custom list control
    Frame,     // a drop-down frame of choices
    Choice,    // a choice picture inside a frame (left and top within it)
    ChoiceCaption,
    Bar,       // a volume bar
    Knob,      // a volume knob
    Heading,   // an unnamed heading
};

struct VORPControl {
    std::string name; // the design name ("VorpBtnImage_5"); empty for a heading
    VORPControlKind kind;
    int32_t left, top, width, height;
    std::string caption;
    std::string parent; // a frame's choices name their frame
    bool visible = true;
};

inline constexpr int32_t kVORPPageWidth = 16545;
inline constexpr int32_t kVORPPageHeight = 9135;

// In creation order (the frames last, so that an open one lies over what is below it).
const std::vector<VORPControl>& vorpPanelDesign();
// The design entry of a control; null for a name the design does not have.
const VORPControl* vorpDesignControl(const std::string& name);

} // namespace zam::listening
