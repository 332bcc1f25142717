/*
 * Shows the print settings dialog and connects its widgets to HeaderSettingsModel. A user action
 * first updates the model, which may refuse or adjust it, and showModel() then copies the result
 * back to the widgets. Picture previews are kept up separately, by the code that loads or clears a
 * logo. GetPrintSetup is the way in: it builds the dialog, calls Form_Load to fill it, picks a tab
 * and runs it modally. Closing asks about unsaved changes and can be stopped by a failed save.
 */
#include "reports/print_windows.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "print/printers.h"
#include "runtime/error.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace zam::reports {
namespace {

// The hook lives in a function so that it is constructed on first use, whatever the start-up order
// of other globals. It is returned by reference because the setter assigns through it.
std::function<void()>& refreshHook() {
    static std::function<void()> hook;
    return hook;
}

// A preview that answers a click.
class ClickLabel : public QLabel {
public:
    std::function<void()> onClick;
    using QLabel::QLabel;

protected:
    // QLabel has no click signal, so the press is passed to a plain callback. Any mouse button
    // counts.
    void mousePressEvent(QMouseEvent*) override {
        if (onClick) onClick();
    }
};

} // namespace

void setReportSettingsRefresh(std::function<void()> refresh) { refreshHook() = std::move(refresh); }

// Builds the widgets with no settings in them; Form_Load has to follow before the dialog is shown.
// The connections use clicked and textEdited, which Qt sends for user actions but not for
// setChecked or setText, so showModel() can update widgets without setting off the handlers.
HeaderFrm::HeaderFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(" Custom Print Settings");
    setObjectName("HeaderFrm");
    model.askOkCancel = [](const std::string& text) {
        return ui::msgBox(text, ui::mb::OKCancel, host::kApplicationTitle) == ui::mb::OK;
    };
    model.tell = [](const std::string& text) { ui::msgBox(text, ui::mb::OKOnly, host::moduleTitle); };
    // The hook is looked up at the time of the call, so one installed after this dialog was built
    // is still used.
    model.refreshMainWindow = [] {
        if (refreshHook()) refreshHook()();
    };
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel("Custom Print Settings", this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    heading->setFont(hf);
    outer->addWidget(heading);
    SSTab1 = new QTabWidget(this);
    outer->addWidget(SSTab1);

    // Created without a parent; addTab hands the page to the tab widget, which then owns it.
    auto* logoTab = new QWidget;
    auto* logoLayout = new QVBoxLayout(logoTab);
    auto* logoFrame = new QGroupBox("Logo to appear on printed reports", logoTab);
    auto* grid = new QGridLayout(logoFrame);
    const char* sizes[] = {"Short", "Medium", "Long"};
    for (int i = 0; i < 3; ++i) {
        selPic[i] = new QRadioButton(sizes[i], logoFrame);
        auto* preview = new ClickLabel(logoFrame);
        preview->setToolTip("Click Here to load a picture");
        preview->setFixedSize(i == 0 ? 120 : i == 1 ? 240 : 360, 56);
        preview->setFrameShape(QFrame::Box);
        preview->setScaledContents(true);
        // The slot number is captured by value, since i is gone by the time of the click.
        preview->onClick = [this, i] { loadLogoPicture(i); };
        Pic1[i] = preview;
        RepLogo[i] = new QLineEdit(logoFrame);
        RepLogo[i]->setReadOnly(true);
        SSCommand3[i] = new QPushButton("...", logoFrame);
        // Each slot takes two grid rows, 2i for the option and preview and 2i + 1 for the path and
        // buttons. The long logo, i = 2, uses rows 4 and 5.
        grid->addWidget(selPic[i], i * 2, 0);
        grid->addWidget(Pic1[i], i * 2, 1, 1, 3);
        grid->addWidget(RepLogo[i], i * 2 + 1, 1);
        grid->addWidget(SSCommand3[i], i * 2 + 1, 2);
        connect(selPic[i], &QRadioButton::clicked, this, [this, i] {
            model.selPic_Click(i);
            showModel();
        });
        connect(SSCommand3[i], &QPushButton::clicked, this, [this, i] {
            loadLogoPicture(i);
            model.setChanged();
        });
    }
    btnClearSmall = new QPushButton("Clear", logoFrame);
    btnClearMedium = new QPushButton("Clear", logoFrame);
    btnClearLong = new QPushButton("Clear", logoFrame);
    QPushButton* clears[] = {btnClearSmall, btnClearMedium, btnClearLong};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(clears[i], i * 2 + 1, 3);
        connect(clears[i], &QPushButton::clicked, this, [this, i] {
            // removePicture() acts on the current slot, so it must be set first. The slot also
            // stays current for the Ctrl+A and Ctrl+R keys.
            model.currentLogoSlot = i;
            removePicture();
        });
    }
    logoLayout->addWidget(logoFrame);
    Check2 = new QCheckBox("Enable Logo", logoTab);
    logoLayout->addWidget(Check2);
    connect(Check2, &QCheckBox::clicked, this, [this] {
        model.Check2 = Check2->isChecked();
        model.Check2_Click();
        showModel();
    });
    SSTab1->addTab(logoTab, "Report Logo (Disabled)");

    auto* headerTab = new QWidget;
    auto* headerLayout = new QVBoxLayout(headerTab);
    auto* headerFrame = new QGroupBox("Report Header", headerTab);
    auto* hl = new QGridLayout(headerFrame);
    for (int i = 0; i < 5; ++i) {
        hl->addWidget(new QLabel(QString("Line %1").arg(i + 1), headerFrame), i, 0);
        RepLine[i] = new QLineEdit(headerFrame);
        hl->addWidget(RepLine[i], i, 1);
        // Typing updates the model directly and needs no showModel(), as the field already shows
        // the text.
        connect(RepLine[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            model.RepLine[i] = t.toStdString();
            model.setChanged();
        });
    }
    headerLayout->addWidget(headerFrame);
    Check1 = new QCheckBox("Enable Header", headerTab);
    headerLayout->addWidget(Check1);
    connect(Check1, &QCheckBox::clicked, this, [this] {
        // The model may refuse the header because of a long logo and clear its own flag;
        // showModel() then unticks the box again.
        model.Check1 = Check1->isChecked();
        model.Check1_Click();
        showModel();
    });
    SSTab1->addTab(headerTab, "Report Header (Disabled)");

    auto* generalTab = new QWidget;
    auto* gl = new QVBoxLayout(generalTab);
    SSCommand1 = new QPushButton("Select Printer", generalTab);
    gl->addWidget(SSCommand1);
    connect(SSCommand1, &QPushButton::clicked, this, [this] { selectPrinter(); });
    // Radio buttons with the same parent exclude each other, so paper size and symbols need
    // separate group boxes to be chosen independently.
    auto* paper = new QGroupBox("Printer Paper Size", generalTab);
    auto* pl = new QVBoxLayout(paper);
    SSOption1[0] = new QRadioButton("USA  (8.5 X 11 in)", paper);
    SSOption1[1] = new QRadioButton("European  (A4)", paper);
    auto* symbols = new QGroupBox("Audiometric Symbols", generalTab);
    auto* sl = new QVBoxLayout(symbols);
    SSOption2[0] = new QRadioButton("USA", symbols);
    SSOption2[1] = new QRadioButton("UK", symbols);
    for (int i = 0; i < 2; ++i) {
        pl->addWidget(SSOption1[i]);
        sl->addWidget(SSOption2[i]);
        connect(SSOption1[i], &QRadioButton::clicked, this, [this, i] {
            model.SSOption1_Click(i);
            showModel();
        });
        connect(SSOption2[i], &QRadioButton::clicked, this, [this, i] {
            model.SSOption2_Click(i);
            showModel();
        });
    }
    gl->addWidget(paper);
    gl->addWidget(symbols);
    gl->addStretch();
    SSTab1->addTab(generalTab, "     General      ");
}

