// Draws the module's pictures: audiogram symbols of both symbol sets, no-response marks,
// speechogram symbols, the one-page report's symbols, the graph cursor, the indicator light,
// the stimulus buttons and the toolbar's image list.
// Usage: zam_picturegen <folder>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>

#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Red stands for the right ear and blue for the left in the glyphs, the arrows and the stimulus
// buttons; black is for marks that belong to neither ear or serve both. The glyph functions take
// the colour as an argument, so one shape serves both ears.
const QColor kRight(255, 0, 0);
const QColor kLeft(0, 0, 255);
const QColor kBlack(0, 0, 0);
constexpr int kSymbolSize = 17;

// Set once by main before the first picture is saved; each save function joins its file name to
// it. A name may hold a subfolder such as "VORP/", which must exist by then, since saving makes no
// folders.
fs::path outDir;
// Raised by cannotWrite and never lowered, so a single failed picture among many still decides the
// exit code at the end of main.
bool failed = false;

using Glyph = std::function<void(QPainter&, const QColor&)>;

// The square caps and mitred joins keep corners and line ends sharp at this small size. The width
// is in the painter's units, so it shrinks along with a scaled glyph: 2 becomes about 1.5 in
// smallSymbol, close to the 1.5 of the arrow beside it.
QPen pen(const QColor& c, qreal width = 2) { return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

// A new QImage holds undefined pixels until it is filled, so the white fill must come before any
// drawing. The format has no transparency: the white becomes part of the picture.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A picture on a white canvas, antialiased.
QImage drawn(int w, int h, const std::function<void(QPainter&)>& draw) {
    // The callback gets a painter in its default state, with no brush, so shapes stay outlines
    // unless the callback sets one.
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

// Reports the file and lets the run go on: the other pictures are still written, and one run names
// every file that failed.
void cannotWrite(const std::string& name) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    failed = true;
}

// The conversion to three bytes a pixel drops the unused fourth byte of the canvas format before
// writing. A missing folder or a full disk shows as a false return from save, not as an exception.
void saveBmp(const QImage& img, const std::string& name) {
    if (!img.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString((outDir / name).string()), "BMP")) {
        cannotWrite(name);
    }
}

// PNG, for the pictures that keep a transparent background (the toolbar's).
void savePng(const QImage& img, const std::string& name) {
    if (!img.save(QString::fromStdString((outDir / name).string()), "PNG")) {
        cannotWrite(name);
    }
}

// GIF through giflib: the image's colours as a palette of up to 256 entries.
void saveGif(const QImage& img, const std::string& name) {
    // Qt reads GIF but has no writer for it, hence the detour through a palette image and giflib.
    // Avoiding dither keeps the flat colours of a glyph and its smoothed edges from breaking up
    // into patterns.
    const QImage indexed = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // A GIF colour table must have a power of two entries, and giflib refuses to make a map of
    // another size. An image of 5 colours gets a table of 8; one of 200 gets 256. The entries left
    // over stay white and no pixel refers to them.
    int size = 2;
    while (size < indexed.colorCount()) size *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(size), GifColorType{255, 255, 255});
    for (int i = 0; i < indexed.colorCount(); ++i) {
        const QRgb c = indexed.color(i);
        colours[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                                       static_cast<GifByteType>(qBlue(c))};
    }
    // The false lets an existing file of that name be overwritten, so the tool can run again on
    // the same folder.
    int error = 0;
    GifFileType* gif = EGifOpenFileName((outDir / name).c_str(), false, &error);
    if (!gif) {
        cannotWrite(name);
        return;
    }
    // giflib copies the colours into the map and the map into the file's own record, so the map
    // made here stays ours and is freed below, whether or not the writing went well. The image
    // descriptor names no map of its own and so uses this one.
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    // Rows go out from the top, and the first failure ends the loop through `ok`. Each row is
    // copied first because EGifPutLine wants a writable buffer, and only `width` bytes are taken:
    // QImage pads its rows to 4 bytes, so a row 17 wide occupies 20.
    for (int y = 0; ok && y < indexed.height(); ++y) {
        std::vector<GifPixelType> row(indexed.constScanLine(y), indexed.constScanLine(y) + indexed.width());
        ok = EGifPutLine(gif, row.data(), indexed.width()) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The close stands first in the condition so that it runs even when `ok` is already false; it
    // releases the giflib record and can itself fail while finishing the file.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) {
        cannotWrite(name);
    }
}

