// The test printer's numbered files and the printer list the module chooses from.
#include "print/printers.h"
#include "testing/temp_dir.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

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

namespace fs = std::filesystem;

// What stands at `path`: a file's bytes, or where a link points.
std::string contentOf(const fs::path& path) {
    if (fs::is_symlink(path)) return "link to " + fs::read_symlink(path).string();
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool drawAndEnd(Printer& p, const char* text) {
    QPainter painter(&p.device());
    painter.drawText(100, 100, text);
    painter.end();
    return p.endDocument();
}

// Answers from a queue (the style's default once it is empty), noting what stood at `watched`
// at the moment of each question.
class WatchingBox : public ui::MessageBox {
public:
    struct Asked {
        std::string text;
        int style;
        std::string caption;
        std::string watchedContent;
    };
    fs::path watched;
    std::deque<int> answers;
    std::vector<Asked> asked;
    int show(const std::string& text, int style, const std::string& caption) override {
        asked.push_back({text, style, caption, contentOf(watched)});
        if (answers.empty()) return ui::defaultAnswer(style);
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Installs a file dialog and a message box for its lifetime.
class Installed {
public:
    Installed(std::shared_ptr<ui::FileDialog> files, std::shared_ptr<ui::MessageBox> box)
        : oldFiles_(ui::setFileDialog(std::move(files))), oldBox_(ui::setMessageBox(std::move(box))) {}
    ~Installed() {
        ui::setMessageBox(std::move(oldBox_));
        ui::setFileDialog(std::move(oldFiles_));
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    std::shared_ptr<ui::FileDialog> oldFiles_;
    std::shared_ptr<ui::MessageBox> oldBox_;
};

// Within one print, a document written beside the first over a file (or a link) already there
// asks first; only Yes replaces it, at the document's end. No, the default, leaves it as it was
// and prints that document nothing; the print goes on with the next document.
TEST(PdfFilePrinter, WithinAPrintAsksBeforeReplacingAFile) {
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    struct Case {
        const char* name;
        std::optional<int> answer; // none: the default button; Cancel: the box closed
        bool link;                 // a link to nowhere stands there instead of a file
        bool replaced;
    };
    for (const Case& c : {Case{"Yes", ui::mb::Yes, false, true}, Case{"No", ui::mb::No, false, false},
                          Case{"default", std::nullopt, false, false}, Case{"closed", ui::mb::Cancel, false, false},
                          Case{"link, No", ui::mb::No, true, false},
                          Case{"link, Yes", ui::mb::Yes, true, true}}) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const fs::path existing = dir / "1001 Numeric Data.pdf";
        if (c.link) fs::create_symlink(dir / "moved away.pdf", existing);
        else std::ofstream(existing, std::ios::binary) << "%PDF-1.4 the file kept from last week\n";
        const std::string before = contentOf(existing);
        auto files = std::make_shared<ui::ScriptedFileDialog>();
        files->answers = {{ui::FileDialogAnswer::Result::Chosen, (dir / "1001 Audiograms.pdf").string()}};
        auto box = std::make_shared<WatchingBox>();
        box->watched = existing;
        if (c.answer) box->answers = {*c.answer};
        const Installed installed(files, box);
        auto pdf = makePdfFilePrinter();
        {
            const PrintRun run;
            ASSERT_EQ(pdf->beginDocument("1001 Audiograms.pdf"), Start::Ready);
            ASSERT_TRUE(drawAndEnd(*pdf, "a"));
            EXPECT_TRUE(box->asked.empty()) << "a new file asks nothing";
            const Start second = pdf->beginDocument("1001 Numeric Data.pdf");
            EXPECT_EQ(box->asked.size(), 1u);
            for (const auto& q : box->asked) {
                EXPECT_EQ(q.text, "1001 Numeric Data.pdf already exists.\nDo you want to replace it?");
                EXPECT_EQ(q.style, ui::mb::YesNo + ui::mb::Exclamation + ui::mb::DefaultButton2);
                EXPECT_EQ(q.caption, "Print to File");
                EXPECT_TRUE(q.watchedContent == before) << "untouched while asking";
            }
            if (c.replaced) {
                ASSERT_EQ(second, Start::Ready);
                QPainter painter(&pdf->device());
                painter.drawText(100, 100, "b");
                painter.end();
                EXPECT_TRUE(contentOf(existing) == before) << "replaced only once the document is complete";
                ASSERT_TRUE(pdf->endDocument());
                EXPECT_FALSE(fs::is_symlink(existing));
                EXPECT_EQ(contentOf(existing).rfind("%PDF", 0), 0u);
                EXPECT_FALSE(contentOf(existing) == before);
            } else {
                EXPECT_EQ(second, Start::Cancelled);
                if (second == Start::Ready) drawAndEnd(*pdf, "b");
                EXPECT_TRUE(contentOf(existing) == before) << "replaced";
            }
            // The next document still goes beside the first, asking nothing for a new file.
            ASSERT_EQ(pdf->beginDocument("1001 Speech Audiograms.pdf"), Start::Ready);
            ASSERT_TRUE(drawAndEnd(*pdf, "c"));
        }
        EXPECT_EQ(files->requests.size(), 1u);
        EXPECT_EQ(box->asked.size(), 1u);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"1001 Audiograms.pdf", "1001 Numeric Data.pdf",
                                                   "1001 Speech Audiograms.pdf"}))
            << "nothing left under a temporary name";
    }
}

