#pragma once
#include <QPageLayout>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;

// The printers of the system as the module sees them. A document is drawn only once it is
// complete: `beginDocument` gives the device, `endDocument` delivers it, `discardDocument`
// leaves nothing behind. UI thread only.
namespace zam::print {

// What the opening of a document gave.
enum class Start { Ready, Cancelled, Failed };

class Printer {
public:
    virtual ~Printer() = default;
    virtual std::string name() const = 0;
    // The paper by the platform's code (1 letter, 9 A4); false when refused, the printer then
    // keeping its own paper.
    virtual bool setPaperCode(int16_t code) = 0;
    virtual void setLandscape(bool landscape) = 0;
    virtual bool landscape() const = 0;
    // The page as the paper and orientation have it (points), with the printable area.
    virtual QPageLayout pageLayout() const = 0;
    // The device whose font metrics the page measures with (before and while drawing).
    virtual QPaintDevice& metricsDevice() = 0;
    // Opens a document; `proposedName` is the file name offered where the output is a file.
    virtual Start beginDocument(const std::string& proposedName) = 0;
    // The device of the open document.
    virtual QPagedPaintDevice& device() = 0;
    // Delivers the open document; false when that failed (nothing is left behind then).
    virtual bool endDocument() = 0;
    // Drops the open document without output.
    virtual void discardDocument() = 0;
};

// The printers installed: the print system's and the PDF file output beside them, unless a
// test installed others.
std::vector<std::shared_ptr<Printer>> installedPrinters();
int32_t installedPrinterCount();
// The module's current printer (at start the desktop's default, else the first installed);
// none when nothing is installed.
std::shared_ptr<Printer> currentPrinter();
void setCurrentPrinter(std::shared_ptr<Printer> printer);
// Replaces the installed printers (tests); the first becomes the current one. An empty list
// stands for a platform without any output.
void installPrinters(std::vector<std::shared_ptr<Printer>> printers);
// Back to the system's printers.
void restoreSystemPrinters();

// One print of several documents (the chosen reports): while one lasts, the PDF file output
// asks for the first document's file name only and writes the others beside it under their
// proposed names, each asking first whether to replace a file already there (No, the default,
// prints that document nothing).
class PrintRun {
public:
    PrintRun();
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;
    // The print in progress (0: none).
    static int current();
};

// The PDF file output the module lists beside the print system's printers.
std::shared_ptr<Printer> makePdfFilePrinter();

// The printer dialog: a chosen printer becomes the current one.
enum class DialogResult { Chosen, Cancelled, Failed };
class PrinterDialog {
public:
    virtual ~PrinterDialog() = default;
    virtual DialogResult choose(const std::string& title) = 0;
};
PrinterDialog& printerDialog();
// Installs a dialog (nullptr: the Qt one); returns the one it replaces.
std::shared_ptr<PrinterDialog> setPrinterDialog(std::shared_ptr<PrinterDialog> dialog);

// A dialog that answers from a script: each call takes the next answer (Chosen picks the
// installed printer at `index`); with nothing left it cancels.
class ScriptedPrinterDialog : public PrinterDialog {
public:
    struct Answer {
        DialogResult result = DialogResult::Cancelled;
        int index = 0;
    };
    std::vector<Answer> answers;
    std::vector<std::string> titles;
    DialogResult choose(const std::string& title) override;
};

// Writes each document to its own PDF file in `folder`: "document-001.pdf" and on, each written
// under a temporary name and renamed at its end. Its own paper is `ownPaper`, kept for codes
// that it refuses (any but 1 and 9).
class TestPrinter : public Printer {
public:
    explicit TestPrinter(std::string folder, QPageSize ownPaper = QPageSize(QPageSize::Letter),
                         std::string name = "Test PDF Printer");
    ~TestPrinter() override;

    // The end of the next document fails (once).
    bool failNextEnd = false;
    // The files written, in order.
    const std::vector<std::string>& written() const { return written_; }
    std::string pathOf(int documentNumber) const;

    std::string name() const override { return name_; }
    bool setPaperCode(int16_t code) override;
    void setLandscape(bool landscape) override;
    bool landscape() const override;
    QPageLayout pageLayout() const override;
    QPaintDevice& metricsDevice() override;
    Start beginDocument(const std::string& proposedName) override;
    QPagedPaintDevice& device() override;
    bool endDocument() override;
    void discardDocument() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string folder_;
    std::string name_;
    std::vector<std::string> written_;
};

// The paper of a code that printers here take: Letter (1) and A4 (9); none for any other.
std::optional<QPageSize> paperOfCode(int16_t code);

} // namespace zam::print
