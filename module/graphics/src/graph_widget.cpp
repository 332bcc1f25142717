/*
 * Shows one graph picture in a fixed-size widget and turns the mouse events on it into calls on
 * the shared graphics object. Drawing goes to the PictureSurface registered there; its refresh
 * callback schedules a repaint, and paintEvent then copies the composed image to the screen.
 * Presses are remembered in held_, so that a release can still be sent when the window is hidden,
 * closed or deactivated before the button comes up. The speech graph and the CrvGrpT graph only
 * display and forward no presses or moves. Decoded cursor files are kept in a cache shared by the
 * widgets.
 */
#include "graphics/graph_widget.h"

#include "graphics/audiogram_graphics.h"
#include "host/pictures.h"
#include "host/pointer_moves.h"

#include <QCursor>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <map>

#include <sys/stat.h>

namespace zam::graphics {

namespace {

// Buttons other than these three give 0, which the press and release handlers take as "ignore".
int16_t buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The modifiers add up as bits: Shift with Ctrl gives 1 + 2 = 3.
int16_t shiftCode(Qt::KeyboardModifiers m) {
    return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                                (m & Qt::AltModifier ? 4 : 0));
}

// A cursor file with the hot spot it names.
QCursor readCursorFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // Negative coordinates make Qt put the hot spot at the centre of the pixmap, so this stays in
    // force when the header cannot be read.
    QPoint hot(-1, -1);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(14);
        if (head.size() == 14) {
            // In a cursor file the first directory entry starts at byte 6 and holds the hot spot
            // as two little-endian 16-bit numbers, at bytes 10 and 12. The image reader does not
            // hand them over through the QImage, hence the separate read.
            hot.setX(uchar(head[10]) | (uchar(head[11]) << 8));
            hot.setY(uchar(head[12]) | (uchar(head[13]) << 8));
        }
    }
    QImageReader reader(QString::fromStdString(path), "ico");
    const QImage image = reader.read();
    if (image.isNull()) return QCursor(Qt::CrossCursor);
    return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
}

// Every graph of the window points with the same file: it is decoded once and read again
// only when the file on disk changes (another inode, size or time). Widgets live on the GUI
// thread only, and so does this.
QCursor cursorFromFile(const std::string& path) {
    struct Decoded {
        dev_t dev;
        ino_t ino;
        off_t size;
        timespec mtime;
        QCursor cursor;
        bool same(const struct stat& st) const {
            return dev == st.st_dev && ino == st.st_ino && size == st.st_size && mtime.tv_sec == st.st_mtim.tv_sec &&
                   mtime.tv_nsec == st.st_mtim.tv_nsec;
        }
    };
    // Never destroyed: its pixmaps would go after the application.
    static auto* decoded = new std::map<std::string, Decoded>;
    struct stat st{};
    // Without a stat result there is nothing to compare later, so the old entry is dropped and
    // this read is not cached.
    if (::stat(path.c_str(), &st) != 0) {
        decoded->erase(path);
        return readCursorFile(path);
    }
    if (const auto it = decoded->find(path); it != decoded->end() && it->second.same(st)) return it->second.cursor;
    // The cross that stands in for an undecodable file is cached like any other cursor, and stays
    // until the file changes.
    QCursor cursor = readCursorFile(path);
    decoded->insert_or_assign(path, Decoded{st.st_dev, st.st_ino, st.st_size, st.st_mtim, cursor});
    return cursor;
}

} // namespace

// There are 1440 twips to the inch, rounded here to whole twips per pixel: 96 dpi gives 15, 120
// dpi gives 12. A dpi of zero or less counts as 96.
int twipsPerPixel(qreal dpi) { return dpi > 0 ? static_cast<int>(1440 / dpi + 0.5) : 15; }

int twipsPerPixelX() {
    QWidget probe;
    return twipsPerPixel(probe.logicalDpiX());
}

int twipsPerPixelY() {
    QWidget probe;
    return twipsPerPixel(probe.logicalDpiY());
}

GraphWidget::GraphWidget(AudiogramGraphics& graphics, GraphId id, QWidget* parent)
    : GraphWidget(graphics, id, false, parent) {}

// The id 0 is only a filler: every use of id_ for a surface or a mouse call is kept behind a test
// of speech_ or of held_, which stays empty here.
GraphWidget* GraphWidget::speechGraph(AudiogramGraphics& graphics, QWidget* parent) {
    return new GraphWidget(graphics, GraphId(0), true, parent);
}