// Low byte first, as the cursor format requires, whatever the byte order of the machine: 0x1234 is
// stored as 34 12. put32 builds on this by writing its low half first.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// A 32 x 32 monochrome cursor file: black cross with a white rim, hot spot in the middle.
void saveCrossCursor(const std::string& name) {
    // The arms run from 2 to 28, which puts their middle at 15, the same pixel as the hot spot
    // written below. Changing one of these numbers without the others moves the cross off the
    // point it marks.
    constexpr int n = 32, mid = 15;
    auto onCross = [](int x, int y) { return (x == mid && y >= 2 && y <= 28) || (y == mid && x >= 2 && x <= 28); };
    // A pixel belongs to the rim when it or one of its eight neighbours lies on the cross. The
    // cross itself passes this test too, so the caller asks onCross first. The bounds test keeps
    // the search inside the 32 pixels.
    auto onRim = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < n && y + dy >= 0 && y + dy < n && onCross(x + dx, y + dy)) return true;
        return false;
    };
    // Two bits describe each pixel: with the AND bit clear, the XOR bit picks black (0) or white
    // (1) from the palette; AND set with XOR clear leaves the screen as it is. The rim keeps the
    // black cross visible on dark ground.
    std::vector<uint8_t> xorMask, andMask;
    for (int row = n - 1; row >= 0; --row) { // bottom-up rows, 4 bytes each
        for (int byte = 0; byte < 4; ++byte) {
            // The leftmost pixel is the highest bit. In row 10, column 15 is black and columns 14
            // and 16 are white, so the XOR bytes are 00 02 80 00 and the AND bytes FF FC 7F FF. A
            // row of 32 bits fills exactly 4 bytes and needs no padding.
            uint8_t x = 0, a = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int col = byte * 8 + bit;
                const bool black = onCross(col, row), white = !black && onRim(col, row);
                if (white) x |= static_cast<uint8_t>(0x80 >> bit);
                if (!black && !white) a |= static_cast<uint8_t>(0x80 >> bit); // transparent
            }
            xorMask.push_back(x);
            andMask.push_back(a);
        }
    }
    // The bitmap header, whose first field is its own length: the eleven fields up to the palette
    // add up to 40 bytes. The height is doubled because the XOR and AND halves lie one after the
    // other, and that is also the order in which they are appended.
    std::vector<uint8_t> bmp;
    put32(bmp, 40);
    put32(bmp, n);
    put32(bmp, n * 2); // colour and mask halves
    put16(bmp, 1);
    put16(bmp, 1);
    put32(bmp, 0);
    put32(bmp, static_cast<uint32_t>(xorMask.size() + andMask.size()));
    put32(bmp, 0);
    put32(bmp, 0);
    put32(bmp, 2);
    put32(bmp, 0);
    put32(bmp, 0x00000000); // palette: black
    put32(bmp, 0x00FFFFFF); // white
    bmp.insert(bmp.end(), xorMask.begin(), xorMask.end());
    bmp.insert(bmp.end(), andMask.begin(), andMask.end());

    // A directory header of 6 bytes, then one entry of 16: width, height, palette size, a zero,
    // the hot spot, the data length and the data's offset. That offset is therefore 22; a second
    // entry would move it.
    std::vector<uint8_t> file;
    put16(file, 0);
    put16(file, 2); // cursor
    put16(file, 1);
    file.push_back(n);
    file.push_back(n);
    file.push_back(2);
    file.push_back(0);
    put16(file, mid); // hot spot
    put16(file, mid);
    put32(file, static_cast<uint32_t>(bmp.size()));
    // The bitmap starts right behind the directory, at 6 + 16 = 22 bytes.
    put32(file, 22);
    file.insert(file.end(), bmp.begin(), bmp.end());
    std::ofstream out(outDir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A stream that failed to open also fails the write, so this one test covers both cases.
    if (!out) {
        cannotWrite(name);
    }
}

// --- glyphs, drawn in a 17 x 17 box --------------------------------------------------------

// An outline glyph filled with its colour.
void filled(QPainter& p, const QColor& c, void (*outline)(QPainter&, const QColor&)) {
    // Works because the outline functions set only the pen and leave the brush alone; one that set
    // its own brush would undo the fill. The brush is cleared afterwards so that shapes drawn
    // later with the same painter stay hollow.
    p.setBrush(c);
    outline(p, c);
    p.setBrush(Qt::NoBrush);
}

