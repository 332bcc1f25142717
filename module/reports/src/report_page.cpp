#include "reports/report_page.h"

#include "graphics/painting.h"
#include "print/printers.h"
#include "runtime/numbers.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>
#include <filesystem>

namespace zam::reports {
namespace {

constexpr double kAndDpi = 300; // the pen unit: the AND is done at this resolution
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

void ReportPage::paintPictureAt(const QImage& picture, double x, double y) {
    if (picture.isNull()) {
        step();
        runtime::raise(481, "Invalid picture");
    }
    // The screen's 96 pixels per inch give the picture its size on paper.
    const double w = picture.width() * 72.0 / 96.0 / pointsPerUnitX();
    const double h = picture.height() * 72.0 / 96.0 / pointsPerUnitY();
    paintPicture(picture, x, y, w, h, true);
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

void ReportPage::drawRecord(QPainter& painter, double dpi) const {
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
    andImages_.assign(ops_.size(), QImage());
    drawOperations(painter, dpi, ops_.size(), nullptr);
    andImages_.clear();
    opBounds_.clear();
    drawingScale_.reset();
}

void ReportPage::drawOperations(QPainter& p, double dpi, size_t count, const QRectF* clip) const {
    const double k = dpi / 72.0;
    auto at = [&](double x, double y) { return toPoints(x, y) * k; };
    // The clip in points, against the operations' bounds when they are known.
    const QRectF clipPoints = clip ? QRectF(clip->topLeft() / k, clip->size() / k) : QRectF();
    for (size_t i = 0; i < count; ++i) {
        if (clip && i < opBounds_.size() && !opBounds_[i].intersects(clipPoints)) continue;
        const PageOperation& op = ops_[i];
        const QPointF a = at(op.x1, op.y1);
        const QPointF b = at(op.x2, op.y2);
        const QRectF r = QRectF(a, b).normalized();
        // Only what reaches the clip (pens are at most a few pixels wide) is drawn.
        const double margin = dpi / 25;
        if (clip && !r.adjusted(-margin, -margin, margin, margin).intersects(*clip)) continue;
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
            // An earlier combined picture under a later one is drawn as it came out, not
            // combined again: each picture's AND is done once per drawing of the record.
            if (i < andImages_.size() && !andImages_[i].isNull()) {
                const double kd = dpi / 72.0;
                const QRectF target = QRectF(toPoints(op.x1, op.y1), toPoints(op.x2, op.y2)).normalized();
                p.drawImage(QRectF(target.topLeft() * kd, target.size() * kd), andImages_[i]);
            } else {
                drawAnd(p, dpi, i);
            }
            break;
        }
    }
}

// The PDF output has no raster operations: the page under the picture is drawn into an image
// at the pen resolution, the picture ANDed into it, and the image drawn with its white masked.
void ReportPage::drawAnd(QPainter& p, double dpi, size_t index) const {
    const PageOperation& op = ops_[index];
    const double k = kAndDpi / 72.0;
    const QRectF target = QRectF(toPoints(op.x1, op.y1), toPoints(op.x2, op.y2)).normalized();
    const QRectF inAnd(target.topLeft() * k, target.size() * k);
    const int w = std::max(1, static_cast<int>(std::lround(inAnd.width())));
    const int h = std::max(1, static_cast<int>(std::lround(inAnd.height())));
    QImage under(w, h, QImage::Format_RGB32);
    under.setDotsPerMeterX(static_cast<int>(std::lround(kAndDpi / 0.0254)));
    under.setDotsPerMeterY(static_cast<int>(std::lround(kAndDpi / 0.0254)));
    under.fill(Qt::white);
    {
        QPainter ip(&under);
        ip.translate(-inAnd.left(), -inAnd.top());
        drawOperations(ip, kAndDpi, index, &inAnd);
        ip.resetTransform();
        const QImage picture = op.picture->scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        graphics::paintPictureAnd(ip, picture, {0, 0});
    }
    // White becomes fully transparent, everything else opaque: a 1-bit mask on the PDF.
    QImage masked = under.convertToFormat(QImage::Format_ARGB32);
    const QRgb white = QColor(Qt::white).rgb();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < w; ++x)
            if ((row[x] | 0xFF000000u) == white) row[x] = 0;
    }
    const double kd = dpi / 72.0;
    p.drawImage(QRectF(target.topLeft() * kd, target.size() * kd), masked);
    if (index < andImages_.size()) andImages_[index] = std::move(masked);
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
