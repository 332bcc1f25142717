#pragma once
#include "graphics/geometry.h"
#include "graphics/scales.h"

#include <QColor>
#include <QImage>

#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

// The drawing procedures: each takes a QPainter and the geometry of geometry.h, so the same
// code draws on a graph, on an image in a test and on paper. No antialiasing.
namespace zam::graphics {

// &H00BBGGRR (or a system colour &H800000nn) as a Qt colour.
QColor toQColor(OleColor color);

// Symbol pictures, each read once per path and kept; a missing file is looked for again at
// the next request.
class PictureCache {
public:
    // The picture at `path`, or null when it cannot be read (the point then has no symbol).
    const QImage* get(const std::string& path);
    void clear() { images_.clear(); }

private:
    std::unordered_map<std::string, QImage> images_;
};

// Draws lines in user units through the transform; a dotted line has one pixel on, one off.
void paintLines(QPainter& p, const GraphTransform& t, const std::vector<GraphLine>& lines);
// ANDs a picture onto the destination with its top-left corner at a pixel.
void paintPictureAnd(QPainter& p, const QImage& picture, PixelPoint topLeft);

// The empty audiogram (background lines) of a graph.
void paintAudiogramBackground(QPainter& p, const GraphTransform& t, int16_t W, OleColor fore, bool showGraphLines);
// One curve: each point's line to the next one, then its symbol by its slot.
void paintCurve(QPainter& p, const GraphTransform& t, const CurveDrawing& curve, PictureCache& pictures);
// The speech background: lines, level labels (7 points), edges.
void paintSpeechBackground(QPainter& p, const GraphTransform& t, OleColor fore, int16_t origin);
// One speech condition: its lines and its symbol centred on each point (empty path: none).
void paintSpeechCurve(QPainter& p, const GraphTransform& t, const SpeechDrawing& curve, const std::string& symbol,
                      PictureCache& pictures);

} // namespace zam::graphics
