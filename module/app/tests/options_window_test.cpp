// The options window: what it shows of the settings record, what applying and saving store,
// the key filter, closing, and the main window's speech audiogram.
#include "app/other_windows.h"
#include "app/settings_windows.h"
#include "settings_windows_fixture.h"

#include "host/error_report.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "ui/message_box.h"
#include "window/entry_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zam;
using app::AudOptionsForm;

namespace {

// Settings live in the global host::audiometerSettings and in the file at host::iniFilePath, so
// tests change the file with store(), load it with open() and then check the record, the controls
// or the file text.
class OptionsWindow : public app::testing::SettingsWindows {
protected:
    // The window over the main window, loaded from the settings file as it stands.
    std::unique_ptr<AudOptionsForm> open() {
        // The record is global and outlives each form. Reading the file here replaces what an
        // earlier form applied, so a value passed to store() counts only from the next open().
        host::readInitializationFile();
        auto form = std::make_unique<AudOptionsForm>(mainWindow());
        form->Form_Load();
        form->show();
        return form;
    }
    // Changes the file only, not the record. The assertion ends just this helper when it fails;
    // the calling test goes on.
    void store(const std::string& section, const std::string& key, const std::string& value) {
        ASSERT_TRUE(host::writeINIValue(host::iniFilePath, section, key, value));
    }
};

} // namespace

