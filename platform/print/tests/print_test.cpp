// The test printer's numbered files and the printer list the module chooses from.
#include "print/printers.h"
#include "testing/temp_dir.h"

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
}

} // namespace
} // namespace zam::print