// The box from 3 to 14 is centred on 8.5, the middle of the 17 pixels, and the pen adds one pixel
// on each side. The other glyphs keep a similar margin, so that no stroke is cut off at the
// picture's edge.
void circle(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawEllipse(QRectF(3, 3, 11, 11));
}
void filledCircle(QPainter& p, const QColor& c) { filled(p, c, circle); }
void cross(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawLine(QPointF(3, 3), QPointF(14, 14));
    p.drawLine(QPointF(14, 3), QPointF(3, 14));
}
void lessThan(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolyline(QPolygonF({QPointF(12, 2), QPointF(4, 8.5), QPointF(12, 15)}));
}
void greaterThan(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolyline(QPolygonF({QPointF(5, 2), QPointF(13, 8.5), QPointF(5, 15)}));
}
void triangle(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolygon(QPolygonF({QPointF(8.5, 2), QPointF(15, 14), QPointF(2, 14)}));
}
void filledTriangle(QPainter& p, const QColor& c) { filled(p, c, triangle); }
void square(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawRect(QRectF(3, 3, 11, 11));
}
void filledSquare(QPainter& p, const QColor& c) { filled(p, c, square); }
void leftBracket(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolyline(QPolygonF({QPointF(11, 2), QPointF(6, 2), QPointF(6, 15), QPointF(11, 15)}));
}
void rightBracket(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(11, 2), QPointF(11, 15), QPointF(6, 15)}));
}
void letterU(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolyline(QPolygonF({QPointF(4, 2), QPointF(4, 12), QPointF(6, 15), QPointF(11, 15), QPointF(13, 12), QPointF(13, 2)}));
}
void letterA(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolyline(QPolygonF({QPointF(3, 15), QPointF(8.5, 2), QPointF(14, 15)}));
    p.drawLine(QPointF(5.5, 10), QPointF(11.5, 10));
}
// Three curves joined end to end make the letter, so it needs no font. A path is filled if a brush
// is set, so this glyph relies on the painter having none.
void letterS(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    QPainterPath s;
    s.moveTo(13, 4);
    s.cubicTo(11, 1, 4, 1, 4, 5);
    s.cubicTo(4, 9, 13, 8, 13, 12);
    s.cubicTo(13, 16, 5, 16, 3, 13);
    p.drawPath(s);
}
void diamond(QPainter& p, const QColor& c) {
    p.setPen(pen(c));
    p.drawPolygon(QPolygonF({QPointF(8.5, 2), QPointF(15, 8.5), QPointF(8.5, 15), QPointF(2, 8.5)}));
}
void filledDiamond(QPainter& p, const QColor& c) { filled(p, c, diamond); }
// Drawn with a pen of 3 where the other glyphs use 2.
void plus(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 3));
    p.drawLine(QPointF(8.5, 3), QPointF(8.5, 14));
    p.drawLine(QPointF(3, 8.5), QPointF(14, 8.5));
}

void arrow(QPainter& p, const QColor& c, QPointF from, QPointF to) {
    p.setPen(pen(c, 1.5));
    p.drawLine(from, to);
    // `d` is the direction of the shaft with length 1 and `n` is at right angles to it; each barb
    // ends 4 back from the tip and 3 to the side. From (12.5, 14) to (12.5, 23), d is (0, 1) and
    // the barbs end at (9.5, 19) and (15.5, 19). The two points must differ, since the length is a
    // divisor.
    const QPointF d = (to - from) / std::hypot((to - from).x(), (to - from).y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 4 + n * 3);
    p.drawLine(to, to - d * 4 - n * 3);
}

// One symbol in its box.
QImage symbol(const Glyph& g, const QColor& c) {
    return drawn(kSymbolSize, kSymbolSize, [&](QPainter& p) { g(p, c); });
}

// The symbol made smaller (13 of its 17 pixels) with its box's corner at `corner`: the part of a
// no-response mark above its arrow.
void smallSymbol(QPainter& p, const Glyph& g, const QColor& c, QPointF corner) {
    // The move comes before the scaling so that `corner` counts in pixels of the whole picture.
    // Restoring the painter puts back the full scale for the arrow that the callers draw next.
    p.save();
    p.translate(corner);
    p.scale(13.0 / kSymbolSize, 13.0 / kSymbolSize);
    g(p, c);
    p.restore();
}

