#pragma once
#include "controls/geometry.h"
#include "controls/picture.h"
#include "controls/properties.h"

#include <QRegion>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The headless side of the custom list control `MorphListBox`: its items, selection and view,
// the press, drag, key and scroll rules fed with pointer positions, the property table with
// its access rules and side effects, the themes, and the state the painter draws from. The
// widget (morph_listbox.h) measures the font, paints this state and forwards Qt's events.
namespace zam::controls {

// What the control relies on of its container.
class ListContainer {
public:
    virtual ~ListContainer() = default;
    // True at run time, False while the form is designed.
    virtual bool AmbientUserMode() const { return true; }
    virtual FontInfo AmbientFont() const { return {}; }
    // The property-changed notification, sent after a write.
    virtual void PropertyChanged(std::string_view /*name*/) {}
};

// The drawing surface: what the model asks of the widget that paints it.
class ListSurface {
public:
    virtual ~ListSurface() = default;
    // Height of a text in the font, in pixels (unrounded).
    virtual double TextHeight(const FontInfo& /*font*/) { return 13.0; }
    // The picture of the state is out of date: the next paint draws it afresh.
    virtual void MarkStale() {}
    // Show the picture on the screen (a repaint request).
    virtual void Refresh() {}
    // The window region: the rounded outline, or none for the whole rectangle.
    virtual void SetWindowRegion(const std::optional<QRegion>& /*region*/) {}
    // One pointer-leave notification is wanted (the window hook).
    virtual void RequestMouseLeave() {}
    virtual intptr_t hdc() const { return 0; }
    virtual intptr_t hwnd() const { return 0; }
};

// The control's events, raised after the window event has been handled.
class ListEvents {
public:
    virtual ~ListEvents() = default;
    virtual void Click() {}
    virtual void DblClick() {}
    virtual void KeyDown(int16_t& /*KeyCode*/, int16_t& /*Shift*/) {}
    virtual void KeyPress(int16_t& /*KeyAscii*/) {}
    virtual void KeyUp(int16_t& /*KeyCode*/, int16_t& /*Shift*/) {}
    virtual void MouseDown(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
    virtual void MouseMove(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
    virtual void MouseUp(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
    virtual void Resize() {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseWheel(int32_t& /*Direction*/) {}
};

// Time, event processing and sleeping for the scroll loops that run while a button is held.
class ScrollPump {
public:
    virtual ~ScrollPump() = default;
    virtual int64_t NowMs() = 0;           // a steady millisecond clock
    virtual void ProcessEvents() = 0;      // handle what is pending
    virtual void Sleep25() = 0;            // the loops' 25 ms pause
    virtual void WaitEvents(int64_t deadlineMs) = 0; // handle events, waiting at most until the deadline
};

// Scroll-bar parts under the pointer (`hoverPart`) and held by a press (`scrollPressPart`).
namespace part {
inline constexpr int32_t Nothing = 0, ItemArea = 1, UpButton = 2, DownButton = 3, Track = 4, Thumb = 5;
} // namespace part
namespace press {
inline constexpr int32_t Nothing = 0, Item = 1, TrackAbove = 2, TrackBelow = 3, DownButton = 4, UpButton = 5,
                         Thumb = 6;
} // namespace press

// The window messages the hook hands to the control.
namespace msg {
inline constexpr int32_t SetFocus = 7, KillFocus = 8, MouseMove = 0x200, MouseWheel = 0x20A, MouseLeave = 0x2A3;
} // namespace msg

class MorphListModel {
public:
    struct Item {
        std::string text;
        int32_t data = 0;
        bool selected = false;
        int32_t imageIndex = -1;
        double number = 0; // the text's leading number, for numeric order
    };

    MorphListModel();
    ~MorphListModel();
    MorphListModel(const MorphListModel&) = delete;
    MorphListModel& operator=(const MorphListModel&) = delete;

    void setContainer(ListContainer* container);
    void setSurface(ListSurface* surface);
    void setEvents(ListEvents* events);
    void setPump(ScrollPump* pump);

    // Creation: either the first-time defaults (a control placed in a designer) or the
    // reading of the stored properties by a `PropertyReader` (property_bag.h) follows.
    void InitProperties();
    // The size of the surface in pixels; a change runs the full rebuild and raises `Resize`.
    void Resize(int32_t width, int32_t height);

    // ---- methods ----
    void AddItem(std::string_view ItemToAdd, int32_t index = -1);
    void RemoveItem(int32_t index);
    void Clear();
    void Sort(bool SortAscending);
    void ReverseStringArray();
    int32_t FindIndex(std::string_view sStringToMatch, bool CaseSensitive) const;
    void DisplayFrom(int32_t ItemIndex);
    int32_t MouseOverIndex(float YPos) const;
    void Refresh();
    void AddImage(const std::string& ImagePath);
    void ClearOrSelect(int32_t StartIdx, int32_t EndIdx, bool SelectFlag);

    // ---- item properties ----
    std::string List(int32_t index) const;
    int32_t ItemData(int32_t index) const;
    void setItemData(int32_t index, int32_t value);
    bool Selected(int32_t index) const;
    void setSelected(int32_t index, bool value);
    int32_t ImageIndex(int32_t index) const;
    void setImageIndex(int32_t index, int32_t value);

    // ---- properties by name (through the property table) ----
    PropertyValue GetProperty(std::string_view name, int32_t index = -1) const;
    void LetProperty(std::string_view name, const PropertyValue& value, int32_t index = -1);
    PropertyValue GetProperty(Prop id, int32_t index = -1) const;
    void LetProperty(Prop id, const PropertyValue& value, int32_t index = -1);

    // ---- properties, each with its getter and setter ----
#define ZAM_PROP_ACCESSORS(name, type, ...) ZAM_PROP_ACCESSORS_##type(name)
#define ZAM_PROP_ACCESSORS_Colour(n)                                                                           \
    OleColor n() const { return OleColor(std::get<int32_t>(GetProperty(Prop::n))); }                          \
    void set##n(OleColor v) { LetProperty(Prop::n, PropertyValue(int32_t(v))); }
#define ZAM_PROP_ACCESSORS_Boolean(n)                                                                          \
    bool n() const { return std::get<bool>(GetProperty(Prop::n)); }                                           \
    void set##n(bool v) { LetProperty(Prop::n, PropertyValue(v)); }
#define ZAM_PROP_ACCESSORS_Long(n)                                                                             \
    int32_t n() const { return std::get<int32_t>(GetProperty(Prop::n)); }                                     \
    void set##n(int32_t v) { LetProperty(Prop::n, PropertyValue(v)); }
#define ZAM_PROP_ACCESSORS_Integer(n) ZAM_PROP_ACCESSORS_Long(n)
#define ZAM_PROP_ACCESSORS_Single(n)                                                                           \
    float n() const { return std::get<float>(GetProperty(Prop::n)); }                                         \
    void set##n(float v) { LetProperty(Prop::n, PropertyValue(v)); }
#define ZAM_PROP_ACCESSORS_Text(n)                                                                             \
    std::string n() const { return std::get<std::string>(GetProperty(Prop::n)); }
#define ZAM_PROP_ACCESSORS_Font(n)                                                                             \
    FontInfo n() const { return std::get<FontInfo>(GetProperty(Prop::n)); }                                   \
    void set##n(const FontInfo& v) { LetProperty(Prop::n, PropertyValue(v)); }
#define ZAM_PROP_ACCESSORS_Picture(n)                                                                          \
    PictureRef n() const { return std::get<PictureRef>(GetProperty(Prop::n)); }                               \
    void set##n(PictureRef v) { LetProperty(Prop::n, PropertyValue(std::move(v))); }
#define ZAM_PROP_ACCESSORS_Handle(n)                                                                           \
    intptr_t n() const { return std::get<intptr_t>(GetProperty(Prop::n)); }
#define ZAM_PROP_ACCESSORS_Indexed(n)
    ZAM_MORPH_PROPERTIES(ZAM_PROP_ACCESSORS)
#undef ZAM_PROP_ACCESSORS

    // ---- window events, fed by the widget ----
    // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt.
    void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void UserControl_Click();
    // The left button's double click; returns True when it raised `DblClick`. Otherwise the
    // second press has gone to the press handler as an ordinary press.
    bool UserControl_DblClick(int16_t Shift, float X, float Y);
    void UserControl_KeyDown(int16_t KeyCode, int16_t Shift);
    void UserControl_KeyPress(int16_t KeyAscii);
    void UserControl_KeyUp(int16_t KeyCode, int16_t Shift);
    // The hook's callback for the five registered messages.
    void zSubclass_Proc(bool bBefore, bool& bHandled, int32_t& lReturn, intptr_t lng_hWnd, int32_t& uMsg,
                        int32_t& wParam, int32_t& lParam);
    // The end of the control: loops end, resources go.
    void Terminate();
    // True while a scroll loop runs inside a handler.
    bool InLoop() const { return loopDepth_ > 0; }
    // Ends any press and its loops (focus loss, disabling, the control going away).
    void EndPress();

    // ---- persistence (the property bag of property_bag.h does the file side) ----
    using StoredLookup = std::function<std::optional<std::string>(std::string_view key)>;
    // Reads the stored properties in their order; a missing or unreadable value takes its
    // default. Ends with the active colours, the item layout and, at run time, `hookRequested`.
    void ReadProperties(const StoredLookup& lookup, const std::string& pictureFolder);
    // The 77 stored keys with their texts.
    std::vector<std::pair<std::string, std::string>> WriteProperties(const std::string& pictureFolder) const;
    // The first-time defaults of a control placed in a designer.
    void InitPropertiesForDesign() { InitProperties(); }

    // ---- state the painter and the tests read ----
    int32_t count() const { return int32_t(items_.size()); }
    int32_t caretIndex() const { return caretIndex_; }
    int32_t targetIndex() const { return targetIndex_; }
    int32_t anchorIndex() const { return anchorIndex_; }
    int32_t topItem() const { return topItem_; }
    int32_t bottomItem() const { return bottomItem_; }
    int32_t visibleRows() const { return visibleRows_; }
    int32_t rowHeight() const { return rowHeight_; }
    int32_t rowPitch() const { return rowPitch_; }
    const std::vector<int32_t>& rowTops() const { return rowTops_; }
    bool scrollBarShown() const { return scrollBarShown_; }
    int32_t scrollBarWidth() const { return scrollBarWidth_; }
    int32_t textLeft() const { return textLeft_; }
    int32_t selectionIndent() const { return selectionIndent_; }
    int32_t imageLeft() const { return imageLeft_; }
    int32_t trackLength() const { return trackLength_; }
    int32_t thumbHeight() const { return thumbHeight_; }
    const QRect& thumbRect() const { return thumbRect_; }
    int32_t thumbTop() const { return thumbRect_.top(); }
    int32_t thumbTopForPosition() const { return thumbTopForPosition_; }
    const ScrollBarRects& scrollBarRects() const { return scrollBarRects_; }
    int32_t hoverPart() const { return hoverPart_; }
    int32_t scrollPressPart() const { return scrollPressPart_; }
    bool thumbDragging() const { return thumbDragging_; }
    bool hasFocus() const { return hasFocus_; }
    bool mouseInside() const { return mouseInside_; }
    bool hooked() const { return hooked_; }
    // Text goes through Qt's one wide-character path.
    static constexpr bool isNT() { return true; }
    void setHooked(bool on) { hooked_ = on; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The border width the geometry uses (within 0 and half the smaller side).
    int32_t B() const { return EffectiveBorder(BorderWidth_(), width_, height_); }
    const Item* item(int32_t index) const {
        return index >= 0 && index < count() ? items_[size_t(index)].get() : nullptr;
    }
    int32_t ItemPictureCount() const { return int32_t(ItemPictures_.size()); }
    const PictureRef& ItemPicture(int32_t index) const;
    OleColor active(Active which) const { return activeColours_[size_t(which)]; }
    const PictureRef& activePicture() const { return activePicture_; }
    int32_t activePictureMode() const { return activePictureMode_; }
    // Colours in effect for the parts that read the enabled or the disabled property directly.
    OleColor checkBoxColour() const;
    OleColor checkMarkColour() const;
    OleColor focusFrameColour() const;

    // Gradient images and border regions, as last built; `imageGeneration` changes with each build.
    const GradientImage& backImage() const { return backImage_; }
    const GradientImage& selectionImage() const { return selectionImage_; }
    const GradientImage& trackImage() const { return trackImage_; }
    const GradientImage& trackClickImage() const { return trackClickImage_; }
    const GradientImage& buttonImage() const { return buttonImage_; }
    const GradientImage& thumbImage() const { return thumbImage_; }
    const GradientImage& borderImageH() const { return borderImageH_; }
    const GradientImage& borderImageHReversed() const { return borderImageHReversed_; }
    const GradientImage& borderImageV() const { return borderImageV_; }
    const GradientImage& borderImageVReversed() const { return borderImageVReversed_; }
    const std::array<QRegion, 4>& borderRegions() const { return borderRegions_; }
    uint64_t imageGeneration() const { return imageGeneration_; }
    // The colour value drawn for an OLE colour: plain values as they are, system colours
    // through the palette, -1 for any other.
    static OleColor TranslateColour(OleColor colour);

    // Counters for tests and benchmarks: full repaint requests and refreshes.
    uint64_t staleCount() const { return staleCount_; }
    uint64_t refreshCount() const { return refreshCount_; }

private:
    int32_t BorderWidth_() const { return std::get<int32_t>(values_[size_t(Prop::BorderWidth)]); }
    const PropertyValue& raw(Prop id) const { return values_[size_t(id)]; }
    bool rawBool(Prop id) const { return std::get<bool>(values_[size_t(id)]); }
    int32_t rawLong(Prop id) const { return std::get<int32_t>(values_[size_t(id)]); }
    OleColor rawColour(Prop id) const { return OleColor(std::get<int32_t>(values_[size_t(id)])); }
    void store(Prop id, PropertyValue v) { values_[size_t(id)] = std::move(v); }
    bool enabled() const { return rawBool(Prop::Enabled); }
    bool userMode() const;
    bool redrawOn() const { return rawBool(Prop::RedrawFlag); }
    int32_t style() const { return rawLong(Prop::Style); }
    int32_t multiSelect() const { return rawLong(Prop::MultiSelect); }
    bool rightToLeft() const { return rawBool(Prop::RightToLeft); }
    bool showImages() const { return rawBool(Prop::ShowItemImages); }
    int32_t imageSide() const;
    void notify(Prop id);
    void runEffects(Prop id, uint32_t effects);
    void letSpecial(const PropertyInfo& row, const PropertyValue& value, int32_t index);
    void updateActiveCopy(const PropertyInfo& row);
    void applyTheme(int32_t t);
    void letListIndex(int32_t v);
    void letSorted(bool b);
    void letEnabled(bool b);
    void letListFont(const FontInfo& f);
    void checkItemIndex(int32_t index) const;
    std::string textOfListIndex() const;

    // items
    bool lessThan(const Item& a, const Item& b) const;
    bool lessThanText(const Item& a, std::string_view text, double number) const;
    int32_t findSortedPosition(std::string_view text, double number) const;
    void quickSortRange(int32_t cutoff, int32_t lo, int32_t hi);
    void insertionSortRange(int32_t lo, int32_t hi);
    void swapItems(int32_t i, int32_t j) { std::swap(items_[size_t(i)], items_[size_t(j)]); }

    // selection helpers
    void SelectCaretItem();
    void SelectCaretSingle();
    void SelectCaretSimple();
    void SelectCaretExtended(bool countIt);
    void SetSelectedRange(int32_t first, int32_t last, bool flag);
    void clearSingleSelectFlags();
    void RecountSelection();
    void ScrollCaretIntoView();
    int32_t RowOfItem(int32_t index) const;
    int32_t RowAt(float y) const;
    bool IsItemShown(int32_t index) const { return index >= 0 && topItem_ <= index && index <= bottomItem_; }
    bool flag(int32_t index) const { const Item* it = item(index); return it && it->selected; }
    void setFlag(int32_t index, bool on) { if (index >= 0 && index < count()) items_[size_t(index)]->selected = on; }
    void ApplyEnabledColours();
    void ApplyDisabledColours();
    void applyStateColours();

    // painting state steps
    void RebuildSurface();
    void Redraw();
    void DrawBackground() {}
    void DrawBorder();
    void DrawList(float thumbGrab);
    void DrawItem(int32_t index, bool selected, bool focus);
    void refreshSurface();
    void markStale();
    void LayoutRows();
    void ComputeImageLeft();
    void computeSelectionIndent();
    void BuildGradientImages();
    void BuildBackImage();
    void BuildSelectionImage();
    void BuildScrollTrackImages();
    void BuildButtonImage();
    void BuildThumbImage();
    void BuildBorderImages();
    void measureRowHeight();
    void DrawScrollBar(float thumbGrab);
    void DrawTrack();
    void DrawThumb(float thumbGrab);
    void LayoutScrollBar();
    bool scrollBarUsable() const;

    // input
    void HitTest(float X, float Y);
    bool InItemArea(float X, float Y) const;
    bool InScrollBarColumn(float X) const;
    bool OnThumb(float X, float Y) const;
    bool OnTrack(float X, float Y) const;
    bool OnUpButton(float X, float Y) const;
    bool OnDownButton(float X, float Y) const;
    void ClearFocusMarks(bool keepSelectedLook);
    void PressItemCheckStyle();
    void PressItemSingle();
    void PressItemSimple();
    void PressItemExtended();
    void DragSelectStep();
    int32_t dragItem() const;
    bool EdgeDragScroll();
    void ScrollUpOneRow();
    void ScrollDownOneRow();
    void ScrollPageUp();
    void ScrollPageDown();
    void AutoRepeatScroll(int32_t step);
    void ThumbDrag();
    bool ThumbEdgeJump();
    bool PointerAboveThumb(float y) const { return y < float(thumbRect_.top()); }
    bool pressHeld() const { return scrollPressPart_ != press::Nothing; }
    void focusGain();
    void focusLoss();
    void pointerEntry();
    void pointerLeave();
    void wheel(int32_t wParam);

    // keyboard
    void PageUpView();
    void PageDownView();
    void HomeView();
    void EndView();
    void keyNavigation(int16_t KeyCode);

    ListContainer* container_;
    ListSurface* surface_;
    ListEvents* events_;
    ScrollPump* pump_;

    std::vector<std::unique_ptr<Item>> items_;
    std::array<PropertyValue, PropertyCount> values_;
    std::vector<PictureRef> ItemPictures_;

    int32_t ListIndex_ = -1;
    int32_t NewIndex_ = -1;
    int32_t SelCount_ = 0;
    int32_t TopIndex_ = 0;
    int32_t caretIndex_ = 0;
    int32_t targetIndex_ = -1;
    int32_t topItem_ = -1;
    int32_t bottomItem_ = -1;
    int32_t visibleRows_ = 0;
    int32_t rowHeight_ = 0;
    int32_t rowPitch_ = 0;
    std::vector<int32_t> rowTops_;
    bool listChanged_ = true;
    bool scrollBarShown_ = false;
    std::string textValue_;
    bool dragEnabledLoaded_ = false;
    bool sortedAtLoad_ = false;

    std::array<OleColor, size_t(Active::Count)> activeColours_{};
    PictureRef activePicture_;
    int32_t activePictureMode_ = 0;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t textLeft_ = 0;
    int32_t selectionIndent_ = 0;
    int32_t imageLeft_ = 0;
    int32_t scrollBarWidth_ = 0;
    int32_t trackLength_ = 0;
    bool pictureChanged_ = false;
    GradientImage backImage_, selectionImage_, trackImage_, trackClickImage_, buttonImage_, thumbImage_;
    GradientImage borderImageH_, borderImageHReversed_, borderImageV_, borderImageVReversed_;
    std::array<QRegion, 4> borderRegions_;
    uint64_t imageGeneration_ = 0;

    int32_t thumbHeight_ = -1;
    int32_t thumbTopForPosition_ = 0;
    ScrollBarRects scrollBarRects_;
    QRect thumbRect_;
    int32_t thumbCentreMin_ = 0;
    int32_t thumbCentreMax_ = 0;
    float thumbGrabOffset_ = 0;

    int32_t anchorIndex_ = 0;
    int32_t dragStartIndex_ = 0;
    int32_t dragEndIndex_ = 0;
    int32_t dragOverIndex_ = -1;
    float mouseX_ = 0;
    float mouseY_ = 0;
    int32_t hoverPart_ = 0;
    bool onCheckBox_ = false;
    int32_t scrollPressPart_ = 0;
    int16_t pressButton_ = 0; // the button that began the held press
    bool thumbDragging_ = false;
    bool thumbDragRunning_ = false;
    float thumbDragY_ = 0;
    bool dragSelecting_ = false;
    bool rightButtonDown_ = false;
    bool shiftDown_ = false;
    bool ctrlDown_ = false;
    bool hasFocus_ = false;
    bool mouseInside_ = false;
    bool hooked_ = false;
    int32_t loopDepth_ = 0;
    bool terminated_ = false;

    uint64_t staleCount_ = 0;
    uint64_t refreshCount_ = 0;
};

} // namespace zam::controls
