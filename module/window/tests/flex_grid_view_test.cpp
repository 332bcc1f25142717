// How a grid shows its cells once given rounded corners.
#include "window/flex_grid_view.h"

#include "graphics/layout.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

using namespace zam;

namespace {

const QColor kPage(255, 255, 200);

// The grid as it shows on a page of one colour.
QImage shown(window::FlexGridView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(kPage);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// A heading grid as short as its corners (two rows of 16 pixels, corner ellipses of 32): its
// border runs along the corners, where before only a stub of its left border was left between
// two cut corners.
TEST(FlexGridViewOutline, ARoundedGridDrawsItsBorderAlongItsCorners) {
    audiogram::FlexGridModel model("CrvGridHdr1", 3, 7, 2, 1);
    model.setRowHeight(2, 0);
    window::FlexGridView view(model);
    view.resize(view.sizeHint());
    graphics::shapeMainFormControls({{&view, 32}});
    const QImage image = shown(view);
    const QRect cells = view.cellRect(0, 0).united(view.cellRect(1, model.Cols() - 1));
    const int fixedGray = qGray(window::toQColor(model.BackColorFixed()).rgb());
    // Each corner's diagonal (two pixels wide) crosses a line as dark as the cells' lines.
    const QPoint corners[] = {cells.topLeft(), cells.topRight(), cells.bottomLeft(), cells.bottomRight()};
    for (const QPoint corner : corners) {
        const int dx = corner.x() == 0 ? 1 : -1, dy = corner.y() == 0 ? 1 : -1;
        int darkest = 255;
        for (int i = 0; i < 12; ++i)
            for (const QPoint step : {QPoint(i * dx, i * dy), QPoint((i + 1) * dx, i * dy)})
                darkest = std::min(darkest, qGray(image.pixel(corner + step)));
        EXPECT_LT(darkest, fixedGray - 20) << corner.x() << "," << corner.y();
        // Outside the corner the page shows.
        EXPECT_EQ(image.pixel(corner + QPoint(dx, dy)), kPage.rgb());
    }
    // Between the corners the straight border stays as it was.
    EXPECT_EQ(image.pixel(cells.width() / 2, 0), image.pixel(cells.width() / 2, cells.bottom()));
}
