/*
 * Reads back the PDF files that the report tests print, and redraws recorded pages as images. The
 * PDF readers all go through one helper that runs a poppler command-line tool and throws if it
 * fails, so they parse only the output of a successful run. The raster page needs no PDF: it
 * replays the recorded operations in order on a white sheet. The printer fixture puts a test
 * printer in place of the system's for as long as it lives.
 */
#include "fixture.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace zam::reports::test {
namespace {

// Waits up to 120 seconds and returns standard output only. A tool that cannot be started also
// ends in the exception, because waitForFinished is then false. The arguments go as a list without
// a shell, so a path with spaces stays whole.
std::string run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error("poppler tool failed: " + program.toStdString());
    return p.readAllStandardOutput().toStdString();
}

} // namespace

// The two searches are independent, and a line that is not found leaves its fields at 0. "Page
// size: 612 x 792 pts" gives width 612 and height 792.
PdfInfo pdfInfo(const std::string& path) {
    const std::string out = run("pdfinfo", {QString::fromStdString(path)});
    PdfInfo info;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("Pages:\\s+(\\d+)"))) info.pages = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) {
        info.width = std::stod(m[1]);
        info.height = std::stod(m[2]);
    }
    return info;
}

std::vector<PdfWord> pdfWords(const std::string& path) {
    const std::string out = run("pdftotext", {"-bbox", QString::fromStdString(path), "-"});
    std::vector<PdfWord> words;
    // The text group may stop at the first "<" because the tool writes that character as an entity
    // inside a word. The regex is a named object because the iterators keep a pointer to it.
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        std::string text = m[5];
        for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&quot;", "\""}, {"&lt;", "<"},
                                {"&gt;", ">"}, {"&apos;", "'"}}) {
            for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
        }
        words.push_back({text, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return words;
}

std::string pdfText(const std::string& path) {
    return run("pdftotext", {"-layout", QString::fromStdString(path), "-"});
}

QImage pdfImage(const std::string& path, int dpi) {
    // The tool adds ".png" itself, and -singlefile keeps a page number out of the name and renders
    // one page only: "a.pdf" becomes "a.pdf-render.png" beside the PDF, where it stays.
    const std::string base = path + "-render";
    run("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", QString::fromStdString(path),
                     QString::fromStdString(base)});
    return QImage(QString::fromStdString(base + ".png"));
}

std::vector<QSize> pdfPictures(const std::string& path) {
    std::vector<QSize> out;
    std::istringstream lines(run("pdfimages", {"-list", QString::fromStdString(path)}));
    std::string line;
    // A row starts with page and image numbers, then type, width and height. The heading and the
    // dashes under it have no leading digits and are passed over.
    const std::regex row("^\\s*\\d+\\s+\\d+\\s+(\\w+)\\s+(\\d+)\\s+(\\d+)");
    std::smatch m;
    while (std::getline(lines, line))
        if (std::regex_search(line, m, row) && m[1] != "mask" && m[1] != "smask")
            out.emplace_back(std::stoi(m[2]), std::stoi(m[3]));
    return out;
}

QImage rasterPage(const ReportPage& page, const std::vector<PageOperation>& record) {
    // k turns points into pixels: a Letter sheet of 612 x 792 points becomes 2550 x 3300 pixels.
    constexpr double dpi = 300, k = dpi / 72;
    const QSizeF paper = page.pageLayout().fullRect(QPageLayout::Point).size() * k;
    const QPointF origin = printableOrigin(page);
    QImage out(static_cast<int>(std::lround(paper.width())), static_cast<int>(std::lround(paper.height())),
               QImage::Format_RGB32);
    // Font sizes are in points, so the image must carry its resolution for text to fit the rest:
    // at 300 dpi a 6-point font is 25 pixels.
    out.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    out.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    out.fill(Qt::white);
    QPainter p(&out);
    for (const PageOperation& op : record) {
        // toPoints counts from the printable area's corner, so the margins are added before
        // scaling to the whole sheet.
        const QPointF a = (origin + page.toPoints(op.x1, op.y1)) * k, b = (origin + page.toPoints(op.x2, op.y2)) * k;
        const QRectF r = QRectF(a, b).normalized();
        QPen pen(op.color);
        // The width is in pixels of this sheet and is not multiplied by k: a width of 3 is a
        // hundredth of an inch.
        pen.setWidthF(op.penWidth);
        pen.setStyle(op.style == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (op.kind) {
        case PageOperation::Kind::Line: p.drawLine(a, b); break;
        case PageOperation::Kind::Box: p.drawRect(r); break;
        case PageOperation::Kind::FilledBox: p.fillRect(r, op.color); break;
        case PageOperation::Kind::Text: {
            QFont f("DejaVu Sans");
            f.setPointSizeF(op.font.size);
            f.setBold(op.font.bold);
            f.setItalic(op.font.italic);
            p.setFont(f);
            p.setPen(op.color);
            // drawText wants the baseline while the record holds the top of the text, so the
            // font's ascent at this image's resolution is added.
            p.drawText(QPointF(a.x(), a.y() + QFontMetricsF(f, &out).ascent()), QString::fromStdString(op.text));
            break;
        }
        case PageOperation::Kind::Picture: p.drawImage(r, *op.picture); break;
        case PageOperation::Kind::PictureAnd: {
            // Whole pixels, and at least one each way, so a tiny picture does not vanish. Scaling
            // without smoothing keeps the original colours; blended ones would give false bits in
            // the AND. White source pixels leave the paper as it was. The normal mode must come
            // back afterwards, as the painter is shared by all operations.
            const QRect px(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top())),
                           std::max(1, static_cast<int>(std::lround(r.width()))),
                           std::max(1, static_cast<int>(std::lround(r.height()))));
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.drawImage(px.topLeft(), op.picture->scaled(px.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
        }
        }
    }
    return out;
}

void keepScreenshot(const std::string& pdf, const std::string& name) {
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    const std::filesystem::path dir = std::filesystem::path(ZAM_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    pdfImage(pdf, 60).save(QString::fromStdString((dir / (name + ".png")).string()));
    // Without the overwrite option a second run would throw on the file kept by the first.
    std::filesystem::copy_file(pdf, dir / (name + ".pdf"), std::filesystem::copy_options::overwrite_existing);
}

// The pointers lead into the page's own record, so use them while the page lives and before more
// is drawn on it.
std::vector<const PageOperation*> textsOf(const ReportPage& page, const std::string& text) {
    std::vector<const PageOperation*> found;
    for (const auto& op : page.operations())
        if (op.kind == PageOperation::Kind::Text && op.text == text) found.push_back(&op);
    return found;
}

PrinterFixture::PrinterFixture(QPageSize ownPaper)
    : printer(std::make_shared<print::TestPrinter>(dir.path().string(), ownPaper)) {
    print::installPrinters({printer});
    // The page's typeface (fonts-dejavu-core): without it every place and width would differ.
    if (QFontInfo(QFont("DejaVu Sans")).family() != "DejaVu Sans") ADD_FAILURE() << "DejaVu Sans is not installed";
}

PrinterFixture::~PrinterFixture() { print::restoreSystemPrinters(); }

std::vector<std::string> PrinterFixture::messages() const {
    std::vector<std::string> texts;
    for (const auto& s : const_cast<ui::ScriptedUi&>(ui).messages().shown) texts.push_back(s.text);
    return texts;
}

QPointF printableOrigin(const ReportPage& page) {
    return page.pageLayout().paintRect(QPageLayout::Point).topLeft();
}

} // namespace zam::reports::test
