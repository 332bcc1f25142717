// The RECD window over simulated analyzers: the MQ2 and MQ8 real ear less the coupler, the MQ7's
// and the MQ3's own curves, the level question, the unlevelled warning, Cancel, the exit's
// questions and the level boxes.
#include "analyzer_fixture.h"

#include "realear/coupler.h"
#include "realear/recd_form.h"
#include "testing/temp_dir.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace zam::realear::testing {
namespace {

using Values = std::array<double, 10>;
using Texts = std::vector<std::string>;

// Drives the RECD window against simulated analyzers and checks its rows, its questions and what
// reaches the test session or the coupler file. The coupler file has to be written before open
// makes the window, which shows its values in lblval2. StartRECDtest then fills lblval1 with the
// real ear, or lblval2 when the coupler is chosen, and lblval3 with the difference; an MQ7 or MQ3
// delivers lblval3 directly. Closing the window runs the exit's questions, so scripted answers
// must be in place before the close as well as before the start.
void writeCoupler(const std::string& path, const std::vector<float>& items) {
    std::ofstream out(path, std::ios::binary);
    for (float f : items) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>(u >> (8 * i)));
    }
}

class RecdWindow : public AnalyzerTest {
protected:
    RecdWindow() {
        for (auto& slot : values_.RECDValues) slot.fill(999);
        // The eleventh item, 70, equals the level in the window's box, so the question about
        // another level stays away unless a test rewrites the file.
        writeCoupler(coupler(), {58.3f, 60, 61.5f, 62, 63, 64, 65, 66, 67, 68.5f, 70});
    }
    std::string coupler() const { return (dir_ / "coupler.dat").string(); }
    std::unique_ptr<FrmRECD> open(int32_t selected = 0) {
        ear_.selectedEar = selected;
        return std::make_unique<FrmRECD>(values_, ear_, [this] { ++displayed_; }, nullptr, coupler());
    }
    static Texts row(const std::array<QLabel*, 10>& r) {
        Texts out;
        for (QLabel* l : r) out.push_back(l->text().toStdString());
        return out;
    }
    std::shared_ptr<sim::Analyzer> mq2() {
        auto a = analyzer(sim::Model::Mq2);
        auto m = a->measurement();
        // Responses are in hundredths, and -32768 at 800 Hz means no reading. Frequencies not
        // listed answer 7000, that is 70.
        m.response = {{200, 6300}, {300, 6400}, {500, 6450}, {700, 6000}, {800, -32768}};
        m.otherResponse = 7000;
        a->setMeasurement(m);
        return a;
    }
    // Looks at what has arrived so far and does not wait as sentEnding does. Before checking that
    // a command is absent, make sure the last frame is in.
    bool sentCommand(uint16_t code, std::vector<uint16_t> data) const {
        const Sent s = sent();
        return std::ranges::find(s, std::pair<uint16_t, std::vector<uint16_t>>{code, data}) != s.end();
    }

    zam::testing::TempDir dir_;
    audiogram::RealEarValues values_;
    audiogram::CurrentEar ear_;
    int displayed_ = 0;
};