// Builds the surface for one of three kinds of graph and registers it with graphics_, which from
// then on refers to an object this widget owns. The destructor has to take that registration back.
GraphWidget::GraphWidget(AudiogramGraphics& graphics, GraphId id, bool speech, QWidget* parent)
    : QWidget(parent), graphics_(graphics), id_(id), speech_(speech) {
    const int tx = twipsPerPixel(logicalDpiX()), ty = twipsPerPixel(logicalDpiY());
    if (speech_) {
        const int w = kSpeechWidthTwips / tx, h = kSpeechHeightTwips / ty;
        surface_ = std::make_unique<PictureSurface>(w, h, speechTransform(w, h), kWhite);
        graphics_.setSpeechSurface(surface_.get());
    } else if (id_ == CrvGrpT) {
        // The target window's graph: 120 dB at the top, white, nothing to press.
        const int w = kGraphTwips / tx, h = kGraphTwips / ty;
        surface_ = std::make_unique<PictureSurface>(w, h, targetTransform(w, h, graphScaleWidth(kGraphTwips)), kWhite);
        graphics_.setSurface(id_, surface_.get());
    } else {
        const int w = kGraphTwips / tx, h = kGraphTwips / ty;
        // Only this kind gets the prepared blank picture, mouse tracking and a pointer file.
        // Tracking delivers moves with no button down, which the readout under the pointer needs.
        surface_ = std::make_unique<PictureSurface>(w, h, audiogramTransform(w, h, graphScaleWidth(kGraphTwips)),
                                                    kGraphBackColor, kWindowTextColor,
                                                    graphics_.blankPicture(w, h, kGraphBackColor));
        graphics_.setSurface(id_, surface_.get());
        setMouseTracking(true);
        host::watchPointer();
    }
    setFixedSize(surface_->image().size());
    // The image is exactly as large as the widget and covers it on each paint, so Qt need not
    // clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_->onRefresh = [this] { update(); };
    surface_->onPointerChanged = [this] { updatePointer(); };
    // Must follow the onPointerChanged assignment, or the first cursor would never reach the
    // widget.
    if (!speech_ && id_ != CrvGrpT) surface_->setPointerFile(host::symbolPictures.crossCursor);
}

GraphWidget::~GraphWidget() {
    // The graph is gone first, so that the release handlers draw nothing on it.
    if (speech_) {
        // Another widget may have registered its own surface in the meantime; that one must stay,
        // so only our own is withdrawn.
        if (graphics_.speechSurface() == surface_.get()) graphics_.setSpeechSurface(nullptr);
    } else if (graphics_.surface(id_) == surface_.get()) {
        graphics_.setSurface(id_, nullptr);
    }
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    releaseHeldButtons();
}

QPointF GraphWidget::toGraphUnits(QPointF pixel) const {
    const GraphTransform& t = surface_->transform();
    // Half a pixel is added so that the result is the middle of the pixel, not its left or top
    // edge.
    return {t.userX(pixel.x() + 0.5), t.userY(pixel.y() + 0.5)};
}

void GraphWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface_->composed());
}

void GraphWidget::updatePointer() {
    const auto& file = surface_->pointerFile();
    // No cursor picture: the ordinary arrow, as a custom pointer without an image shows.
    setCursor(file ? cursorFromFile(*file) : QCursor(Qt::ArrowCursor));
}

void GraphWidget::mousePressEvent(QMouseEvent* e) {
    const int16_t button = buttonCode(e->button());
    if (speech_ || id_ == CrvGrpT || !button) return;
    // Recorded before graphMouseDown, because the release may arrive while that call is still
    // running and would be ignored without this bit.
    held_ |= e->button();
    // The window is watched from the first press on, since its closing or hiding has to end a held
    // button. A graph that is its own window gets those events directly.
    if (!watchedWindow_ && window() != this) {
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    const QPointF at = toGraphUnits(e->position());
    const int16_t shift = shiftCode(e->modifiers());
    // A held tone returns from here only when its release has run.
    graphics_.graphMouseDown(id_, button, shift, float(at.x()), float(at.y()));
}

void GraphWidget::mouseReleaseEvent(QMouseEvent* e) {
    const int16_t button = buttonCode(e->button());
    // A button already let go by releaseHeldButtons has lost its bit, so its real release arriving
    // later is not forwarded a second time.
    if (speech_ || !button || !(held_ & e->button())) return;
    held_ &= ~e->button();
    const QPointF at = toGraphUnits(e->position());
    graphics_.graphMouseUp(id_, button, shiftCode(e->modifiers()), float(at.x()), float(at.y()));
}

void GraphWidget::mouseMoveEvent(QMouseEvent* e) {
    // A graph that moved under a still pointer keeps its readout and markers where they were.
    if (speech_ || id_ == CrvGrpT || !host::pointerMoved(*e)) return;
    const QPointF at = toGraphUnits(e->position());
    // Several buttons may be down during a move, so their codes are combined: left and right
    // together give 3.
    int16_t buttons = 0;
    if (e->buttons() & Qt::LeftButton) buttons |= 1;
    if (e->buttons() & Qt::RightButton) buttons |= 2;
    if (e->buttons() & Qt::MiddleButton) buttons |= 4;
    graphics_.graphMouseMove(id_, buttons, shiftCode(e->modifiers()), float(at.x()), float(at.y()));
}

// Sends the missing release for each button still held, at position 0, 0 without modifiers. The
// bit is cleared before the call, so if graphMouseUp leads back here the same button is not
// released twice. With nothing held it does nothing, so the overlapping events that call it do no
// harm.
void GraphWidget::releaseHeldButtons() {
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (!(held_ & b)) continue;
        held_ &= ~b;
        graphics_.graphMouseUp(id_, buttonCode(b), 0, 0, 0);
    }
}

void GraphWidget::hideEvent(QHideEvent* e) {
    releaseHeldButtons();
    QWidget::hideEvent(e);
}

void GraphWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) releaseHeldButtons();
    QWidget::changeEvent(e);
}

bool GraphWidget::event(QEvent* e) {
    // Losing the mouse grab means the real release may go elsewhere, so it is treated like a
    // release.
    if (e->type() == QEvent::UngrabMouse || e->type() == QEvent::WindowDeactivate) releaseHeldButtons();
    return QWidget::event(e);
}

bool GraphWidget::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watchedWindow_ &&
        (e->type() == QEvent::Close || e->type() == QEvent::Hide || e->type() == QEvent::WindowDeactivate))
        releaseHeldButtons();
    // The event is only observed; the window still receives it.
    return QWidget::eventFilter(watched, e);
}

} // namespace zam::graphics
