#pragma once
#include "audiogram/flex_grid.h"

#include <QColor>
#include <QWidget>

// Shows one grid of text cells: texts, merged cells, widths and heights (1440 twips per inch),
// alignments, fonts and colours. It has no headers of its own and holds nothing of the
// audiogram; a click makes the clicked cell the grid's current cell.
namespace zam::window {

// An OLE colour as Qt shows it; the system colours map to the palette's roles.
QColor toQColor(audiogram::OleColor color);

class FlexGridView : public QWidget, public audiogram::FlexGridListener {
public:
    explicit FlexGridView(audiogram::FlexGridModel& model, QWidget* parent = nullptr);
    ~FlexGridView() override;

    audiogram::FlexGridModel& model() { return model_; }
    // Pixels of a length in twips at this widget's resolution.
    int pixels(int32_t twips) const;
    QSize sizeHint() const override;
    // The cell under a point, or (-1, -1).
    std::pair<int, int> cellAt(QPoint p) const;
    QRect cellRect(int row, int col) const;

    void changed(const audiogram::FlexGridModel&) override;
    void refreshed(const audiogram::FlexGridModel&) override;
    void cellEntered(const audiogram::FlexGridModel&, int, int) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void sizeMayHaveChanged();
    audiogram::FlexGridModel& model_;
    QSize lastHint_;
};

} // namespace zam::window
