// The one-page, audiograms and speech reports printed to a PDF file with a full audiogram (both ears,
// six curves at every frequency with masked, no-response and coinciding points, notes and
// every table filled), each against its floor: a bare QPainter on a QPrinter writing a PDF of
// the same page, the lines, boxes, texts and copied pictures the report recorded, with the
// AND-combined symbols already composed into the pictures the report writes for them (the
// composing is the report's own cost). "Ratio" measures both in one run and reports report /
// floor for the time and for the PDF's bytes; "GraphRatio" the same against a floor whose
// symbols are composed into one picture per graph (symbols within half an inch of each other:
// each graph and each legend one picture, the audiograms report's two graphs side by side
// one), which costs the PDF writer every white pixel between the symbols.
#include "audiogram/current_ear.h"
#include "audiogram/data_grids.h"
#include "audiogram/pure_tone_average.h"
#include "audiogram/real_ear_values.h"
#include "audiogram/recd_redd_boxes.h"
#include "audiogram/session_entries.h"
#include "audiogram/speech_entries.h"
#include "graphics/seams.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noahdata/window_binding.h"
#include "print/printers.h"
#include "reports/drivers.h"
#include "reports/report_context.h"
#include "reports/report_page.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace ag = zam::audiogram;
namespace rp = zam::reports;
namespace fs = std::filesystem;

struct AllTicked : zam::graphics::WindowSeam {
    bool curveBoxValue(zam::graphics::BoxSet, int32_t, int16_t) override { return true; }
    zam::graphics::OleColor curveBoxColor(zam::graphics::BoxSet, int32_t ear, int16_t type) override {
        return ear == 0 ? 0x0000FFu + type * 0x10 : 0xC00000u + type * 0x1000;
    }
    std::string curveBoxCaption(zam::graphics::BoxSet, int32_t ear, int16_t type) override {
        return std::string(ear == 0 ? "Right " : "Left ") + std::to_string(type);
    }
    zam::graphics::OleColor speechLabelColor(int condition) override { return 0x000040u * condition; }
};

struct Scene {
    zam::testing::TempDir dir;
    zam::ui::ScriptedUi ui;
    std::shared_ptr<zam::print::TestPrinter> printer = std::make_shared<zam::print::TestPrinter>(dir.path().string());
    ag::AudiogramDataGrids grids;
    ag::SpeechEntries speech;
    ag::PureToneAverages averages;
    ag::NoteEntries notes;
    ag::TaxPanelEntries panel;
    ag::RecdReddBoxes recdBoxes;
    ag::RealEarValues realEar;
    ag::CurrentEar ear;
    zam::noahdata::SessionWindowData window{grids, speech, averages, notes, panel, recdBoxes, realEar, ear};
    AllTicked graphs;
    int documents = 0;
    QPrinter barePrinter{QPrinter::HighResolution}; // made once, as the report's printer is

    // What one report recorded, with the page that maps it onto the paper.
    struct Recorded {
        std::vector<rp::PageOperation> ops;
        QPageLayout layout;
        std::unique_ptr<rp::ReportPage> mapping;
        std::vector<rp::AndLayer> layers; // the symbols, composed once before any timing
        std::vector<rp::AndLayer> graphLayers; // the same, one picture per graph
        int64_t reportBytes = 0, bareBytes = 0, graphBareBytes = 0;
        int andPictures = 0;
    };
    Recorded onePage, audiograms, speechReport;