void HeaderFrm::showPreview(int slot, const std::string& path) {
    QImage image;
    if (!path.empty()) {
        QImageReader reader(QString::fromStdString(host::findPathIgnoringCase(path)));
        // Set before reading, so that the picture is decoded at the size of the preview and not
        // kept in full. Its proportions are not preserved.
        reader.setScaledSize(QSize(Pic1[slot]->width(), Pic1[slot]->height()));
        image = reader.read();
    }
    // An empty path or an unreadable picture clears the preview without an error message.
    Pic1[slot]->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void HeaderFrm::showModel() {
    showing_ = true;
    for (int i = 0; i < 3; ++i) {
        RepLogo[i]->setText(QString::fromStdString(model.RepLogo[i]));
        selPic[i]->setChecked(model.selPic[i]);
    }
    for (int i = 0; i < 5; ++i)
        if (RepLine[i]->text().toStdString() != model.RepLine[i]) RepLine[i]->setText(QString::fromStdString(model.RepLine[i]));
    Check1->setChecked(model.Check1);
    Check2->setChecked(model.Check2);
    // Checking one option is enough, because its neighbour in the group is unchecked by Qt.
    SSOption1[model.paperOption]->setChecked(true);
    SSOption2[model.symbolOption]->setChecked(true);
    for (int t = 0; t < 3; ++t) SSTab1->setTabText(t, QString::fromStdString(model.tabCaption(t)));
    showing_ = false;
}

void HeaderFrm::Form_Load() {
    try {
        model.load();
        showModel();
        // showModel() doesn't touch the previews, so they are loaded here once the paths are
        // known.
        for (int i = 0; i < 3; ++i) showPreview(i, model.RepLogo[i]);
        SSTab1->setCurrentIndex(0);
    } catch (...) {
        host::showErrorMessage("Form_Load_Error: ", false);
    }
}

bool HeaderFrm::saveSettings() { return model.saveSettings(); }

// Clears the path in the model and the preview of the current slot; the picture file itself is not
// touched.
void HeaderFrm::removePicture() {
    try {
        model.removePicture();
        Pic1[model.currentLogoSlot]->setPixmap(QPixmap());
        showModel();
    } catch (...) {
        host::showErrorMessage("removePicture_ERR: ", false);
    }
}

void HeaderFrm::loadLogoPicture(int slot) {
    host::SuppressControlEvents quiet;
    // Asked before anything changes, so a user who wants to keep the header gets the old selection
    // back untouched.
    if (!model.checkLongLogo(slot)) return;
    model.selPic = {};
    model.selPic[slot] = true;
    showModel();
    ui::FileDialogRequest r;
    r.title = "Select Logo File";
    r.filters = {"All Files (*.*)", "Jpeg Files (*.jpg *.jpeg)", "Bitmap Files (*.bmp)", "Gif Files (*.gif)",
                 "Icon Files (*.ico)"};
    r.selectedFilter = 1;
    r.folder = (std::filesystem::path(host::programFolder()) / "UserPictures").string();
    const ui::FileDialogAnswer a = ui::fileDialog().open(r);
    if (a.result == ui::FileDialogAnswer::Result::Cancelled) return;
    try {
        // Raised inside the try block so that a failed dialog and an unreadable picture share the
        // same clean-up and message below.
        if (a.result == ui::FileDialogAnswer::Result::Failed) runtime::raise(32755, "Dialog failed");
        QImageReader reader(QString::fromStdString(a.path));
        // The file is tested before its path is stored, so a file Qt can't recognise as a picture
        // never becomes the logo.
        if (!reader.canRead()) runtime::raise(481, "Invalid picture");
        model.RepLogo[slot] = a.path;
        showPreview(slot, a.path);
        model.setChanged();
        showModel();
    } catch (...) {
        // The error is taken before the clean-up and reported last. The slot ends up empty even if
        // it held a usable logo before.
        const runtime::ErrorInfo e = runtime::currentError();
        model.RepLogo[slot].clear();
        Pic1[slot]->setPixmap(QPixmap());
        showModel();
        host::showErrorMessage("", true, 0, e);
    }
}

void HeaderFrm::selectPrinter() { print::printerDialog().choose("Select Printer"); }

void HeaderFrm::showPrintSettingsHelp() {
    host::openHelpGENERAL(static_cast<intptr_t>(winId()), host::helpFilePath, 0, 50);
}

void HeaderFrm::closeEvent(QCloseEvent* event) {
    if (model.isSettingsChanged()) {
        const int answer = ui::msgBox("Do you want to save the changes? ", ui::mb::YesNoCancel, host::kApplicationTitle);
        // Cancel keeps the dialog open, and so does Yes when the file couldn't be written, which
        // leaves the edits on screen for another try. No goes on to close without saving.
        if (answer == ui::mb::Cancel || (answer == ui::mb::Yes && !saveSettings())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Ends the exec() loop in GetPrintSetup, which doesn't look at the result code.
    QDialog::done(QDialog::Accepted);
}

void HeaderFrm::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    // The modifiers must match exactly, so Shift+F1 or Ctrl+Shift+S are not taken here.
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) return showPrintSettingsHelp();
    if (mods == Qt::ControlModifier) {
        if (event->key() == Qt::Key_S) return void(saveSettings());
        if (event->key() == Qt::Key_A) return loadLogoPicture(model.currentLogoSlot);
        if (event->key() == Qt::Key_R) return removePicture();
    }
    // Other keys go to QDialog, which gives Escape and Enter their usual effect.
    QDialog::keyPressEvent(event);
}

void GetPrintSetup(QDialog* caller, int tab) {
    try {
        // The form takes the caller's parent and not the caller itself, which is hidden while the
        // form is open.
        HeaderFrm form(caller ? caller->parentWidget() : nullptr);
        form.Form_Load();
        // Has to come after Form_Load, which selects the first tab.
        form.SSTab1->setCurrentIndex(tab);
        if (caller) caller->hide();
        form.exec();
        // The hidden caller is run again here, so this function returns only when that dialog has
        // been closed too.
        if (caller) caller->exec();
    } catch (...) {
        host::showErrorMessage("GetPrintSetup_Error: ", false);
    }
}

} // namespace zam::reports