// A no-response mark: the symbol made smaller in the upper corner of its ear, and an arrow
// pointing down and away from the graph's middle (right ear down-left, left ear down-right).
// `right` says which way the arrow points; a null glyph gives the arrow alone.
QImage noResponse(const Glyph& g, const QColor& c, bool right) {
    // With a glyph, the right ear's symbol covers 11 to 24 across and its arrow runs from (12, 13)
    // to (3, 22); the left ear mirrors this. Without one, the arrow takes the whole diagonal, from
    // (21, 4) to (4, 21) for the right ear.
    constexpr int n = 25;
    return drawn(n, n, [&](QPainter& p) {
        if (g) {
            smallSymbol(p, g, c, QPointF(right ? n - 14 : 1, 1));
            arrow(p, c, right ? QPointF(n - 13, 13) : QPointF(13, 13), right ? QPointF(3, n - 3) : QPointF(n - 3, n - 3));
        } else {
            arrow(p, c, right ? QPointF(n - 4, 4) : QPointF(4, 4), right ? QPointF(4, n - 4) : QPointF(n - 4, n - 4));
        }
    });
}

// A straight-down arrow: the no-response mark of no particular ear.
QImage downArrow(const Glyph& g, const QColor& c) {
    // The reduced box of 13 pixels set at 6 has its middle at 12.5, the same line as the arrow,
    // which starts at 14, just below the symbol. A null glyph leaves the full height to the arrow.
    constexpr int n = 25;
    return drawn(n, n, [&](QPainter& p) {
        if (g) {
            smallSymbol(p, g, c, QPointF(6, 0));
            arrow(p, c, QPointF(12.5, 14), QPointF(12.5, n - 2));
        } else {
            arrow(p, c, QPointF(12.5, 3), QPointF(12.5, n - 3));
        }
    });
}

// A disc with a darker edge and a small paler spot in its upper left as the shine. All three
// shades come from `fill`, so one colour is enough to make the lit and the grey lamp.
QImage light(const QColor& fill) {
    return drawn(16, 16, [&](QPainter& p) {
        p.setPen(QPen(fill.darker(170), 1.5));
        p.setBrush(fill);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(fill.lighter(160));
        p.drawEllipse(QRectF(4.5, 4, 4, 3.5));
    });
}

// A stimulus button, released or pressed ("in": darker, with the shadow inside), showing a
// tone, or for the reverse buttons a turning arrow.
QImage button(const QColor& ear, bool pressed, bool reverse) {
    constexpr int w = 32, h = 32;
    return drawn(w, h, [&](QPainter& p) {
        // The edge is derived from the face, not from the ear's colour, so it darkens along with a
        // pressed button.
        const QColor face = pressed ? ear.darker(150) : ear;
        p.setPen(QPen(face.darker(160), 1));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 5, 5);
        // The same two lines along the top and left edges make the button look raised when they
        // are pale and sunk when they are dark.
        p.setPen(QPen(pressed ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 140), 2));
        p.drawLine(QPointF(4, 4), QPointF(w - 5, 4));
        p.drawLine(QPointF(4, 4), QPointF(4, h - 5));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A pressed button shows its sign one pixel further right and down, as if it had moved
        // with the face.
        const qreal shift = pressed ? 1 : 0;
        if (!reverse) {
            QPainterPath wave;
            wave.moveTo(7 + shift, 16 + shift);
            wave.cubicTo(10 + shift, 6 + shift, 13 + shift, 6 + shift, 16 + shift, 16 + shift);
            wave.cubicTo(19 + shift, 26 + shift, 22 + shift, 26 + shift, 25 + shift, 16 + shift);
            p.drawPath(wave);
        } else {
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // This arc starts at 30 degrees and leaves a gap of 60 degrees on the right; with
            // centre 16 and radius 8 its start lies at about (22.9, 12), where the arrowhead is
            // placed.
            p.drawArc(QRectF(8 + shift, 8 + shift, 16, 16), 30 * 16, 300 * 16);
            const QPointF tip(22.9 + shift, 12 + shift);
            p.drawLine(tip, tip + QPointF(-4.5, -0.5));
            p.drawLine(tip, tip + QPointF(0.5, -4.5));
        }
    });
}


// --- the toolbar's image list: 24 x 24, transparent, one picture per command ---------------

enum class ToolbarPicture {
    Colors, New, Open, Save, Print, Delete, Refresh, Check, Settings, Target, CopyRightToLeft, CopyLeftToRight,
    Help, Listen, ListenTurn1, ListenTurn2, ListenTurn3, TalkForwardOff, TalkForwardOn
};

