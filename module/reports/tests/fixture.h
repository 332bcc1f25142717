#pragma once
#include "print/printers.h"
#include "reports/report_page.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

// What the report tests share: a test printer in a fresh folder, the scripted message box,
// and poppler's readings of the PDF files the printer writes.
namespace zam::reports::test {

struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the page's top-left corner
};

// Page size in points and page count, from pdfinfo.
struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;
};
PdfInfo pdfInfo(const std::string& path);
std::vector<PdfWord> pdfWords(const std::string& path);
std::string pdfText(const std::string& path);
// The page rendered at `dpi`.
QImage pdfImage(const std::string& path, int dpi);
// The pictures the PDF file holds (pdfimages), their masks left out: their pixel sizes.
std::vector<QSize> pdfPictures(const std::string& path);
// The record as a raster printer prints it at 300 pixels per inch: every operation in its
// order on white, each AND-combined picture ANDed with the pixels under it. The whole sheet,
// on `page`'s paper and scale.
QImage rasterPage(const ReportPage& page, const std::vector<PageOperation>& record);
// Keeps a page's rendering as <build>/screenshots/<name>.png when ZAM_SCREENSHOTS is set.
void keepScreenshot(const std::string& pdf, const std::string& name);

// The words of a recorded page, with their places in points on the paper.
std::vector<const PageOperation*> textsOf(const ReportPage& page, const std::string& text);

class PrinterFixture {
public:
    explicit PrinterFixture(QPageSize ownPaper = QPageSize(QPageSize::Letter));
    ~PrinterFixture();
    testing::TempDir dir;
    std::shared_ptr<print::TestPrinter> printer;
    ui::ScriptedUi ui;
    std::vector<std::string> messages() const;
};

// The printable area's top-left corner on the paper, in points (the printer's margins).
QPointF printableOrigin(const ReportPage& page);

} // namespace zam::reports::test
