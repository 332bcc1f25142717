// The report settings window: its model's rules, the save, and the window's keys and tabs.
#include "report_fixture.h"

#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "reports/header_settings.h"
#include "reports/print_windows.h"
#include "ui/file_dialog.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zam::reports {
namespace {

// Reads in binary mode, so the golden comparison and the "byte for byte" check see the line ends
// exactly as written. A file that can't be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points the process-wide ini path into the fixture's own directory, fixes the symbol standard at
// 1 and installs a scripted file dialog. These are globals shared by all tests in the process, so
// the destructor must put them back.
class ReportSettings : public test::ReportTest {
protected:
    ReportSettings() {
        savedIni = host::iniFilePath;
        host::iniFilePath = (printerFixture.dir / "settings.ini").string();
        savedSymbols = host::audiometerSettings.symbolStandard;
        host::audiometerSettings.symbolStandard = 1;
        files = std::make_shared<ui::ScriptedFileDialog>();
        // setFileDialog hands back the dialog it replaces; it is kept so that the destructor can
        // install it again.
        oldFiles = ui::setFileDialog(files);
    }
    ~ReportSettings() override {
        ui::setFileDialog(oldFiles);
        host::iniFilePath = savedIni;
        host::audiometerSettings.symbolStandard = savedSymbols;
        // This flag is reset to false, not to a saved value, because the save test turns it on.
        host::moduleFlags.mainFormLoaded = false;
    }
    std::string savedIni;
    int32_t savedSymbols = 1;
    std::shared_ptr<ui::ScriptedFileDialog> files;
    std::shared_ptr<ui::FileDialog> oldFiles;
};

// A save writes both sections in one go: the size choices "True"/"False", the two switches
// "1"/"0", and the two system keys with their trailing blanks.
TEST_F(ReportSettings, SaveWritesTheGoldenFileAndRefreshesOnlyALoadedWindow) {
    host::printPaperSize = 9;
    HeaderSettingsModel m;
    int refreshed = 0;
    m.refreshMainWindow = [&] { ++refreshed; };
    m.load();
    m.RepLine = {"Clinic", "Street 1", "", "", "Tel"};
    m.RepLogo[1] = "/pics/m.png";
    m.selPic = {false, true, false};
    m.Check1 = true;
    // The two checks get different values so that swapped keys would show in the file: Check1
    // becomes ShowHeader=1, Check2 becomes ShowLogo=0.
    m.Check2 = false;
    // The fields above were assigned directly, with no click handler run, so the changed flag is
    // raised by hand; the check that a save clears it needs it set.
    m.setChanged();
    ASSERT_TRUE(m.saveSettings());
    EXPECT_FALSE(m.isSettingsChanged());
    EXPECT_EQ(refreshed, 0) << "no loaded main window";
    // The whole text is compared, so key order and blanks count too. PaperSize 9 comes from the
    // global set at the top of this test, the symbol standard 1 from the fixture.
    EXPECT_EQ(slurp(host::iniFilePath),
              "[Report Parameters]\nHeader1=Clinic\nHeader2=Street 1\nHeader3=\nHeader4=\nHeader5=Tel\n"
              "LogoPath0=\nShowLogoV0=False\nLogoPath1=/pics/m.png\nShowLogoV1=True\nLogoPath2=\nShowLogoV2=False\n"
              "ShowHeader=1\nShowLogo=0\n"
              "[Dorvik System]\nPRINTING: PaperSize =9\nAudiometry: Standard Symbols =1\n");
    // The indexes shift by one here: RepLine[0] is stored as headerLines[1] and written as
    // Header1. The logo slots don't shift: selPic[1] is showLogoV[1] and ShowLogoV1.
    EXPECT_EQ(host::reportHeaderSettings.headerLines[1], "Clinic");
    EXPECT_TRUE(host::reportHeaderSettings.showLogoV[1]);
    // The callback was set all along; only this flag decides whether a save calls it, so the count
    // goes from 0 to 1.
    host::moduleFlags.mainFormLoaded = true;
    m.setChanged();
    ASSERT_TRUE(m.saveSettings());
    EXPECT_EQ(refreshed, 1);

    // A write that fails leaves the file byte for byte, keeps the window changed and tells it.
    const std::string before = slurp(host::iniFilePath);
    const std::string good = host::iniFilePath;
    host::iniFilePath = (printerFixture.dir / "settings.ini.d").string();
    // A directory that isn't empty stands where the file should go. It can be neither opened for
    // writing nor replaced by a renamed file, so the save fails whatever rights the test runs
    // with.
    std::filesystem::create_directories(host::iniFilePath + "/x");
    // A new value is needed here: if it leaked into the good file, the comparison with the earlier
    // bytes would fail.
    m.RepLine[0] = "Other";
    m.setChanged();
    EXPECT_FALSE(m.saveSettings());
    EXPECT_TRUE(m.isSettingsChanged());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "saveSettings_ERR: Path/File access error: " + host::iniFilePath);
    host::iniFilePath = good;
    EXPECT_EQ(slurp(good), before);
}