QImage toolbarPicture(ToolbarPicture what) {
    using T = ToolbarPicture;
    // The format carries transparency, and the fill is needed because a new image's pixels are
    // undefined. Whatever a case leaves unpainted stays see-through.
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(0x30, 0x30, 0x30), red(0xC0, 0x20, 0x20), blue(0x20, 0x40, 0xC0), green(0x20, 0x90, 0x30);
    // The dark pen is the starting point for every case; a case that needs another colour replaces
    // it. As the painter lives for one picture only, nothing carries over to the next.
    p.setPen(QPen(ink, 1.6));
    auto page = [&] {
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 12, 17);
    };
    switch (what) {
    case T::Colors:
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(3, 4, 9, 9);
        p.setBrush(blue);
        p.drawEllipse(12, 4, 9, 9);
        p.setBrush(green);
        p.drawEllipse(7, 12, 9, 9);
        break;
    case T::New:
        page();
        p.setPen(QPen(green, 2));
        p.drawLine(15, 1, 15, 9);
        p.drawLine(11, 5, 19, 5);
        break;
    case T::Open:
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.drawRect(3, 8, 18, 12);
        p.drawLine(3, 8, 8, 4);
        p.drawLine(8, 4, 13, 8);
        break;
    case T::Save:
        p.setBrush(blue);
        p.drawRect(4, 4, 16, 16);
        p.setBrush(Qt::white);
        p.drawRect(8, 4, 8, 6);
        p.drawRect(7, 13, 10, 7);
        break;
    case T::Print:
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 7);
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawRect(3, 10, 18, 8);
        p.setBrush(Qt::white);
        p.drawRect(7, 15, 10, 6);
        break;
    case T::Delete:
        p.setPen(QPen(red, 2.5));
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
        break;
    case T::Refresh:
        p.setPen(QPen(green, 2.2));
        // An open ring from 40 degrees round to 320; the two short lines after it meet at (18, 9)
        // as an arrowhead in the gap on the right.
        p.drawArc(5, 5, 14, 14, 40 * 16, 280 * 16);
        p.drawLine(17, 4, 18, 9);
        p.drawLine(18, 9, 13, 9);
        break;
    case T::Check:
        p.setPen(QPen(green, 2.6));
        p.drawLine(4, 12, 10, 18);
        p.drawLine(10, 18, 20, 5);
        break;
    case T::Settings:
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawEllipse(5, 5, 14, 14);
        p.setBrush(Qt::white);
        p.drawEllipse(9, 9, 6, 6);
        break;
    case T::Target:
        p.setPen(QPen(red, 1.8));
        p.drawEllipse(3, 3, 18, 18);
        p.drawEllipse(7, 7, 10, 10);
        p.setBrush(red);
        p.drawEllipse(10, 10, 4, 4);
        break;
    case T::CopyRightToLeft:
    case T::CopyLeftToRight: {
        // The source ear's letter, then the destination's, over an arrow.
        const bool rl = what == T::CopyRightToLeft;
        p.setPen(QPen(rl ? red : blue, 2));
        p.drawText(QRect(1, 0, 10, 14), Qt::AlignCenter, rl ? "R" : "L");
        p.setPen(QPen(rl ? blue : red, 2));
        p.drawText(QRect(13, 0, 10, 14), Qt::AlignCenter, rl ? "L" : "R");
        p.setPen(QPen(ink, 2));
        p.drawLine(5, 18, 19, 18);
        p.drawLine(15, 14, 19, 18);
        p.drawLine(15, 22, 19, 18);
        break;
    }
    case T::Help: {
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 3, 18, 18);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRect(3, 3, 18, 18), Qt::AlignCenter, "?");
        break;
    }
    case T::Listen:
    case T::ListenTurn1:
    case T::ListenTurn2:
    case T::ListenTurn3: {
        // A loudspeaker with one sound wave; while the module listens, its waves grow in turn.
        const int waves = what == T::ListenTurn2 ? 2 : what == T::ListenTurn3 ? 3 : 1;
        if (what != T::Listen) p.setPen(QPen(green, 1.6));
        p.setBrush(QColor(0x50, 0x50, 0x50));
        p.drawRect(4, 9, 5, 7);
        QPainterPath cone;
        cone.moveTo(9, 9);
        cone.lineTo(15, 4);
        cone.lineTo(15, 21);
        cone.lineTo(9, 16);
        cone.closeSubpath();
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        for (int w = 0; w < waves; ++w) {
            // The arcs share the centre (15, 12.5), halfway down the cone's mouth, which runs from
            // 4 to 21. The third wave has radii 9 and 10.5 and so reaches 24 across, the edge of
            // the picture; a fourth would be cut off.
            const double rx = 4 + 2.5 * w, ry = 5.5 + 2.5 * w; // around the cone's mouth
            p.drawArc(QRectF(15 - rx, 12.5 - ry, 2 * rx, 2 * ry), -60 * 16, 120 * 16);
        }
        break;
    }
    case T::TalkForwardOff:
    case T::TalkForwardOn:
        // A microphone, lit while talk forward is on.
        p.setBrush(what == T::TalkForwardOn ? red : QColor(0x80, 0x80, 0x80));
        p.drawRoundedRect(9, 3, 6, 11, 3, 3);
        p.setBrush(Qt::NoBrush);
        // The lower half of a circle, ending at (12, 18), where the stand begins.
        p.drawArc(6, 6, 12, 12, 180 * 16, 180 * 16);
        p.drawLine(12, 18, 12, 21);
        p.drawLine(8, 21, 16, 21);
        break;
    }
    return img;
}

