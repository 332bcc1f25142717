/*
 * Connects the list model to Qt. Mouse and key events are translated into the model's calls, and
 * the model answers through `Bridge`, which emits signals, measures fonts and marks the image
 * stale. A stale image is painted again from the model's state by `paintState` at the next paint
 * event, which then copies `back_` to the screen. The model can run loops that process events
 * inside a handler, so `handlerDepth_`, `deletePending_` and `GuardedPump` together put off the
 * widget's deletion until the handlers have returned.
 */
#include "controls/morph_listbox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <thread>

namespace zam::controls {

// ---------------------------------------------------------------------------------------------
// Loop services

int64_t QtScrollPump::NowMs() {
    using namespace std::chrono;
    // The steady clock does not move when the system time is changed, so deadlines made from this
    // value hold.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void QtScrollPump::ProcessEvents() { QCoreApplication::processEvents(); }

void QtScrollPump::Sleep25() { std::this_thread::sleep_for(std::chrono::milliseconds(25)); }

void QtScrollPump::WaitEvents(int64_t deadlineMs) {
    const int64_t remaining = deadlineMs - NowMs();
    // Needed before the wait: with no time left no timer would be started, and the call below
    // could block until some unrelated event came.
    if (remaining <= 0) return;
    // Wait for events, but no longer than the deadline: the timer wakes the wait.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(int(remaining));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The widget's pump: after each pass a `deleteLater` made by a handler inside the loop reaches
// the control, which then ends its loops and goes once the handler has returned.
class MorphListBox::GuardedPump : public ScrollPump {
public:
    explicit GuardedPump(MorphListBox* owner) : owner_(owner) {}
    // Not owned. It has to be set before the model first uses the pump; the constructor does this
    // and `setPump` may exchange it later.
    ScrollPump* inner = nullptr;
    int64_t NowMs() override { return inner->NowMs(); }
    void ProcessEvents() override {
        inner->ProcessEvents();
        settle();
    }
    void Sleep25() override {
        inner->Sleep25();
        settle();
    }
    void WaitEvents(int64_t deadline) override {
        inner->WaitEvents(deadline);
        settle();
    }

private:
    // Qt holds a deferred delete back until control returns to an event loop, so processing events
    // in a nested loop need not deliver it. Naming the type asks for it now. While a loop or
    // handler runs, `event` takes the request and puts the deletion off, so the widget is still
    // there when this returns.
    void settle() { QCoreApplication::sendPostedEvents(owner_, QEvent::DeferredDelete); }
    MorphListBox* owner_;
};

// ---------------------------------------------------------------------------------------------
// Fonts

QFont ToQFont(const FontInfo& f) {
    // An empty family means the application's font.
    QFont q = f.family.empty() ? QApplication::font() : QFont(QString::fromStdString(f.family));
    // A size of zero or less leaves the font's own size, as Qt does not accept such a point size.
    if (f.points > 0) q.setPointSizeF(f.points);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeout);
    return q;
}

FontInfo FromQFont(const QFont& q) {
    FontInfo f;
    f.family = q.family().toStdString();
    // A font whose size was set in pixels reports a point size of -1; 8.25 stands in for it.
    f.points = q.pointSizeF() > 0 ? q.pointSizeF() : 8.25;
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeout = q.strikeOut();
    return f;
}

// ---------------------------------------------------------------------------------------------
// The model's container, surface and event sink

struct MorphListBox::Bridge : ListContainer, ListSurface, ListEvents {
    // A plain pointer back to the widget, which owns this object.
    MorphListBox* w;
    explicit Bridge(MorphListBox* owner) : w(owner) {}

    bool AmbientUserMode() const override { return w->userMode_; }
    FontInfo AmbientFont() const override {
        // A top-level widget has no parent to take the font from and uses the application's.
        return FromQFont(w->parentWidget() ? w->parentWidget()->font() : QApplication::font());
    }
    void PropertyChanged(std::string_view name) override {
        emit w->PropertyChanged(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }

    // Measures with the same conversion that `paintState` draws with, so the row height fits the
    // text.
    double TextHeight(const FontInfo& font) override { return QFontMetricsF(ToQFont(font)).height(); }
    // `update` schedules a paint and does not paint, so several marks in a row lead to one
    // repaint.
    void MarkStale() override {
        w->stale_ = true;
        w->update();
    }
    // Leaves `stale_` alone: if nothing was marked, the next paint event just copies the finished
    // image.
    void Refresh() override { w->update(); }
    void SetWindowRegion(const std::optional<QRegion>& region) override {
        // Redraws pass the same region again and again, and this avoids setting the window mask
        // each time.
        if (region == w->mask_) return;
        w->mask_ = region;
        if (region) w->setMask(*region);
        else w->clearMask();
    }
    void RequestMouseLeave() override { w->hook_.RequestMouseLeave(w); }
    // Gives the address of the member, which stays the same when a resize assigns a new image to
    // it.
    intptr_t hdc() const override { return reinterpret_cast<intptr_t>(&w->back_); }
    intptr_t hwnd() const override { return reinterpret_cast<intptr_t>(w); }

    void Click() override { emit w->Click(); }
    void DblClick() override { emit w->DblClick(); }
    void KeyDown(int16_t& k, int16_t& s) override { emit w->KeyDown(k, s); }
    void KeyPress(int16_t& k) override { emit w->KeyPress(k); }
    void KeyUp(int16_t& k, int16_t& s) override { emit w->KeyUp(k, s); }
    void MouseDown(int16_t& b, int16_t& s, float& x, float& y) override { emit w->MouseDown(b, s, x, y); }
    void MouseMove(int16_t& b, int16_t& s, float& x, float& y) override { emit w->MouseMove(b, s, x, y); }
    void MouseUp(int16_t& b, int16_t& s, float& x, float& y) override { emit w->MouseUp(b, s, x, y); }
    void Resize() override { emit w->Resize(); }
    void MouseEnter() override { emit w->MouseEnter(); }
    void MouseLeave() override { emit w->MouseLeave(); }
    void MouseWheel(int32_t& d) override { emit w->MouseWheel(d); }
};

// Screen forms of the model's gradient images, rebuilt when the model builds them.
struct MorphListBox::Images {
    // Starts at the largest value, so the first paint finds a difference and converts the images.
    uint64_t generation = ~uint64_t(0);
    QImage back, selection, track, trackClick, button, thumb;
    QImage stripTop, stripBottom, stripLeft, stripRight;
};

namespace {

// Bit values, so that `buttonsOf` can add them: left and middle together give 5.
int16_t buttonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int16_t buttonsOf(Qt::MouseButtons b) {
    return int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}

// The same pattern for modifiers: Shift 1, Control 2, Alt 4, so Shift with Alt gives 5.
int16_t shiftOf(Qt::KeyboardModifiers m) {
    return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}

// Key codes as the control numbers keys; 0 for a key it has no number for.
int16_t keyCodeOf(int key) {
    // Letters give the code of the capital whether or not Shift is held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return int16_t('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return int16_t('0' + (key - Qt::Key_0));
    // F1 is 112, so F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return int16_t(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// The event's own modifiers are corrected for the key itself. With Shift held, pressing Control
// gives 3 and releasing it gives 1.
int16_t keyShift(const QKeyEvent* e, bool press) {
    int16_t s = shiftOf(e->modifiers());
    // A modifier key's own press carries its bit, its release not.
    const int bit = e->key() == Qt::Key_Shift ? 1 : e->key() == Qt::Key_Control ? 2 : e->key() == Qt::Key_Alt ? 4 : 0;
    if (bit) s = press ? int16_t(s | bit) : int16_t(s & ~bit);
    return s;
}

QColor colourOf(OleColor c) { return QColor(rgbOf(MorphListModel::TranslateColour(c))); }
// Takes the colour as it stands, without `TranslateColour`; the check marks are drawn this way.
QColor plainColourOf(OleColor c) { return QColor(rgbOf(c)); }

void fillRegion(QPainter& p, const QRegion& region, const QColor& colour) {
    for (const QRect& r : region) p.fillRect(r, colour);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and end

MorphListBox::MorphListBox(QWidget* parent, const PropertyBag* bag, bool userMode, QSize size)
    : QWidget(parent),
      bridge_(std::make_unique<Bridge>(this)),
      pump_(std::make_unique<GuardedPump>(this)),
      ownPump_(std::make_unique<QtScrollPump>()),
      hook_(this),
      userMode_(userMode),
      images_(std::make_unique<Images>()) {
    // Tells Qt not to clear the widget before a paint, since `paintEvent` covers it with `back_`.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The guard needs a working pump before the model is given it below.
    pump_->inner = ownPump_.get();
    // The model is connected before its properties are read or set, so that notices, fonts and
    // text heights are available to it from then on.
    model_.setContainer(bridge_.get());
    model_.setSurface(bridge_.get());
    model_.setEvents(bridge_.get());
    model_.setPump(pump_.get());
    resize(size.isValid() ? size : sizeHint());
    // A resize made before the widget is shown does not bring its event yet, so the image is
    // created here.
    back_ = QImage(this->size(), QImage::Format_RGB32);
    if (userMode_) {
        if (bag) bag->ReadProperties(model_);
        else model_.ReadProperties([](std::string_view) { return std::nullopt; }, {});
        StartSubclassing();
    } else {
        model_.InitProperties();
    }
    // Comes last, so the model is sized with its properties in place.
    model_.Resize(width(), height());
}

MorphListBox::~MorphListBox() {
    // The model ends first, while the bridge can still serve it. Then the hooks go, and clearing
    // the pointers keeps the model from calling the widget through the bridge during destruction.
    model_.Terminate();
    hook_.UnhookAll();
    model_.setEvents(nullptr);
    model_.setContainer(nullptr);
    model_.setSurface(nullptr);
}

// Null returns to the widget's own pump. A pump passed in is not owned and must outlive its use
// here.
void MorphListBox::setPump(ScrollPump* pump) { pump_->inner = pump ? pump : ownPump_.get(); }

void MorphListBox::StartSubclassing() {
    // Outside user mode no messages are hooked and the model is not told that it is.
    if (!userMode_) return;
    hook_.HookWindow(this);
    for (int32_t m : {hookmsg::MouseMove, hookmsg::MouseLeave, hookmsg::MouseWheel, hookmsg::SetFocus, hookmsg::KillFocus})
        hook_.AddSubclassMessage(this, m, 1);
    model_.setHooked(true);
}

void MorphListBox::zSubclass_Proc(bool bBefore, bool& bHandled, int32_t& lReturn, QWidget* lng_hWnd, int32_t& uMsg,
                                  int32_t& wParam, int32_t& lParam) {
    // Counts the handlers in progress, nested ones included; `afterHandler` takes the count back
    // and must be reached once for each increment.
    ++handlerDepth_;
    model_.zSubclass_Proc(bBefore, bHandled, lReturn, reinterpret_cast<intptr_t>(lng_hWnd), uMsg, wParam, lParam);
    afterHandler();
}

bool MorphListBox::event(QEvent* e) {
    // The depth matters as well as the loop: a handler that processes events itself can bring a
    // deletion in without any loop of the model.
    if (e->type() == QEvent::DeferredDelete && (model_.InLoop() || handlerDepth_ > 0)) {
        // Asked to go while a loop runs inside one of its handlers: the loop ends now and the
        // control goes once the handler has returned.
        deletePending_ = true;
        model_.EndPress();
        // Reporting the event as handled without passing it to QWidget keeps the widget alive for
        // now.
        return true;
    }
    return QWidget::event(e);
}

void MorphListBox::afterHandler() {
    // Acts when the outermost handler is done. If a press handler at depth 1 lets a move in at
    // depth 2, the move's return brings the count to 1 and the deletion waits.
    if (--handlerDepth_ == 0 && deletePending_) {
        deletePending_ = false;
        // Nothing else is due to a control that goes; with its queue empty the new request
        // is not merged into the one already taken.
        QCoreApplication::removePostedEvents(this);
        // The new request arrives at `event` with the depth at 0, and once no loop runs it goes
        // through to QWidget. The members stay valid until then.
        deleteLater();
    }
}

// ---------------------------------------------------------------------------------------------
// Input

void MorphListBox::moveTo(QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    // Remembered so that a press at the same point does not send the model a second move.
    lastMove_ = p;
    model_.UserControl_MouseMove(buttonsOf(buttons), shiftOf(mods), float(p.x()), float(p.y()));
}

void MorphListBox::mouseMoveEvent(QMouseEvent* e) {
    ++handlerDepth_;
    moveTo(e->position(), e->buttons(), e->modifiers());
    afterHandler();
}

// Starts a press. If the pointer was last seen elsewhere, the model gets a move first, with the
// button now going down taken out of the button state, since at that moment it was not yet
// pressed.
void MorphListBox::mousePressEvent(QMouseEvent* e) {
    ++handlerDepth_;
    // The pointer reaches the press point before it presses.
    if (!lastMove_ || *lastMove_ != e->position()) moveTo(e->position(), e->buttons() & ~e->button(), e->modifiers());
    // The release must come from the same button to count as a click.
    clickButton_ = buttonOf(e->button());
    suppressClick_ = false;
    model_.UserControl_MouseDown(buttonOf(e->button()), shiftOf(e->modifiers()), float(e->position().x()),
                                 float(e->position().y()));
    afterHandler();
}

void MorphListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // Double clicks of the other buttons go the way of an ordinary press.
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    ++handlerDepth_;
    if (!lastMove_ || *lastMove_ != e->position()) moveTo(e->position(), e->buttons() & ~e->button(), e->modifiers());
    // Set as for a press, so the release that follows is matched against the left button.
    clickButton_ = 1;
    // A double click that raised DblClick is no click; otherwise the model has taken it as a press.
    suppressClick_ = model_.UserControl_DblClick(shiftOf(e->modifiers()), float(e->position().x()), float(e->position().y()));
    afterHandler();
}

// The model gets MouseUp before Click. A click needs the button that went down, a release within
// the widget, and no DblClick raised just before.
void MorphListBox::mouseReleaseEvent(QMouseEvent* e) {
    ++handlerDepth_;
    const int16_t button = buttonOf(e->button());
    model_.UserControl_MouseUp(button, shiftOf(e->modifiers()), float(e->position().x()), float(e->position().y()));
    const bool click = button == clickButton_ && !suppressClick_ && rect().contains(e->position().toPoint());
    // Cleared before Click is raised, as its handler may let further mouse events in.
    if (button == clickButton_) clickButton_ = 0;
    if (click) model_.UserControl_Click();
    afterHandler();
}

void MorphListBox::keyPressEvent(QKeyEvent* e) {
    ++handlerDepth_;
    model_.UserControl_KeyDown(keyCodeOf(e->key()), keyShift(e, true));
    const QString text = e->text();
    // KeyPress takes the first UTF-16 unit of the text, so keys without text give KeyDown alone.
    // Values from 0x8000 up are left out, as they would turn negative in an `int16_t`.
    if (!text.isEmpty() && text.at(0).unicode() >= 1 && text.at(0).unicode() < 0x8000)
        model_.UserControl_KeyPress(int16_t(text.at(0).unicode()));
    afterHandler();
}

// The shift state is taken without the released key's own bit.
void MorphListBox::keyReleaseEvent(QKeyEvent* e) {
    ++handlerDepth_;
    model_.UserControl_KeyUp(keyCodeOf(e->key()), keyShift(e, false));
    afterHandler();
}

void MorphListBox::resizeEvent(QResizeEvent*) {
    // The size the surface was built for already (a resize made before the control was shown
    // arrives when it is shown): nothing to rebuild.
    if (size() == QSize(model_.width(), model_.height()) && back_.size() == size()) return;
    back_ = QImage(size(), QImage::Format_RGB32);
    // The pixels of a new QImage are undefined until `paintState` has filled them.
    stale_ = true;
    model_.Resize(width(), height());
}

// ---------------------------------------------------------------------------------------------
// Painting

QImage MorphListBox::surfaceImage() {
    // Paints at once, without waiting for a paint event, so the caller gets the model's current
    // state.
    if (stale_) paintState();
    return back_;
}

void MorphListBox::paintEvent(QPaintEvent*) {
    if (stale_) paintState();
    QPainter p(this);
    p.drawImage(0, 0, back_);
}

void MorphListBox::paintState() {
    // Cleared first, so that a mark set while painting would still lead to another pass.
    stale_ = false;
    if (back_.size() != size()) back_ = QImage(size(), QImage::Format_RGB32);
    // A widget with no width or height has a null image, which QPainter cannot draw on.
    if (back_.isNull()) return;
    // Painting reads the model through a const reference and changes nothing in it.
    const MorphListModel& m = model_;
    const int W = m.width(), H = m.height(), B = m.B();
    const bool rtl = m.GetProperty(Prop::RightToLeft) == PropertyValue(true);
    const int style = std::get<int32_t>(m.GetProperty(Prop::Style));
    const bool showImages = std::get<bool>(m.GetProperty(Prop::ShowItemImages));
    const int imageSize = std::get<int32_t>(m.GetProperty(Prop::ItemImageSize));
    const int rowHeight = m.rowHeight();
    // The same rule as the model's `imageSide`: size 0 means the height of a row.
    const int S = imageSize != 0 ? imageSize : rowHeight;
    const int sbw = m.scrollBarWidth();

    Images& im = *images_;
    // Scrolling or selecting leaves the generation unchanged, so those repaints reuse the
    // converted images.
    if (im.generation != m.imageGeneration()) {
        im.generation = m.imageGeneration();
        im.back = toQImage(m.backImage());
        im.selection = toQImage(m.selectionImage());
        im.track = toQImage(m.trackImage());
        im.trackClick = toQImage(m.trackClickImage());
        im.button = toQImage(m.buttonImage());
        im.thumb = toQImage(m.thumbImage());
        // Border strips: rows (columns) 1 .. B - 1 of each side image stretched to B.
        const bool middleOut = std::get<bool>(m.GetProperty(Prop::BorderMiddleOut));
        // The source is B + 1 thick and loses its first and last row or column. With a border of
        // 16, rows 1 to 15 of 17 are stretched to 16. A border below 2 has no strip, and a null
        // image is returned.
        auto strip = [&](const GradientImage& g, bool horizontal) {
            if (B < 2 || g.empty()) return QImage();
            const QImage src = toQImage(g);
            QImage out(horizontal ? QSize(W, B) : QSize(B, H), QImage::Format_RGB32);
            QPainter sp(&out);
            sp.drawImage(QRect(QPoint(0, 0), out.size()), src,
                         horizontal ? QRect(0, 1, W, B - 1) : QRect(1, 0, B - 1, H));
            return out;
        };
        im.stripTop = strip(m.borderImageH(), true);
        // A gradient that is not symmetrical is reversed on the bottom and right, so that the two
        // sides of the frame mirror each other.
        im.stripBottom = strip(middleOut ? m.borderImageH() : m.borderImageHReversed(), true);
        im.stripLeft = strip(m.borderImageV(), false);
        im.stripRight = strip(middleOut ? m.borderImageV() : m.borderImageVReversed(), false);
    }

    QPainter p(&back_);
    const PictureRef& picture = m.activePicture();
    const bool hasPicture = HasPicture(picture);

    // The clean background, or the part of it inside `clip`.
    auto background = [&](const QRect& clip) {
        // Clipping lets one routine serve both the whole widget and a single row, with the picture
        // falling in the same place either way. The clip is also the source rectangle, so the
        // gradient is copied unscaled.
        p.save();
        p.setClipRect(clip);
        if (!im.back.isNull()) p.drawImage(clip, im.back, clip);
        else p.fillRect(clip, Qt::white);
        if (hasPicture) {
            const QImage& img = picture->image;
            // Mode 0 draws the picture at its own size from the corner, 1 stretches it inside the
            // border, and 2 tiles it there.
            switch (m.activePictureMode()) {
            case 0: p.drawImage(0, 0, img); break;
            case 1: p.drawImage(QRect(B, B, W - 2 * B, H - 2 * B), img); break;
            case 2:
                // Without this the tiles would start at the widget's corner and be cut off by the
                // border.
                p.setBrushOrigin(B, B);
                p.fillRect(QRect(QPoint(B, B), QPoint(W - B - 1, H - B - 1)), QBrush(img));
                break;
            default: break;
            }
        }
        p.restore();
    };

    auto border = [&] {
        if (B > 1) {
            const auto& regions = m.borderRegions();
            // The region is moved to the side's position and used as the clip, so neighbouring
            // strips meet along the shape of the regions. The order in `regions` is top, right,
            // bottom, left.
            auto side = [&](const QImage& strip, const QRegion& region, int x, int y) {
                if (strip.isNull()) return;
                p.save();
                p.setClipRegion(MoveRegionTo(region, x, y));
                p.drawImage(x, y, strip);
                p.restore();
            };
            side(im.stripTop, regions[0], 0, 0);
            side(im.stripLeft, regions[3], 0, 0);
            side(im.stripRight, regions[1], W - B, 0);
            side(im.stripBottom, regions[2], -1, H - B);
        } else {
            const int tl = std::get<int32_t>(m.GetProperty(Prop::CurveTopLeft)),
                      tr = std::get<int32_t>(m.GetProperty(Prop::CurveTopRight)),
                      bl = std::get<int32_t>(m.GetProperty(Prop::CurveBottomLeft)),
                      br = std::get<int32_t>(m.GetProperty(Prop::CurveBottomRight));
            // A thin border is the difference between two rounded shapes. With a width of 0 they
            // are equal and nothing is filled.
            const QRegion outer = RoundedRegion(0, 0, W, H, tl, tr, bl, br);
            const QRegion inner = RoundedRegion(B, B, W - B, H - B, tl, tr, bl, br);
            fillRegion(p, outer - inner, colourOf(m.active(Active::BorderColor1)));
        }
    };

    const QFont font = ToQFont(std::get<FontInfo>(m.GetProperty(Prop::ListFont)));
    p.setFont(font);

    // Draws one row from back to front: selection bar or background, item image, text, check box
    // with its mark, then the focus frame. Rows outside the view are skipped, so the caret can be
    // passed without a test.
    auto drawItem = [&](int index, bool selected, bool focus) {
        if (index < m.topItem() || index > m.bottomItem()) return;
        const MorphListModel::Item* it = m.item(index);
        if (!it) return; // a caret or target outside the items is no item
        const int row = std::max(0, index - m.topItem());
        // Guards the table of row positions in case it holds fewer rows than the view.
        if (size_t(row) >= m.rowTops().size()) return;
        const int R = m.rowTops()[size_t(row)];
        // An image taller than the row pushes text and bar down by a quarter of its size: with
        // size 32 and the row at 40, they start at 48.
        const int T = (showImages && rowHeight < imageSize) ? R + imageSize / 4 : R;
        const int indent = m.selectionIndent();
        // The width of the bar. With W 200, border 2, scroll bar 15 and indent 1 it is 180. A
        // narrow control can make it zero or less, which `bar` checks.
        const int WB = W - 2 * B - sbw - indent;
        // Right to left, the scroll bar is on the left and shifts the row by its width, while the
        // indent falls on the right.
        const int XL = !rtl ? B + indent : B + sbw;
        const int XR = !rtl ? B : B + sbw;
        const int rowWidth = W - 2 * B - sbw;
        const int boxTop = CheckBoxTop(R, rowHeight, showImages, imageSize);
        const int targetIndex = m.targetIndex();
        QColor textColour;
        auto bar = [&] {
            // Set even when no bar can be drawn, as the text below needs a colour in either case.
            textColour = colourOf(m.active(Active::SelTextColor));
            if (!im.selection.isNull() && WB > 0)
                p.drawImage(QRect(XL, T, WB, rowHeight), im.selection, QRect(0, 0, im.selection.width(), rowHeight));
        };
        // In style 0 a selected item has the bar. In style 1 selection is shown by the check mark,
        // and the bar marks the target item alone.
        if (style == 0 && selected) bar();
        else if (style == 1 && selected && index == targetIndex) {
            background(!rtl ? QRect(B, boxTop, B + 16, 13) : QRect(W - B - 16, boxTop, 16, 13));
            bar();
        } else {
            textColour = colourOf(m.active(Active::TextColor));
            // One line taller than the row, the same height as the focus frame.
            background(QRect(XR, T, rowWidth, rowHeight + 1));
        }
        if (showImages) {
            const PictureRef& pic = m.ItemPicture(it->imageIndex);
            // An item without a picture keeps its indent, so the texts stay aligned.
            if (HasPicture(pic)) {
                int top = R, side = imageSize;
                // Without a set size the image is a square just under the row height. One smaller
                // than the row is centred: size 12 in a row of 20 starts 4 lines down.
                if (imageSize == 0) side = rowHeight - 1;
                else if (imageSize < rowHeight) top = R + (rowHeight - imageSize) / 2;
                p.drawImage(QRect(m.imageLeft(), top, side, side), pic->image);
            }
        }
        p.setPen(textColour);
        const QString text = QString::fromStdString(it->text);
        if (!rtl) {
            p.drawText(QRect(QPoint(m.textLeft(), T), QPoint(W - B - sbw - 1, T + rowHeight - 1)),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        } else {
            // The edge where the text ends, left of the image and check box. With W 200, border 2
            // and image side 16, style 1 with images gives 159.
            int right = W - B - 3;
            if (style == 0 && showImages) right = W - B - S - 4;
            else if (style == 1 && !showImages) right = W - B - 23;
            else if (style == 1 && showImages) right = W - B - S - 23;
            p.drawText(QRect(QPoint(B + sbw, T), QPoint(right - 1, T + rowHeight - 1)),
                       Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
        }
        if (style == 1) {
            const int x1 = !rtl ? B + 4 : W - B - 17, x2 = !rtl ? B + 18 : W - B - 3;
            fillRegion(p, FrameRing(x1, boxTop, x2, boxTop + 14), colourOf(m.checkBoxColour()));
            // Uses the item's own state and not the `selected` argument, because the caret pass
            // below sends true in style 1 whether or not the item is checked.
            if (it->selected) {
                const QColor mark = plainColourOf(m.checkMarkColour());
                switch (std::get<int32_t>(m.GetProperty(Prop::CheckStyle))) {
                case 0:
                    for (const GlyphLine& l : TriangleMark(W, B, boxTop, rtl))
                        if (l.length > 0) p.fillRect(l.x, l.y, 1, l.length, mark);
                    break;
                case 1:
                    for (const QPoint& q : CheckMark(W, B, boxTop, rtl)) p.fillRect(q.x(), q.y(), 1, 1, mark);
                    break;
                case 2:
                    for (const QPoint& q : CrossMark(W, B, boxTop, rtl)) p.fillRect(q.x(), q.y(), 1, 1, mark);
                    break;
                default: break;
                }
            }
        }
        // The frame needs the caret pass, keyboard focus and ShowSelectRect together.
        if (focus && m.hasFocus() && std::get<bool>(m.GetProperty(Prop::ShowSelectRect))) {
            int X1, X2;
            if (!rtl) {
                X1 = (style == 1 ? B + 21 : B + 1) + (showImages ? S : 0);
                X2 = m.scrollBarShown() ? W - B - 14 : W - B + 1;
            } else {
                X1 = m.scrollBarShown() ? B + 15 : B + 1;
                X2 = W - B - (style == 1 ? 19 : 0) - (showImages ? S : 0);
            }
            fillRegion(p, FrameRing(X1, T, X2, T + rowHeight + 1), colourOf(m.focusFrameColour()));
        }
    };

    auto scrollBar = [&] {
        const int x = ScrollBarDrawX(W, B, rtl);
        const int trackLength = m.trackLength();
        // The track begins below the upper button, which is 15 high.
        p.drawImage(x, B + 15, im.track);
        const int thumbTop = m.thumbTop();
        // While the track above the thumb is pressed, that part shows the click colours. With
        // border 2 and the thumb at 60 it is 43 high, and the whole track image is squeezed into
        // it.
        if (m.scrollPressPart() == press::TrackAbove && thumbTop - B - 15 > 0)
            p.drawImage(QRect(x, B + 15, 15, thumbTop - B - 15), im.trackClick, QRect(0, 0, 15, trackLength));
        if (m.scrollPressPart() == press::TrackBelow) {
            // Starts at the thumb's top; the thumb is drawn later and covers the beginning. With H
            // 200, top 60 and border 2 the part is 123 high and ends at the lower button.
            const int top = m.thumbTopForPosition();
            if (H - top - 15 - B > 0)
                p.drawImage(QRect(x, top, 15, H - top - 15 - B), im.trackClick, QRect(0, 0, 15, trackLength));
        }
        auto button = [&](int which) {
            const int y = which == 1 ? B : H - B - 15;
            p.drawImage(x, y, im.button);
            const bool held = m.scrollPressPart() == (which == 1 ? press::UpButton : press::DownButton);
            // "Down" in the colour's name means pressed, not the direction: both buttons use
            // ArrowDownColor while held.
            const QColor c = colourOf(m.active(held ? Active::ArrowDownColor : Active::ArrowUpColor));
            const int y0 = which == 1 ? B + 9 : H - B - 9;
            // Five lines of 9, 7, 5, 3 and 1 pixels form the arrow, from its base to its tip. The
            // lines go upwards for button 1 and downwards for button 2.
            for (int k = 0; k < 5; ++k) p.fillRect(x + 3 + k, which == 1 ? y0 - k : y0 + k, 9 - 2 * k, 1, c);
        };
        button(1);
        button(2);
        const int th = m.thumbHeight();
        // The height is -1 when the model found no thumb to fit.
        if (th > 0) {
            // Takes the first rows of the track-long image unscaled, so the thumb's shading does
            // not stretch with its height.
            p.drawImage(QRect(x, thumbTop, 15, th), im.thumb, QRect(0, 0, 15, th));
            fillRegion(p, FrameRing(x + 1, thumbTop, x + 15, thumbTop + th), colourOf(m.active(Active::ThumbBorderColor)));
        }
    };

    // Background, border, the rows, the focus item, the scroll bar, and the border again where
    // a picture or rounded corners may have been drawn over.
    background(QRect(0, 0, W, H));
    border();
    // A top item of -1 means the model has not settled a view, so neither rows nor scroll bar are
    // drawn.
    if (m.topItem() != -1) {
        for (int i = m.topItem(); i <= m.bottomItem(); ++i) {
            const MorphListModel::Item* it = m.item(i);
            if (it) drawItem(i, it->selected, false);
        }
        const int caret = m.caretIndex();
        // The caret's row is drawn a second time, after the others, so that no later row paints
        // over its focus frame. In style 1 true is passed, which gives the target its bar even
        // when it is not checked.
        if (const MorphListModel::Item* it = m.item(caret)) drawItem(caret, style == 0 ? it->selected : true, true);
        if (m.scrollBarShown()) scrollBar();
    }
    const int curves = std::get<int32_t>(m.GetProperty(Prop::CurveTopLeft)) + std::get<int32_t>(m.GetProperty(Prop::CurveTopRight)) +
                       std::get<int32_t>(m.GetProperty(Prop::CurveBottomLeft)) +
                       std::get<int32_t>(m.GetProperty(Prop::CurveBottomRight));
    if (hasPicture || curves > 0) border();
}

} // namespace zam::controls
