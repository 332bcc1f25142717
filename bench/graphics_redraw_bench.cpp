// The redraw after a keystroke: displayAudioSessionCurves on a full audiogram (both ears, all
// six curve types at every frequency, masked, no-response and coinciding points) on the six
// graphs, against a bare QPainter drawing of the same lines and symbol pictures on the same
// six surfaces. "Ratio" measures both in one run and reports full / bare.
#include "audiogram/data_grids.h"
#include "graphics/audiogram_graphics.h"
#include "graphics/painting.h"
#include "graphics/surface.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

namespace gfx = zam::graphics;
namespace ag = zam::audiogram;

// Times two ways of drawing one shared scene. The scene fills the grids, attaches six surfaces to
// the graphics object, lets it draw once and then captures, per surface, the lines and placed
// pictures of that drawing. The full path starts again from the grids, while the bare path only
// replays the captured lists on the same surfaces. The window object here reports each box as
// ticked and gives each ear and curve type its own color, so no curve is left out of the
// comparison.
struct AllTicked : gfx::WindowSeam {
    bool curveBoxValue(gfx::BoxSet, int32_t, int16_t) override { return true; }
    gfx::OleColor curveBoxColor(gfx::BoxSet, int32_t ear, int16_t type) override {
        return ear == 0 ? 0x0000FFu + type * 0x10 : 0xC00000u + type * 0x1000;
    }
};

// Members are built in the order declared: graphics keeps to the grids above it, and bare borrows
// raw pointers to the surfaces and to pictures held by graphics, so it comes last and is destroyed
// first.
struct Scene {
    ag::AudiogramDataGrids grids;
    AllTicked window;
    gfx::AudiogramGraphics graphics{grids};
    std::vector<std::unique_ptr<gfx::PictureSurface>> surfaces;
    // The bare drawing: per surface its lines and its pictures with their places.
    struct Bare {
        gfx::PictureSurface* surface;
        std::vector<gfx::GraphLine> lines;
        std::vector<std::pair<const QImage*, QPoint>> pictures;
    };
    std::vector<Bare> bare;