// The About window's logo: the maker's initial in a ring, with a sound wave.
QImage aboutLogo() {
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor blue(0x1F, 0x61, 0x9C);
    p.setPen(QPen(blue, 5));
    p.setBrush(Qt::white);
    p.drawEllipse(6, 6, 84, 84);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(46);
    p.setFont(f);
    // The text box is centred on 41, left of the ring's middle at 48, to leave room for the two
    // arcs. The letter and both arcs are still centred on height 48, so they line up with the
    // ring.
    p.drawText(QRect(6, 4, 70, 88), Qt::AlignCenter, "K");
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(54, 32, 18, 32, -60 * 16, 120 * 16);
    p.drawArc(58, 24, 26, 48, -60 * 16, 120 * 16);
    return img;
}

// The VORP panel's button faces (the captions lie over them), w x h: a rounded outline over a
// gradient from `top` (raised: light) to `bottom`; `more` then draws on it, with the outline's pen.
QImage panelFace(int w, int h, const QColor& top, const QColor& bottom, const std::function<void(QPainter&)>& more) {
    // There is no transparency here: the light grey fill is what shows outside the rounded
    // corners.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(236, 236, 236));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(90, 96, 104), 1));
    p.setBrush(g);
    // The half-pixel offset puts the centre of the pen, 1 wide, in the middle of a pixel, so the
    // straight edges come out sharp and not spread over two rows.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    // The gradient is still the brush at this point, so a callback that fills a shape has to set
    // its own brush first.
    more(p);
    return img;
}

// A function button: off (raised grey), on (sunk, green lamp) or on with attention (sunk, amber
// lamp).
enum class PanelFace { Off, On, Attention };
QImage functionButton(PanelFace face) {
    // Both lit states share the sunk face and differ only in the lamp. A raised face runs from
    // light to dark downwards, a sunk one from dark to light.
    const bool down = face != PanelFace::Off;
    const QColor top = down ? QColor(170, 176, 184) : QColor(248, 248, 250);
    const QColor bottom = down ? QColor(206, 210, 216) : QColor(196, 200, 206);
    return panelFace(92, 28, top, bottom, [&](QPainter& p) {
        // The lamp at the top edge.
        const QColor lamp = face == PanelFace::Off ? QColor(150, 156, 160)
                            : face == PanelFace::On ? QColor(40, 190, 60) : QColor(255, 170, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(lamp);
        p.drawRoundedRect(QRectF(30, 2.5, 32, 3), 1.5, 1.5);
    });
}

// A selector: its left 74 % steps the selection, the part right of the divider opens the
// choices (a down arrow).
QImage selector(bool pressed) {
    const QColor top = pressed ? QColor(176, 190, 208) : QColor(250, 250, 252);
    const QColor bottom = pressed ? QColor(208, 216, 228) : QColor(200, 204, 212);
    return panelFace(120, 30, top, bottom, [](QPainter& p) {
        // The divider lies at 88.8 of 120. The space to its right is 31.2 wide, so the arrow is
        // centred at 104.4. The divider is drawn first, while the outline's pen is still set.
        const double divider = 120 * 0.74;
        p.drawLine(QPointF(divider, 4), QPointF(divider, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 64, 72));
        const double cx = divider + (120 - divider) / 2;
        p.drawPolygon(QPolygonF({QPointF(cx - 6, 12), QPointF(cx + 6, 12), QPointF(cx, 19)}));
    });
}

// A choice of a drop-down: flat at rest, sunk and tinted while held.
QImage choice(bool pressed) {
    QImage img(112, 30, QImage::Format_RGB32);
    // No antialiasing is asked for here: the face is a flat rectangle and needs none.
    img.fill(pressed ? QColor(190, 206, 228) : QColor(246, 246, 248));
    QPainter p(&img);
    p.setPen(QPen(pressed ? QColor(70, 90, 130) : QColor(170, 174, 180), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 111, 29));
    return img;
}

} // namespace

