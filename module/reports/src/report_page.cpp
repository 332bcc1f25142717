#include "reports/report_page.h"

#include "graphics/painting.h"
#include "print/printers.h"
#include "runtime/numbers.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zam::reports {
namespace {

constexpr double kAndDpi = 300; // the pen unit: the AND is done at this resolution
// AND-combined pictures that overlap or come this close (points, a third of a millimetre) form
// one area, composed into one picture. Pictures further apart stay apart: the PDF output
// compresses every pixel of a picture's rectangle, and the white between a graph's symbols
// would cost more than the few extra pictures do.
constexpr double kAreaReach = 1;
constexpr const char* kFamily = "DejaVu Sans";

std::shared_ptr<print::Printer> orRecordingPrinter(std::shared_ptr<print::Printer> p) {
    if (p) return p;
    // A printer whose documents cannot be delivered: its page records and measures only.
    return std::make_shared<print::TestPrinter>("/nonexistent/reports");
}

} // namespace

ReportPage::ReportPage(std::shared_ptr<print::Printer> printer, std::string documentName)
    : printer_(orRecordingPrinter(std::move(printer))), documentName_(std::move(documentName)) {
    orientation_ = printer_->landscape() ? 2 : 1;
}

ReportPage::~ReportPage() {
    if (keep_) *keep_ = std::move(ops_);
}

void ReportPage::refuseOperation(int n, runtime::Error error) {
    refuseAt_ = calls_ + n;
    refusal_ = std::move(error);
}

void ReportPage::step() {
    ++calls_;
    if (refusal_ && calls_ == refuseAt_) {
        const runtime::Error e = *refusal_;
        refusal_.reset();
        throw e;
    }
}

void ReportPage::setPaperSize(int16_t code) {
    step();
    paintSize_.reset();
    if (!printer_->setPaperCode(code)) runtime::raise(380, "Invalid property value");
}

void ReportPage::setOrientation(int16_t o) {
    step();
    if (o != 1 && o != 2) runtime::raise(380, "Invalid property value");
    paintSize_.reset();
    printer_->setLandscape(o == 2);
    orientation_ = o;
}

int16_t ReportPage::orientation() const { return orientation_; }

// Millimetres keep A4's exact size (points are rounded to whole ones).
int32_t ReportPage::pageWidthTwips() const {
    return runtime::toLong(printer_->pageLayout().fullRect(QPageLayout::Millimeter).width() / 25.4 * 1440);
}
int32_t ReportPage::pageHeightTwips() const {
    return runtime::toLong(printer_->pageLayout().fullRect(QPageLayout::Millimeter).height() / 25.4 * 1440);
}

void ReportPage::setScaleLeft(double v) { step(); state_.scaleLeft = v; }
void ReportPage::setScaleTop(double v) { step(); state_.scaleTop = v; }
void ReportPage::setScaleWidth(double v) {
    step();
    if (v == 0) runtime::raise(380, "Invalid property value");
    state_.scaleWidth = v;
}
void ReportPage::setScaleHeight(double v) {
    step();
    if (v == 0) runtime::raise(380, "Invalid property value");
    state_.scaleHeight = v;
}
void ReportPage::setCurrentX(double x) { step(); state_.currentX = x; }
void ReportPage::setCurrentY(double y) { step(); state_.currentY = y; }
void ReportPage::setFontSize(double points) {
    step();
    if (!(points > 0) || points > 2160) runtime::raise(380, "Invalid property value");
    state_.font.size = points;
}
void ReportPage::setFontBold(bool b) { step(); state_.font.bold = b; }
void ReportPage::setFontItalic(bool i) { step(); state_.font.italic = i; }
void ReportPage::setForeColor(QColor c) { step(); state_.foreColor = c; }
void ReportPage::setDrawWidth(int16_t w) {
    step();
    if (w < 1) runtime::raise(380, "Invalid property value");
    state_.drawWidth = w;
}
void ReportPage::setDrawStyle(LineStyle s) { step(); state_.drawStyle = s; }

QPageLayout ReportPage::pageLayout() const { return printer_->pageLayout(); }

// The printable area changes only with the paper and the orientation, which the page sets.
QSizeF ReportPage::paintSize() const {
    if (!paintSize_) paintSize_ = printer_->pageLayout().paintRect(QPageLayout::Point).size();
    return *paintSize_;
}
double ReportPage::pointsPerUnitX() const {
    if (drawingScale_) return drawingScale_->width();
    return paintSize().width() / state_.scaleWidth;
}
double ReportPage::pointsPerUnitY() const {
    if (drawingScale_) return drawingScale_->height();
    return paintSize().height() / state_.scaleHeight;
}
QPointF ReportPage::toPoints(double x, double y) const {
    return {(x - state_.scaleLeft) * pointsPerUnitX(), (y - state_.scaleTop) * pointsPerUnitY()};
}