    Scene() {
        setenv("ZAM_HOME", ZAM_BUILD_DIR, 1);
        zam::host::setModulePaths();
        auto& s = zam::host::audiometerSettings;
        s.showGraphLines = s.showGraphSymbols = true;
        s.symbolStandard = 1;
        zam::host::ProjectLOAD();
        zam::host::changeAudiometricSymbols(s);
        zam::host::printPaperSize = 1;
        zam::print::installPrinters({printer});
        grids.Audio_PrepareGrids();
        for (int r = 0; r <= 12; ++r) {
            for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2}) {
                g->setTextMatrix(r, 1, r % 4 == 3 ? "*" + std::to_string(20 + 5 * r) : std::to_string(20 + 5 * r));
                g->setTextMatrix(r, 2, r % 2 ? "40" : "");
                g->setTextMatrix(r, 3, std::to_string(90 + (r % 5) * 5));
                g->setTextMatrix(r, 4, std::to_string(20 + 5 * r - (r % 3 ? 0 : 10)));
                g->setTextMatrix(r, 5, r % 3 ? "" : "50");
            }
            for (int c = 1; c <= 8; ++c)
                if (c != 3 && c != 6)
                    grids.Grid3.setTextMatrix(r, c, (r % 5 == 4 ? "*" : "") + std::to_string(10 + 5 * ((r + c) % 12)));
        }
        for (int c = 0; c < ag::condition::Count; ++c)
            for (int r = 0; r < ag::kSpeechRows; ++r) {
                speech.speechTxt[c][3 * r] = "25";
                speech.speechTxt[c][3 * r + 1] = std::to_string(5 + r + c);
                speech.speechTxt[c][3 * r + 2] = std::to_string(20 + 8 * r + 2 * c);
            }
        for (int r = 0; r < ag::kSpeechRows; ++r) speech.selectRowLevel(r, 20 + 10 * r);
        for (int i = 0; i < 22; ++i) speech.spcTxt1[i] = std::to_string(10 + i);
        for (int i = 0; i < 8; ++i) {
            speech.spcDiscTxt1[i] = std::to_string(60 + i);
            speech.spcDiscTxt2[i] = std::to_string(70 + i);
            speech.SrtWLCmb[i] = static_cast<int16_t>(i);
            speech.SrtOutputCmb[i] = static_cast<int16_t>(i % 4);
        }
        notes.notesText = {std::string(300, 'r'), std::string(300, 'l')};
        for (auto& slot : realEar.RECDValues) slot.fill(4.5);
        for (auto& slot : realEar.REDDValues) slot.fill(-2.5);
        rp::ReportContext& ctx = rp::reportContext();
        ctx.window = &window;
        ctx.graphs = &graphs;
        record(onePage, rp::printAUDIOOnePage, 1);
        record(audiograms, rp::PrnAudGraph_1, 2);
        record(speechReport, rp::PrintSpeechAudiograms, 1);
    }

    void record(Recorded& r, const std::function<bool()>& driver, int16_t orientation) {
        if (!driver()) std::abort();
        ++documents;
        r.reportBytes = static_cast<int64_t>(fs::file_size(printer->pathOf(documents)));
        r.ops = rp::reportContext().lastPage;
        r.mapping = std::make_unique<rp::ReportPage>(printer);
        r.mapping->setPaperSize(1);
        r.mapping->setOrientation(orientation);
        r.mapping->setScaleWidth(orientation == 1 ? 1000 : 2100);
        r.mapping->setScaleHeight(orientation == 1 ? 1000 : rp::reportContext().geometry.squareScaleHeight);
        r.mapping->setScaleLeft(0);
        r.mapping->setScaleTop(0);
        r.layout = r.mapping->pageLayout();
        r.mapping->adoptRecord(r.ops);
        r.layers = r.mapping->andLayers();
        r.graphLayers = r.mapping->andLayers(36);
        for (const auto& op : r.ops) r.andPictures += op.kind == rp::PageOperation::Kind::PictureAnd;
        drawBare(r, r.graphLayers);
        r.graphBareBytes = static_cast<int64_t>(fs::file_size(dir / "bare.pdf"));
        drawBare(r, r.layers);
        r.bareBytes = static_cast<int64_t>(fs::file_size(dir / "bare.pdf"));
    }

    bool print(const std::function<bool()>& driver) {
        const bool ok = driver();
        fs::remove(printer->pathOf(++documents));
        return ok;
    }

    // The recorded primitives on a plain PDF printer, the composed symbols where the report
    // draws them.
    void drawBare(const Recorded& r, const std::vector<rp::AndLayer>& layers) {
        QPrinter& out = barePrinter;
        out.setOutputFormat(QPrinter::PdfFormat);
        out.setOutputFileName(QString::fromStdString((dir / "bare.pdf").string()));
        out.setPageLayout(r.layout);
        QPainter p(&out);
        const double k = out.logicalDpiX() / 72.0;
        auto at = [&](double x, double y) { return r.mapping->toPoints(x, y) * k; };
        size_t layer = 0;
        for (size_t i = 0; i < r.ops.size(); ++i) {
            const auto& op = r.ops[i];
            const QPointF a = at(op.x1, op.y1), b = at(op.x2, op.y2);
            QPen pen(op.color);
            pen.setWidthF(op.penWidth * out.logicalDpiX() / 300.0);
            pen.setStyle(op.style == rp::LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
            pen.setCapStyle(Qt::FlatCap);
            switch (op.kind) {
            case rp::PageOperation::Kind::Line:
                p.setPen(pen);
                p.drawLine(a, b);
                break;
            case rp::PageOperation::Kind::Box:
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(a, b).normalized());
                break;
            case rp::PageOperation::Kind::FilledBox:
                p.fillRect(QRectF(a, b).normalized(), op.color);
                break;
            case rp::PageOperation::Kind::Text: {
                QFont f("DejaVu Sans");
                f.setPointSizeF(op.font.size);
                f.setBold(op.font.bold);
                f.setItalic(op.font.italic);
                p.setFont(f);
                p.setPen(op.color);
                p.drawText(QPointF(a.x(), a.y() + QFontMetricsF(f, &out).ascent()), QString::fromStdString(op.text));
                break;
            }
            case rp::PageOperation::Kind::Picture:
                p.drawImage(QRectF(a, b).normalized(), *op.picture);
                break;
            case rp::PageOperation::Kind::PictureAnd:
                for (; layer < layers.size() && layers[layer].drawnAfter == i; ++layer) {
                    const auto& l = layers[layer];
                    p.setRenderHint(QPainter::LosslessImageRendering);
                    p.drawImage(QRectF(l.place.topLeft() * k, l.place.size() * k), l.image);
                    p.setRenderHint(QPainter::LosslessImageRendering, false);
                }
                break;
            }
        }
        p.end();
    }
};