    Scene() {
        setenv("ZAM_HOME", ZAM_BUILD_DIR, 1);
        zam::host::setModulePaths();
        auto& s = zam::host::audiometerSettings;
        s.showGraphLines = s.showGraphSymbols = true;
        s.symbolStandard = 1;
        zam::host::ProjectLOAD();
        zam::host::changeAudiometricSymbols(s);
        grids.Audio_PrepareGrids();
        // Every curve type at every frequency; masked air and bone, no-response points, and
        // air, bone and sound-field points that coincide.
        for (int r = 0; r <= 12; ++r) {
            for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2}) {
                // Rows 3, 7 and 11 get the star, so row 3 holds "*35" and row 4 holds "40".
                g->setTextMatrix(r, 1, r % 4 == 3 ? "*" + std::to_string(20 + 5 * r) : std::to_string(20 + 5 * r));
                g->setTextMatrix(r, 2, r % 2 ? "40" : "");
                g->setTextMatrix(r, 3, std::to_string(90 + (r % 5) * 5));
                // Equals column 1 except in rows divisible by 3, where it is 10 lower: row 1 has
                // 25 in both, row 6 has 50 against 40. Column 5 holds 50 in row 6, so there it
                // meets column 1 instead.
                g->setTextMatrix(r, 4, std::to_string(20 + 5 * r - (r % 3 ? 0 : 10)));
                g->setTextMatrix(r, 5, r % 3 ? "" : "50");
            }
            // Columns 3 and 6 stay unfilled. Values run from 10 to 65, with a star in rows 4 and
            // 9: row 4, column 1 gives "*35".
            for (int c = 1; c <= 8; ++c)
                if (c != 3 && c != 6)
                    grids.Grid3.setTextMatrix(r, c, (r % 5 == 4 ? "*" : "") + std::to_string(10 + 5 * ((r + c) % 12)));
        }
        graphics.setWindow(&window);
        // Integer division, so each surface is 253 pixels square.
        const int px = 3804 / 15;
        for (int g = 1; g <= 7; ++g) {
            if (g == gfx::CrvGrpT) continue;
            surfaces.push_back(std::make_unique<gfx::PictureSurface>(px, px, gfx::audiogramTransform(px, px, 3175)));
            // The graphics gets a raw pointer. It stays good while the vector grows, because the
            // surfaces themselves live on the heap.
            graphics.setSurface(gfx::GraphId(g), surfaces.back().get());
        }
        // Must come before the capture below, which reads pictures and overlap maps out of
        // graphics.
        graphics.displayAudioSessionCurves(); // also loads the pictures once
        for (int g = 1; g <= 7; ++g) {
            if (g == gfx::CrvGrpT) continue;
            const int32_t ear = (g == 2 || g == 5 || g == 7) ? 1 : 0;
            const bool mq7 = g == 4 || g == 5;
            Bare b{graphics.surface(gfx::GraphId(g)), gfx::audiogramBackgroundLines(3175, gfx::kWindowTextColor, true), {}};
            const auto& t = b.surface->transform();
            // Graphs 4 and 5 take only curve types 0 and 1, the other four take all six.
            for (int16_t type = 0; type < (mq7 ? 2 : 6); ++type) {
                const auto curve = gfx::curveDrawing(grids, ear, type, 3175, window.curveBoxColor({}, ear, type), true,
                                                     zam::host::symbolPictures, &graphics.overlapMap(ear).slot[type]);
                b.lines.insert(b.lines.end(), curve.segments.begin(), curve.segments.end());
                for (const auto& p : curve.points) {
                    const QImage* pic = graphics.pictures().get(p.picture);
                    if (!pic) continue;
                    // The point is converted to pixels first, then shifted by picture size and
                    // slot to a top left corner. A point without a result is left out.
                    if (auto at = gfx::symbolTopLeft({t.ipx(p.x), t.ipy(p.y)}, pic->width(), pic->height(), p.slot))
                        b.pictures.push_back({pic, QPoint(at->x, at->y)});
                }
            }
            bare.push_back(std::move(b));
        }
    }

    void drawBare() {
        for (Bare& b : bare) {
            b.surface->clear();
            // The painter lives for one pass of the loop, so it has finished with this image
            // before the next surface starts, and its composition mode does not carry over.
            QPainter p(&b.surface->image());
            const auto& t = b.surface->transform();
            for (const auto& l : b.lines) {
                QPen pen(gfx::toQColor(l.color));
                pen.setWidth(l.width);
                // A cosmetic pen keeps its width in device pixels whatever the painter's
                // transform.
                pen.setCosmetic(true);
                if (l.dotted) pen.setDashPattern({1.0, 1.0});
                p.setPen(pen);
                p.drawLine(QPoint(t.ipx(l.x1), t.ipy(l.y1)), QPoint(t.ipx(l.x2), t.ipy(l.y2)));
            }
            // Set after the lines, which are painted normally. The bitwise AND lets white picture
            // areas keep what lies below, so coinciding symbols do not erase each other.
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            for (const auto& [pic, at] : b.pictures) p.drawImage(at, *pic);
        }
    }
};

// The statics are initialized in this order on the first call: the platform variable must be set
// before the application reads it, and the scene needs the application. The argument variables are
// static because Qt keeps references to them.
Scene& scene() {
    static int argc = 1;
    static char name[] = "graphics_redraw_bench";
    static char* argv[] = {name, nullptr};
    static const bool platform = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)platform;
    static QGuiApplication app(argc, argv);
    static Scene s;
    return s;
}

void BM_displayAudioSessionCurves(benchmark::State& state) {
    // Fetched before the loop, so building the scene is not timed.
    Scene& s = scene();
    for (auto _ : state) s.graphics.displayAudioSessionCurves();
}
BENCHMARK(BM_displayAudioSessionCurves)->Unit(benchmark::kMicrosecond);

void BM_BareQPainter(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.drawBare();
}
BENCHMARK(BM_BareQPainter)->Unit(benchmark::kMicrosecond);

// Alternates the two drawings within each iteration, so that a change in machine load falls on
// both. The reported time per iteration covers both together.
void BM_Ratio(benchmark::State& state) {
    Scene& s = scene();
    using clock = std::chrono::steady_clock;
    clock::duration full{}, bare{};
    for (auto _ : state) {
        auto t0 = clock::now();
        s.graphics.displayAudioSessionCurves();
        auto t1 = clock::now();
        s.drawBare();
        auto t2 = clock::now();
        full += t1 - t0;
        bare += t2 - t1;
    }
    // A ratio of summed times, not a mean of ratios: 30 ms over 20 ms gives 1.5.
    state.counters["full_over_bare"] = double(full.count()) / double(bare.count());
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMicrosecond);

} // namespace