QFont ReportPage::qfont() const {
    QFont f(kFamily);
    f.setPointSizeF(state_.font.size);
    f.setBold(state_.font.bold);
    f.setItalic(state_.font.italic);
    f.setStyleStrategy(QFont::NoSubpixelAntialias);
    return f;
}

void ReportPage::record(PageOperation op) {
    op.penWidth = state_.drawWidth;
    op.style = state_.drawStyle;
    op.font = state_.font;
    ops_.push_back(std::move(op));
}

void ReportPage::line(double x1, double y1, double x2, double y2, std::optional<QColor> color) {
    step();
    PageOperation op;
    op.kind = PageOperation::Kind::Line;
    op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
    op.color = color.value_or(state_.foreColor);
    record(std::move(op));
    state_.currentX = x2;
    state_.currentY = y2;
}

void ReportPage::box(double x1, double y1, double x2, double y2, std::optional<QColor> color) {
    step();
    PageOperation op;
    op.kind = PageOperation::Kind::Box;
    op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
    op.color = color.value_or(state_.foreColor);
    record(std::move(op));
    state_.currentX = x2;
    state_.currentY = y2;
}

void ReportPage::filledBox(double x1, double y1, double x2, double y2) {
    step();
    PageOperation op;
    op.kind = PageOperation::Kind::FilledBox;
    op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
    op.color = state_.foreColor;
    record(std::move(op));
    state_.currentX = x2;
    state_.currentY = y2;
}

void ReportPage::paintPicture(const QImage& picture, double x, double y, double w, double h, bool andCombine) {
    step();
    if (picture.isNull()) runtime::raise(481, "Invalid picture");
    PageOperation op;
    op.kind = andCombine ? PageOperation::Kind::PictureAnd : PageOperation::Kind::Picture;
    op.x1 = x, op.y1 = y, op.x2 = x + w, op.y2 = y + h;
    op.picture = std::make_shared<const QImage>(picture.convertToFormat(QImage::Format_RGB32));
    record(std::move(op));
}

void ReportPage::paintPictureAt(const QImage& picture, double x, double y, double atX, double atY) {
    if (picture.isNull()) {
        step();
        runtime::raise(481, "Invalid picture");
    }
    // The screen's 96 pixels per inch give the picture its size on paper, and so its size in
    // units, which differs with the paper and the scale (a symbol is some 20 units wide on a
    // 1000-unit portrait page, 35 on a 2100-unit landscape one).
    const double w = picture.width() * 72.0 / 96.0 / pointsPerUnitX();
    const double h = picture.height() * 72.0 / 96.0 / pointsPerUnitY();
    paintPicture(picture, x - atX * w, y - atY * h, w, h, true);
}

QImage ReportPage::loadPicture(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) runtime::raise(runtime::err::FileNotFound, "File not found");
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) runtime::raise(481, "Invalid picture");
    return image;
}

double ReportPage::textWidth(const std::string& text) const {
    const_cast<ReportPage*>(this)->step();
    QPaintDevice& d = printer_->metricsDevice();
    const QFontMetricsF fm(qfont(), &d);
    return fm.horizontalAdvance(QString::fromStdString(text)) * 72.0 / d.logicalDpiX() / pointsPerUnitX();
}

double ReportPage::textHeight(const std::string&) const {
    const_cast<ReportPage*>(this)->step();
    QPaintDevice& d = printer_->metricsDevice();
    const QFontMetricsF fm(qfont(), &d);
    return fm.height() * 72.0 / d.logicalDpiY() / pointsPerUnitY();
}

void ReportPage::print(const std::string& text, bool lineEnd) {
    const double w = textWidth(text);
    const double h = textHeight(text);
    step();
    PageOperation op;
    op.kind = PageOperation::Kind::Text;
    op.x1 = state_.currentX, op.y1 = state_.currentY, op.x2 = state_.currentX + w, op.y2 = state_.currentY + h;
    op.color = state_.foreColor;
    op.text = text;
    record(std::move(op));
    if (lineEnd) {
        state_.currentX = state_.scaleLeft;
        state_.currentY += h;
    } else {
        state_.currentX += w;
    }
}

void ReportPage::beginDrawing() const {
    // The paper and the scale stay as they are while the record is drawn: the printer's
    // layout is asked once, not for every point of every operation.
    drawingScale_ = QSizeF(pointsPerUnitX(), pointsPerUnitY());
    // Each operation's rectangle in points with a margin for its pen (a few pixels at most),
    // for the combined pictures to find what lies under them.
    opBounds_.clear();
    opBounds_.reserve(ops_.size());
    constexpr double margin = 72.0 / 25;
    for (const auto& op : ops_)
        opBounds_.push_back(QRectF(toPoints(op.x1, op.y1), toPoints(op.x2, op.y2))
                                .normalized()
                                .adjusted(-margin, -margin, margin, margin));
}

