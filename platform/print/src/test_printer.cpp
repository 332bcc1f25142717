/*
 * Maps paper codes to page sizes and implements a printer that writes its documents as numbered
 * PDF files into one folder. beginDocument opens the next number, but the count advances only when
 * endDocument succeeds, so a failed or discarded document leaves no gap in the numbering. The open
 * flag tells the destructor and discardDocument whether there is an unfinished output to drop.
 */
#include "pdf_output.h"
#include "print/printers.h"

#include <QPageLayout>

#include <cstdio>
#include <filesystem>

namespace zam::print {

std::optional<QPageSize> paperOfCode(int16_t code) {
    if (code == 1) return QPageSize(QPageSize::Letter);
    if (code == 9) return QPageSize(QPageSize::A4);
    return std::nullopt;
}

struct TestPrinter::Impl {
    detail::PdfFileOutput out;
    int documents = 0;
    bool open = false;
};

TestPrinter::TestPrinter(std::string folder, QPageSize ownPaper, std::string name)
    : impl_(std::make_unique<Impl>()), folder_(std::move(folder)), name_(std::move(name)) {
    impl_->out.printer().setPageSize(ownPaper);
    impl_->out.printer().setPageOrientation(QPageLayout::Portrait);
}

TestPrinter::~TestPrinter() {
    if (impl_->open) impl_->out.drop();
}

std::string TestPrinter::pathOf(int n) const {
    char name[32];
    // Pads to three digits: 7 gives document-007.pdf, and 1000 simply grows to four.
    std::snprintf(name, sizeof name, "document-%03d.pdf", n);
    return (std::filesystem::path(folder_) / name).string();
}

bool TestPrinter::setPaperCode(int16_t code) {
    const auto paper = paperOfCode(code);
    if (!paper) return false;
    impl_->out.printer().setPageSize(*paper);
    return true;
}

void TestPrinter::setLandscape(bool l) {
    impl_->out.printer().setPageOrientation(l ? QPageLayout::Landscape : QPageLayout::Portrait);
}
bool TestPrinter::landscape() const {
    return impl_->out.printer().pageLayout().orientation() == QPageLayout::Landscape;
}
QPageLayout TestPrinter::pageLayout() const { return impl_->out.printer().pageLayout(); }
QPaintDevice& TestPrinter::metricsDevice() { return impl_->out.printer(); }
QPagedPaintDevice& TestPrinter::device() { return impl_->out.printer(); }

Start TestPrinter::beginDocument(const std::string&) {
    if (!impl_->out.open(pathOf(impl_->documents + 1))) return Start::Failed;
    impl_->open = true;
    return Start::Ready;
}

bool TestPrinter::endDocument() {
    impl_->open = false;
    // Fails one document only: the flag resets itself and the output is dropped, so the next
    // document reuses the number.
    if (failNextEnd) {
        failNextEnd = false;
        impl_->out.drop();
        return false;
    }
    if (!impl_->out.close()) return false;
    ++impl_->documents;
    // Recorded only after a successful close, so written() lists delivered files in order.
    written_.push_back(impl_->out.target().string());
    return true;
}

void TestPrinter::discardDocument() {
    if (impl_->open) impl_->out.drop();
    impl_->open = false;
}

} // namespace zam::print