TEST_F(RecdWindow, Mq2RealEarLessTheCouplerWithTheLowMeansInCyan) {
    mq2();
    auto f = open(0);
    EXPECT_EQ(f->helpContext, 41);
    EXPECT_EQ(row(f->lblval2)[0], "58.3");
    EXPECT_FALSE(f->SSFrame2[0]->isVisibleTo(f.get()));
    f->StartRECDtest();
    // 250 Hz: the mean of 200 and 300 Hz (63.5); 750 Hz: 800 Hz gave no reading, so none.
    EXPECT_EQ(row(f->lblval1), (Texts{"63.5", "64.5", "", "70", "70", "70", "70", "70", "70", "70"}));
    // Real ear less coupler, rounded with halves to even: 63.5 less 58.3 is 5.2 and gives 5, 64.5
    // less 60 is 4.5 and gives 4. Without a real ear value at 750 Hz the difference stays empty
    // too.
    EXPECT_EQ(row(f->lblval3), (Texts{"5", "4", "", "8", "7", "6", "5", "4", "3", "2"}));
    EXPECT_EQ(f->lblval1[0]->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    EXPECT_EQ(f->lblval1[1]->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(f->lblval3[1]->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The level goes out in hundredths, so 70 is sent as 7000.
    EXPECT_TRUE(sentCommand(2, {200}) && sentCommand(2, {300}) && sentCommand(0, {7000}));
    EXPECT_TRUE(f->recdMeasured);
    EXPECT_FALSE(f->couplerNotSaved);
    EXPECT_EQ(host::PointerDepth(), -1);
    if (std::getenv("ZAM_SCREENSHOTS")) f->grab().save(ZAM_BUILD_DIR "/FrmRECD-mq2.png");
    // The exit asks about the RECD only; Yes writes it.
    ui_.messages().answers = {ui::mb::Yes};
    f->close();
    EXPECT_EQ(shown(), Texts{"Do you want to save the RECD measurements to the current test session? "});
    // The empty box at 750 Hz is stored as -999, not as 0, which would be a valid difference.
    EXPECT_EQ(values_.RECDValues[0], (Values{5, 4, -999, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(displayed_, 1);
}

TEST_F(RecdWindow, Mq8ReadsTheLowFrequenciesDirectlyFromVersion330) {
    // The two sides of the limit: 329 still measures at 200 Hz for the mean, 330 at 250 Hz itself.
    for (uint16_t version : {329, 330}) {
        auto a = analyzer(sim::Model::Mq8, version);
        auto f = open(0);
        f->StartRECDtest();
        EXPECT_EQ(sentCommand(2, {200}), version == 329) << version;
        EXPECT_EQ(sentCommand(2, {250}), version == 330) << version;
        EXPECT_TRUE(sentCommand(77, {3}));
        sim_->clearCommands();
    }
}

TEST_F(RecdWindow, ACouplerMadeAtAnotherLevelIsAskedAbout) {
    // The file now says 65 while the window's box says 70, which is what brings up the question.
    writeCoupler(coupler(), {58.3f, 60, 61.5f, 62, 63, 64, 65, 66, 67, 68.5f, 65});
    struct Case {
        int answer;
        const char* level; // box 0 afterwards
        bool measured;
    };
    // Yes takes over the coupler's 65 and measures at 6500, No keeps 70 and measures at 7000, and
    // Cancel leaves the box alone and measures nothing.
    for (const Case c : {Case{ui::mb::Yes, "65", true}, Case{ui::mb::No, "70", true}, Case{ui::mb::Cancel, "70", false}}) {
        mq2();
        auto f = open(0);
        ui_.messages().shown.clear();
        ui_.messages().answers = {c.answer};
        f->StartRECDtest();
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(shown()[0].rfind("The coupler portion of the RECD was made at a different source level", 0), 0u);
        EXPECT_EQ(ui_.messages().shown[0].caption, "Warning!");
        EXPECT_EQ(f->Text1[0]->text().toStdString(), c.level);
        EXPECT_EQ(f->recdMeasured, c.measured);
        EXPECT_EQ(sentCommand(0, {6500}), c.answer == ui::mb::Yes);
        EXPECT_EQ(sentCommand(0, {7000}), c.answer == ui::mb::No);
        // Both lists are emptied so that the count after the close holds the exit's question
        // alone.
        ui_.messages().answers.clear();
        ui_.messages().shown.clear();
        f->close();
        EXPECT_EQ(shown().size(), c.measured ? 1u : 0u) << "the exit's question";
    }
}

TEST_F(RecdWindow, ALevelledAnalyzerIsWarnedAboutAndCancelStops) {
    auto a = mq2();
    auto m = a->measurement();
    m.levelledWord = 1;
    a->setMeasurement(m);
    auto f = open(0);
    ui_.messages().answers = {ui::mb::Cancel};
    f->StartRECDtest();
    EXPECT_EQ(shown(), Texts{"Please make sure that the analyzer is UNLEVELED!"});
    EXPECT_EQ(ui_.messages().shown[0].caption, "ZAM-DSL:   Warning");
    EXPECT_FALSE(f->recdMeasured);
    // Cancel ends the run before command 31, so the check for levelling comes ahead of it.
    EXPECT_FALSE(sentCommand(31, {}));
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(RecdWindow, CancelDuringAMeasurementStopsTheToneAndKeepsTheRow) {
    mq2();
    auto f = open(0);
    // A value from before, so that a row left alone can be told from one that was cleared.
    f->lblval1[0]->setText("61");
    int passes = 0;
    // The window calls onPump while it waits, which lets the test press Cancel from inside the
    // running measurement. The eighth pass puts the click after the start; a change in the number
    // of waits moves that point.
    f->onPump = [&] {
        if (++passes == 8) f->BTCancel->click();
    };
    f->StartRECDtest();
    EXPECT_FALSE(f->recdMeasured);
    // The request is taken back when the run ends, otherwise the next start would stop at once.
    EXPECT_FALSE(f->cancelRequested);
    EXPECT_EQ(row(f->lblval1)[0], "61");
    // Even a cancelled run ends with 54 and 0, which stops the tone.
    const Sent s = sentEnding({54, {0}});
    EXPECT_EQ(s.back(), (std::pair<uint16_t, std::vector<uint16_t>>{54, {0}}));
    f->close();
    EXPECT_TRUE(shown().empty());
}

TEST_F(RecdWindow, Mq7ReadsItsOwnCurveWithoutTheAudiometerSteps) {
    analyzer<sim::Mq7>(sim::Model::Mq7, 222);
    auto f = open(1);
    // A level that has to give way: both boxes read 70 after the run.
    f->Text1[0]->setText("55");
    f->StartRECDtest();
    EXPECT_EQ(f->Text1[0]->text(), "70");
    EXPECT_EQ(f->Text1[1]->text(), "70");
    EXPECT_EQ(row(f->lblval3), (Texts{"6", "7", "8", "9", "11", "12", "14", "14", "15", "16"}));
    EXPECT_EQ(f->Label4[2]->text(), "RECD Meas");
    // The wait is what counts here: the checks below for commands that were not sent mean
    // something only once the last one has arrived.
    const Sent s = sentEnding({62, {0}});
    EXPECT_FALSE(sentCommand(4, {0}));
    EXPECT_FALSE(sentCommand(143, {}));
    // The ear word is 0 for ear 1, the reverse of the window's own number.
    EXPECT_TRUE(sentCommand(75, {0}));
    EXPECT_TRUE(f->recdMeasured);
}

TEST_F(RecdWindow, Mq3TakesOnlyACurveItsWordMarks) {
    for (uint16_t word1 : {0x0800, 0x0400}) {
        auto a = analyzer(sim::Model::Mq3);
        auto m = a->measurement();
        m.curveWord1 = word1;
        a->setMeasurement(m);
        auto f = open(0);
        // A known heading, so that the change to RECD Meas is seen in the accepted case and its
        // absence in the other.
        f->Label4[2]->setText("RECD");
        f->StartRECDtest();
        if (word1 == 0x0800) {
            // The MQ3 curve keeps its halves, 5.5 and 12.5, where the MQ7 row shows 6 and 12.
            EXPECT_EQ(row(f->lblval3), (Texts{"5.5", "7", "8", "9", "11", "12.5", "13.5", "14", "15", "16"}));
            EXPECT_EQ(f->Label4[2]->text(), "RECD Meas");
        } else {
            EXPECT_EQ(row(f->lblval3), Texts(10, ""));
            EXPECT_EQ(f->Label4[2]->text(), "RECD");
        }
        EXPECT_EQ(f->recdMeasured, word1 == 0x0800);
        // The clock's record runs on over both passes, so the total must be even after each.
        EXPECT_EQ(secondWaits().size() % 2, 0u);
    }
}

TEST_F(RecdWindow, ACouplerMeasurementIsSavedToTheFileWhenTheExitIsAnswered) {
    auto a = mq2();
    auto f = open(0);
    f->SSOption1[1]->setChecked(true);
    EXPECT_FALSE(f->SSOption1[0]->isChecked());
    f->StartRECDtest();
    // With the coupler chosen the same readings go to lblval2 in place of the file's values, and
    // the 750 Hz box becomes empty.
    EXPECT_EQ(row(f->lblval2), (Texts{"63.5", "64.5", "", "70", "70", "70", "70", "70", "70", "70"}));
    EXPECT_TRUE(f->couplerNotSaved);
    // A box without a value cannot be saved: the file stays and so does the flag.
    ui_.messages().answers = {ui::mb::Yes, ui::mb::No};
    f->close();
    ASSERT_GE(shown().size(), 2u);
    EXPECT_EQ(shown()[0], "Do you want to save the coupler measurement values?");
    EXPECT_EQ(ui_.messages().shown[0].caption, "ZAM-DSL:   Question");
    EXPECT_EQ(shown()[1].rfind("SaveToFile_ERR: ", 0), 0u);
    // The flag stays set after the failed save, so the next exit asks again and the measurement is
    // not lost without a word.
    EXPECT_TRUE(f->couplerNotSaved);
    // With every box filled it is written, and the MQ2 reminder follows.
    f->lblval2[2]->setText("61");
    ui_.messages().shown.clear();
    ui_.messages().answers = {ui::mb::Yes, ui::mb::No};
    // The window is already closed, so the exit is called directly; the object lives on until f
    // goes.
    f->RECDTest_Exit();
    EXPECT_EQ(shown().at(1), "PLEASE DON'T FORGET TO REDO THE COUPLER MEASUREMENTS IF YOU ADJUST THE POTS ON MQ2");
    EXPECT_FALSE(f->couplerNotSaved);
    CouplerRow back;
    EXPECT_TRUE(ReadFromFile(back, coupler()));
    EXPECT_EQ(back.values[0], "63.5");
    EXPECT_EQ(back.values[2], "61");
}

TEST_F(RecdWindow, TheLevelBoxesTakeDigitsWithinFiftyToSeventy) {
    auto f = open(0);
    QLineEdit* box = f->Text1[0];
    box->clear();
    for (const char* k : {"4", "x", "5"}) {
        // A digit's key code is counted up from Key_0, so 4 gives Key_4; the text handed over is
        // the character itself.
        QKeyEvent press(QEvent::KeyPress, k[0] == 'x' ? Qt::Key_X : Qt::Key_0 + (k[0] - '0'), Qt::NoModifier, k);
        QApplication::sendEvent(box, &press);
    }
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
    QApplication::sendEvent(box, &back);
    // The x and the backspace both leave the text as it was, so 45 remains.
    EXPECT_EQ(box->text(), "45");
    f->Text1_LostFocus(0);
    // The range is applied when the box is left, not while typing: 45 goes up to 50, and 75 below
    // comes down to 70.
    EXPECT_EQ(box->text(), "50");
    box->setText("75");
    f->Text1_LostFocus(0);
    EXPECT_EQ(box->text(), "70");
    f->SpinButton1_SpinUp(0);
    EXPECT_EQ(box->text(), "70");
    f->SpinButton1_SpinDown(0);
    f->SpinButton1_SpinDown(0);
    // Each step is 5, so two steps lead from 70 through 65 to 60.
    EXPECT_EQ(box->text(), "60");
    box->setText("52"); // below 55: no step down
    f->SpinButton1_SpinDown(0);
    EXPECT_EQ(box->text(), "52");
    box->setText("48");
    f->SpinButton1_SpinDown(0);
    // A level already under the range is raised to 50 by a step down, while 52 above stays where
    // it is.
    EXPECT_EQ(box->text(), "50");
}

} // namespace
} // namespace zam::realear::testing