void ReportPage::endDrawing() const {
    opBounds_.clear();
    drawingScale_.reset();
}

void ReportPage::drawRecord(QPainter& painter, double dpi) const {
    beginDrawing();
    const std::vector<AndLayer> layers = composeAndLayers(kAreaReach);
    const double k = dpi / 72.0;
    size_t next = 0;
    for (size_t i = 0; i < ops_.size(); ++i) {
        if (ops_[i].kind != PageOperation::Kind::PictureAnd) {
            drawOperation(painter, dpi, ops_[i]);
            continue;
        }
        // An area's pictures reach the printer together, where its last one stands in the
        // record: what the record draws later lies over them, what it drew earlier under.
        for (; next < layers.size() && layers[next].drawnAfter == i; ++next) {
            const AndLayer& layer = layers[next];
            painter.save();
            // Symbols stay sharp: no lossy compression of their edges.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.drawImage(QRectF(layer.place.topLeft() * k, layer.place.size() * k), layer.image);
            painter.restore();
        }
    }
    endDrawing();
}

std::vector<AndLayer> ReportPage::andLayers(std::optional<double> reach) const {
    beginDrawing();
    std::vector<AndLayer> layers = composeAndLayers(reach.value_or(kAreaReach));
    endDrawing();
    return layers;
}

