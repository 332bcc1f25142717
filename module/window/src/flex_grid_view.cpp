/*
 * Paints a FlexGridModel as a fixed-size widget and turns clicks into the model's current cell.
 * The model holds contents and sizes; the view registers as its listener and repaints when told of
 * a change. Sizes arrive in twips and go through pixels() for the size hint, painting and hit
 * testing alike, so a click lands on the cell drawn there. The model must outlive the view, whose
 * destructor still calls it.
 */
#include "window/flex_grid_view.h"

#include "graphics/layout.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace zam::window {

using audiogram::FlexGridModel;
using audiogram::OleColor;

// The low byte is red and the third byte blue, so 0x0000C0 is a dark red and 0xC00000 a dark blue.
// With the system flag set, the low byte is an index into system colours instead; an index without
// a case falls back to the window text colour.
QColor toQColor(OleColor color) {
    if (color & audiogram::kSystemColorFlag) {
        const QPalette p;
        switch (color & 0xFFu) {
        case 1: return QColor(0x00, 0x4E, 0x98); // the desktop
        case 5: return p.color(QPalette::Base);
        case 8: return p.color(QPalette::Text);
        case 15: return p.color(QPalette::Button);
        case 18: return p.color(QPalette::ButtonText);
        case 16: return p.color(QPalette::Dark);
        case 20: return p.color(QPalette::Light);
        default: return p.color(QPalette::WindowText);
        }
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

FlexGridView::FlexGridView(FlexGridModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    model_.addListener(this);
    setObjectName(QString::fromStdString(model_.name()));
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

FlexGridView::~FlexGridView() { model_.removeListener(this); }

// Widened to 64 bits so the product cannot overflow, then truncated: with 1440 twips to the inch,
// 100 twips at 96 dpi is 6.67 and gives 6.
int FlexGridView::pixels(int32_t twips) const {
    return static_cast<int>(static_cast<int64_t>(twips) * logicalDpiX() / audiogram::kTwipsPerInch);
}

QSize FlexGridView::sizeHint() const {
    return {pixels(model_.totalColWidth()) + 1, pixels(model_.totalRowHeight()) + 1};
}

QRect FlexGridView::cellRect(int row, int col) const {
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c) x += pixels(model_.ColWidth(c));
    for (int r = 0; r < row; ++r) y += pixels(model_.RowHeight(r));
    return {x, y, pixels(model_.ColWidth(col)), pixels(model_.RowHeight(row))};
}

// Row and column are looked up separately over half-open strips, so a point on a shared edge
// belongs to the later cell and a strip of zero size never matches. A miss in either direction
// returns -1 for both.
std::pair<int, int> FlexGridView::cellAt(QPoint p) const {
    int row = -1, col = -1;
    for (int r = 0, y = 0; r < model_.Rows(); ++r) {
        const int h = pixels(model_.RowHeight(r));
        if (p.y() >= y && p.y() < y + h) row = r;
        y += h;
    }
    for (int c = 0, x = 0; c < model_.Cols(); ++c) {
        const int w = pixels(model_.ColWidth(c));
        if (p.x() >= x && p.x() < x + w) col = c;
        x += w;
    }
    if (row < 0 || col < 0) return {-1, -1};
    return {row, col};
}

// A layout pass only when a width or height changed, not for every cell text.
void FlexGridView::sizeMayHaveChanged() {
    const QSize hint = sizeHint();
    if (hint == lastHint_) return;
    lastHint_ = hint;
    // Under the Fixed size policy the layout takes the hint as the size, so it has to be told when
    // the hint changes.
    updateGeometry();
}

void FlexGridView::changed(const FlexGridModel&) {
    sizeMayHaveChanged();
    update();
}

void FlexGridView::refreshed(const FlexGridModel&) {
    sizeMayHaveChanged();
    update();
}

void FlexGridView::cellEntered(const FlexGridModel&, int, int) { update(); }

static Qt::Alignment qtAlignment(int16_t code, const std::string& text) {
    using namespace audiogram::align;
    switch (code) {
    case LeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case LeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case LeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case CenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case CenterCenter: return Qt::AlignCenter;
    case CenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case RightTop: return Qt::AlignRight | Qt::AlignTop;
    case RightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case RightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: {
        // General: numbers to the right, text to the left.
        bool number = false;
        QString::fromStdString(text).toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    }
}

void FlexGridView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor grid = palette().color(QPalette::Mid);
    // A grid given rounded corners shows them at its cells' extent, with its border along them:
    // the cells' straight borders would otherwise end where the corners cut them, in stubs.
    const int corner = graphics::roundedOutlineCorner(*this);
    const QRect cells = cellRect(0, 0).united(cellRect(model_.Rows() - 1, model_.Cols() - 1));
    // Capped at half the cells' smaller side: a corner of 16 on cells of 200 by 10 gives 5, not 8.
    const double radius = std::min({corner / 2.0, cells.width() / 2.0, cells.height() / 2.0});
    if (corner > 0 && !cells.isEmpty()) {
        QPainterPath inside;
        inside.addRoundedRect(QRectF(cells), radius, radius);
        p.setClipPath(inside);
    }
    const auto current = std::pair{model_.Row(), model_.Col()};
    for (int r = 0; r < model_.Rows(); ++r) {
        for (int c = 0; c < model_.Cols(); ++c) {
            const audiogram::CellSpan span = model_.mergedSpan(r, c);
            if (span.top != r || span.left != c) continue; // drawn with its block's first cell
            QRect rect = cellRect(span.top, span.left).united(cellRect(span.bottom, span.right));
            const bool fixed = r < model_.FixedRows() || c < model_.FixedCols();
            const auto& f = model_.cellFormat(r, c);
            const OleColor back = f.backColor.value_or(fixed ? model_.BackColorFixed() : model_.BackColor());
            const OleColor fore = f.foreColor.value_or(fixed ? model_.ForeColorFixed() : model_.ForeColor());
            p.fillRect(rect, toQColor(back));
            p.setPen(grid);
            // A one-pixel outline reaches one pixel past the rectangle's width and height.
            // Unshrunk, its right and bottom lines would fall in the neighbouring cells and be
            // painted over by their fill.
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            if (!fixed && std::pair{r, c} == current && hasFocus()) {
                p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
                p.drawRect(rect.adjusted(1, 1, -2, -2));
            }
            const std::string& text = model_.TextMatrix(r, c);
            if (text.empty()) continue;
            QFont font = p.font();
            font.setPointSizeF(model_.effectiveFontSize(r, c));
            p.setFont(font);
            p.setPen(toQColor(fore));
            p.drawText(rect.adjusted(3, 1, -3, -1), qtAlignment(model_.effectiveAlignment(r, c), text),
                       QString::fromStdString(text));
        }
    }
    if (corner > 0 && !cells.isEmpty()) {
        // Drawn as the cells' lines are, without smoothing: as dark as they are, also round.
        p.setClipping(false);
        p.setPen(QPen(grid, 1));
        p.setBrush(Qt::NoBrush);
        // Pulled in by half a pixel so the line lies inside the edge the cells were clipped to;
        // the radius shrinks by the same amount to keep the curves parallel.
        p.drawRoundedRect(QRectF(cells).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
}

void FlexGridView::mousePressEvent(QMouseEvent* e) {
    const auto [row, col] = cellAt(e->position().toPoint());
    // A click beside the cells gives -1, which is below even a fixed count of zero, so this test
    // turns away misses as well as header cells.
    if (row < model_.FixedRows() || col < model_.FixedCols()) return;
    model_.setCurrentCell(row, col);
    setFocus(Qt::MouseFocusReason);
    update();
}

} // namespace zam::window