TEST_F(OptionsWindow, StoredValuesOutsideTheChoicesAreShownAndCorrected) {
    struct Case {
        const char* key;
        const char* stored;
        std::function<void(AudOptionsForm&)> check;
    };
    // Keys must match to the character: the blank at the end of "PT Avg Frequency Curve " belongs
    // to the key. The cases share one file, so a value stored by one case is still there for the
    // next.
    const Case cases[] = {
        // A delay of 9 shows "1 sec" and the record holds 1, even when the window closes with No.
        {"Patient Response Delay Time", "9",
         [this](AudOptionsForm& f) {
             EXPECT_EQ(f.Combo1->currentText().toStdString(), "1 sec");
             // The click marks the settings as changed; without a change, closing would ask
             // nothing.
             f.Check1[0]->click();
             // The answer has to be queued before close(), because the question is asked inside
             // that call.
             ui.messages().answers = {ui::mb::No};
             f.close();
             EXPECT_EQ(messages(), std::vector<std::string>{"Do you want to apply changes? "});
             // Emptied so that the check at the end of the test sees only messages nobody
             // expected.
             ui.messages().shown.clear();
             // The answer was No, so the 1 comes from loading and not from an apply.
             EXPECT_EQ(host::audiometerSettings.patientResponseDelayTime, 1);
         }},
        // A speech level of 33 shows no selection; applying stores 999, shown as "No Data" next.
        {"Speechogram Default Amplitude Level2", "33",
         [this](AudOptionsForm& f) {
             EXPECT_EQ(f.speechAmpCmb[2]->currentIndex(), -1);
             f.SSCommand2->click();
             EXPECT_EQ(host::audiometerSettings.speechDefaultAmplitude[2], 999);
             // Built directly instead of through open(), which would read the 33 from the file
             // again. This form shows the 999 just applied to the record.
             AudOptionsForm again(mainWindow());
             again.Form_Load();
             EXPECT_EQ(again.speechAmpCmb[2]->currentText().toStdString(), "No Data");
         }},
        // Curve 1 (Air UCL) opens as "Air HTL" and is stored as 0.
        {"PT Avg Frequency Curve ", "1",
         [](AudOptionsForm& f) {
             EXPECT_TRUE(f.selPic3[0]->isChecked());
             // Nothing has been applied at this point, so the stored 1 was already replaced by 0
             // while loading.
             EXPECT_EQ(host::audiometerSettings.ptAvgFrequencyCurve, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        store("Audiometric", c.key, c.stored);
        auto form = open();
        c.check(*form);
    }
    // Symbol standard 3 selects neither button; applying selects "USA" and stores 1.
    store("Dorvik System", "Audiometry: Standard Symbols ", "3");
    auto form = open();
    EXPECT_FALSE(form->selPic1[0]->isChecked());
    EXPECT_FALSE(form->selPic1[1]->isChecked());
    form->applyChanges();
    EXPECT_TRUE(form->selPic1[1]->isChecked());
    EXPECT_EQ(host::audiometerSettings.symbolStandard, 1);
    // None of the corrections above may raise a message of its own.
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// filterKey returns the key when it passes and 0 when it is refused, and it may empty the text it
// is given. The digit counts as appended: "99" and 9 would make 999, which is refused, while "99"
// and 8 make 998, which passes. Text with no value, such as "0" or "abc", is cleared so that the
// digit stands alone. Keys 8 and 13 are backspace and Enter.
TEST(OptionsKeyFilter, DigitsWithinTheRangeAndTheFourOtherKeysPass) {
    struct Case {
        const char* text;
        char key;
        int32_t max;
        bool passes;
        const char* textAfter;
    } cases[] = {
        {"99", '9', app::options::kWordCountMax, false, "99"},
        {"99", '8', app::options::kWordCountMax, true, "99"},
        {"100", '0', app::options::kSrtMax, false, "100"},
        {"10", '0', app::options::kSrtMax, true, "10"},
        {"0", '5', app::options::kSrtMax, true, ""}, // the digit replaces the 0
        {"abc", '5', app::options::kSrtMax, true, ""},
        {"", '7', app::options::kSrtMax, true, ""},
        {"12", '.', app::options::kSrtMax, true, "12"},
        {"12", 8, app::options::kSrtMax, true, "12"},
        {"12", 13, app::options::kSrtMax, true, "12"},
        {"12", 'a', app::options::kSrtMax, false, "12"},
        {"12", '-', app::options::kSrtMax, false, "12"},
    };
    for (const auto& c : cases) {
        // The key is traced as a number because 8 and 13 have no printable form.
        SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(int(c.key)));
        std::string text = c.text;
        EXPECT_EQ(app::options::filterKey(text, c.key, c.max), c.passes ? c.key : 0);
        EXPECT_EQ(text, c.textAfter);
    }
}

TEST_F(OptionsWindow, TypedAndPastedSpeechDefaults) {
    auto form = open();
    // Typed: "0" then 5 gives "5"; the SRT box takes 100 and refuses a further digit.
    form->SRTtxt->clear();
    // The 0 enters the empty box; the 5 then makes the filter clear it, leaving "5" and not "05".
    QTest::keyClicks(form->SRTtxt, "05");
    EXPECT_EQ(form->SRTtxt->text().toStdString(), "5");
    form->SRTtxt->clear();
    // 1, 10 and 100 are accepted in turn; the next 1 would make 1001 and x is no digit, so both
    // are dropped.
    QTest::keyClicks(form->SRTtxt, "1001x");
    EXPECT_EQ(form->SRTtxt->text().toStdString(), "100");
    form->totalTxt[0]->clear();
    QTest::keyClicks(form->totalTxt[0], "998");
    EXPECT_EQ(form->totalTxt[0]->text().toStdString(), "998");
    EXPECT_TRUE(form->settingsChanged);
    // Emptied, or pasted past the filter: the count stores and shows 50; an SRT past 100 30.
    const char* pasted[] = {"", "abc", "5000"};
    for (const char* text : pasted) {
        SCOPED_TRACE(text);
        // setText sends no key events and so bypasses the filter. Only the apply can catch these
        // values, and it must correct the record and the box alike.
        form->totalTxt[1]->setText(text);
        form->SRTtxt->setText("70000");
        form->applyChanges();
        EXPECT_EQ(host::audiometerSettings.speechDefaultWordCount[1], 50);
        EXPECT_EQ(form->totalTxt[1]->text().toStdString(), "50");
        EXPECT_EQ(host::audiometerSettings.speechDefaultSRTOrigin, 30);
        EXPECT_EQ(form->SRTtxt->text().toStdString(), "30");
    }
    // The typed 998 survived three applies, so the highest count the filter lets through is not
    // replaced by 50.
    EXPECT_EQ(host::audiometerSettings.speechDefaultWordCount[0], 998);
    EXPECT_TRUE(messages().empty());
}

TEST_F(OptionsWindow, ListenModeBoxIsInvertedAndTheOtherChecksCopyTheirSettings) {
    auto form = open();
    // This box is the inverse of its setting: checked here, it must store False below. The other
    // two boxes store their state unchanged.
    form->Check1[app::options::kNoResponseBox]->setChecked(true);
    form->Check1[10]->setChecked(true); // "Show MQ7 Audiometer Screen"
    form->Check1[5]->setChecked(false); // "Show grid lines on graph"
    form->applyChanges();
    EXPECT_FALSE(host::audiometerSettings.showNoResponsePointOnListenMode);
    // This flag is a separate global, not a field of audiometerSettings, though the same apply
    // sets it.
    EXPECT_TRUE(host::showMQ7AudiometerWindow);
    EXPECT_FALSE(host::audiometerSettings.showGraphLines);
    // A successful apply clears the flag, so closing afterwards would not ask.
    EXPECT_FALSE(form->settingsChanged);
}

TEST_F(OptionsWindow, ClosingAsksOnlyAfterAChangeThenRefreshesTheMainWindowInOrder) {
    // The left list is filled before the right one, and the session is redrawn last. The 2.5 is
    // the increment stored in the block below; it stays in the file, so the later cases expect it
    // too.
    const std::vector<std::string> refresh{"fillAmplitudeList cmbAmpL 2.5", "fillAmplitudeList cmbAmpR 2.5",
                                           "refreshDisplayedAudioSession"};
    {
        // Unchanged: no question, the refresh still runs.
        store("Audiometric", "Default Amplitude Increment", "2.5");
        auto form = open();
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(log.calls, refresh);
    }
    // Each case starts from a delay of 1 and picks entry 4. Yes stores 4, No closes with 1 kept,
    // and Cancel keeps both the 1 and the window.
    struct Case {
        int answer;
        bool stays;
        int16_t delayStored;
    } cases[] = {{ui::mb::Yes, false, 4}, {ui::mb::No, false, 1}, {ui::mb::Cancel, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Puts the starting value back, since the Yes case has left 4 in the record.
        store("Audiometric", "Patient Response Delay Time", "1");
        auto form = open();
        // Cleared after open(), so that only calls made by closing are compared.
        log.calls.clear();
        ui.messages().shown.clear();
        form->Combo1->setCurrentIndex(4);
        ui.messages().answers = {c.answer};
        form->close();
        ASSERT_EQ(messages(), std::vector<std::string>{"Do you want to apply changes? "});
        EXPECT_EQ(ui.messages().shown[0].style, ui::mb::YesNoCancel);
        EXPECT_EQ(form->isVisible(), c.stays);
        EXPECT_EQ(host::audiometerSettings.patientResponseDelayTime, c.delayStored);
        // A cancelled close must not touch the main window at all.
        EXPECT_EQ(log.calls, c.stays ? std::vector<std::string>{} : refresh);
    }
}

TEST_F(OptionsWindow, ClosingLoadsTheSymbolsOfTheAppliedStandard) {
    auto form = open();
    // A copy, taken before closing can change the global picture set.
    const std::string standard = host::symbolPictures.bcRight;
    form->selPic1[0]->setChecked(true); // "UK"
    ui.messages().answers = {ui::mb::Yes};
    form->close();
    // The buttons run against the stored numbers: button 0 stores 2 and button 1 stores 1.
    EXPECT_EQ(host::audiometerSettings.symbolStandard, 2);
    EXPECT_NE(host::symbolPictures.bcRight, standard);
}

TEST_F(OptionsWindow, ANewSpeechDefaultResetsTheSpeechAudiogramOrAsksWhenScoresAreEntered) {
    // A reference into the main window's own entry data, so each check below reads what the apply
    // has just done there.
    auto& speech = mainWindow().entry().speech;
    {
        // No score: the reset at once, with the new totals in the total boxes.
        auto form = open();
        form->totalTxt[0]->setText("25");
        form->applyChanges();
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(speech.speechTxt[0][0], "25");
        // One count fills two cells, 0 and 21, of the same row.
        EXPECT_EQ(speech.speechTxt[0][21], "25");
        EXPECT_EQ(speech.speechTxt[1][0], "50");
    }
    // A score entered: the question; No keeps the scores, the defaults are stored.
    speech.speechTxt[2][5] = "80";
    auto form = open();
    form->speechAmpCmb[0]->setCurrentIndex(0);
    ui.messages().answers = {ui::mb::No};
    form->applyChanges();
    EXPECT_EQ(messages(), std::vector<std::string>{"There is already speechogram data entered. Do you want to reset the "
                                                   "speechogram data with the new settings?"});
    EXPECT_EQ(speech.speechTxt[2][5], "80");
    // No concerns only the scores; the new default is stored all the same.
    EXPECT_EQ(host::audiometerSettings.speechDefaultAmplitude[0], 0);
    // Yes resets them.
    form->speechAmpCmb[0]->setCurrentIndex(2);
    ui.messages().answers = {ui::mb::Yes};
    form->applyChanges();
    EXPECT_EQ(speech.speechTxt[2][5], "");
}

TEST_F(OptionsWindow, SaveWritesTheRecordInItsOrderAndTheSymbolStandardInOneWrite) {
    auto form = open();
    // Taken before the save, to prove below that the other sections are unchanged.
    const std::string before = iniText();
    // The three choices here differ from the defaults and reappear in the expected text as
    // increment 2.5, symbol standard 2 and BOTH EAR number 11.
    form->selPic2[1]->setChecked(true); // 2.5 dB
    form->selPic1[0]->setChecked(true); // UK
    form->PtFreq[11]->setChecked(true);
    form->SSCommand3->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(form->settingsChanged);
    // The whole section is compared as one string, so a moved, repeated or additional key fails
    // the test as surely as a wrong value.
    std::string expected =
        "Audiometer=1\nConversion=0\n" // the keys of the section's default entries, left in place
        "Show Graph Lines=True\nShow Graph Symbols=True\nNo Rsp on Max HL=False\nPatient Rsp Switch=False\n"
        "Erase On No Rsp=False\nTarget Conversion Rule=1\nStimulus While MouseOver ON=True\nShow Latest Audiogram=True\n"
        "Patient Response Delay Time=1\nClose Module On Exit=False\nSave settings On Exit=False\n"
        "Check Connection At Start=True\nDefault Amplitude Increment=2.5\nShow No Response Point On Listen Mode=True\n"
        "Send Signal Right Click On Graph=False\nshow MQ7 Audiometer Window =False\nshow VORP Audiometer Window =True\n"
        "Update KORVA Audiometer Controls On Change =True\nDefault Opening Screen Audiometer=0\n";
    for (int i = 0; i < 12; ++i) {
        // Frequencies 2, 4 and 6 are on by default for each ear. Number 11 is on for BOTH only,
        // through the box checked above.
        const std::string on = i == 2 || i == 4 || i == 6 ? "True" : "False";
        const std::string n = std::to_string(i);
        expected += "RIGHT EAR PT Avg Frequency Selected " + n + "=" + on + "\n";
        expected += "LEFT EAR PT Avg Frequency Selected " + n + "=" + on + "\n";
        expected += "BOTH EAR PT Avg Frequency Selected " + n + "=" + (i == 11 ? "True" : on) + "\n";
    }
    expected += "PT Avg Frequency Curve =0\nSpeechogram Default SRT Origin=30\n"
                "Speechogram Default Word Count for R=50\nSpeechogram Default Word Count for L=50\n"
                "Speechogram Default Word Count for B=50\nSpeechogram Default Word Count for U=50\n";
    // The default levels rise in tens, from 30 for level 0 to 100 for level 7.
    for (int i = 0; i < 8; ++i)
        expected += "Speechogram Default Amplitude Level" + std::to_string(i) + "=" + std::to_string((i + 3) * 10) + "\n";
    EXPECT_EQ(section("Audiometric"), expected);
    EXPECT_NE(section("Dorvik System").find("Audiometry: Standard Symbols =2\n"), std::string::npos);
    // The other sections as they were.
    EXPECT_EQ(withoutSection(withoutSection(iniText(), "Audiometric"), "Dorvik System"),
              withoutSection(withoutSection(before, "Audiometric"), "Dorvik System"));
}

TEST_F(OptionsWindow, AFailedSaveIsReportedAndLeavesTheFileAsItWas) {
    auto form = open();
    // The settings path in a missing folder, then naming a folder.
    for (const auto& path : {dir / "missing" / "settings.ini", dir.path()}) {
        SCOPED_TRACE(path.string());
        const std::string saved = host::iniFilePath;
        // The path is global, so it is swapped just around the click and restored before anything
        // is checked.
        host::iniFilePath = path.string();
        ui.messages().shown.clear();
        form->SSCommand3->click();
        host::iniFilePath = saved;
        EXPECT_EQ(messages(), std::vector<std::string>{"saveAudSettings_ERR: Path/File access error: " + path.string()});
    }
    // A save must not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    // A file-size limit below the new file: the file stays byte for byte.
    const std::string before = iniText();
    // The limit covers the whole process and its hard part cannot normally be raised again, so it
    // is set in a child. The file is shared with the parent, which checks it afterwards.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal would kill the child at the limit. Ignored, it lets the write
        // fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = before.size() + 16;
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        ui.messages().shown.clear();
        // The child fills plain Controls from the record and calls the save directly, without the
        // form.
        app::options::Controls c;
        app::options::displaySettings(c);
        c.totalTxt[3] = "77";
        const bool saved = app::options::saveAudSettings(c, {});
        const bool reported = messages().size() == 1 &&
                              messages()[0] == "saveAudSettings_ERR: Path/File access error: " + host::iniFilePath;
        // Failed expectations in the child would not reach the parent, so the result travels as
        // the exit code. _exit skips destructors and exit handlers, leaving the cleanup of the
        // fixture to the parent.
        _exit(!saved && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code below has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(iniText(), before);
}

TEST_F(OptionsWindow, TrapTextsOnInjectedFailures) {
    auto form = open();
    // A failing apply reports, keeps settingsChanged and makes the save write nothing.
    const std::string before = iniText();
    // Names the logged call that is to fail; the apply reaches it when a changed word count resets
    // the speech audiogram.
    log.failAt = "refreshSpeechogramCurves";
    form->totalTxt[2]->setText("40");
    form->settingsChanged = true;
    form->applyChanges();
    host::moduleFlags.suppressControlEvents = 0; // the failed reset leaves it set
    EXPECT_TRUE(form->settingsChanged);
    form->totalTxt[2]->setText("41");
    // Saving applies first. That apply fails again, so the second message is an applyChanges one
    // and the file is never written.
    form->SSCommand3->click();
    EXPECT_EQ(iniText(), before);
    ASSERT_EQ(messages().size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of the text is left open.
    EXPECT_EQ(messages()[0].rfind("applyChanges_ERR: ", 0), 0u);
    EXPECT_EQ(messages()[1].rfind("applyChanges_ERR: ", 0), 0u);
    // A failing refresh of the main window at closing.
    log.failAt = "fillAmplitudeList cmbAmpR 5.0";
    ui.messages().shown.clear();
    // Prevents the question at closing, which would add a message.
    form->settingsChanged = false;
    form->close();
    // The failed refresh is reported but must not keep the window open.
    EXPECT_FALSE(form->isVisible());
    // Without the number.
    EXPECT_EQ(messages(), std::vector<std::string>{"Form_Unload_ERR: injected failure of fillAmplitudeList cmbAmpR 5.0"});
}

TEST_F(OptionsWindow, OpensFromTheMainWindowOnTheFirstPageAndF1AsksForContext7) {
    const auto page = help::helpPage(host::helpFilePath, 7);
    std::filesystem::create_directories(page.parent_path());
    // The temporary stream is closed at the end of this statement, so the page is complete on disk
    // before F1 asks for it.
    std::ofstream(page) << "<html></html>";
    app::OtherWindowsAdapter others;
    others.attachWindow(&mainWindow());
    // showOptionsWindow blocks while the window is open, so the checks run in the second function,
    // during that call.
    whileModal([&] { others.showOptionsWindow(); },
               [&](QWidget& shown) {
                   auto* form = dynamic_cast<AudOptionsForm*>(&shown);
                   ASSERT_NE(form, nullptr);
                   EXPECT_EQ(form->SSTab1->currentIndex(), 0);
                   QTest::keyClick(form, Qt::Key_F1);
                   QTest::keyClick(form, Qt::Key_Escape); // does nothing
                   EXPECT_TRUE(form->isVisible());
                   for (int page = 0; page < 3; ++page) {
                       form->SSTab1->setCurrentIndex(page);
                       screenshot(*form, "AudOptionsForm-page" + std::to_string(page));
                   }
               });
    // Exactly one request: F1 opened the page once, and neither Escape nor changing pages opened
    // another.
    ASSERT_EQ(helpViewer->opened.size(), 1u);
    EXPECT_EQ(helpViewer->opened[0].second, 7);
}
