/*
 * The print dialog: four check boxes choose the reports, and the buttons print them, pick a
 * printer first or open the print setup. The choices are loaded from the INI file when the dialog
 * is built and stored when it closes or is destroyed. Printing itself is done by the callback
 * given to the constructor, called once for each chosen report. The index of a box ties together
 * its caption, its group and its place in PrintChoices, so the order must be the same wherever the
 * boxes are read or set.
 */
#include "reports/print_windows.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/paths.h"
#include "host/settings.h"
#include "print/printers.h"
#include "runtime/error.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zam::reports {
namespace {

constexpr const char* kNoPrinter =
    "There is a problem getting the printer information from the Windows System. Make sure the printer is set up "
    "correctly.";

QPushButton* button(QWidget* parent, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setToolTip(QString::fromUtf8(tip));
    b->setMinimumHeight(48);
    return b;
}

} // namespace

PrnOptFrm::PrnOptFrm(QWidget* parent, std::function<void(Report)> print) : QDialog(parent), print_(std::move(print)) {
    setWindowTitle(" Print");
    setObjectName("PrnOptFrm");
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel("Print Setup", this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    heading->setFont(f);
    outer->addWidget(heading);
    auto* frames = new QHBoxLayout;
    auto* multiple = new QGroupBox("Multiple Pages", this);
    auto* ml = new QVBoxLayout(multiple);
    auto* one = new QGroupBox("One Page", this);
    auto* ol = new QVBoxLayout(one);
    const char* captions[] = {"Audiograms", "Numeric Data", "Speech Audiograms", "General Audiometric Test"};
    for (int i = 0; i < 4; ++i) {
        // Boxes 0 to 2 belong to the multiple-page group and box 3 to the one-page group;
        // CrLbl1_Click relies on this split.
        CrLbl1[i] = new QCheckBox(captions[i], i < 3 ? static_cast<QWidget*>(multiple) : one);
        (i < 3 ? ml : ol)->addWidget(CrLbl1[i]);
        // clicked is sent for the user's action but not for setChecked, so loading the choices or
        // clearing other boxes does not call the handler again.
        connect(CrLbl1[i], &QCheckBox::clicked, this, [this, i] { CrLbl1_Click(i); });
    }
    ol->addStretch();
    frames->addWidget(multiple);
    frames->addWidget(one);
    outer->addLayout(frames);
    auto* buttons = new QHBoxLayout;
    SSCommand1 = button(this, "Custom Print Settings", "Configure the company logo and company header for the reports");
    SSCommand3 = button(this, "Print", "Start printing the selected documents");
    SSCommand4 = button(this, "Printer Selection", "Start printing the selected documents");
    for (QPushButton* b : {SSCommand1, SSCommand3, SSCommand4}) buttons->addWidget(b);
    outer->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1Panel1 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusBar1Panel1, 1);
    outer->addWidget(StatusBar1);
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(SSCommand3, &QPushButton::clicked, this, [this] { SSCommand3_Click(); });
    connect(SSCommand4, &QPushButton::clicked, this, [this] { SSCommand4_Click(); });
    // Form_Load.
    helpContext = 50;
    // Must follow the loop that creates the boxes, as it sets their state.
    readPrintFormDefs();
}

PrnOptFrm::~PrnOptFrm() {
    // Closing with the main window stores the choice as a close does.
    if (!stored_) writePrintFormDefs();
}

void PrnOptFrm::readPrintFormDefs() {
    const PrintChoices c = readPrintChoices(host::iniFilePath);
    // Same order as the captions in the constructor.
    const bool values[] = {c.audiograms, c.numericData, c.speechAudiograms, c.generalOnePage};
    for (int i = 0; i < 4; ++i) CrLbl1[i]->setChecked(values[i]);
}

void PrnOptFrm::writePrintFormDefs() {
    const PrintChoices c{CrLbl1[0]->isChecked(), CrLbl1[1]->isChecked(), CrLbl1[2]->isChecked(),
                         CrLbl1[3]->isChecked()};
    // A failed write is only reported; the caller gets no result and carries on with closing.
    if (!writePrintChoices(host::iniFilePath, c)) host::reportFailedSettingsWrite("writePrintFormDefs_ERR: ");
}

void PrnOptFrm::CrLbl1_Click(int index) {
    // Unchecking a box leaves the others alone, so all four can be off, and then nothing is
    // printed.
    if (!CrLbl1[index]->isChecked()) return;
    if (index == 3) {
        // The one-page report and the multiple-page reports exclude each other: checking one side
        // clears the other, while boxes 0 to 2 can be combined freely.
        for (int i = 0; i < 3; ++i) CrLbl1[i]->setChecked(false);
    } else {
        CrLbl1[3]->setChecked(false);
    }
}

void PrnOptFrm::PrintSelectedReports() {
    host::PushBusyPointer();
    if (print::installedPrinterCount() <= 0) {
        ui::msgBox(kNoPrinter, ui::mb::OKOnly, host::kApplicationTitle);
    } else {
        const PrintChoices c{CrLbl1[0]->isChecked(), CrLbl1[1]->isChecked(), CrLbl1[2]->isChecked(),
                             CrLbl1[3]->isChecked()};
        // Lives until the loop is done, so one run spans all the chosen reports.
        const print::PrintRun run;
        for (Report r : reportsToPrint(c)) print_(r);
    }
    // One pop for the one push.
    host::PopPointer();
}

void PrnOptFrm::ClosePrintOptions() { close(); }

void PrnOptFrm::PrintAndClose() {
    // Printing comes first, since it reads the check boxes and closing schedules the dialog's
    // deletion.
    PrintSelectedReports();
    ClosePrintOptions();
}

void PrnOptFrm::ChoosePrinterAndPrint() {
    const print::DialogResult r = print::printerDialog().choose("Print");
    // Cancelling leaves the dialog open with nothing printed. So does a failure, after its
    // message.
    if (r == print::DialogResult::Cancelled) return;
    if (r == print::DialogResult::Failed) {
        // Built only for its number and description in the message; it is not thrown.
        const runtime::Error e(runtime::err::PrinterError, "Printer error");
        ui::msgBox("Error No: " + std::to_string(e.number()) + ". " + e.description(), ui::mb::OKOnly,
                   host::kApplicationTitle);
        return;
    }
    PrintAndClose();
}

void PrnOptFrm::OpenPrintSetup() { GetPrintSetup(this, 0); }

void PrnOptFrm::closeEvent(QCloseEvent* event) {
    writePrintFormDefs();
    // Keeps the destructor from writing the choices a second time.
    stored_ = true;
    // Because the dialog deletes itself after closing, it has to be created with new, and a
    // pointer to it must not be used afterwards.
    event->accept();
    // Destroyed once the handlers that closed it have returned.
    deleteLater();
}

void PrnOptFrm::keyPressEvent(QKeyEvent* event) {
    // Only a plain F1 opens the help. Other keys go to QDialog, which handles Enter and Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        host::openHelpGENERAL(static_cast<intptr_t>(winId()), host::helpFilePath, 0, helpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zam::reports