// The long logo: asked before it disables the header; the header refused while the long logo
// is chosen; a stored paper 5 opens as letter; clicks on paper and symbols apply at once.
TEST_F(ReportSettings, LongLogoPaperAndSymbolRules) {
    std::vector<std::string> asked, told;
    bool answer = false;
    HeaderSettingsModel m;
    // The reply is captured by reference, so setting answer to true later changes what the same
    // callback returns.
    m.askOkCancel = [&](const std::string& t) {
        asked.push_back(t);
        return answer;
    };
    m.tell = [&](const std::string& t) { told.push_back(t); };
    host::printPaperSize = 5;
    host::reportHeaderSettings.showHeader = 1;
    host::reportHeaderSettings.showLogo = 1;
    m.load();
    // load() corrects the global itself as well as the selected option. Option 0 stands for code 1
    // and, as the click further down shows, option 1 for code 9.
    EXPECT_EQ(host::printPaperSize, 1);
    EXPECT_EQ(m.paperOption, 0);
    EXPECT_TRUE(m.Check1);
    EXPECT_EQ(m.tabCaption(0), "Report Logo (Enabled)");
    m.selPic_Click(2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Setting logo to 'Long' will disable the appearance of 'Report Header' on the reports.");
    EXPECT_TRUE(m.Check1) << "Cancel keeps the header";
    EXPECT_TRUE(m.selPic[2]) << "and Long stays selected";
    answer = true;
    // The header is still on after the Cancel, so the same click asks again; this time OK clears
    // Check1, and the caption of tab 1 follows.
    m.selPic_Click(2);
    EXPECT_FALSE(m.Check1);
    EXPECT_EQ(m.tabCaption(1), "Report Header (Disabled)");
    // Sets the box first, as a user's click would, and then runs the handler, which has to take
    // the tick back and explain why.
    m.Check1 = true;
    m.Check1_Click();
    EXPECT_FALSE(m.Check1);
    EXPECT_EQ(told, std::vector<std::string>{"To Enable header, you must set the logo option different from 'Long'."});
    m.SSOption1_Click(1);
    EXPECT_EQ(host::printPaperSize, 9);
    // The option index is one below the stored standard: index 1 gives 2, where the fixture had
    // set 1.
    m.SSOption2_Click(1);
    EXPECT_EQ(host::audiometerSettings.symbolStandard, 2);
    EXPECT_NE(host::symbolPictures.acRight.find("British"), std::string::npos)
        << "the symbols switch at once";
    EXPECT_TRUE(m.isSettingsChanged());
    EXPECT_FALSE(std::filesystem::exists(host::iniFilePath)) << "the file changes only on save";
}

// Does nothing unless ZAM_SCREENSHOTS is set in the environment; any value will do, even an empty
// one.
void screenshot(QWidget& w, const std::string& name) {
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    const std::filesystem::path dir = std::filesystem::path(ZAM_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

// The window: its tabs, a logo chosen through the file dialog, Ctrl+R, Ctrl+S, and the
// question on close.
TEST_F(ReportSettings, WindowLoadsLogosAndAsksBeforeLosingChanges) {
    // A real image is written because the form has to read it back: Pic1[0] must end up with a
    // pixmap that isn't null.
    QImage logo(60, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 128, 255));
    const std::string file = (printerFixture.dir / "logo.png").string();
    ASSERT_TRUE(logo.save(QString::fromStdString(file)));
    HeaderFrm form(nullptr);
    form.Form_Load();
    form.show();
    EXPECT_EQ(form.windowTitle(), " Custom Print Settings");
    EXPECT_EQ(form.SSTab1->tabText(0), "Report Logo (Disabled)");
    EXPECT_EQ(form.SSTab1->tabText(2), "     General      ");
    files->answers = {{ui::FileDialogAnswer::Result::Cancelled, {}}};
    form.loadLogoPicture(1);
    EXPECT_TRUE(form.selPic[1]->isChecked()) << "a cancel leaves the slot selected";
    EXPECT_TRUE(form.RepLogo[1]->text().isEmpty());
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(files->requests.size(), 1u);
    EXPECT_EQ(files->requests[0].title, "Select Logo File");
    EXPECT_EQ(files->requests[0].filters.size(), 5u);
    EXPECT_EQ(files->requests[0].selectedFilter, 1);
    // Only the last folder name is compared, so the test doesn't depend on where the folder lies.
    EXPECT_EQ(std::filesystem::path(files->requests[0].folder).filename(), "UserPictures");
    files->answers = {{ui::FileDialogAnswer::Result::Chosen, file}};
    form.loadLogoPicture(0);
    EXPECT_EQ(form.RepLogo[0]->text().toStdString(), file);
    EXPECT_FALSE(form.Pic1[0]->pixmap().isNull());
    EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);
    for (int tab = 0; tab < 3; ++tab) {
        form.SSTab1->setCurrentIndex(tab);
        screenshot(form, "window-report-settings-tab" + std::to_string(tab));
    }
    // Slot 0 holds the logo chosen above; it is made current so that Ctrl+R can be seen to empty
    // it.
    form.model.currentLogoSlot = 0;
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(form.RepLogo[0]->text().isEmpty());
    form.RepLine[0]->setFocus();
    QTest::keyClicks(form.RepLine[0], "Clinic");
    EXPECT_TRUE(form.model.isSettingsChanged());
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form.model.isSettingsChanged());
    EXPECT_NE(slurp(host::iniFilePath).find("Header1=Clinic"), std::string::npos);

    // Changed again: Cancel keeps it open, No closes without saving.
    QTest::keyClicks(form.RepLine[1], "x");
    // Visibility tells whether the close went through: a refused close event leaves the widget
    // shown, an accepted one hides it.
    printerFixture.ui.messages().answers = {ui::mb::Cancel};
    form.close();
    EXPECT_TRUE(form.isVisible());
    printerFixture.ui.messages().answers = {ui::mb::No};
    form.close();
    EXPECT_FALSE(form.isVisible());
    // The file exists from the Ctrl+S above, so a missing "Header2=x" means that No wrote nothing,
    // not that there was no file to read.
    EXPECT_EQ(slurp(host::iniFilePath).find("Header2=x"), std::string::npos);
}

} // namespace
} // namespace zam::reports