// What a modal question showed.
struct Question {
    std::string title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The first document asks through the file dialog, which asks before it replaces a file; a later
// document of the print over a file there asks the same question (title, text, icon, buttons
// and default), through the module's message box.
TEST(PdfFilePrinter, TheFileDialogAndALaterDocumentAskTheSameQuestion) {
    int argc = 0;
    QApplication app(argc, nullptr);
    testing::TempDir dir;
    const fs::path first = dir / "1001 Audiograms.pdf";
    const fs::path second = dir / "1001 Numeric Data.pdf";
    std::ofstream(first, std::ios::binary) << "old audiograms\n";
    std::ofstream(second, std::ios::binary) << "old numeric data\n";
    // The user's steps, taken when the window each expects is up: save in the file dialog, No
    // to its question (the dialog stays), save again, Yes; then No to the later question.
    enum class Step { Save, Answer };
    const std::vector<std::pair<Step, QMessageBox::StandardButton>> steps = {
        {Step::Save, {}}, {Step::Answer, QMessageBox::No}, {Step::Save, {}}, {Step::Answer, QMessageBox::Yes},
        {Step::Answer, QMessageBox::No}};
    size_t next = 0;
    int ticks = 0;
    std::vector<Question> questions;
    std::string proposed;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (++ticks > 1000 || next >= steps.size()) { // lost: close what is up, so the test ends
            if (modal) modal->close();
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && steps[next].first == Step::Save) {
            if (proposed.empty() && !dialog->selectedFiles().isEmpty())
                proposed = fs::path(dialog->selectedFiles().front().toStdString()).filename().string();
            ++next;
            dialog->selectFile(QString::fromStdString(first.string()));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); // as the Save button does
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && steps[next].first == Step::Answer) {
            QPushButton* defaultButton = box->defaultButton();
            questions.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                                 box->standardButtons(),
                                 defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton});
            QAbstractButton* button = box->button(steps[next++].second);
            if (button) button->click();
            else box->close();
        }
    });
    user.start(10);
    auto pdf = makePdfFilePrinter();
    {
        const PrintRun run;
        ASSERT_EQ(pdf->beginDocument("1001 Audiograms.pdf"), Start::Ready);
        ASSERT_TRUE(drawAndEnd(*pdf, "a"));
        EXPECT_EQ(pdf->beginDocument("1001 Numeric Data.pdf"), Start::Cancelled);
    }
    user.stop();
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(proposed, "1001 Audiograms.pdf");
    EXPECT_EQ(contentOf(first).rfind("%PDF", 0), 0u) << "replaced after Yes";
    EXPECT_EQ(contentOf(second), "old numeric data\n");
    ASSERT_EQ(questions.size(), 3u);
    for (const Question& q : questions) {
        EXPECT_EQ(q.title, "Print to File");
        EXPECT_EQ(q.icon, QMessageBox::Warning);
        EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(q.defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(questions[0].text, "1001 Audiograms.pdf already exists.\nDo you want to replace it?");
    EXPECT_EQ(questions[1].text, questions[0].text);
    EXPECT_EQ(questions[2].text, "1001 Numeric Data.pdf already exists.\nDo you want to replace it?");
}

} // namespace
} // namespace zam::print