Scene& scene() {
    static int argc = 1;
    static char name[] = "report_content_bench";
    static char* argv[] = {name, nullptr};
    static const bool platform = (setenv("QT_QPA_PLATFORM", "offscreen", 1), true);
    (void)platform;
    static QApplication app(argc, argv);
    static Scene s;
    return s;
}

void sizes(benchmark::State& state, const Scene::Recorded& r) {
    state.counters["report_pdf_bytes"] = double(r.reportBytes);
    state.counters["bare_pdf_bytes"] = double(r.bareBytes);
    state.counters["report_bytes_over_bare"] = double(r.reportBytes) / double(r.bareBytes);
    state.counters["operations"] = double(r.ops.size());
    state.counters["and_pictures"] = double(r.andPictures);
    state.counters["pdf_and_images"] = double(r.layers.size());
    state.counters["graph_bare_pdf_bytes"] = double(r.graphBareBytes);
    state.counters["report_bytes_over_graph_bare"] = double(r.reportBytes) / double(r.graphBareBytes);
    state.counters["graph_images"] = double(r.graphLayers.size());
}

void BM_OnePageReport(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(s.print(rp::printAUDIOOnePage));
    sizes(state, s.onePage);
}
BENCHMARK(BM_OnePageReport)->Unit(benchmark::kMillisecond);

void BM_OnePageBare(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.drawBare(s.onePage, s.onePage.layers);
}
BENCHMARK(BM_OnePageBare)->Unit(benchmark::kMillisecond);

void BM_AudiogramsReport(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(s.print(rp::PrnAudGraph_1));
    sizes(state, s.audiograms);
}
BENCHMARK(BM_AudiogramsReport)->Unit(benchmark::kMillisecond);

void BM_AudiogramsBare(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.drawBare(s.audiograms, s.audiograms.layers);
}
BENCHMARK(BM_AudiogramsBare)->Unit(benchmark::kMillisecond);

void ratio(benchmark::State& state, const std::function<bool()>& driver, Scene::Recorded& r,
           const std::vector<rp::AndLayer>& floorLayers) {
    Scene& s = scene();
    using clock = std::chrono::steady_clock;
    clock::duration full{}, bare{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(s.print(driver));
        const auto t1 = clock::now();
        s.drawBare(r, floorLayers);
        const auto t2 = clock::now();
        full += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["report_ms"] = std::chrono::duration<double, std::milli>(full).count() / double(state.iterations());
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / double(state.iterations());
    state.counters["report_over_bare"] = double(full.count()) / double(bare.count());
    sizes(state, r);
}

void BM_OnePageRatio(benchmark::State& state) {
    ratio(state, rp::printAUDIOOnePage, scene().onePage, scene().onePage.layers);
}
BENCHMARK(BM_OnePageRatio)->Unit(benchmark::kMillisecond);

void BM_AudiogramsRatio(benchmark::State& state) {
    ratio(state, rp::PrnAudGraph_1, scene().audiograms, scene().audiograms.layers);
}
BENCHMARK(BM_AudiogramsRatio)->Unit(benchmark::kMillisecond);

void BM_SpeechRatio(benchmark::State& state) {
    ratio(state, rp::PrintSpeechAudiograms, scene().speechReport, scene().speechReport.layers);
}
BENCHMARK(BM_SpeechRatio)->Unit(benchmark::kMillisecond);

void BM_OnePageGraphRatio(benchmark::State& state) {
    ratio(state, rp::printAUDIOOnePage, scene().onePage, scene().onePage.graphLayers);
}
BENCHMARK(BM_OnePageGraphRatio)->Unit(benchmark::kMillisecond);

void BM_AudiogramsGraphRatio(benchmark::State& state) {
    ratio(state, rp::PrnAudGraph_1, scene().audiograms, scene().audiograms.graphLayers);
}
BENCHMARK(BM_AudiogramsGraphRatio)->Unit(benchmark::kMillisecond);

} // namespace
