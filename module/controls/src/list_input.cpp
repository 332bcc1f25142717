// Pointer, wheel, focus and key rules of the list control, and the scroll loops that run while
// a button is held.
#include "controls/list_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zam::controls {

namespace {
// With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Counts the scroll loops now running. The destructor takes the count back on every way out of a
// loop, early returns and breaks included.
struct DepthGuard {
    int32_t& depth;
    explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};
// The destructor writes false instead of the former value, so an inner guard on the same flag
// would clear it while the outer one is still running.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Hit test

bool MorphListModel::InItemArea(float X, float Y) const {
    // The scroll bar takes 15 units from the right side, or from the left in right-to-left layout.
    // With width 200, border 1 and the bar shown, X runs from 1 to 183, or from 16 to 198 when
    // mirrored. Both ends count as inside.
    const int32_t b = B(), s = scrollBarShown_ ? 15 : 0;
    const bool xIn = !rightToLeft() ? (X >= b && X <= width_ - b - s - 1) : (X >= b + s && X <= width_ - b - 1);
    return xIn && Y >= b && Y <= height_ - b - 1;
}

// The track's left and right edges stand for the whole column, so the two button tests below use
// them as well and check only their own height.
bool MorphListModel::InScrollBarColumn(float X) const {
    return scrollBarShown_ && X >= scrollBarRects_.track.left() && X <= scrollBarRects_.track.right();
}

bool MorphListModel::OnThumb(float X, float Y) const {
    return scrollBarShown_ && X >= thumbRect_.left() && X <= thumbRect_.right() && Y >= thumbRect_.top() &&
           Y <= thumbRect_.bottom();
}

// The thumb lies on the track and is taken out here, so a press on the track is either above or
// below the thumb.
bool MorphListModel::OnTrack(float X, float Y) const {
    return InScrollBarColumn(X) && Y >= scrollBarRects_.track.top() && Y <= scrollBarRects_.track.bottom() &&
           !OnThumb(X, Y);
}

bool MorphListModel::OnUpButton(float X, float Y) const {
    return InScrollBarColumn(X) && Y >= scrollBarRects_.up.top() && Y <= scrollBarRects_.up.bottom();
}

bool MorphListModel::OnDownButton(float X, float Y) const {
    return InScrollBarColumn(X) && Y >= scrollBarRects_.down.top() && Y <= scrollBarRects_.down.bottom();
}

// Stores the part under the pointer in hoverPart_, which the press handler and the repeat loop
// read later. The first match wins.
void MorphListModel::HitTest(float X, float Y) {
    if (InItemArea(X, Y)) hoverPart_ = part::ItemArea;
    else if (OnThumb(X, Y)) hoverPart_ = part::Thumb;
    else if (OnTrack(X, Y)) hoverPart_ = part::Track;
    else if (OnUpButton(X, Y)) hoverPart_ = part::UpButton;
    else if (OnDownButton(X, Y)) hoverPart_ = part::DownButton;
    else hoverPart_ = part::Nothing;
    // onCheckBox_ is refreshed just for the check style and inside the item area; elsewhere it
    // keeps its last value. With border 1 the box spans X 4 to 19, or 182 to 195 in a mirrored
    // list of width 200.
    if (style() == 1 && hoverPart_ == part::ItemArea) {
        const int32_t b = B();
        onCheckBox_ = !rightToLeft() ? (X >= b + 3 && X <= b + 18) : (X >= width_ - b - 17 && X <= width_ - b - 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Press

void MorphListModel::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    if (!enabled()) return;
    // Item dragging is switched off for each press and gets its loaded value back below when the
    // press hits an item. While it is on, MouseMove does not extend the selection.
    store(Prop::DragEnabled, false);
    if (Button == 2) {
        rightButtonDown_ = true;
    } else {
        // The PressItem methods take no coordinates. They find their item from mouseY_, so it must
        // be set before the switch.
        mouseY_ = Y;
        rightButtonDown_ = false;
        pressButton_ = Button;
        // The part comes from the last HitTest, made by MouseMove, not from X and Y. Each branch
        // sets scrollPressPart_ before it scrolls, because the scroll calls can pump events and
        // stay in a loop while the button is held.
        switch (hoverPart_) {
        case part::UpButton:
            scrollPressPart_ = press::UpButton;
            ScrollUpOneRow();
            break;
        case part::DownButton:
            scrollPressPart_ = press::DownButton;
            ScrollDownOneRow();
            break;
        case part::Track:
            if (Y < float(thumbRect_.top())) {
                scrollPressPart_ = press::TrackAbove;
                ScrollPageUp();
            } else {
                scrollPressPart_ = press::TrackBelow;
                ScrollPageDown();
            }
            break;
        case part::Thumb:
            scrollPressPart_ = press::Thumb;
            thumbDragging_ = true;
            // Starting point for the distance that ThumbDrag turns into rows.
            thumbDragY_ = Y;
            ThumbDrag();
            break;
        case part::ItemArea: {
            const int32_t i = MouseOverIndex(Y);
            // No item at this height: no item press begins, and dragging stays off.
            if (i == -1) break;
            store(Prop::DragEnabled, dragEnabledLoaded_);
            scrollPressPart_ = press::Item;
            // The check style comes first, so multiSelect has no effect on presses there.
            if (style() == 1) PressItemCheckStyle();
            else if (multiSelect() == 0) PressItemSingle();
            else if (multiSelect() == 1) PressItemSimple();
            else if (multiSelect() == 2) PressItemExtended();
            break;
        }
        default: break;
        }
    }
    // The scroll loops process events, and the control may have been terminated meanwhile. No
    // event is raised then. Otherwise MouseDown comes after the scrolling, including its repeats.
    if (terminated_) return;
    events_->MouseDown(Button, Shift, X, Y);
}

// Redraws the old target and caret without the focus mark; the selected flags stay as they are.
// Call it before moving either index, or the marks stay on the old rows. With keepSelectedLook
// false, the target is drawn as unselected whatever its flag says.
void MorphListModel::ClearFocusMarks(bool keepSelectedLook) {
    if (targetIndex_ != -1 && IsItemShown(targetIndex_)) DrawItem(targetIndex_, keepSelectedLook && flag(targetIndex_), false);
    if (caretIndex_ != targetIndex_) DrawItem(caretIndex_, flag(caretIndex_), false);
}

// In this style `selected` is the check state, and the highlight passed to DrawItem shows the
// current row. A press on the box moves to the row and toggles it. A press beside the box moves to
// another row without toggling, and toggles if the row is already current.
void MorphListModel::PressItemCheckStyle() {
    auto toggleTarget = [&] {
        if (!item(targetIndex_)) return;
        Item& it = *items_[size_t(targetIndex_)];
        it.selected = !it.selected;
        SelCount_ += it.selected ? 1 : -1;
    };
    // With no current row yet, the pressed one becomes current at once, so even a first press
    // beside the box finds it equal and toggles it.
    if (targetIndex_ == -1) targetIndex_ = caretIndex_ = ListIndex_ = MouseOverIndex(mouseY_);
    if (!onCheckBox_) {
        const int32_t i = MouseOverIndex(mouseY_);
        if (i != targetIndex_) {
            DrawItem(targetIndex_, false, false);
            targetIndex_ = caretIndex_ = ListIndex_ = dragOverIndex_ = i;
            DrawItem(i, true, true);
        } else {
            toggleTarget();
            DrawItem(targetIndex_, true, true);
        }
    } else {
        DrawItem(targetIndex_, false, false);
        targetIndex_ = caretIndex_ = ListIndex_ = dragOverIndex_ = MouseOverIndex(mouseY_);
        toggleTarget();
        DrawItem(targetIndex_, true, true);
    }
    refreshSurface();
}

void MorphListModel::PressItemSingle() {
    // Runs before targetIndex_ changes, since it needs the old target and caret.
    ClearFocusMarks(false);
    targetIndex_ = MouseOverIndex(mouseY_);
    SelectCaretItem();
}

// Toggles the pressed item and leaves the others selected, which is why the old rows are redrawn
// with their selected look kept.
void MorphListModel::PressItemSimple() {
    ClearFocusMarks(true);
    targetIndex_ = caretIndex_ = ListIndex_ = MouseOverIndex(mouseY_);
    if (!item(targetIndex_)) return;
    Item& it = *items_[size_t(targetIndex_)];
    if (it.selected) {
        it.selected = false;
        DrawItem(targetIndex_, false, true);
        --SelCount_;
    } else {
        it.selected = true;
        DrawItem(targetIndex_, true, true);
        ++SelCount_;
    }
    refreshSurface();
}

void MorphListModel::PressItemExtended() {
    targetIndex_ = caretIndex_ = ListIndex_ = MouseOverIndex(mouseY_);
    if (!item(targetIndex_)) return;
    // A plain press replaces the selection, so everything is cleared before the pressed item gets
    // its flag. With Ctrl or Shift the earlier selection stays.
    if (!ctrlDown_ && !shiftDown_) SetSelectedRange(0, count() - 1, false);
    // Both ends of the drag range start here; DragSelectStep later moves the end.
    dragStartIndex_ = dragEndIndex_ = targetIndex_;
    Item& it = *items_[size_t(targetIndex_)];
    it.selected = ctrlDown_ ? !it.selected : true;
    if (shiftDown_) {
        // Shift adds the range between the anchor and the pressed item. Some of those items may
        // have been selected already, so the count is taken afresh instead of being adjusted.
        SetSelectedRange(anchorIndex_, caretIndex_, true);
        RecountSelection();
    }
    DrawList(-1);
    dragOverIndex_ = targetIndex_;
    // A plain press leaves one item selected, and Ctrl alone changes the count by one. With Shift
    // the count was already taken above.
    if (!ctrlDown_ && !shiftDown_) SelCount_ = 1;
    else if (ctrlDown_ && !shiftDown_) SelCount_ += it.selected ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------
// Move, drag and release

void MorphListModel::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
    // Position and part are stored first. This handler can run from inside a scroll loop's event
    // processing, and that loop reads these fields on its next round.
    mouseX_ = X;
    mouseY_ = Y;
    HitTest(X, Y);
    if (!EdgeDragScroll() && !ThumbEdgeJump()) {
        // thumbDragRunning_ keeps a move that arrives during ThumbDrag from starting a second
        // loop; the running one picks up the new mouseY_ itself. If the loop has left at an edge,
        // a later move starts it again.
        if (scrollPressPart_ != press::Nothing && thumbDragging_ && !thumbDragRunning_) ThumbDrag();
        else if (scrollPressPart_ == press::Item && hoverPart_ == part::ItemArea && !rawBool(Prop::DragEnabled))
            DragSelectStep();
    }
    if (terminated_) return;
    events_->MouseMove(Button, Shift, X, Y);
}

bool MorphListModel::EdgeDragScroll() {
    // Reached from inside the running edge scroll: once the pointer is back within the control's
    // height, clearing the flag stops the selection from following the scroll.
    if (dragSelecting_ && mouseY_ >= 0 && mouseY_ <= float(height_)) {
        dragSelecting_ = false;
        return false;
    }
    if (scrollPressPart_ == press::Nothing || thumbDragging_ || dragSelecting_) return false;
    const int32_t b = B();
    int32_t step = 0;
    // With height 100 and border 2, Y above 98 scrolls down and Y below 1 scrolls up.
    if (mouseY_ > float(height_ - b)) step = 1;
    else if (mouseY_ < float(b - 1)) step = -1;
    if (!step) return false;
    // AutoRepeatScroll skips its first delay and extends the selection while this flag is set. It
    // also stops nested moves from starting another edge scroll.
    dragSelecting_ = true;
    AutoRepeatScroll(step);
    dragSelecting_ = false;
    return true;
}

// Item that a drag selects at the current height. Anything past the items falls back to the last
// one. An empty list would give -1, but DragSelectStep returns before asking.
int32_t MorphListModel::dragItem() const {
    int32_t j = MouseOverIndex(mouseY_);
    if (j == -1 || j > count() - 1 || (mouseY_ > float(height_) && count() < visibleRows_)) j = count() - 1;
    return j;
}

void MorphListModel::DragSelectStep() {
    const int32_t i = MouseOverIndex(mouseY_);
    // Moves within the same item do nothing, which saves clearing and redrawing the selection for
    // each small movement.
    if (i == dragOverIndex_) return;
    dragOverIndex_ = i;
    if (count() == 0) return;
    const int32_t j = dragItem();
    if (style() == 1) {
        DrawItem(targetIndex_, false, false);
        targetIndex_ = caretIndex_ = ListIndex_ = j;
        DrawItem(j, true, true);
        refreshSurface();
        return;
    }
    switch (multiSelect()) {
    case 0:
        DrawItem(targetIndex_, false, false);
        targetIndex_ = j;
        SelectCaretItem();
        break;
    // In this mode a drag moves the caret alone and leaves the selected flags as they are.
    case 1:
        DrawItem(caretIndex_, flag(caretIndex_), false);
        caretIndex_ = ListIndex_ = j;
        DrawItem(j, flag(j), true);
        refreshSurface();
        break;
    case 2:
        DrawItem(caretIndex_, flag(caretIndex_), false);
        refreshSurface();
        // Clearing first lets the range shrink when the pointer turns back. From start 3, a drag
        // to 7 selects five items; back at 5, the count is |5 - 3| + 1 = 3.
        if (!shiftDown_ && !ctrlDown_) SetSelectedRange(0, count() - 1, false);
        targetIndex_ = j;
        caretIndex_ = ListIndex_ = dragEndIndex_ = j;
        SetSelectedRange(dragStartIndex_, dragEndIndex_, true);
        if (!shiftDown_ && !ctrlDown_) SelCount_ = std::abs(dragEndIndex_ - dragStartIndex_) + 1;
        else RecountSelection();
        DrawList(-1);
        break;
    default: break;
    }
}

void MorphListModel::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
    if (!enabled()) return;
    // The release of the button that began the press ends it (a middle-button press too).
    const bool endsPress = pressButton_ != 0 ? Button == pressButton_ : Button == 1;
    if (endsPress) {
        // Clearing scrollPressPart_ comes before the redraw in each branch, so the scroll bar is
        // not drawn with the part still pressed.
        switch (scrollPressPart_) {
        case press::TrackAbove:
        case press::TrackBelow:
            scrollPressPart_ = 0;
            DrawScrollBar(-1);
            break;
        case press::DownButton:
        case press::UpButton:
            scrollPressPart_ = 0;
            markStale();
            break;
        default:
            scrollPressPart_ = 0;
            store(Prop::DragEnabled, false);
            break;
        }
        refreshSurface();
        // ThumbDrag tests this flag on each round, so its loop ends after this release.
        thumbDragging_ = false;
        pressButton_ = 0;
    }
    // Raised for the release of any button, including one that does not end the press.
    events_->MouseUp(Button, Shift, X, Y);
}

void MorphListModel::UserControl_Click() {
    // rightButtonDown_ stays set until another button is pressed, so the click that follows a
    // right press raises nothing.
    if (MouseOverIndex(mouseY_) != -1 && enabled() && !rightButtonDown_) events_->Click();
}

// Returns true when the DblClick event was raised. It needs the item area, DblClickBehavior 1 and
// a style other than the check style. In other cases quick clicks count as presses, so a scroll
// button or check box reacts to both.
bool MorphListModel::UserControl_DblClick(int16_t Shift, float X, float Y) {
    const bool a = InItemArea(mouseX_, mouseY_);
    if (a && rawLong(Prop::DblClickBehavior) == 1 && style() != 1) {
        events_->DblClick();
        return true;
    }
    // The second click goes to the press handler as an ordinary press.
    if (enabled() && !rightButtonDown_) UserControl_MouseDown(1, Shift, X, Y);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Scroll steps and loops

void MorphListModel::ScrollUpOneRow() {
    if (visibleRows_ < 1 || count() == 0 || IsItemShown(0)) return;
    --topItem_;
    --bottomItem_;
    DrawList(-1);
    AutoRepeatScroll(-1);
}

void MorphListModel::ScrollDownOneRow() {
    if (visibleRows_ < 1 || count() == 0 || IsItemShown(count() - 1)) return;
    ++topItem_;
    ++bottomItem_;
    DrawList(-1);
    AutoRepeatScroll(1);
}

void MorphListModel::ScrollPageUp() {
    if (visibleRows_ < 1 || count() == 0 || IsItemShown(0)) return;
    // One row is kept for orientation: with 10 rows and top 20, the new top is 11 and the old top
    // row becomes the last one, 20.
    topItem_ = std::max(0, topItem_ - visibleRows_ + 1);
    bottomItem_ = topItem_ + visibleRows_ - 1;
    DrawList(-1);
    AutoRepeatScroll(-visibleRows_);
}

void MorphListModel::ScrollPageDown() {
    const int32_t n = count();
    if (visibleRows_ < 1 || n == 0 || IsItemShown(n - 1)) return;
    // Away from the end of the list, the old bottom row becomes the new top row.
    topItem_ = bottomItem_ + visibleRows_ - 1 > n - 1 ? n - visibleRows_ + 1 : bottomItem_;
    bottomItem_ = std::min(topItem_ + visibleRows_, n - 1);
    DrawList(-1);
    AutoRepeatScroll(visibleRows_);
}

// Repeats a scroll step while the press is held, until the first or last item is shown. It stays
// inside the calling handler and processes events itself, so mouse handlers run nested and change
// the fields tested here.
void MorphListModel::AutoRepeatScroll(int32_t step) {
    // Without a pump there is no repeat; the step already made by the caller stands alone.
    if (!pump_) return;
    DepthGuard depth(loopDepth_);
    const int32_t limit = step >= 1 ? count() - 1 : 0;
    // A press on a button or the track waits up to 400 ms before repeating, so a short click
    // scrolls once. An edge drag starts right away.
    if (!dragSelecting_) {
        const int64_t deadline = pump_->NowMs() + 400;
        while (pressHeld() && !terminated_ && pump_->NowMs() < deadline) pump_->WaitEvents(deadline);
    }
    int64_t t = pump_->NowMs();
    for (;;) {
        const int32_t n = count();
        // Event handlers may have removed items, so the limit is capped to the present last index
        // on each round.
        if (IsItemShown(std::min(limit, n - 1)) || !pressHeld() || terminated_ || n == 0 || visibleRows_ < 1) break;
        pump_->ProcessEvents();
        pump_->Sleep25();
        if (terminated_ || count() == 0) break;
        // Leaving the buttons and the track pauses the repeat without ending it; it goes on when
        // the pointer returns with the button still held.
        if (!dragSelecting_ && hoverPart_ != part::UpButton && hoverPart_ != part::DownButton &&
            hoverPart_ != part::Track)
            continue;
        // At least 50 ms pass between steps. The shorter sleep above keeps the loop quick to
        // notice a release.
        if (pump_->NowMs() - t < 50) continue;
        // Kept so that a page step can be undone below.
        const int32_t oldTop = topItem_, oldBottom = bottomItem_;
        topItem_ = std::max(0, topItem_ + step);
        bottomItem_ = std::min(count() - 1, bottomItem_ + step);
        if (std::abs(step) > 1 && topItem_ + visibleRows_ - 1 > count()) topItem_ = count() - visibleRows_ + 1;
        if (std::abs(step) > 1) {
            const bool above = PointerAboveThumb(mouseY_);
            if ((above && scrollPressPart_ == press::TrackBelow) || (!above && scrollPressPart_ == press::TrackAbove)) {
                // The thumb has reached the pointer: the page step is not kept, so the rows shown
                // stay the rows a click will hit.
                topItem_ = oldTop;
                bottomItem_ = oldBottom;
                break;
            }
        }
        if (dragSelecting_) {
            // The target follows the row just scrolled in. In multiSelect mode 1 a drag moves the
            // caret alone, so the target stays.
            if (multiSelect() != 1) targetIndex_ = step > 0 ? bottomItem_ : topItem_;
            DragSelectStep();
        }
        DrawList(-1);
        t = pump_->NowMs();
    }
}

// Follows the pointer while the thumb is held. Nested MouseMove calls update mouseY_, and each
// round turns the distance moved since the last applied step into rows.
void MorphListModel::ThumbDrag() {
    if (!pump_) return;
    DepthGuard depth(loopDepth_);
    FlagGuard running(thumbDragRunning_);
    // Distance from the thumb's top to the pointer: top 40 and pointer 47 give 7. DrawList
    // receives it during the drag, where other callers pass -1.
    thumbGrabOffset_ = mouseY_ - float(thumbRect_.top());
    if (!pressHeld()) return;
    const int32_t b = B();
    while (thumbDragging_ && pressHeld() && !terminated_) {
        pump_->ProcessEvents();
        pump_->Sleep25();
        const int32_t n = count();
        if (terminated_ || n == 0 || visibleRows_ < 1 || !scrollBarShown_) break;
        // Close to either end the list jumps straight there and the loop stops. thumbDragging_
        // stays set, so later moves still belong to the drag.
        if (mouseY_ > float(height_ - b - 15)) {
            topItem_ = n - visibleRows_ + 1;
            bottomItem_ = n - 1;
            DrawList(-1);
            break;
        }
        if (mouseY_ <= float(b + 15)) {
            topItem_ = 0;
            bottomItem_ = visibleRows_ - 1;
            DrawList(-1);
            break;
        }
        const int32_t d = nearest(double(mouseY_) - double(thumbDragY_));
        const int32_t travel = thumbCentreMax_ - thumbCentreMin_ + 1;
        // Avoids dividing by zero or a negative length when the thumb has no room to move.
        if (travel < 1) break;
        const float share = float(std::abs(d)) / float(travel);
        // Distance as a share of the thumb's travel, applied to the item count. With d = -10,
        // travel 100 and 55 items, 5.5 is floored to 5 and the sign gives -5. Flooring the size
        // before the sign rounds both directions alike.
        int32_t items = static_cast<int32_t>(std::floor(share * float(n)));
        if (d < 0) items = -items;
        // When the move is worth less than one item, thumbDragY_ stays put, so slow small
        // movements add up until they make a row.
        if (items != 0) {
            topItem_ = std::max(0, topItem_ + items);
            if (topItem_ + visibleRows_ - 1 > n) topItem_ = n - visibleRows_ + 1;
            bottomItem_ = topItem_ + visibleRows_ - 1;
            DrawList(thumbGrabOffset_);
            thumbDragY_ = mouseY_;
            // Measured again after DrawList, because the thumb may now be elsewhere.
            thumbGrabOffset_ = mouseY_ - float(thumbRect_.top());
        }
    }
}

// Handles the two ends of a thumb drag straight from MouseMove, even when ThumbDrag has already
// left its loop. True tells the caller that the move is used up. With border 1 and height 200, Y
// up to 16 shows the start and Y from 183 the end.
bool MorphListModel::ThumbEdgeJump() {
    if (!thumbDragging_ || count() == 0 || visibleRows_ < 1) return false;
    const int32_t b = B();
    if (mouseY_ <= float(b + 15)) {
        topItem_ = 0;
        bottomItem_ = visibleRows_ - 1;
        DrawList(-1);
        return true;
    }
    if (mouseY_ >= float(height_ - b - 16)) {
        topItem_ = count() - visibleRows_ + 1;
        bottomItem_ = count() - 1;
        DrawList(-1);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Hooked messages: focus, wheel, entry and leave

void MorphListModel::zSubclass_Proc(bool, bool&, int32_t&, intptr_t, int32_t& uMsg, int32_t& wParam, int32_t&) {
    switch (uMsg) {
    case msg::SetFocus: focusGain(); break;
    case msg::KillFocus: focusLoss(); break;
    case msg::MouseMove: pointerEntry(); break;
    case msg::MouseLeave: pointerLeave(); break;
    case msg::MouseWheel: wheel(wParam); break;
    default: break;
    }
}

void MorphListModel::focusGain() {
    if (!enabled()) return;
    hasFocus_ = true;
    // The focus colours are put in place before the border images are built and drawn.
    activeColours_[size_t(Active::BorderColor1)] = rawColour(Prop::FocusBorderColor1);
    activeColours_[size_t(Active::BorderColor2)] = rawColour(Prop::FocusBorderColor2);
    BuildBorderImages();
    DrawBorder();
    // Style 0 draws the caret row by its selected flag. Other styles highlight it regardless,
    // since the highlight there marks the current row.
    DrawItem(caretIndex_, style() == 0 ? flag(caretIndex_) : true, true);
    markStale();
    refreshSurface();
}

void MorphListModel::focusLoss() {
    if (!enabled()) return;
    hasFocus_ = false;
    activeColours_[size_t(Active::BorderColor1)] = rawColour(Prop::BorderColor1);
    activeColours_[size_t(Active::BorderColor2)] = rawColour(Prop::BorderColor2);
    BuildBorderImages();
    DrawBorder();
    // Losing focus ends the press, so later moves neither extend the selection nor scroll at the
    // edges.
    scrollPressPart_ = press::Nothing;
    // The key releases may go to another window, so the modifiers are forgotten here; otherwise a
    // later click could still count as a Ctrl or Shift click.
    shiftDown_ = ctrlDown_ = false;
    DrawItem(caretIndex_, style() == 0 ? flag(caretIndex_) : true, false);
    markStale();
    refreshSurface();
}

void MorphListModel::pointerEntry() {
    // mouseInside_ limits MouseEnter to one event per visit, although move messages keep coming.
    // The leave message is asked for anew on each entry.
    if (!enabled() || mouseInside_) return;
    mouseInside_ = true;
    surface_->RequestMouseLeave();
    events_->MouseEnter();
}

void MorphListModel::pointerLeave() {
    // Cleared even while disabled, so the next entry is noticed after the control is enabled
    // again.
    mouseInside_ = false;
    events_->MouseLeave();
}

void MorphListModel::wheel(int32_t wParam) {
    if (!hasFocus_ || !enabled()) return;
    // The wheel leaves `mouseInside` alone: no leave was asked for it.
    int32_t Direction = wParam > 0 ? 1 : 0;
    // The wheel delta sits in the high word, so the sign of wParam gives the direction. It is
    // fixed here before the event is raised, and what a handler does with Direction does not
    // change the scroll.
    const bool up = Direction == 1;
    events_->MouseWheel(Direction);
    if (up) ScrollUpOneRow();
    else ScrollDownOneRow();
}

// ---------------------------------------------------------------------------------------------
// Keys

void MorphListModel::UserControl_KeyDown(int16_t KeyCode, int16_t Shift) {
    if (!enabled()) return;
    shiftDown_ = (Shift & 1) != 0;
    // Set before navigation moves the caret, so a Shift range starts at the item the caret is
    // leaving. Each further key with Shift sets it again; earlier items stay selected, so the
    // ranges add up.
    if (shiftDown_) anchorIndex_ = caretIndex_;
    ctrlDown_ = (Shift & 2) != 0;
    // Navigation comes before the event, so a KeyDown handler finds the list as the key left it.
    keyNavigation(KeyCode);
    if (terminated_) return;
    events_->KeyDown(KeyCode, Shift);
}

void MorphListModel::UserControl_KeyPress(int16_t KeyAscii) {
    if (!enabled()) return;
    events_->KeyPress(KeyAscii);
}

void MorphListModel::UserControl_KeyUp(int16_t KeyCode, int16_t Shift) {
    if (!enabled()) return;
    shiftDown_ = (Shift & 1) != 0;
    ctrlDown_ = (Shift & 2) != 0;
    events_->KeyUp(KeyCode, Shift);
}

// Makes the caret the bottom row: caret 20 with 10 rows shows 11 to 20, and the caller then moves
// the caret to the top. Caret 5 has no full page above it, so the view becomes 0 to 9. Nothing is
// drawn here.
void MorphListModel::PageUpView() {
    if (caretIndex_ - visibleRows_ + 1 >= 0) {
        bottomItem_ = caretIndex_;
        topItem_ = caretIndex_ - visibleRows_ + 1;
    } else {
        topItem_ = 0;
        bottomItem_ = count() < visibleRows_ ? count() - 1 : visibleRows_ - 1;
    }
}

// Makes the caret the top row: caret 20 with 10 rows shows 20 to 29. With 100 items and caret 95
// the view stops at 90 to 99. A list shorter than the view starts at 0.
void MorphListModel::PageDownView() {
    if (caretIndex_ + visibleRows_ - 1 >= count()) {
        bottomItem_ = count() - 1;
        topItem_ = count() < visibleRows_ ? 0 : count() - visibleRows_;
    } else {
        topItem_ = caretIndex_;
        bottomItem_ = caretIndex_ + visibleRows_ - 1;
    }
}

void MorphListModel::HomeView() {
    topItem_ = 0;
    // With fewer items than rows, the bottom is the last item: 4 items in 10 rows give 0 to 3.
    bottomItem_ = count() >= visibleRows_ ? visibleRows_ - 1 : count() - 1;
}

void MorphListModel::EndView() {
    bottomItem_ = count() - 1;
    topItem_ = count() >= visibleRows_ ? count() - visibleRows_ : 0;
}

void MorphListModel::keyNavigation(int16_t KeyCode) {
    enum { Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40 };
    if (KeyCode < Space || KeyCode > Down) return;
    // Keys are ignored during a mouse press, since the scroll loops may be moving the same view
    // and selection.
    if (pressHeld() || count() == 0 || visibleRows_ < 1) return;
    const int32_t n = count(), last = n - 1;
    // A caret or target outside the items (left by earlier list changes) is no item.
    if (caretIndex_ < 0 || caretIndex_ > last) caretIndex_ = std::clamp(caretIndex_, 0, last);
    // Just the upper end is corrected; a target of -1 still means that there is none.
    if (targetIndex_ > last) targetIndex_ = last;
    const int32_t ms = multiSelect();
    const bool check = style() == 1;
    if (!check && (ms < 0 || ms > 2)) return;
    auto flagOf = [&](int32_t i) { return flag(i); };

    switch (KeyCode) {
    case PageUp:
    // The view helpers work from the old caret, so each branch calls them first and then takes the
    // new caret from the edge of the view.
    case PageDown: {
        const bool down = KeyCode == PageDown;
        if (check) {
            down ? PageDownView() : PageUpView();
            targetIndex_ = caretIndex_ = ListIndex_ = down ? bottomItem_ : topItem_;
        } else if (ms == 0) {
            down ? PageDownView() : PageUpView();
            targetIndex_ = down ? bottomItem_ : topItem_;
            SelectCaretItem();
        } else if (ms == 1) {
            down ? PageDownView() : PageUpView();
            caretIndex_ = ListIndex_ = down ? bottomItem_ : topItem_;
        } else {
            if (!shiftDown_) SetSelectedRange(0, last, false);
            down ? PageDownView() : PageUpView();
            targetIndex_ = down ? bottomItem_ : topItem_;
            SelectCaretExtended(false);
            if (shiftDown_) {
                SetSelectedRange(anchorIndex_, caretIndex_, true);
                RecountSelection();
            } else {
                SelCount_ = 1;
            }
        }
        DrawList(-1);
        break;
    }
    case Home:
    case End: {
        const bool end = KeyCode == End;
        const int32_t to = end ? last : 0;
        if (check) {
            if (targetIndex_ == to) break;
            targetIndex_ = caretIndex_ = ListIndex_ = to;
            end ? EndView() : HomeView();
            DrawList(-1);
        } else if (ms == 0) {
            if (targetIndex_ == to) break;
            ClearFocusMarks(false);
            end ? EndView() : HomeView();
            targetIndex_ = to;
            SelectCaretItem();
            DrawList(-1);
        } else if (ms == 1) {
            if (caretIndex_ == to) break;
            // The old caret is redrawn while its row is still in the old view; EndView and
            // HomeView change the rows.
            DrawItem(caretIndex_, flagOf(caretIndex_), false);
            end ? EndView() : HomeView();
            if (end) targetIndex_ = to;
            caretIndex_ = ListIndex_ = to;
            DrawList(-1);
        } else {
            if (!shiftDown_) {
                SetSelectedRange(0, last, false);
                SelCount_ = 1;
            } else {
                // Needs the caret from before the move: with caret 4 in a list of 10, Shift+End
                // selects 4 to 9 and Shift+Home 0 to 4.
                end ? SetSelectedRange(caretIndex_, last, true) : SetSelectedRange(0, caretIndex_, true);
                RecountSelection();
            }
            if (targetIndex_ != to) ClearFocusMarks(false);
            if (end) EndView();
            targetIndex_ = to;
            SelectCaretExtended(false);
            if (!end) HomeView();
            DrawList(-1);
        }
        break;
    }
    case Up:
    case Left:
    case Down:
    case Right: {
        const bool down = KeyCode == Down || KeyCode == Right;
        const int32_t d = down ? 1 : -1;
        const bool canMove = down ? targetIndex_ < last : targetIndex_ > 0;
        // The last visible row in the direction of travel. From there the next item lies outside
        // the view, so the branches below skip the separate redraw of the old row.
        const int32_t edgeItem = down ? bottomItem_ : topItem_;
        if (check) {
            if (!canMove) break;
            if (targetIndex_ != edgeItem) DrawItem(targetIndex_, false, false);
            targetIndex_ = caretIndex_ = ListIndex_ = targetIndex_ + d;
            ScrollCaretIntoView();
            DrawItem(targetIndex_, true, true);
            refreshSurface();
        } else if (ms == 0) {
            // With nothing selected, the first arrow key selects the caret item without moving.
            if (SelCount_ == 0) {
                targetIndex_ = caretIndex_;
                SelectCaretItem();
                ScrollCaretIntoView();
            } else if (canMove) {
                if (caretIndex_ != edgeItem) ClearFocusMarks(false);
                targetIndex_ += d;
                SelectCaretItem();
                ScrollCaretIntoView();
            }
        } else if (ms == 1) {
            if (down ? caretIndex_ >= last : caretIndex_ <= 0) break;
            DrawItem(caretIndex_, flagOf(caretIndex_), false);
            caretIndex_ = ListIndex_ = caretIndex_ + d;
            ScrollCaretIntoView();
            DrawItem(caretIndex_, flagOf(caretIndex_), true);
            refreshSurface();
        } else {
            // The count before clearing decides the redraw: if more than one item was selected,
            // several rows may change and the whole list is drawn, otherwise the caret row is
            // enough.
            const int32_t p = SelCount_;
            // There is nowhere to go below the last item. Shift leaves the selection alone;
            // without it the selection shrinks to the last item.
            if (down && targetIndex_ >= last) {
                if (shiftDown_) break;
                SetSelectedRange(0, last, false);
                SelCount_ = 1;
                targetIndex_ = last;
                SelectCaretExtended(false);
                ScrollCaretIntoView();
                DrawList(-1);
                break;
            }
            if (!shiftDown_) SetSelectedRange(0, last, false);
            if (caretIndex_ != edgeItem) DrawItem(caretIndex_, flagOf(caretIndex_), false);
            if (canMove) targetIndex_ += d;
            if (targetIndex_ < 0) targetIndex_ = 0;
            SelectCaretExtended(false);
            if (shiftDown_) RecountSelection();
            else SelCount_ = 1;
            ScrollCaretIntoView();
            if (p > 1) DrawList(-1);
            else {
                DrawItem(caretIndex_, flagOf(caretIndex_), true);
                refreshSurface();
            }
        }
        break;
    }
    case Space: {
        if (check) {
            if (!item(targetIndex_)) break;
            Item& it = *items_[size_t(targetIndex_)];
            it.selected = !it.selected;
            SelCount_ += it.selected ? 1 : -1;
            DrawItem(targetIndex_, true, true);
            refreshSurface();
        } else if (ms == 0) {
            targetIndex_ = caretIndex_;
            SelectCaretItem();
        } else if (ms == 1) {
            // Space toggles in this mode. Deselecting is done here, flag and count together, while
            // selecting goes through SelectCaretItem.
            if (flagOf(caretIndex_)) {
                items_[size_t(caretIndex_)]->selected = false;
                --SelCount_;
                ListIndex_ = caretIndex_;
                DrawItem(caretIndex_, false, true);
                refreshSurface();
            } else {
                targetIndex_ = caretIndex_;
                SelectCaretItem();
            }
        } else {
            const int32_t p = SelCount_;
            if (!shiftDown_) {
                SetSelectedRange(0, last, false);
                SelCount_ = 0;
            }
            targetIndex_ = caretIndex_;
            SelectCaretItem();
            ScrollCaretIntoView();
            if (p > 1) DrawList(-1);
            else {
                DrawItem(caretIndex_, flagOf(caretIndex_), true);
                refreshSurface();
            }
        }
        break;
    }
    default: break;
    }
}

} // namespace zam::controls
