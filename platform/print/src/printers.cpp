/*
 * Holds the process-wide list of printers with its current choice, and the dialog that changes
 * that choice. The list is filled on first use from Qt's printers plus a PDF file output, unless a
 * caller has installed a list of its own. A document goes through beginDocument, drawing on
 * device(), then endDocument or discardDocument. The PDF output also compares the number of the
 * running PrintRun with the one it last asked in, to decide whether a document needs the file
 * dialog.
 */
#include "pdf_output.h"
#include "print/printers.h"
#include "runtime/app_path.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinterInfo>

#include <filesystem>

namespace zam::print {
namespace {

constexpr const char* kDialogTitle = "Print to File";

void setCodePaper(QPrinter& p, const QPageSize& paper) { p.setPageSize(paper); }

// A printer of the print system, drawn on directly once the record is complete.
class SystemPrinter : public Printer {
public:
    explicit SystemPrinter(const QPrinterInfo& info) : printer_(info, QPrinter::HighResolution) {}
    std::string name() const override { return printer_.printerName().toStdString(); }
    bool setPaperCode(int16_t code) override {
        const auto paper = paperOfCode(code);
        if (!paper) return false;
        return printer_.setPageSize(*paper);
    }
    void setLandscape(bool l) override {
        printer_.setPageOrientation(l ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    bool landscape() const override { return printer_.pageLayout().orientation() == QPageLayout::Landscape; }
    QPageLayout pageLayout() const override { return printer_.pageLayout(); }
    QPaintDevice& metricsDevice() override { return printer_; }
    // Only names the job: Qt starts it when a QPainter begins on device(), so the name has to be
    // set before that.
    Start beginDocument(const std::string& name) override {
        printer_.setDocName(QString::fromStdString(name));
        return Start::Ready;
    }
    QPagedPaintDevice& device() override { return printer_; }
    // Ending the QPainter finishes the job, so this only reports whether Qt has put the printer
    // into its error state.
    bool endDocument() override { return printer_.printerState() != QPrinter::Error; }
    void discardDocument() override {}

private:
    QPrinter printer_;
};

// What the file dialog asks before it replaces a file, asked too before a document of a print is
// written beside the first over a file that is there: true once the user said Yes (No is the
// default).
bool replaceAllowed(const std::filesystem::path& path) {
    return ui::msgBox(path.filename().string() + " already exists.\nDo you want to replace it?",
                      ui::mb::YesNo + ui::mb::Exclamation + ui::mb::DefaultButton2, kDialogTitle) == ui::mb::Yes;
}

// The PDF file output, listed beside the print system's printers: a document asks for its file
// name with the file dialog, but within one print only the first; the others go beside it
// under their proposed names, asking before they replace a file.
class PdfFilePrinter : public Printer {
public:
    // A fixed path spares the first document the file dialog; with an empty one the dialog is
    // asked. The paper is Letter until a known code is set.
    explicit PdfFilePrinter(std::string fixedPath = {}) : fixedPath_(std::move(fixedPath)) {
        out_.printer().setPageSize(QPageSize(QPageSize::Letter));
    }
    std::string name() const override { return "Print to File (PDF)"; }
    bool setPaperCode(int16_t code) override {
        const auto paper = paperOfCode(code);
        if (!paper) return false;
        setCodePaper(out_.printer(), *paper);
        return true;
    }
    void setLandscape(bool l) override {
        out_.printer().setPageOrientation(l ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    bool landscape() const override { return out_.printer().pageLayout().orientation() == QPageLayout::Landscape; }
    QPageLayout pageLayout() const override { return out_.printer().pageLayout(); }
    QPaintDevice& metricsDevice() override { return out_.printer(); }
    Start beginDocument(const std::string& proposedName) override {
        std::string path = fixedPath_;
        // The fixed path serves one document, so a second one cannot be written over the first
        // unasked.
        fixedPath_.clear();
        // The test against 0 matters outside a print: a dialog answered there stores 0 in askedIn_
        // and fills folder_, so the next document would otherwise match and skip its own dialog.
        if (path.empty() && PrintRun::current() != 0 && PrintRun::current() == askedIn_ && !folder_.empty()) {
            path = (std::filesystem::path(folder_) / proposedName).string();
            // Asked before anything is drawn: the file is replaced only by the rename at the end.
            std::error_code ec;
            // symlink_status does not follow links, so a link to nowhere counts as a file that is
            // there and is asked about too. A refusal leaves askedIn_ and folder_ alone, and the
            // next document still goes beside the first.
            if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !replaceAllowed(path))
                return Start::Cancelled;
        }
        if (path.empty()) {
            ui::FileDialogRequest r;
            r.title = kDialogTitle;
            r.filters = {"PDF Files (*.pdf)"};
            r.folder = runtime::appPath().string();
            r.proposedName = (runtime::appPath() / proposedName).string();
            const ui::FileDialogAnswer a = ui::fileDialog().save(r);
            if (a.result == ui::FileDialogAnswer::Result::Cancelled) return Start::Cancelled;
            if (a.result == ui::FileDialogAnswer::Result::Failed || a.path.empty()) return Start::Failed;
            path = a.path;
            // Reached only with a chosen path, so after a cancel the next document of the print
            // asks again. Example: in run 3 the user picks /out/a.pdf, folder_ becomes /out, and a
            // second document proposed as b.pdf goes to /out/b.pdf.
            askedIn_ = PrintRun::current();
            folder_ = std::filesystem::path(path).parent_path().string();
        }
        if (!out_.open(path)) return Start::Failed;
        open_ = true;
        return Start::Ready;
    }
    QPagedPaintDevice& device() override { return out_.printer(); }
    bool endDocument() override {
        // Cleared whatever close() returns, so a discardDocument() that follows does not drop an
        // output already ended.
        open_ = false;
        return out_.close();
    }
    void discardDocument() override {
        if (open_) out_.drop();
        open_ = false;
    }

private:
    detail::PdfFileOutput out_;
    std::string fixedPath_;
    bool open_ = false;
    int askedIn_ = 0;
    std::string folder_;
};

int& runNow() {
    static int run = 0;
    return run;
}
int& runDepth() {
    static int depth = 0;
    return depth;
}
int& runCount() {
    // Only grows, so a printer that outlives a print does not take a later run for the one it
    // asked in.
    static int count = 0;
    return count;
}

// `current` may be null, and it need not be in `printers`: setCurrentPrinter accepts a printer
// from elsewhere.
struct Registry {
    bool custom = false;
    std::vector<std::shared_ptr<Printer>> printers;
    std::shared_ptr<Printer> current;
    bool loaded = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

void loadSystem(Registry& r) {
    if (r.custom || r.loaded) return;
    r.loaded = true;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        auto p = std::make_shared<SystemPrinter>(info);
        r.printers.push_back(p);
        if (!r.current && info.printerName() == defaultName) r.current = p;
    }
    // Added last and unconditionally, so the list has a front even without system printers; the
    // PDF output then becomes current.
    r.printers.push_back(std::make_shared<PdfFilePrinter>());
    if (!r.current) r.current = r.printers.front();
}

class QtPrinterDialog : public PrinterDialog {
public:
    DialogResult choose(const std::string& title) override {
        // QPrintDialog is a widget and needs a QApplication; the cast gives null for a plain
        // QGuiApplication as well as for none.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return DialogResult::Failed;
        QPrinter chosen(QPrinter::HighResolution);
        if (auto current = currentPrinter()) chosen.setPrinterName(QString::fromStdString(current->name()));
        QPrintDialog dialog(&chosen, QApplication::activeWindow());
        dialog.setWindowTitle(QString::fromStdString(title));
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() != QDialog::Accepted) return DialogResult::Cancelled;
        if (chosen.outputFormat() == QPrinter::PdfFormat) {
            // The print dialog has already taken a file name, which goes along as the fixed path.
            // This printer becomes current without joining the installed list.
            setCurrentPrinter(std::make_shared<PdfFilePrinter>(chosen.outputFileName().toStdString()));
            return DialogResult::Chosen;
        }
        for (const auto& p : installedPrinters())
            if (p->name() == chosen.printerName().toStdString()) {
                setCurrentPrinter(p);
                return DialogResult::Chosen;
            }
        return DialogResult::Failed;
    }
};

std::shared_ptr<PrinterDialog>& installedDialog() {
    static std::shared_ptr<PrinterDialog> d;
    return d;
}

} // namespace

PrintRun::PrintRun() {
    // Only the outermost run takes a number. Example: the first run gets 1, one nested in it keeps
    // 1, current() is 0 once both have ended, and the next run gets 2.
    if (runDepth()++ == 0) runNow() = ++runCount();
}
PrintRun::~PrintRun() {
    if (--runDepth() == 0) runNow() = 0;
}
int PrintRun::current() { return runNow(); }

std::shared_ptr<Printer> makePdfFilePrinter() { return std::make_shared<PdfFilePrinter>(); }

std::vector<std::shared_ptr<Printer>> installedPrinters() {
    loadSystem(registry());
    return registry().printers;
}

int32_t installedPrinterCount() { return static_cast<int32_t>(installedPrinters().size()); }

std::shared_ptr<Printer> currentPrinter() {
    loadSystem(registry());
    return registry().current;
}

void setCurrentPrinter(std::shared_ptr<Printer> printer) {
    // Loading first lets a null choice stand; a first load after it would put the default printer
    // in its place.
    loadSystem(registry());
    registry().current = std::move(printer);
}

void installPrinters(std::vector<std::shared_ptr<Printer>> printers) {
    Registry& r = registry();
    r.custom = true;
    r.printers = std::move(printers);
    r.current = r.printers.empty() ? nullptr : r.printers.front();
}

// Clears `custom` and `loaded` together, so the next access lists the system's printers afresh and
// the earlier choice is gone.
void restoreSystemPrinters() { registry() = Registry{}; }

DialogResult ScriptedPrinterDialog::choose(const std::string& title) {
    titles.push_back(title);
    if (answers.empty()) return DialogResult::Cancelled;
    const Answer a = answers.front();
    answers.erase(answers.begin());
    if (a.result == DialogResult::Chosen) {
        const auto list = installedPrinters();
        // The index counts in the list as it is now: with two printers 1 picks the second, while 2
        // or -1 fails and leaves the current printer unchanged.
        if (a.index < 0 || a.index >= static_cast<int>(list.size())) return DialogResult::Failed;
        setCurrentPrinter(list[a.index]);
    }
    return a.result;
}

// The reference is to the installed dialog, so don't keep it across setPrinterDialog, which may
// release that dialog.
PrinterDialog& printerDialog() {
    static QtPrinterDialog qt;
    return installedDialog() ? *installedDialog() : qt;
}

// A null dialog brings back the Qt one. The caller gets the previous value, possibly null, and can
// pass it in again to restore it.
std::shared_ptr<PrinterDialog> setPrinterDialog(std::shared_ptr<PrinterDialog> dialog) {
    auto old = installedDialog();
    installedDialog() = std::move(dialog);
    return old;
}

} // namespace zam::print