void ReportPage::drawOperation(QPainter& p, double dpi, const PageOperation& op) const {
    const double k = dpi / 72.0;
    const QPointF a = toPoints(op.x1, op.y1) * k;
    const QPointF b = toPoints(op.x2, op.y2) * k;
    const QRectF r = QRectF(a, b).normalized();
    QPen pen(op.color);
    pen.setWidthF(op.penWidth * dpi / 300.0);
    pen.setStyle(op.style == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (op.kind) {
    case PageOperation::Kind::Line:
        p.setPen(pen);
        p.drawLine(a, b);
        break;
    case PageOperation::Kind::Box:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    case PageOperation::Kind::FilledBox:
        p.fillRect(r, op.color);
        break;
    case PageOperation::Kind::Text: {
        QFont f(kFamily);
        f.setPointSizeF(op.font.size);
        f.setBold(op.font.bold);
        f.setItalic(op.font.italic);
        p.setFont(f);
        p.setPen(op.color);
        const QFontMetricsF fm(f, p.device());
        p.drawText(QPointF(a.x(), a.y() + fm.ascent()), QString::fromStdString(op.text));
        break;
    }
    case PageOperation::Kind::Picture:
        p.drawImage(r, *op.picture);
        break;
    case PageOperation::Kind::PictureAnd:
        break; // composed by area (composeAndLayers)
    }
}

// The PDF output has no raster operations. Each area of AND-combined pictures is drawn as the
// page would be at the pen resolution: the record up to the area's last picture in its order,
// every picture ANDed where it stands, so pictures over pictures combine as they would on a
// raster printer. What no picture covers, and white, is left transparent: there the page's own
// lines and texts show.
std::vector<AndLayer> ReportPage::composeAndLayers(double reachPoints) const {
    const double k = kAndDpi / 72.0;
    // The pixels are those of the paper, counted from its corner: on a printer or a rendering
    // at the pen resolution each lands on one device pixel, none is resampled.
    const QPointF paperOrigin = printer_->pageLayout().paintRect(QPageLayout::Point).topLeft();
    auto placeOf = [&](const PageOperation& op) {
        return QRectF(toPoints(op.x1, op.y1), toPoints(op.x2, op.y2)).normalized();
    };
    // Areas: pictures within reach of each other, joined until no two areas reach each other.
    struct Area {
        QRectF reach;
        std::vector<size_t> members;
    };
    std::vector<Area> areas;
    for (size_t i = 0; i < ops_.size(); ++i) {
        if (ops_[i].kind != PageOperation::Kind::PictureAnd) continue;
        const double r = reachPoints / 2;
        Area a{placeOf(ops_[i]).adjusted(-r, -r, r, r), {i}};
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t j = 0; j < areas.size(); ++j) {
                if (!areas[j].reach.intersects(a.reach)) continue;
                a.reach |= areas[j].reach;
                a.members.insert(a.members.end(), areas[j].members.begin(), areas[j].members.end());
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                break;
            }
        }
        areas.push_back(std::move(a));
    }

    std::vector<AndLayer> layers;
    layers.reserve(areas.size());
    const QRgb white = QColor(Qt::white).rgb();
    for (Area& area : areas) {
        std::sort(area.members.begin(), area.members.end());
        // Each picture's pixels at the pen resolution, from the printable area's corner.
        std::vector<QRect> pixels;
        std::vector<QRectF> places;
        QRect bounds;
        for (size_t m : area.members) {
            const QRectF place = placeOf(ops_[m]);
            const QRect px(static_cast<int>(std::lround((paperOrigin.x() + place.left()) * k)),
                           static_cast<int>(std::lround((paperOrigin.y() + place.top()) * k)),
                           std::max(1, static_cast<int>(std::lround(place.width() * k))),
                           std::max(1, static_cast<int>(std::lround(place.height() * k))));
            pixels.push_back(px);
            places.push_back(place);
            bounds |= px;
        }
        const QRectF boundsPoints(QPointF(bounds.topLeft()) / k - paperOrigin, QSizeF(bounds.size()) / k);

        QImage canvas(bounds.size(), QImage::Format_RGB32);
        canvas.setDotsPerMeterX(static_cast<int>(std::lround(kAndDpi / 0.0254)));
        canvas.setDotsPerMeterY(static_cast<int>(std::lround(kAndDpi / 0.0254)));
        canvas.fill(white);
        {
            QPainter ip(&canvas);
            // The record is in points from the printable area's corner, the pictures' pixels
            // from the paper's.
            const QTransform fromRecord =
                QTransform::fromTranslate(paperOrigin.x() * k - bounds.left(), paperOrigin.y() * k - bounds.top());
            const QTransform fromPaper = QTransform::fromTranslate(-bounds.left(), -bounds.top());
            size_t member = 0;
            for (size_t i = 0; i <= area.members.back(); ++i) {
                const PageOperation& op = ops_[i];
                if (op.kind == PageOperation::Kind::PictureAnd) {
                    // Another area's picture lies out of this one's reach.
                    if (area.members[member] != i) continue;
                    const QRect& px = pixels[member++];
                    const QImage picture =
                        op.picture->size() == px.size()
                            ? *op.picture
                            : op.picture->scaled(px.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
                    ip.setTransform(fromPaper);
                    graphics::paintPictureAnd(ip, picture, {px.left(), px.top()});
                    continue;
                }
                // Only what reaches one of the pictures counts.
                const QRectF& b = opBounds_[i];
                if (!b.intersects(boundsPoints)) continue;
                bool under = false;
                for (size_t m = 0; m < places.size() && !under; ++m) under = b.intersects(places[m]);
                if (!under) continue;
                ip.setTransform(fromRecord);
                drawOperation(ip, kAndDpi, op);
            }
        }
        // The pictures' pixels that are not white, opaque; all else transparent (and white,
        // which compresses to almost nothing). The layer keeps only the rectangle that holds
        // opaque pixels; pictures that left the page white give none.
        QImage image(bounds.size(), QImage::Format_ARGB32);
        image.fill(QColor(255, 255, 255, 0));
        int left = bounds.width(), top = bounds.height(), right = -1, bottom = -1;
        for (QRect px : pixels) {
            px.translate(-bounds.topLeft());
            for (int y = px.top(); y <= px.bottom(); ++y) {
                const auto* from = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
                auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
                bool any = false;
                for (int x = px.left(); x <= px.right(); ++x) {
                    if (from[x] == white) continue;
                    to[x] = from[x];
                    left = std::min(left, x);
                    right = std::max(right, x);
                    any = true;
                }
                if (any) top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        if (right < 0) continue;
        const QRect opaque(left, top, right - left + 1, bottom - top + 1);
        AndLayer layer;
        layer.drawnAfter = area.members.back();
        layer.place = QRectF(QPointF(bounds.topLeft() + opaque.topLeft()) / k - paperOrigin, QSizeF(opaque.size()) / k);
        layer.image = opaque.size() == bounds.size() ? std::move(image) : image.copy(opaque);
        layer.pictures = area.members.size();
        layers.push_back(std::move(layer));
    }
    std::sort(layers.begin(), layers.end(),
              [](const AndLayer& a, const AndLayer& b) { return a.drawnAfter < b.drawnAfter; });
    return layers;
}

bool ReportPage::endDoc() {
    step();
    if (failed_) return false;
    const print::Start start = printer_->beginDocument(documentName_);
    if (start == print::Start::Cancelled) return false;
    if (start == print::Start::Failed) runtime::raise(runtime::err::PrinterError, "Printer error");
    QPagedPaintDevice& device = printer_->device();
    QPainter painter;
    if (!painter.begin(&device)) {
        printer_->discardDocument();
        runtime::raise(runtime::err::PrinterError, "Printer error");
    }
    drawRecord(painter, device.logicalDpiX());
    if (!painter.end() || !printer_->endDocument()) {
        printer_->discardDocument();
        runtime::raise(runtime::err::PrinterError, "Printer error");
    }
    return true;
}

} // namespace zam::reports