// Draws the whole set on each run, overwriting files already there. The exit code is 2 for a wrong
// call, 1 when at least one picture could not be written and 0 otherwise, so a build step can stop
// on it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Must exist before the first picture with text is drawn, because Qt's fonts need the
    // application object.
    QGuiApplication app(argc, argv); // the letters on the toolbar's pictures need its fonts
    outDir = argv[1];
    std::error_code ec;
    // The error code keeps a failure from throwing. A folder that could not be made shows up as
    // failed saves, and so in the exit code.
    fs::create_directories(outDir, ec);

    // Standard set.
    saveBmp(symbol(circle, kRight), "OSymbol.bmp");
    // A plain symbol and its no-response mark are built from the same glyph, the circle of
    // OSymbol.bmp for instance also in NOhtlAR.bmp, so a changed shape stays the same in both. The
    // file names are what ties the pictures to the code that loads them.
    saveBmp(symbol(cross, kLeft), "XSymbol.bmp");
    saveBmp(symbol(lessThan, kRight), "kucuktur.bmp");
    saveBmp(symbol(greaterThan, kLeft), "buyuktur.bmp");
    saveBmp(symbol(triangle, kRight), "ucgen.bmp");
    saveBmp(symbol(square, kLeft), "kare.bmp");
    saveBmp(symbol(leftBracket, kRight), "AyirR.bmp");
    saveBmp(symbol(rightBracket, kLeft), "AyirL.bmp");
    saveGif(symbol(letterU, kBlack), "UpperLimitSym.GIF");
    saveGif(symbol(letterU, kBlack), "U.gif");
    saveBmp(noResponse(circle, kRight, true), "NOhtlAR.bmp");
    saveBmp(noResponse(lessThan, kRight, true), "NOhtlBR.bmp");
    saveBmp(noResponse(cross, kLeft, false), "NOhtlAL.bmp");
    saveBmp(noResponse(greaterThan, kLeft, false), "NOhtlBL.bmp");
    saveBmp(noResponse(triangle, kRight, true), "NOMskAR.bmp");
    saveBmp(noResponse(leftBracket, kRight, true), "NOMskBR.bmp");
    saveBmp(noResponse(square, kLeft, false), "NOMskAL.bmp");
    saveBmp(noResponse(rightBracket, kLeft, false), "NOMskBL.bmp");
    saveBmp(downArrow(letterU, kBlack), "NoRspUpperLimitSym.bmp");

    // British set: bone conduction as triangles; masked symbols are the unmasked files.
    saveBmp(symbol(circle, kRight), "British_AC_R.bmp");
    saveBmp(symbol(cross, kLeft), "British_AC_L.bmp");
    saveBmp(symbol(triangle, kRight), "British_BC_R.bmp");
    saveBmp(symbol(triangle, kLeft), "British_BC_L.bmp");
    saveBmp(symbol(letterU, kRight), "British_UL_R.bmp");
    saveBmp(symbol(letterU, kLeft), "British_UL_L.bmp");
    saveBmp(noResponse(circle, kRight, true), "British_NoRspAirR.bmp");
    saveBmp(noResponse(triangle, kRight, true), "British_BC_NoRspR.bmp");
    saveBmp(noResponse(cross, kLeft, false), "British_NoRspAirL.bmp");
    saveBmp(noResponse(triangle, kLeft, false), "British_BC_NoRspL.bmp");
    // These masked marks have glyphs of their own, filled or bracketed, although the set has no
    // separate masked symbols.
    saveBmp(noResponse(filledCircle, kRight, true), "British_NoRspAirMaskR.bmp");
    saveBmp(noResponse(leftBracket, kRight, true), "British_NoRspBoneMaskR.bmp");
    saveBmp(noResponse(filledSquare, kLeft, false), "British_NoRspAirMaskL.bmp");
    saveBmp(noResponse(rightBracket, kLeft, false), "British_NoRspBoneMaskL.bmp");
    saveBmp(noResponse(letterU, kLeft, false), "British_ULNoRspL.bmp");
    saveBmp(noResponse(letterU, kRight, true), "British_ULNoRspR.bmp");

    // The same in both sets.
    saveBmp(noResponse(nullptr, kRight, true), "NoRespGenericR.bmp");
    saveBmp(noResponse(nullptr, kLeft, false), "NoRespGenericL.bmp");
    saveBmp(downArrow(nullptr, kBlack), "NOResp.bmp");
    saveBmp(downArrow(letterS, kBlack), "SpeakerOutputNoResp.bmp");
    saveBmp(downArrow(letterA, kBlack), "AidedNoResponse.bmp");
    saveBmp(symbol(filledCircle, kRight), "SpeechogramRIGHTsym.bmp");
    saveBmp(symbol(filledSquare, kLeft), "SpeechogramLEFTsym.bmp");
    saveBmp(symbol(filledDiamond, kBlack), "SpeechogramUNAIDEDsym.bmp");
    saveBmp(symbol(filledTriangle, QColor(160, 0, 160)), "SpeechogramBINsym.bmp");

    // Sound field, targets, cursor, light and buttons.
    saveBmp(symbol(letterA, kRight), "AidedR.bmp");
    saveBmp(symbol(letterA, kLeft), "AidedL.bmp");
    // The one-page report prints both ears in one frame: its aided and UCL symbols take their
    // ear's colour.
    saveBmp(symbol(letterA, kRight), "AidedOnePageR.bmp");
    saveBmp(symbol(letterA, kLeft), "AidedOnePageL.bmp");
    saveBmp(symbol(letterU, kRight), "UpperLimitSymOnePageR.bmp");
    saveBmp(symbol(letterU, kLeft), "UpperLimitSymOnePageL.bmp");
    saveBmp(symbol(letterS, kBlack), "SpeakerOutputSym.bmp");
    saveBmp(symbol(diamond, kRight), "otherR.bmp");
    saveBmp(symbol(diamond, kLeft), "otherL.bmp");
    saveBmp(symbol(plus, kLeft), "TargetL.bmp");
    saveBmp(symbol(plus, kRight), "TargetR.bmp");
    saveCrossCursor("H_CROSS.cur");
    saveBmp(light(QColor(0, 200, 0)), "greenlight.bmp");
    saveBmp(light(QColor(150, 150, 150)), "greenlight-gray.bmp");
    // Two kinds, two ears and two states give eight files, for example "reverse_blue_in.bmp" for
    // the pressed reverse button of the left ear.
    for (const bool reverse : {false, true}) {
        const std::string stem = reverse ? "reverse_" : "stimulus_";
        saveBmp(button(kRight, true, reverse), stem + "red_in.bmp");
        saveBmp(button(kRight, false, reverse), stem + "red.bmp");
        saveBmp(button(kLeft, true, reverse), stem + "blue_in.bmp");
        saveBmp(button(kLeft, false, reverse), stem + "blue.bmp");
    }

    // The toolbar's image list: "ImageList2_<index>.png".
    using T = ToolbarPicture;
    // The numbers become part of the file names and have gaps, so each picture is paired with its
    // index by hand. There are nineteen pairs, the length of kToolbarImageIndexes; a picture added
    // here concerns that array too.
    const std::pair<int, ToolbarPicture> toolbar[] = {
        {1, T::Colors},   {2, T::New},     {3, T::Open},    {4, T::Save},    {5, T::Print},
        {6, T::Delete},   {7, T::Refresh}, {8, T::Check},   {9, T::Settings}, {10, T::Target},
        {11, T::CopyRightToLeft}, {12, T::CopyLeftToRight}, {13, T::Help},   {24, T::Listen},
        {25, T::ListenTurn1},     {26, T::ListenTurn2},     {27, T::ListenTurn3},
        {32, T::TalkForwardOff},  {33, T::TalkForwardOn},
    };
    for (const auto& [index, what] : toolbar) savePng(toolbarPicture(what), "ImageList2_" + std::to_string(index) + ".png");
    savePng(aboutLogo(), "AboutLogo.png");

    // The VORP front panel's buttons, in their own folder ("buttonPressedAttentiton" as named).
    fs::create_directories(outDir / "VORP", ec);
    saveBmp(functionButton(PanelFace::Off), "VORP/button.bmp");
    saveBmp(functionButton(PanelFace::On), "VORP/buttonPressed.bmp");
    saveBmp(functionButton(PanelFace::Attention), "VORP/buttonPressedAttentiton.bmp");
    // In spite of its name this is the released face; the pressed one follows.
    saveBmp(selector(false), "VORP/select_button1_disabled.bmp");
    saveBmp(selector(true), "VORP/select_button_pressed1.bmp");
    saveBmp(choice(false), "VORP/SelectionButtonUnPressed2.bmp");
    saveBmp(choice(true), "VORP/SelectionButtonPressed.bmp");
    return failed ? 1 : 0;
}
