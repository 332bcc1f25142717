// The print options window and the report settings window, offscreen with scripted dialogs.
#include "report_fixture.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "print/printers.h"
#include "reports/drivers.h"
#include "reports/print_windows.h"
#include "ui/file_dialog.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace zam::reports {
namespace {

// Reads the bytes as they are, so line ends compare unchanged. A file that cannot be opened gives
// an empty string, and a missing file then shows up as a difference in content.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Does nothing unless ZAM_SCREENSHOTS is set, whatever its value. The result of the save is
// ignored, so a picture that cannot be written fails no test.
void screenshot(QWidget& w, const std::string& name) {
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    const std::filesystem::path dir = std::filesystem::path(ZAM_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

// Points the process-wide ini path and printer dialog at test ones and puts the old ones back
// afterwards. The base class is built first, so its printer fixture's folder already exists when
// the ini path is made from it.
class PrintWindows : public test::ReportTest {
protected:
    PrintWindows() {
        savedIni = host::iniFilePath;
        host::iniFilePath = (printerFixture.dir / "settings.ini").string();
        dialog = std::make_shared<print::ScriptedPrinterDialog>();
        oldDialog = print::setPrinterDialog(dialog);
    }
    // Runs before the base class is torn down, so neither the ini path nor the dialog still refers
    // to this test once the printer fixture goes.
    ~PrintWindows() override {
        print::setPrinterDialog(oldDialog);
        host::iniFilePath = savedIni;
    }
    std::vector<Report> printed;
    // The callback holds this fixture's address, so a window using it must be gone before the test
    // ends. Reports pile up in printed across windows until a test clears it.
    std::function<void(Report)> recorder() {
        return [this](Report r) { printed.push_back(r); };
    }
    std::string savedIni;
    std::shared_ptr<print::ScriptedPrinterDialog> dialog;
    std::shared_ptr<print::PrinterDialog> oldDialog;
};

// The index follows the stored keys: 0 Audiograms, 1 Numeric Data, 2 Speech Audiograms, 3 General
// OnePage.
bool checked(const PrnOptFrm& f, int i) { return f.CrLbl1[i]->isChecked(); }

TEST_F(PrintWindows, ChoicesReadExcludedAndStoredOnEveryClose) {
    auto* form = new PrnOptFrm(nullptr, recorder());
    EXPECT_EQ(form->windowTitle(), " Print");
    EXPECT_EQ(form->helpContext, 50);
    EXPECT_EQ(form->SSCommand3->toolTip(), "Start printing the selected documents");
    // With nothing stored yet, the boxes show the defaults: only the one-page report is chosen.
    EXPECT_TRUE(checked(*form, 3));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(checked(*form, i));
    form->show();
    screenshot(*form, "window-print-options");
    // The boxes 0 to 3 start as off, off, off, on. Clicking 1 gives off, on, off, off; clicking 0
    // adds the audiograms; clicking 3 clears both and leaves only itself; clicking 3 again leaves
    // none; clicking 2 leaves only the speech audiograms, which is what the file must then hold.
    QTest::mouseClick(form->CrLbl1[1], Qt::LeftButton);
    EXPECT_TRUE(checked(*form, 1));
    EXPECT_FALSE(checked(*form, 3)) << "numeric data unchecks the one-page report";
    QTest::mouseClick(form->CrLbl1[0], Qt::LeftButton);
    QTest::mouseClick(form->CrLbl1[3], Qt::LeftButton);
    EXPECT_FALSE(checked(*form, 0));
    EXPECT_FALSE(checked(*form, 1));
    QTest::mouseClick(form->CrLbl1[3], Qt::LeftButton); // unchecking changes nothing else
    QTest::mouseClick(form->CrLbl1[2], Qt::LeftButton);
    form->close(); // the close box: stored without printing
    // No event loop runs here, so a deletion the window has posted for itself takes place only
    // when these events are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(slurp(host::iniFilePath), "[Audiometer Print Form Parameters]\nAudiograms=False\nNumeric Data=False\n"
                                        "Speech Audiograms=True\nGeneral OnePage=False\n");

    // Closing with its owner stores too.
    {
        // The owner destroys its child at the end of the block, without any call to close(). The
        // child first shows the speech choice that the previous window stored.
        QWidget owner;
        auto* child = new PrnOptFrm(&owner, recorder());
        EXPECT_TRUE(child->CrLbl1[2]->isChecked());
        child->CrLbl1[0]->setChecked(true);
    }
    EXPECT_NE(slurp(host::iniFilePath).find("Audiograms=True"), std::string::npos);
}

TEST_F(PrintWindows, PrintsTheChosenReportsInOrderOrSaysWhyNot) {
    // Both keys are on in the file, a mix the window's own clicks do not leave behind, so the
    // window has to settle it when it reads or prints.
    host::writeINIValue(host::iniFilePath, "Audiometer Print Form Parameters", "General OnePage", true);
    host::writeINIValue(host::iniFilePath, "Audiometer Print Form Parameters", "Audiograms", true);
    {
        auto* form = new PrnOptFrm(nullptr, recorder());
        form->SSCommand3_Click();
        EXPECT_EQ(printed, std::vector<Report>{Report::OnePage}) << "the one-page report wins";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    printed.clear();
    // Audiograms is still on from above, so three reports are now chosen. They must print as
    // audiogram, numeric data, speech, whatever the order in which the keys were written.
    host::writeINIValue(host::iniFilePath, "Audiometer Print Form Parameters", "General OnePage", false);
    host::writeINIValue(host::iniFilePath, "Audiometer Print Form Parameters", "Speech Audiograms", true);
    host::writeINIValue(host::iniFilePath, "Audiometer Print Form Parameters", "Numeric Data", true);
    {
        // The QPointer turns null when the window is destroyed, which lets the last check of this
        // block see the deletion without touching freed memory.
        QPointer<PrnOptFrm> form = new PrnOptFrm(nullptr, recorder());
        form->show();
        // A cancelled printer dialog prints nothing, says nothing and keeps the window.
        dialog->answers = {{print::DialogResult::Cancelled, 0}};
        form->SSCommand4_Click();
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(form->isVisible());
        // A failing one gives the error's number and text.
        dialog->answers = {{print::DialogResult::Failed, 0}};
        form->SSCommand4_Click();
        // Exactly one message also shows that the cancelled dialog before it said nothing. The
        // assertion stops the test here if the list is empty, before its first entry is read.
        ASSERT_EQ(messages().size(), 1u);
        // Finding the text at position 0 is a test for the prefix; the number and wording after it
        // are left open.
        EXPECT_EQ(messages()[0].rfind("Error No: ", 0), 0u);
        dialog->answers = {{print::DialogResult::Chosen, 0}};
        const int16_t depth = host::PointerDepth();
        form->SSCommand4_Click();
        EXPECT_EQ(printed, (std::vector<Report>{Report::Audiogram, Report::NumericData, Report::SpeechAudiogram}));
        EXPECT_EQ(host::PointerDepth(), depth);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "closed after printing";
    }
    // No printer at all: the message, nothing printed, the pointer stack as it was.
    printed.clear();
    // Drops the failed dialog's message, so the comparison below sees only what the missing
    // printer causes.
    printerFixture.ui.messages().shown.clear();
    print::installPrinters({});
    auto* form = new PrnOptFrm(nullptr, recorder());
    // One busy pointer is already on the stack, so code that emptied the stack instead of undoing
    // its own pushes would change the depth.
    host::PushBusyPointer();
    const int16_t depth = host::PointerDepth();
    form->SSCommand3_Click();
    EXPECT_EQ(host::PointerDepth(), depth);
    host::PopPointer();
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"There is a problem getting the printer information from the Windows "
                                                   "System. Make sure the printer is set up correctly."});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Audiograms and Numeric Data printed to the PDF file output into a folder that holds the
// numeric data's file from an earlier print: the file dialog asks once, for the audiograms; the
// numeric data asks before it replaces its file, which only Yes does. No, the default, keeps the
// file as it was and prints nothing over it.
TEST_F(PrintWindows, PdfFilesOfAPrintAskBeforeReplacingOne) {
    const char* section = "Audiometer Print Form Parameters";
    // The one-page report is on by default and would win over the other two, so it has to be
    // switched off explicitly.
    host::writeINIValue(host::iniFilePath, section, "General OnePage", false);
    host::writeINIValue(host::iniFilePath, section, "Audiograms", true);
    host::writeINIValue(host::iniFilePath, section, "Numeric Data", true);
    withClient("Ann", "Lee");
    struct Case {
        const char* name;
        std::optional<int> answer; // none: the default button
        bool replaced;
    };
    for (const Case& c :
         {Case{"Yes", ui::mb::Yes, true}, Case{"No", ui::mb::No, false}, Case{"default", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a file replaced under Yes cannot affect the No case.
        zam::testing::TempDir out;
        const std::filesystem::path kept = out / "1234 Numeric Data.pdf";
        const std::string before = "%PDF-1.4 last week's numeric data\n";
        // The temporary stream closes at the end of this statement, so the old file is complete on
        // disk before printing starts.
        std::ofstream(kept, std::ios::binary) << before;
        print::installPrinters({print::makePdfFilePrinter()});
        auto files = std::make_shared<ui::ScriptedFileDialog>();
        files->answers = {{ui::FileDialogAnswer::Result::Chosen, (out / "1234 Audiograms.pdf").string()}};
        const auto oldFiles = ui::setFileDialog(files);
        auto& box = printerFixture.ui.messages();
        box.shown.clear();
        // Removes any answer left from the case before; the default case relies on the list being
        // empty.
        box.answers.clear();
        if (c.answer) box.answers = {*c.answer};
        // Runs the real report drivers, so the files are truly written.
        auto* form = new PrnOptFrm(nullptr, [](Report r) {
            if (r == Report::Audiogram) PrnAudGraph_1();
            if (r == Report::NumericData) PrnNumericDataReport();
        });
        form->SSCommand3_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Restored before the first ASSERT, which leaves the test on failure and would otherwise
        // keep the scripted dialog installed for later tests.
        ui::setFileDialog(oldFiles);

        ASSERT_EQ(files->requests.size(), 1u);
        EXPECT_EQ(std::filesystem::path(files->requests[0].proposedName).filename(), "1234 Audiograms.pdf");
        EXPECT_EQ(messages(),
                  std::vector<std::string>{"1234 Numeric Data.pdf already exists.\nDo you want to replace it?"});
        // The second button of a Yes/No box is No, so pressing Enter keeps the file.
        for (const auto& shown : box.shown)
            EXPECT_EQ(shown.style, ui::mb::YesNo + ui::mb::Exclamation + ui::mb::DefaultButton2);
        // The audiograms must be printed whatever the answer about the numeric data.
        EXPECT_NE(test::pdfText((out / "1234 Audiograms.pdf").string()).find("RIGHT EAR"), std::string::npos);
        if (c.replaced) EXPECT_NE(test::pdfText(kept.string()).find("Audiometric Curve Data"), std::string::npos);
        else EXPECT_TRUE(slurp(kept.string()) == before) << "replaced";
        // Directory order is unspecified, hence the sort. The exact list also shows that no
        // temporary or renamed file stays behind.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"1234 Audiograms.pdf", "1234 Numeric Data.pdf"}));
    }
}

} // namespace
} // namespace zam::reports
