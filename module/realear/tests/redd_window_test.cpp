// The REDD window over a simulated MQ7: the measurement into its row, writing it, the exit's
// question, other analyzers refused after their preparation, and the procedures no event reaches.
#include "analyzer_fixture.h"

#include "realear/redd_form.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zam::realear::testing {
namespace {

using Values = std::array<double, 10>;

class ReddWindow : public AnalyzerTest {
protected:
    ReddWindow() {
        for (auto& slot : values_.REDDValues) slot.fill(999);
    }
    std::unique_ptr<DSLREDDForm> open(int32_t selected) {
        ear_.selectedEar = selected;
        return std::make_unique<DSLREDDForm>(values_, ear_, [this] { ++displayed_; });
    }
    static std::vector<std::string> row(DSLREDDForm& f) {
        std::vector<std::string> out;
        for (QLabel* l : f.lblval2) out.push_back(l->text().toStdString());
        return out;
    }
    audiogram::RealEarValues values_;
    audiogram::CurrentEar ear_;
    int displayed_ = 0;
};

TEST_F(ReddWindow, MeasuresTheSelectedEarOnTheMq7) {
    auto m = analyzer<sim::Mq7>(sim::Model::Mq7, 222);
    auto f = open(0);
    EXPECT_EQ(f->helpContext, 42);
    f->StartRECDtest();
    // Prepared (ear already right: no 75), then the exchange of the REDD window.
    const Sent golden{{76, {}},      {112, {0}},   {0, {0}},   {52, {0}},   {4, {0}},  {60, {}},   {59, {25, 0}},
                      {106, {1, 2}}, {62, {1}},    {113, {}},  {72, {2}},   {113, {}}, {72, {2}},  {113, {}},
                      {112, {4, 1}}, {113, {}},    {16, {}},   {25, {4}},   {62, {0}}, {143, {}}};
    EXPECT_EQ(sentEnding({143, {}}), golden);
    EXPECT_EQ(secondWaits(), std::vector<double>{1});
    EXPECT_EQ(row(*f), (std::vector<std::string>{"6", "7", "8", "9", "11", "12", "14", "14", "15", "16"}));
    EXPECT_EQ(f->Label4->text(), "REDD Meas");
    EXPECT_TRUE(f->reddMeasured);
    EXPECT_FALSE(f->PnlCancel->isVisibleTo(f.get()));
    EXPECT_EQ(host::PointerDepth(), -1);
    EXPECT_EQ(m->state().outputDevice, 2);
    if (std::getenv("ZAM_SCREENSHOTS")) f->grab().save(ZAM_BUILD_DIR "/DSLREDDForm-mq7.png");

    // Written with one box emptied: no value there.
    f->lblval2[3]->clear();
    f->BtWrite->click();
    EXPECT_EQ(values_.REDDValues[0], (Values{6, 7, 8, -999, 11, 12, 14, 14, 15, 16}));
    EXPECT_EQ(values_.REDDValues[1][0], 999);
    EXPECT_EQ(displayed_, 1);
    f->close(); // written: nothing asked
    EXPECT_TRUE(shown().empty());
}

TEST_F(ReddWindow, TheLeftEarIsSetAndTheExitAsksAboutAnUnwrittenMeasurement) {
    for (int answer : {ui::mb::Yes, ui::mb::No}) {
        auto m = analyzer<sim::Mq7>(sim::Model::Mq7, 221);
        auto f = open(1);
        f->StartRECDtest();
        EXPECT_EQ(m->state().ear, 1);
        const Sent s = sentEnding({21, {}});
        EXPECT_EQ(Sent(s.begin(), s.begin() + 2), (Sent{{76, {}}, {75, {0}}}));
        ui_.messages().answers = {answer};
        f->close();
        EXPECT_EQ(shown(), std::vector<std::string>{"Do you want to save the REDD measurements to the current test session? "});
        EXPECT_EQ(values_.REDDValues[1][0], answer == ui::mb::Yes ? 6 : 999) << answer;
        ui_.messages().shown.clear();
        for (auto& slot : values_.REDDValues) slot.fill(999);
    }
}

TEST_F(ReddWindow, ARunThatEndsEarlyIsNotMeasured) {
    auto m = analyzer<sim::Mq7>(sim::Model::Mq7, 222);
    m->goneAt(16, 1); // gone before the block
    auto f = open(0);
    f->lblval2[0]->setText("x");
    f->StartRECDtest();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("\nREDD measurement has been aborted."), std::string::npos) << shown()[0];
    EXPECT_FALSE(f->reddMeasured);
    ui_.messages().shown.clear();
    f->close();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(ReddWindow, OtherAnalyzersArePreparedThenRefused) {
    for (sim::Model model : {sim::Model::Mq3, sim::Model::Mq8}) {
        ui_.messages().shown.clear();
        auto a = analyzer(model);
        auto f = open(0);
        f->StartRECDtest();
        EXPECT_EQ(shown(), std::vector<std::string>{"Unable to measure REDD with the connected instrument."});
        EXPECT_TRUE(f->PnlCancel->isVisibleTo(f.get())) << sim::modelName(model);
        const Sent s = sentEnding({4, {0}});
        EXPECT_EQ(s.back(), (std::pair<uint16_t, std::vector<uint16_t>>{4, {0}}));
        EXPECT_FALSE(f->reddMeasured);
        // The MQ8 reads its ear 1 right: already right, no 75. The MQ3 reads 2: taken as not right.
        EXPECT_EQ(std::ranges::count_if(s, [](const auto& c) { return c.first == 75; }), model == sim::Model::Mq3 ? 1 : 0);
    }
}

TEST_F(ReddWindow, TheProceduresNoEventReachesWorkWhenCalled) {
    auto m = analyzer<sim::Mq7>(sim::Model::Mq7);
    auto f = open(0);
    link::openAnalyzerPort(kPort, false);
    // StillLevelled: an unlevelled analyzer goes on; a levelled one asks, Cancel stops.
    EXPECT_FALSE(f->StillLevelled());
    auto s = m->state();
    s.levelledState = 1;
    m->setState(s);
    ui_.messages().answers = {ui::mb::OK, ui::mb::Cancel};
    EXPECT_TRUE(f->StillLevelled());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Please make sure that the analyzer is UNLEVELED!",
                                                 "Please make sure that the analyzer is UNLEVELED!"}));
    // DoCANCEL stops the tone and clears the flag; prepareREDDTest sets the analyzer up.
    f->cancelRequested = true;
    f->DoCANCEL();
    EXPECT_FALSE(f->cancelRequested);
    EXPECT_TRUE(f->prepareREDDTest());
    EXPECT_TRUE(f->PnlCancel->isVisibleTo(f.get()));
    const Sent got = sentEnding({54, {1}});
    // No type identified in this window yet: the ear is read in the other analyzers' words.
    const Sent tail{{54, {0}}, {76, {}}, {75, {1}}, {0, {0}}, {52, {0}}, {4, {0}},
                    {77, {1}}, {12, {0}}, {0, {0}}, {54, {1}}};
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(Sent(got.end() - static_cast<long>(tail.size()), got.end()), tail);
    // GetData asks twice and answers the second reply's first word.
    auto r = m->measurement();
    r.otherResponse = 4321;
    m->setMeasurement(r);
    EXPECT_EQ(f->GetData(), 4321);
    EXPECT_EQ(sentEnding({31, {}}).back().first, 31);
}

TEST_F(ReddWindow, ResettingTheAudiometerTakesTheEarsChannel) {
    sim::Config c;
    c.portIndex = 1; // COM2, the audiometer port
    c.pollInterval = 100ms;
    c.takeOver = true;
    auto& audiometer = startSimulator(c);
    auto tax = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(audiometer, sim::Model::Tax100));
    link::openAudiometerPort(1, false);
    for (int32_t e : {0, 1}) {
        tax->registers().setWords(std::vector<uint16_t>(14, 7));
        auto f = open(e);
        f->resetREDDAudiometer();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (tax->registers().get(0) != (7 | 0x8080) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        const auto r = tax->registers().words();
        EXPECT_EQ(r[0], 7 | 0x8080);
        EXPECT_EQ(r[e == 0 ? 10 : 4], 0) << e;
        EXPECT_EQ(r[e == 0 ? 11 : 5], 1) << e;
        EXPECT_EQ(r[e == 0 ? 4 : 10], 7) << e;
    }
}

} // namespace
} // namespace zam::realear::testing
