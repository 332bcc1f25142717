// Printing a report from the driver call to the closed PDF, against a bare QPainter on a
// QPrinter writing the same primitives (lines, boxes, texts, the logo picture read from its
// file at the size the report prints it) to a PDF. Counters give the times and their ratio in
// one run; a 20-megapixel logo shows what its decoding and embedding at the rectangle's
// resolution cost against the whole picture's.
#include "audiogram/data_grids.h"
#include "host/noah_refs.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noahdata/window_binding.h"
#include "print/printers.h"
#include "reports/drivers.h"
#include "reports/report_context.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace reports = zam::reports;
namespace host = zam::host;

namespace {

using Clock = std::chrono::steady_clock;

// Runs f once and returns the wall time in seconds on a monotonic clock, so a change of the system
// time can't distort it. What f returns is dropped, which is why callers wrap a driver's result in
// DoNotOptimize.
double secondsOf(auto&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Everything a report driver reads, kept alive for one benchmark. Members are initialised in
// declaration order: the printer needs the path of dir, and window is built from the eight members
// above it, so these must stay ahead of their users.
struct World {
    zam::ui::ScriptedUi ui;
    zam::testing::TempDir dir;
    std::shared_ptr<zam::print::TestPrinter> printer = std::make_shared<zam::print::TestPrinter>(dir.path().string());
    zam::audiogram::AudiogramDataGrids grids;
    zam::audiogram::SpeechEntries speech;
    zam::audiogram::PureToneAverages averages;
    zam::audiogram::NoteEntries notes;
    zam::audiogram::TaxPanelEntries taxPanel;
    zam::audiogram::RecdReddBoxes recdBoxes;
    zam::audiogram::RealEarValues realEar;
    zam::audiogram::CurrentEar ear;
    zam::noahdata::SessionWindowData window{grids, speech, averages, notes, taxPanel, recdBoxes, realEar, ear};
    std::string logoFile;
    QPrinter barePrinter{QPrinter::HighResolution}; // made once, as the report's printer is

    // Fills process-wide host settings as well as the members. SetGlobalVariables runs first so
    // that the values assigned after it are the ones that stand.
    World(QSize logoSize) {
        host::SetGlobalVariables();
        host::generalDateFormat = "yyyy/mm/dd";
        host::generalTimeFormat = "hh:mm";
        host::printPaperSize = 1;
        host::audiometerSettings.showGraphLines = true;
        host::audiometerSettings.speechDefaultSRTOrigin = 30;
        zam::print::installPrinters({printer});
        // Two flat colours, the second over the upper left quarter: 600 x 200 pixels of a 1200 x
        // 400 logo. The painter must end before the image is saved, since it is still drawing on
        // it until then.
        QImage logo(logoSize, QImage::Format_RGB32);
        QPainter p(&logo);
        p.fillRect(logo.rect(), QColor(20, 90, 160));
        p.fillRect(QRect(QPoint(0, 0), logoSize / 2), QColor(220, 180, 40));
        p.end();
        const std::string file = (dir.path() / "logo.jpg").string();
        logo.save(QString::fromStdString(file), "JPG", 90);
        logoFile = file;
        auto& h = host::reportHeaderSettings;
        h = {};
        h.showLogo = 1;
        h.showHeader = 1;
        h.showLogoV[0] = true;
        h.logoPaths[0] = file;
        for (int i = 1; i <= 5; ++i) h.headerLines[i] = "Hearing Clinic line " + std::to_string(i);
        for (auto& slot : realEar.RECDValues) slot.fill(999);
        for (auto& slot : realEar.REDDValues) slot.fill(999);
        // Fills a block of 13 rows by 6 columns in both grids. Adding FixedRows and FixedCols puts
        // the first value in the first cell past the headings.
        for (int k = 0; k < 13; ++k)
            for (int j = 0; j < 6; ++j) {
                grids.CrvGrid2.setTextMatrix(grids.CrvGrid2.FixedRows() + k, grids.CrvGrid2.FixedCols() + j, "35");
                grids.CrvGrid1.setTextMatrix(grids.CrvGrid1.FixedRows() + k, grids.CrvGrid1.FixedCols() + j, "*90");
            }
        // The context keeps the address of a member, so the destructor has to clear it before
        // window is gone.
        reports::reportContext().window = &window;
    }
    ~World() {
        reports::reportContext().window = nullptr;
        zam::print::restoreSystemPrinters();
    }
};

// The record of the report, drawn by hand: each primitive straight onto the printer, the logo
// (the records' only picture) decoded from its file at the size the report gives it, or whole.
void bareRun(QPrinter& printer, const std::vector<reports::PageOperation>& ops, const std::string& logoFile,
             const std::string& file, bool wholeLogo = false) {
    // The caller's printer is reused for each run. Format, page size and file name are set before
    // the painter opens, because QPrinter doesn't take such changes while it is being painted on.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setOutputFileName(QString::fromStdString(file));
    QPainter p(&printer);
    // Recorded coordinates are thousandths of the printable area. With an area 9600 pixels wide,
    // sx is 9.6 and x1 = 500 lands at 4800. Only width and height are used, as the painter's
    // origin is already the corner of that area.
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const double sx = area.width() / 1000, sy = area.height() / 1000;
    for (const auto& op : ops) {
        const QPointF a(op.x1 * sx, op.y1 * sy), b(op.x2 * sx, op.y2 * sy);
        QPen pen(op.color);
        // Pen widths are recorded in units of 1/300 inch: at 1200 dots per inch a width of 2
        // becomes 8 pixels.
        pen.setWidthF(op.penWidth * printer.resolution() / 300.0);
        pen.setStyle(op.style == reports::LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
        p.setPen(pen);
        switch (op.kind) {
        case reports::PageOperation::Kind::Line: p.drawLine(a, b); break;
        case reports::PageOperation::Kind::Box: p.drawRect(QRectF(a, b)); break;
        case reports::PageOperation::Kind::FilledBox: p.fillRect(QRectF(a, b), op.color); break;
        case reports::PageOperation::Kind::Text: {
            QFont f("DejaVu Sans");
            f.setPointSizeF(op.font.size);
            f.setBold(op.font.bold);
            p.setFont(f);
            // The recorded point is the top of the text, while drawText takes the baseline, so the
            // ascent is added. The metrics are made for the printer to get that ascent in its
            // pixels.
            p.drawText(QPointF(a.x(), a.y() + QFontMetricsF(f, &printer).ascent()), QString::fromStdString(op.text));
            break;
        }
        case reports::PageOperation::Kind::Picture: {
            QImageReader reader(QString::fromStdString(logoFile));
            // The scaled size must be set before read(), which then yields the image at that size.
            // With wholeLogo it is skipped and all pixels go into the PDF, with drawImage fitting
            // them to the rectangle.
            if (!wholeLogo && reader.size() != op.picture->size()) reader.setScaledSize(op.picture->size());
            p.drawImage(QRectF(a, b), reader.read());
            break;
        }
        case reports::PageOperation::Kind::PictureAnd:
            break; // none: this world prints no symbols (report_content_bench times them)
        }
    }
    // Ending the painter finishes the PDF, so the caller's timing includes writing it and the file
    // size can be read afterwards.
    p.end();
}

// The driver is a template argument, so the timed lambda can call it without capturing anything.
template <bool (*Driver)()>
void BM_Report(benchmark::State& state) {
    World world(QSize(1200, 400));
    double ours = 0, bare = 0;
    int64_t n = 0;
    uintmax_t reportBytes = 0, bareBytes = 0;
    const std::string bareFile = (world.dir.path() / "bare.pdf").string();
    for (auto _ : state) {
        ours += secondsOf([] { benchmark::DoNotOptimize(Driver()); });
        // A copy of the page the driver has just recorded, taken between the two timings so that
        // it counts in neither.
        const auto ops = reports::reportContext().lastPage;
        bare += secondsOf([&] { bareRun(world.barePrinter, ops, world.logoFile, bareFile); });
        reportBytes = std::filesystem::file_size(world.printer->written().back());
        bareBytes = std::filesystem::file_size(bareFile);
        // Keeps PDFs from piling up during the run. Removing a path that is already gone only
        // returns false, so a name still in the list does no harm.
        for (const auto& f : world.printer->written()) std::filesystem::remove(f);
        ++n;
    }
    // Sums of seconds become milliseconds per run: 0.5 s over 10 runs gives 50. The ratio below
    // needs no division by n, since both sums cover the same runs. The byte counters hold the last
    // run's files.
    state.counters["report_ms"] = ours / double(n) * 1e3;
    state.counters["bare_ms"] = bare / double(n) * 1e3;
    state.counters["report_per_bare"] = ours / bare;
    state.counters["report_pdf_bytes"] = double(reportBytes);
    state.counters["bare_pdf_bytes"] = double(bareBytes);
    state.counters["report_bytes_per_bare"] = double(reportBytes) / double(bareBytes);
    // Counts the operations bareRun skips. Zero means both sides drew the same kinds of
    // primitives; anything else makes the ratio unfair to the bare run.
    int andPictures = 0;
    for (const auto& op : reports::reportContext().lastPage)
        andPictures += op.kind == reports::PageOperation::Kind::PictureAnd;
    state.counters["and_pictures"] = andPictures;
}
// The library's own time covers the whole loop body, bare run and file removal included, so the
// counters are the figures to compare.
BENCHMARK(BM_Report<reports::printAUDIOOnePage>)->Name("OnePageReport")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Report<reports::PrnNumericDataReport>)->Name("NumericDataReport")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A camera picture as the logo: decoded at its rectangle's resolution and embedded once.
void BM_LargeLogo(benchmark::State& state) {
    World world(QSize(5472, 3648)); // 20 megapixels
    double ours = 0;
    int64_t n = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        ours += secondsOf([] { benchmark::DoNotOptimize(reports::PrnNumericDataReport()); });
        bytes = std::filesystem::file_size(world.printer->written().back());
        for (const auto& f : world.printer->written()) std::filesystem::remove(f);
        ++n;
    }
    state.counters["report_ms"] = ours / double(n) * 1e3;
    state.counters["pdf_kib"] = double(bytes) / 1024;
    const std::string bareFile = (world.dir.path() / "bare.pdf").string();
    // One run after the loop, replaying the page of the last report with the logo decoded whole.
    // It needs at least one finished iteration, or lastPage would not be this report's.
    const double bare =
        secondsOf([&] { bareRun(world.barePrinter, reports::reportContext().lastPage, world.logoFile, bareFile, true); });
    state.counters["bare_full_picture_ms"] = bare * 1e3;
    state.counters["bare_full_picture_pdf_kib"] = double(std::filesystem::file_size(bareFile)) / 1024;
}
BENCHMARK(BM_LargeLogo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which picks its platform plugin while being constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
