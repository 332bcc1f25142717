#pragma once
#include <QImage>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the VORP front panel's procedures ask of its controls. Controls are named as they stand
// on the window ("VorpBtnImage_5", "outputFrameL"); positions and sizes are twips. A control
// that is not there is skipped: its reads answer 0 and its writes do nothing.
namespace zam::listening {

// A custom list control, through the members the panel uses.
class VORPList {
public:
    virtual ~VORPList() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text) = 0;
    virtual int32_t NewIndex() const = 0;
    virtual int32_t ItemData(int32_t index) const = 0;
    virtual void setItemData(int32_t index, int32_t value) = 0;
    virtual int32_t ListIndex() const = 0;
    // An index naming no item other than -1 raises Subscript out of range (9).
    virtual void setListIndex(int32_t index) = 0;
    virtual int32_t ListCount() const = 0;
    virtual std::string List(int32_t index) const = 0;
    virtual void DisplayFrom(int32_t index) = 0;
    virtual void Refresh() = 0;
};

class VORPPanelView {
public:
    virtual ~VORPPanelView() = default;
    virtual bool has(const std::string& control) const = 0;
    // An image control's picture.
    virtual void setPicture(const std::string& image, const QImage& picture) = 0;
    // A label's caption or a text box's text.
    virtual void setText(const std::string& control, const std::string& text) = 0;
    virtual int32_t left(const std::string& control) const = 0;
    virtual void setLeft(const std::string& control, int32_t twips) = 0;
    virtual int32_t top(const std::string& control) const = 0;
    virtual int32_t width(const std::string& control) const = 0;
    virtual int32_t height(const std::string& control) const = 0;
    // A volume knob's top.
    virtual void setKnobTop(const std::string& knob, int32_t twips) = 0;
    // A drop-down frame's height and visibility.
    virtual void setFrameHeight(const std::string& frame, int32_t twips) = 0;
    virtual bool frameVisible(const std::string& frame) const = 0;
    virtual void setFrameVisible(const std::string& frame, bool visible) = 0;
    // Paints the control now (an animation step shows before its wait).
    virtual void redraw(const std::string& control) = 0;
    // The list by its name (vorpFrequencyList, vorpAmpListL, vorpAmpListR); null when not there.
    virtual VORPList* list(const std::string& name) = 0;
    // Outlines: the knob's ellipse; rounded rectangles, each control with its corner in pixels.
    virtual void setEllipticRegion(const std::string& knob) = 0;
    virtual void shapeControls(const std::vector<std::pair<std::string, int>>& controls) = 0;
};

} // namespace zam::listening
