// The painter's state steps: layout, gradient images, border regions and the view that
// `DrawList` settles. The pixels themselves are drawn by the widget from this state.
#include "controls/list_model.h"

#include <algorithm>
#include <cmath>

namespace zam::controls {

namespace {
// With the default rounding mode a half goes to the even number: 12.5 gives 12 and 13.5 gives 14.
int32_t nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
} // namespace

// Counts the call, then tells the surface that its painted image no longer matches the model.
void MorphListModel::markStale() {
    ++staleCount_;
    surface_->MarkStale();
}

void MorphListModel::refreshSurface() {
    ++refreshCount_;
    surface_->Refresh();
}

// An ItemImageSize of 0 means images as tall as a row, so `measureRowHeight` has to run before
// this result is used.
int32_t MorphListModel::imageSide() const {
    const int32_t size = rawLong(Prop::ItemImageSize);
    return size != 0 ? size : rowHeight_;
}

// The height comes from the surface, which measures the font it will draw with. A fractional
// height is rounded, as row positions are whole pixels.
void MorphListModel::measureRowHeight() {
    rowHeight_ = nearest(surface_->TextHeight(std::get<FontInfo>(raw(Prop::ListFont))));
}

// The free function of the same name needs its `controls::` prefix, as the member hides it. The
// row height must be current before the call.
void MorphListModel::LayoutRows() {
    const RowLayout layout = controls::LayoutRows(height_, B(), style(), showImages(), rawLong(Prop::ItemImageSize),
                                                  rowHeight_);
    rowPitch_ = layout.pitch;
    visibleRows_ = layout.visibleRows;
    textLeft_ = layout.textLeft;
    rowTops_ = layout.rowTops;
    // The thumb follows the rows shown as well as the items.
    listChanged_ = true;
}

// Style 1 leaves room for the check box on the side where rows begin. With width 200, border 2 and
// side 16, right to left, the image starts at 200 - 2 - 16 - 1 = 181 in another style and at 163
// in style 1.
void MorphListModel::ComputeImageLeft() {
    const int32_t b = B(), s = imageSide();
    if (!rightToLeft()) imageLeft_ = b + (style() == 1 ? 20 : 2);
    else imageLeft_ = width_ - b - s - (style() == 1 ? 19 : 1);
}

// Counted from the inner edge of the border, which the painter adds itself. Style 1 with images of
// side 16 gives 21 + 16 = 37.
void MorphListModel::computeSelectionIndent() {
    selectionIndent_ = (style() == 1 ? 21 : 1) + (showImages() ? imageSide() : 0);
}

void MorphListModel::BuildBackImage() {
    BuildGradient(width_, height_, TranslateColour(active(Active::BackColor1)), TranslateColour(active(Active::BackColor2)),
                  std::get<float>(raw(Prop::BackAngle)), rawBool(Prop::BackMiddleOut), backImage_,
                  rawBool(Prop::CircularGradient));
    // The painter keeps converted copies of these images and compares this number with its own, so
    // a rebuild without the increment would leave the old picture on screen.
    ++imageGeneration_;
}

// Built for the full width inside the border. The painter squeezes it sideways to the width that
// the indent and the scroll bar leave.
void MorphListModel::BuildSelectionImage() {
    BuildGradient(width_ - 2 * B(), rowHeight_, TranslateColour(active(Active::SelColor1)),
                  TranslateColour(active(Active::SelColor2)), 90, true, selectionImage_, false);
    ++imageGeneration_;
}

void MorphListModel::BuildScrollTrackImages() {
    // Set before any image is built from it: `BuildThumbImage`, `DrawTrack` and `DrawThumb` also
    // read this length.
    trackLength_ = TrackLength(height_, B());
    BuildGradient(15, trackLength_, TranslateColour(active(Active::TrackBarColor1)),
                  TranslateColour(active(Active::TrackBarColor2)), 180, true, trackImage_, false);
    // The click colours come from the stored properties and not through `active`, unlike the other
    // colours of the bar.
    BuildGradient(15, trackLength_, TranslateColour(rawColour(Prop::TrackClickColor1)),
                  TranslateColour(rawColour(Prop::TrackClickColor2)), 180, true, trackClickImage_, false);
    ++imageGeneration_;
}

void MorphListModel::BuildButtonImage() {
    BuildGradient(15, 15, TranslateColour(active(Active::ButtonColor1)), TranslateColour(active(Active::ButtonColor2)),
                  180, true, buttonImage_, false);
    ++imageGeneration_;
}

// The image is as long as the track, not the thumb. The painter takes the top rows it needs, so a
// change in the number of items alters the thumb without a new image.
void MorphListModel::BuildThumbImage() {
    BuildGradient(15, trackLength_, TranslateColour(active(Active::ThumbColor1)),
                  TranslateColour(active(Active::ThumbColor2)), 180, true, thumbImage_, false);
    ++imageGeneration_;
}

// The track images go before the thumb image, which uses the `trackLength_` they set.
void MorphListModel::BuildGradientImages() {
    BuildBackImage();
    BuildSelectionImage();
    BuildScrollTrackImages();
    BuildButtonImage();
    BuildThumbImage();
}

// The strips are one pixel thicker than the border, because the painter leaves out their outermost
// rows and stretches the rest. With BorderMiddleOut on, opposite sides share one image; the
// reversed ones are then neither built nor read.
void MorphListModel::BuildBorderImages() {
    const int32_t b = B();
    const OleColor c1 = TranslateColour(active(Active::BorderColor1)), c2 = TranslateColour(active(Active::BorderColor2));
    const bool middleOut = rawBool(Prop::BorderMiddleOut);
    BuildGradient(width_, b + 1, c1, c2, 90, middleOut, borderImageH_, false);
    if (!middleOut) BuildGradient(width_, b + 1, c2, c1, 90, false, borderImageHReversed_, false);
    BuildGradient(b + 1, height_, c1, c2, 180, middleOut, borderImageV_, false);
    if (!middleOut) BuildGradient(b + 1, height_, c2, c1, 180, false, borderImageVReversed_, false);
    borderRegions_ = BuildBorderRegions(width_, height_, b);
    ++imageGeneration_;
}

// The row height goes first: image side, indent, row layout and selection image all depend on it.
// This does not settle which items are shown; a caller follows it with `Redraw` or `DrawList` for
// that.
void MorphListModel::RebuildSurface() {
    measureRowHeight();
    ComputeImageLeft();
    computeSelectionIndent();
    LayoutRows();
    BuildBorderImages();
    BuildGradientImages();
    DrawBorder();
    markStale();
}

void MorphListModel::Redraw() {
    if (!redrawOn()) return;
    DrawBackground();
    DrawBorder();
    // A grab of -1 means the thumb is not being dragged and takes its place from the items shown.
    DrawList(-1);
}

void MorphListModel::DrawBorder() {
    // A border of at most one pixel follows the rounded corners, so the window itself is cut to
    // that shape. The painter draws a wider one from `borderRegions_`.
    if (B() <= 1) {
        surface_->SetWindowRegion(RoundedRegion(0, 0, width_, height_, rawLong(Prop::CurveTopLeft),
                                                rawLong(Prop::CurveTopRight), rawLong(Prop::CurveBottomLeft),
                                                rawLong(Prop::CurveBottomRight)));
    }
    pictureChanged_ = false;
}

bool MorphListModel::scrollBarUsable() const {
    // No bar is drawn or hit when its track cannot hold the smallest thumb.
    return TrackLength(height_, B()) >= 9 && width_ - 2 * B() >= 15;
}

// Settles the first and last item shown, then the scroll bar that depends on them, and asks for a
// repaint. `thumbGrab` is the distance from the thumb's top to the pointer during a drag, or -1.
void MorphListModel::DrawList(float thumbGrab) {
    const int32_t n = count();
    scrollBarShown_ = n > visibleRows_ && scrollBarUsable();
    ComputeImageLeft();
    scrollBarWidth_ = scrollBarShown_ ? 15 : 0;
    DrawBackground();
    // With no top item the painter draws background and border but no rows or bar.
    if (topItem_ == -1) {
        markStale();
        refreshSurface();
        return;
    }
    if (n <= visibleRows_) {
        // An empty list gives top 0 and bottom -1, so a loop from top to bottom runs no times.
        topItem_ = 0;
        bottomItem_ = n - 1;
    } else if (visibleRows_ < 1) {
        // No row fits: nothing is shown.
        topItem_ = std::clamp(topItem_, 0, n - 1);
        bottomItem_ = topItem_ - 1;
    } else {
        // Read before `topItem_` changes, so that a view at the end of the list stays there. With
        // 100 items, 90 to 99 shown and room shrinking to 8 rows, the view becomes 92 to 99;
        // without this test it would be 90 to 97.
        const bool lastShown = topItem_ <= n - 1 && n - 1 <= bottomItem_;
        topItem_ = std::max(topItem_, 0);
        if (lastShown || topItem_ > n - visibleRows_) {
            // Keep the last page full.
            bottomItem_ = n - 1;
            topItem_ = n - visibleRows_;
        } else {
            bottomItem_ = topItem_ + visibleRows_ - 1;
        }
    }
    TopIndex_ = topItem_;
    // In style 1 a target is needed for the selection bar, so the first item becomes target, caret
    // and list index together.
    if (style() == 1 && targetIndex_ == -1) targetIndex_ = caretIndex_ = ListIndex_ = 0;
    // Has to follow the settling above, as the thumb's place is worked out from the top and bottom
    // items.
    if (scrollBarShown_) DrawScrollBar(thumbGrab);
    markStale();
    refreshSurface();
}

// No single row is painted: a shown item makes the whole image stale, and an item out of view
// costs nothing.
void MorphListModel::DrawItem(int32_t index, bool, bool) {
    if (IsItemShown(index)) markStale();
}

// ---------------------------------------------------------------------------------------------
// Scroll bar geometry

void MorphListModel::LayoutScrollBar() { scrollBarRects_ = controls::LayoutScrollBar(width_, height_, B(), rightToLeft()); }

void MorphListModel::DrawTrack() {
    if (!scrollBarShown_) return;
    // The thumb height is worked out again after a change of items or layout. A result of -1
    // leaves the flag set, so the next draw tries again.
    if (listChanged_) {
        thumbHeight_ = ThumbHeight(count(), visibleRows_, trackLength_);
        if (thumbHeight_ != -1) listChanged_ = false;
    }
    const ThumbPosition pos =
        ThumbTopForPosition(height_, B(), thumbHeight_, count(), visibleRows_, topItem_, bottomItem_);
    thumbTopForPosition_ = pos.top;
    thumbCentreMin_ = pos.centreMin;
    thumbCentreMax_ = pos.centreMax;
    markStale();
}

// Places the thumb under the pointer during a drag, or else where `DrawTrack` put it.
void MorphListModel::DrawThumb(float thumbGrab) {
    if (listChanged_) {
        thumbHeight_ = ThumbHeight(count(), visibleRows_, trackLength_);
        if (thumbHeight_ != -1) listChanged_ = false;
    }
    const int32_t b = B();
    int32_t top;
    if (thumbGrab != -1) {
        top = nearest(double(mouseY_) - double(thumbGrab));
        // Keeps the thumb above the lower button. With height 200, border 2 and thumb 30 the limit
        // is 182, so the top can be at most 152. The upper limit is applied afterwards and wins if
        // both are broken.
        if (top + thumbHeight_ > height_ - b - 16) top = height_ - b - 16 - thumbHeight_;
        if (top < b + 15) top = b + 16;
    } else {
        top = thumbTopForPosition_;
    }
    const int32_t x = ScrollBarDrawX(width_, b, rightToLeft());
    // A QRect made from two points includes both, hence the 14 and the -1: the thumb is 15 wide
    // and `thumbHeight_` high.
    thumbRect_ = QRect(QPoint(x, top), QPoint(x + 14, top + thumbHeight_ - 1));
}

// The track goes first because it sets the thumb height and the resting position that `DrawThumb`
// reads.
void MorphListModel::DrawScrollBar(float thumbGrab) {
    if (!scrollBarShown_) return;
    DrawTrack();
    DrawThumb(thumbGrab);
    LayoutScrollBar();
    markStale();
}

} // namespace zam::controls
