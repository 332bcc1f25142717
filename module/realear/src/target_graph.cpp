/*
 * Turns the Target column of an ear's grid into a curve and paints it. targetGraph reads the cells
 * and collects points and joining lines without drawing, and paintTargetGraph draws that result
 * without touching the grid. Both take 0 for right and 1 for left; with another flag the graph
 * stays empty and nothing is painted.
 */
#include "realear/target_graph.h"

#include "graphics/painting.h"
#include "graphics/scales.h"
#include "host/pictures.h"
#include "runtime/numbers.h"
#include "text.h"

#include <QFont>
#include <QPainter>

namespace zam::realear {

namespace {

// The point of a row's target cell; none for an empty cell or one that holds no number.
std::optional<TargetPoint> pointOf(const audiogram::FlexGridModel& grid, int row, int16_t W) {
    const std::string& cell = grid.TextMatrix(row, audiogram::earcol::Target);
    if (cell.empty()) return std::nullopt;
    TargetPoint p;
    std::string level = cell;
    // A star marks a no-response level and the number follows it: "*85" gives level 85 with
    // noResponse set.
    if (const auto star = cell.find('*'); star != std::string::npos) {
        level = trimmed(std::string_view(cell).substr(star + 1));
        p.noResponse = true;
    }
    if (!runtime::isNumeric(level)) return std::nullopt;
    const int32_t f = runtime::toLong(grid.TextMatrix(row, grid.FixedCols() - 1));
    // Clamped before narrowing, because a larger value would wrap round: 40000 becomes 32767
    // instead of a negative frequency.
    p.x = graphics::xOfFrequency(W, static_cast<int16_t>(std::clamp<int32_t>(f, -32768, 32767)));
    p.level = runtime::toInteger(runtime::toDouble(level));
    return p;
}

} // namespace

TargetGraph targetGraph(const audiogram::FlexGridModel& grid, int16_t W, int32_t earFlag) {
    TargetGraph g;
    if (earFlag != 0 && earFlag != 1) return g;
    const graphics::OleColor color = earFlag == 0 ? kRightTargetColor : kLeftTargetColor;
    try {
        for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
            const auto p = pointOf(grid, row, W);
            // A row without a point is passed over, so the next point is joined straight to the
            // last one before the gap.
            if (!p) continue;
            if (!g.points.empty())
                g.lines.push_back({g.points.back().x, g.points.back().level, p->x, p->level, color, kTargetLineWidth});
            g.points.push_back(*p);
        }
    } catch (...) {
        // Points and lines gathered before the error stay in the graph, and the caller reports the
        // failure.
        g.failure = runtime::currentError();
    }
    return g;
}

void paintTargetGraph(QPainter& p, const graphics::GraphTransform& t, const TargetGraph& graph, int32_t earFlag,
                      bool showSymbols, graphics::PictureCache& pictures) {
    if (earFlag != 0 && earFlag != 1) return;
    graphics::paintLines(p, t, graph.lines);
    if (showSymbols) {
        const auto& s = host::symbolPictures;
        for (const auto& pt : graph.points) {
            const std::string& path =
                pt.noResponse ? s.acMaskedNoResponseRight : (earFlag == 0 ? s.targetRight : s.targetLeft);
            // A missing path or picture drops just this symbol; the lines are already drawn.
            const QImage* picture = path.empty() ? nullptr : pictures.get(path);
            if (!picture) continue;
            // Centres the picture on the point: a 16 by 16 symbol for position 100, 50 starts at
            // 92, 42.
            graphics::paintPictureAnd(p, *picture,
                                      {t.ipx(pt.x) - picture->width() / 2, t.ipy(pt.level) - picture->height() / 2});
        }
    }
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::black);
    const int h = QFontMetrics(font).height();
    p.drawText(QRect(t.ipx(t.scaleLeft) + 2, t.ipy(120), 80, h), Qt::AlignLeft | Qt::AlignTop, "dB IG");
}

} // namespace zam::realear
