#pragma once
#include "runtime/error.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;

namespace zam::print {
class Printer;
}

// The printer page every report draws on. It records each operation in page units and draws
// nothing until the document ends; then it draws the record onto the printer, so a report
// that fails leaves no output at all.
namespace zam::reports {

enum class LineStyle : int16_t { Solid = 0, Dotted = 2 };

struct PageFont {
    double size = 10; // points on paper
    bool bold = false;
    bool italic = false;
    friend bool operator==(const PageFont&, const PageFont&) = default;
};

// One recorded operation.
struct PageOperation {
    enum class Kind {
        Line,       // (x1, y1) to (x2, y2)
        Box,        // outline between two corners
        FilledBox,  // filled with the colour
        Text,       // text with its top-left corner at (x1, y1); (x2, y2) its bottom-right
        Picture,    // picture copied into the rectangle
        PictureAnd, // picture combined with the page by AND inside the rectangle
    };
    Kind kind = Kind::Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QColor color;
    int16_t penWidth = 1;
    LineStyle style = LineStyle::Solid;
    PageFont font;
    std::string text;
    std::shared_ptr<const QImage> picture;
};

// Where the page stands: what a block reads and may change.
struct PageState {
    double scaleLeft = 0, scaleTop = 0, scaleWidth = 1000, scaleHeight = 1000;
    double currentX = 0, currentY = 0;
    PageFont font;
    QColor foreColor = Qt::black;
    int16_t drawWidth = 1;
    LineStyle drawStyle = LineStyle::Solid;
};

// AND-combined pictures that overlap or touch (symbols of a graph that meet), composed with the
// page under them at the pen resolution into one picture that the printer receives once:
// transparent outside the pictures and wherever the result is white.
struct AndLayer {
    size_t drawnAfter = 0; // the index of the area's last AND-combined operation
    QRectF place;          // on the printable area, in points: the pixels that are not white
    QImage image;          // ARGB32 at 300 pixels per inch
    size_t pictures = 0;   // how many AND-combined pictures it holds
};

class ReportPage {
public:
    // A page on `printer` (none: a page that only records, for the layout tests, measuring
    // with a Letter PDF printer's metrics).
    explicit ReportPage(std::shared_ptr<print::Printer> printer, std::string documentName = "Report");
    ~ReportPage();
    ReportPage(const ReportPage&) = delete;
    ReportPage& operator=(const ReportPage&) = delete;

    // Paper (1 letter, 9 A4; any other code is refused with error 380 and the printer keeps
    // its own) and orientation (1 portrait, 2 landscape).
    void setPaperSize(int16_t code);
    void setOrientation(int16_t orientation);
    int16_t orientation() const;
    // The physical page in twips as the orientation has it.
    int32_t pageWidthTwips() const;
    int32_t pageHeightTwips() const;

    // The user scale over the printable area.
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);
    void setScaleHeight(double v);
    double scaleLeft() const { return state_.scaleLeft; }
    double scaleTop() const { return state_.scaleTop; }
    double scaleWidth() const { return state_.scaleWidth; }
    double scaleHeight() const { return state_.scaleHeight; }

    void setCurrentX(double x);
    void setCurrentY(double y);
    double currentX() const { return state_.currentX; }
    double currentY() const { return state_.currentY; }

    void setFontSize(double points);
    void setFontBold(bool bold);
    void setFontItalic(bool italic);
    const PageFont& font() const { return state_.font; }
    void setForeColor(QColor color);
    QColor foreColor() const { return state_.foreColor; }
    void setDrawWidth(int16_t width); // n/300 inch
    void setDrawStyle(LineStyle style);
    int16_t drawWidth() const { return state_.drawWidth; }
    LineStyle drawStyle() const { return state_.drawStyle; }
    const PageState& state() const { return state_; }

    // Lines and boxes without a colour take the text colour.
    void line(double x1, double y1, double x2, double y2, std::optional<QColor> color = std::nullopt);
    void box(double x1, double y1, double x2, double y2, std::optional<QColor> color = std::nullopt);
    void filledBox(double x1, double y1, double x2, double y2);
    // A picture scaled into the rectangle, copied or ANDed with the page.
    void paintPicture(const QImage& picture, double x, double y, double width, double height, bool andCombine = false);
    // A picture at its own size (at the screen's 96 pixels per inch), ANDed with the page,
    // placed so that (x, y) lies at the fraction (atX, atY) of its width and height from its
    // top-left corner: (0, 0) puts the corner there, (0.5, 0.5) the centre.
    void paintPictureAt(const QImage& picture, double x, double y, double atX = 0, double atY = 0);
    // Loads a picture file (error 481 "Invalid picture" when it cannot be read, 53 when missing).
    static QImage loadPicture(const std::string& path);

    double textWidth(const std::string& text) const;
    double textHeight(const std::string& text) const;
    // Prints at the current position; continued, the position moves behind the text; with a
    // line end, to the scale's left edge one line lower.
    void print(const std::string& text, bool lineEnd);

    // Draws the record onto the printer. False when nothing was printed (the job was marked
    // failed, or the user cancelled the file name); a printer that cannot start or finish the
    // document raises error 482.
    bool endDoc();

    // A failed block marks the job; the driver stops and discards it.
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

    const std::vector<PageOperation>& operations() const { return ops_; }
    // A record made on another page (the drivers keep theirs), to be composed or drawn on this
    // page's paper and scale.
    void adoptRecord(std::vector<PageOperation> record) { ops_ = std::move(record); }
    // The record goes to `keep` when the page goes (the drivers keep the last page's log).
    void keepRecordIn(std::vector<PageOperation>* keep) { keep_ = keep; }

    // For tests: the n-th operation (counted from 1 over every call above) raises `error`.
    void refuseOperation(int n, runtime::Error error);
    int operationCount() const { return calls_; }

    // The printable area in points from the paper's top-left corner, and the page layout.
    QPageLayout pageLayout() const;
    // Page units to points on the paper.
    QPointF toPoints(double x, double y) const;
    double pointsPerUnitX() const;
    double pointsPerUnitY() const;

    // Draws a record onto a painter whose device has `dpi` pixels per inch and whose origin is
    // the printable area's top-left corner (used by the page itself and by tests).
    void drawRecord(QPainter& painter, double dpi) const;
    // The record's AND-combined pictures composed by area, in the order drawRecord draws them;
    // no two overlap. An area holds the pictures that overlap or touch (as printed), or, with
    // `reach`, those that come within `reach` points of each other.
    std::vector<AndLayer> andLayers(std::optional<double> reach = std::nullopt) const;

private:
    void step();
    QFont qfont() const;
    void record(PageOperation op);
    void drawOperation(QPainter& painter, double dpi, const PageOperation& op) const;
    std::vector<AndLayer> composeAndLayers(double reach) const;
    void beginDrawing() const;
    void endDrawing() const;

    std::shared_ptr<print::Printer> printer_;
    std::string documentName_;
    PageState state_;
    std::vector<PageOperation> ops_;
    QSizeF paintSize() const;
    mutable std::optional<QSizeF> paintSize_; // the printable area in points, once asked
    mutable std::optional<QSizeF> drawingScale_; // points per unit while the record is drawn
    mutable std::vector<QRectF> opBounds_;       // each operation's place in points, meanwhile
    bool failed_ = false;
    int calls_ = 0;
    int refuseAt_ = 0;
    std::optional<runtime::Error> refusal_;
    int16_t orientation_ = 1;
    std::vector<PageOperation>* keep_ = nullptr;
};

} // namespace zam::reports
