#pragma once
#include "graphics/seams.h"
#include "graphics/surface.h"

#include <QWidget>

#include <memory>

namespace zam::graphics {

class AudiogramGraphics;

// The screen's twips per pixel (1440 / logical dots per inch).
int twipsPerPixelX();
int twipsPerPixelY();
// The twips per pixel at a logical resolution (a widget's logicalDpiX or logicalDpiY).
int twipsPerPixel(qreal dpi);

// An audiogram graph on the window: a fixed-size view of its picture surface (with the
// marker over it) that forwards presses, releases and moves, in graph units, to the graphics'
// handlers. A button whose release never comes (the grab lost, the window deactivated, the
// graph hidden or gone) is released at once, so that no tone stays on. The graphics object
// must outlive the graph.
class GraphWidget : public QWidget {
public:
    // An audiogram graph (3804 twips square) of the given code.
    GraphWidget(AudiogramGraphics& graphics, GraphId id, QWidget* parent = nullptr);
    // The speech graph crvGrpSpeech (8400 by 3500 twips, no mouse handlers).
    static GraphWidget* speechGraph(AudiogramGraphics& graphics, QWidget* parent = nullptr);
    ~GraphWidget() override;

    PictureSurface& surface() { return *surface_; }
    GraphId id() const { return id_; }
    // The graph-unit position of a pixel's centre.
    QPointF toGraphUnits(QPointF pixel) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;

private:
    GraphWidget(AudiogramGraphics& graphics, GraphId id, bool speech, QWidget* parent);
    void releaseHeldButtons();
    void updatePointer();

    AudiogramGraphics& graphics_;
    GraphId id_;
    bool speech_;
    std::unique_ptr<PictureSurface> surface_;
    Qt::MouseButtons held_;
    QWidget* watchedWindow_ = nullptr;
};

} // namespace zam::graphics
