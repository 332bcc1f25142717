// The curve-colour window over the main window's legend, and the About window.
#include "app/document.h"
#include "app/other_windows.h"
#include "app/settings_windows.h"
#include "settings_windows_fixture.h"

#include "host/error_report.h"
#include "ui/desktop.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QtTest/QTest>

using namespace zam;
using app::CrvColor;

namespace {

// Checks how the curve-colour window changes the main window's curve labels and the settings file,
// and what the About window shows and opens. The labels' palettes hold the current colours: a
// reset or the chooser changes them at once, and a save writes them to the ear's section and asks
// for one redraw. The helpers read these places back, the labels through colors(), the file
// through expectSection() and the redraws from the log of calls.
class CurveColors : public app::testing::SettingsWindows {
protected:
    static uint32_t colorOf(const QWidget* w) {
        const QColor c = w->palette().color(QPalette::WindowText);
        // Red sits in the lowest byte and blue in the third, as in the saved numbers: 255 is pure
        // red, and 12582912 (0xC00000) is blue at 192.
        return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    }
    std::vector<uint32_t> colors(int32_t mode) {
        // Mode 17 takes the right ear's labels; any other number falls to the left ear's.
        auto& labels = mode == 17 ? mainWindow().CrvLblR : mainWindow().CrvLblL;
        std::vector<uint32_t> out;
        for (auto* l : labels) out.push_back(colorOf(l));
        return out;
    }
    // The six keys (matched without regard to case, as the file's keys are) hold the values;
    // the section's other keys stay.
    void expectSection(const std::string& name, const std::vector<uint32_t>& values, const std::string& before) {
        // Collects the lines a save must keep. "Curve3=5" is left out and "curve6=1" kept, as is
        // "curve10=1", which has no equals sign at position 6. The size test comes first so that
        // position 6 exists.
        std::string rest;
        std::istringstream in(before);
        for (std::string line; std::getline(in, line);)
            if (!(line.size() > 6 && (line.starts_with("curve") || line.starts_with("Curve")) && line[5] >= '0' && line[5] <= '5' && line[6] == '='))
                rest += line + "\n";
        // Also fixes the order: the six keys in lower case at the head of the section, then the
        // other lines as they stood.
        EXPECT_EQ(section(name), keys(values) + rest);
    }
    static std::string keys(const std::vector<uint32_t>& values) {
        std::string out;
        for (size_t i = 0; i < values.size(); ++i) out += "curve" + std::to_string(i) + "=" + std::to_string(values[i]) + "\n";
        return out;
    }
    size_t redraws() const { return size_t(std::count(log.calls.begin(), log.calls.end(), "displayAudioSessionCurves")); }
};

} // namespace

