// The test printer's numbered files and the printer list the module chooses from.
#include "print/printers.h"
#include "testing/temp_dir.h"
#include "ui/file_dialog.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

namespace zam::print {
namespace {

bool printOne(Printer& p) {
    if (p.beginDocument("doc") != Start::Ready) return false;
    QPainter painter(&p.device());
    painter.drawText(100, 100, "x");
    painter.end();
    return p.endDocument();
}

TEST(TestPrinter, NumberedFilesOnlyForDeliveredDocuments) {
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    testing::TempDir dir;
    TestPrinter p(dir.path().string());
    ASSERT_TRUE(printOne(p));
    p.failNextEnd = true;
    EXPECT_FALSE(printOne(p));
    ASSERT_EQ(p.beginDocument("dropped"), Start::Ready);
    p.discardDocument();
    ASSERT_TRUE(printOne(p));
    EXPECT_EQ(p.written(), (std::vector<std::string>{p.pathOf(1), p.pathOf(2)}));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".pdf");
    }
    EXPECT_EQ(files, 2u);
    EXPECT_FALSE(p.setPaperCode(5));
    EXPECT_TRUE(p.setPaperCode(9));
    EXPECT_EQ(TestPrinter((dir / "none").string()).beginDocument("x"), Start::Failed);

    // The installed list: the dialog's choice becomes current; an empty list has none.
    auto other = std::make_shared<TestPrinter>(dir.path().string(), QPageSize(QPageSize::A4), "Other");
    installPrinters({std::make_shared<TestPrinter>(dir.path().string()), other});
    EXPECT_EQ(installedPrinterCount(), 2);
    auto dialog = std::make_shared<ScriptedPrinterDialog>();
    dialog->answers = {{DialogResult::Chosen, 1}, {DialogResult::Cancelled, 0}};
    auto old = setPrinterDialog(dialog);
    EXPECT_EQ(printerDialog().choose("Select Printer"), DialogResult::Chosen);
    EXPECT_EQ(currentPrinter(), other);
    EXPECT_EQ(printerDialog().choose("Select Printer"), DialogResult::Cancelled);
    EXPECT_EQ(currentPrinter(), other);
    setPrinterDialog(old);
    installPrinters({});
    EXPECT_EQ(installedPrinterCount(), 0);
    EXPECT_EQ(currentPrinter(), nullptr);
    restoreSystemPrinters();

    // The PDF file output: within one print only the first document asks for its file name,
    // the others go beside it; outside a print each asks; a cancel prints nothing.
    auto dialogFiles = std::make_shared<ui::ScriptedFileDialog>();
    auto oldFiles = ui::setFileDialog(dialogFiles);
    auto pdf = makePdfFilePrinter();
    dialogFiles->answers = {{ui::FileDialogAnswer::Result::Chosen, (dir / "first.pdf").string()}};
    {
        const PrintRun run;
        ASSERT_EQ(pdf->beginDocument("1001 Audiograms.pdf"), Start::Ready);
        QPainter a(&pdf->device());
        a.drawText(100, 100, "a");
        a.end();
        ASSERT_TRUE(pdf->endDocument());
        ASSERT_EQ(pdf->beginDocument("1001 Numeric Data.pdf"), Start::Ready);
        QPainter b(&pdf->device());
        b.drawText(100, 100, "b");
        b.end();
        ASSERT_TRUE(pdf->endDocument());
    }
    EXPECT_EQ(dialogFiles->requests.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "first.pdf"));
    EXPECT_TRUE(std::filesystem::exists(dir / "1001 Numeric Data.pdf"));
    EXPECT_EQ(pdf->beginDocument("1001 Speech Audiograms.pdf"), Start::Cancelled);
    EXPECT_EQ(dialogFiles->requests.size(), 2u);
    EXPECT_EQ(std::filesystem::path(dialogFiles->requests[1].proposedName).filename(), "1001 Speech Audiograms.pdf");
    ui::setFileDialog(oldFiles);
}

} // namespace
} // namespace zam::print
