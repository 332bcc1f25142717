#include "fixture.h"

#include <QFont>
#include <QFontInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace zam::reports::test {
namespace {

std::string run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error("poppler tool failed: " + program.toStdString());
    return p.readAllStandardOutput().toStdString();
}

} // namespace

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
    const std::string base = path + "-render";
    run("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", QString::fromStdString(path),
                     QString::fromStdString(base)});
    return QImage(QString::fromStdString(base + ".png"));
}

void keepScreenshot(const std::string& pdf, const std::string& name) {
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    const std::filesystem::path dir = std::filesystem::path(ZAM_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    pdfImage(pdf, 60).save(QString::fromStdString((dir / (name + ".png")).string()));
    std::filesystem::copy_file(pdf, dir / (name + ".pdf"), std::filesystem::copy_options::overwrite_existing);
}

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