TEST_F(CurveColors, TheListHoldsTheVisibleLabelsAndTheSaveWritesAllSix) {
    auto& w = mainWindow();
    // Leaves curves 0 and 2 visible, so that a row's number and its curve's number differ.
    for (int i = 0; i < 6; ++i) w.CrvLblL[size_t(i)]->setVisible(i == 0 || i == 2);
    CrvColor form(w, 18);
    ASSERT_EQ(form.List1->count(), 2);
    EXPECT_EQ(form.List1->item(0)->text().toStdString(), "Left Ear: Air - HTL");
    EXPECT_EQ(form.List1->item(0)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(form.List1->item(1)->text().toStdString(), "Left Ear: Bone - HTL");
    // Row 1 stands for curve 2: the item carries the curve's number, which the row cannot give
    // once hidden curves are skipped.
    EXPECT_EQ(form.List1->item(1)->data(Qt::UserRole).toInt(), 2);
    const std::string before = iniText(), beforeSection = section("Audio Color Settings L");
    form.SSCommand1->click();
    expectSection("Audio Color Settings L", colors(18), beforeSection);
    // A save for one ear leaves the rest of the file as it was, the other ear's section included.
    EXPECT_EQ(withoutSection(iniText(), "Audio Color Settings L"), withoutSection(before, "Audio Color Settings L"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(CurveColors, ResetAndSaveWriteTheDefaultsAndRedrawOnceAfterTheSave) {
    struct Case {
        int32_t mode;
        const char* section;
        std::vector<uint32_t> defaults;
    } cases[] = {
        {17, "Audio Color Settings R", {255, 128, 192, 2176715, 2176715, 2176715}},
        {18, "Audio Color Settings L", {12582912, 8388736, 16711680, 8388608, 8388608, 8388608}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CrvColor form(mainWindow(), c.mode);
        const std::string before = section(c.section);
        // Emptied after the window is built, so the comparison of the whole log below covers the
        // reset and the save alone.
        log.calls.clear();
        form.mnuDefault->trigger();
        EXPECT_EQ(colors(c.mode), c.defaults);
        // The reset recolours the labels without a redraw; that comes with the save.
        EXPECT_EQ(redraws(), 0u);
        form.mnuSave->trigger();
        expectSection(c.section, c.defaults, before);
        EXPECT_EQ(log.calls, std::vector<std::string>{"displayAudioSessionCurves"});
    }
    EXPECT_TRUE(messages().empty());
    // A depth of -1 means that no busy pointer is left on the stack.
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(CurveColors, TheChooserColoursTheSelectedCurveButNeverWithBlackOrACancel) {
    CrvColor form(mainWindow(), 17);
    const auto start = colors(17);
    auto& chooser = ui.colors();
    // No curve selected: only the swatch changes.
    chooser.answers = {0x00AA00u};
    // One prepared answer is used up each time the chooser opens.
    form.Picture1_Click();
    EXPECT_EQ(form.swatchColor(), 0x00AA00u);
    EXPECT_EQ(colors(17), start);
    // A curve selected: the swatch shows its colour; black and a cancel change nothing.
    form.List1->setCurrentRow(1);
    EXPECT_EQ(form.swatchColor(), start[1]);
    // Black comes first, then a cancel, one through the swatch and one through the menu, which
    // both open the chooser.
    chooser.answers = {0u, std::nullopt};
    form.Picture1_Click();
    form.mnuColor->trigger();
    EXPECT_EQ(form.swatchColor(), start[1]);
    EXPECT_EQ(colors(17), start);
    // A colour: the swatch and the curve take it.
    chooser.answers = {0x123456u};
    form.Picture1_Click();
    EXPECT_EQ(colors(17)[1], 0x123456u);
    EXPECT_EQ(form.swatchColor(), 0x123456u);
    // Opened on black first, then on the colour chosen last (black included), titled as ever.
    ASSERT_EQ(chooser.asked.size(), 4u);
    // The start of each opening, traced: 0 at first, then the 0x00AA00 chosen. That second opening
    // returned black, so the third starts on 0, and its cancel leaves 0 for the fourth.
    const uint32_t starts[] = {0, 0x00AA00u, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chooser.asked[i].start, starts[i]);
        EXPECT_EQ(chooser.asked[i].title, "Select Hearing Aid Color");
    }
    EXPECT_EQ(redraws(), 0u);
}

TEST_F(CurveColors, AnotherModeChangesNothingAndResetThenExitLeavesTheFile) {
    const auto right = colors(17), left = colors(18);
    const std::string before = iniText();
    {
        // Mode 19 is neither ear: the list stays empty, and the chooser, the reset and the save
        // all leave both ears' labels alone.
        CrvColor form(mainWindow(), 19);
        EXPECT_EQ(form.List1->count(), 0);
        ui.colors().answers = {0x123456u};
        form.Picture1_Click();
        form.ChangeToDefaultColors();
        form.SSCommand1_Click();
        EXPECT_EQ(colors(17), right);
        EXPECT_EQ(colors(18), left);
    }
    CrvColor form(mainWindow(), 17);
    form.show();
    form.ChangeToDefaultColors();
    form.mnuExit->trigger();
    EXPECT_FALSE(form.isVisible());
    // Exit does not take the reset back: the labels keep the default colours while the file still
    // holds the old ones.
    EXPECT_EQ(colors(17), (std::vector<uint32_t>{255, 128, 192, 2176715, 2176715, 2176715}));
    EXPECT_EQ(iniText(), before);
    EXPECT_EQ(redraws(), 0u);
}

TEST_F(CurveColors, AFailedSaveIsReportedEmptiesThePointerStackAndDoesNotRedraw) {
    CrvColor form(mainWindow(), 18);
    // The folder does not exist, so the settings file cannot be written there.
    host::iniFilePath = (dir / "missing" / "settings.ini").string();
    // Puts a pointer on the stack before the save, so that the -1 below shows the error path
    // emptying the stack, beyond what the save itself pushed.
    host::PushBusyPointer();
    form.SSCommand1->click();
    EXPECT_EQ(messages(), std::vector<std::string>{"SSCommand1_Click_Err1: Path/File access error: " + host::iniFilePath});
    EXPECT_EQ(host::PointerDepth(), -1);
    EXPECT_EQ(redraws(), 0u);
}

TEST_F(CurveColors, EachEarFromTheMainWindowsCommand) {
    app::OtherWindowsAdapter others;
    others.attachWindow(&mainWindow());
    for (const int32_t mode : {17, 18}) {
        // The command blocks until its dialog closes, so the checks run in the callback while the
        // dialog is open.
        whileModal([&] { others.showCurveColorWindow(mode); },
                   [&](QWidget& shown) {
                       auto* form = dynamic_cast<CrvColor*>(&shown);
                       ASSERT_NE(form, nullptr);
                       EXPECT_EQ(form->earMode, mode);
                       EXPECT_EQ(form->windowTitle().toStdString(), " KORVA NOAH Module - Curve Colors");
                       form->List1->setCurrentRow(0);
                       screenshot(*form, std::string("CrvColor-") + (mode == 17 ? "right" : "left"));
                   });
    }
}

// ---- About ----

TEST_F(CurveColors, AboutShowsTheVersionTheLinkAndTheCreditAfterEighteenDoubleClicks) {
    app::OtherWindowsAdapter others;
    others.attachWindow(&mainWindow());
    // The second showing proves that the credit is hidden again: every showing builds a new
    // window, and the double clicks of the first do not carry over.
    for (int showing = 0; showing < 2; ++showing) {
        whileModal([&] { others.showAboutWindow(); },
                   [&](QWidget& shown) {
                       auto* about = dynamic_cast<app::AboutFrm*>(&shown);
                       ASSERT_NE(about, nullptr);
                       EXPECT_EQ(about->windowTitle().toStdString(), " About KORVA NOAH Module");
                       EXPECT_EQ(about->Label2->text().toStdString(), host::moduleVersionText);
                       EXPECT_TRUE(about->Labe6->isHidden());
                       if (showing == 1) return;
                       screenshot(*about, "AboutFrm-shown");
                       // Seventeen double clicks must not be enough; the next one is the
                       // eighteenth and shows the label.
                       for (int i = 0; i < 17; ++i) QTest::mouseDClick(about->Label4, Qt::LeftButton);
                       EXPECT_TRUE(about->Labe6->isHidden());
                       QTest::mouseDClick(about->Label4, Qt::LeftButton);
                       EXPECT_FALSE(about->Labe6->isHidden());
                       EXPECT_FALSE(about->Labe6->text().isEmpty());
                       QTest::mouseClick(about->Label5, Qt::LeftButton);
                       EXPECT_EQ(about->Label5->cursor().shape(), Qt::PointingHandCursor);
                   });
    }
    // One address, because the second showing returns before it reaches the click on the link.
    EXPECT_EQ(ui.web().opened, std::vector<std::string>{app::AboutFrm::webAddress()});
    // A desktop that cannot open the address is not looked at; one that fails is reported.
    app::AboutFrm about;
    // A false result from the desktop passes without a box, while a failure, set below, is
    // reported with the method's name in front.
    ui.web().result = false;
    about.OpenVostWeb();
    EXPECT_TRUE(messages().empty());
    ui.web().fails = true;
    about.OpenVostWeb();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("OpenVostWeb_ERR: ", 0), 0u);
}

TEST_F(CurveColors, AboutFromTheDocumentsMenu) {
    class NoNoah : public app::NoahHost {
        // Returns an empty registration, so the document can be built without a NOAH host.
        Registration createAndRegister() override { return {}; }
    } noahHost;
    app::ZAMAudiometerUDMain doc(seams(), noahHost);
    // The same window reached from the document's own menu action, with no adapter between them.
    whileModal([&] { doc.mnuAbout->trigger(); },
               [&](QWidget& shown) {
                   auto* about = dynamic_cast<app::AboutFrm*>(&shown);
                   ASSERT_NE(about, nullptr);
                   EXPECT_EQ(about->Label2->text().toStdString(), host::moduleVersionText);
               });
}
