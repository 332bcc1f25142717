// The MQ7's built-in audiometer against a simulated MQ7 on COM3, the analyzer port.
#include "link_fixture.h"

#include "audiogram/data_grids.h"

namespace linktest {
namespace {

// Stands in for the output device label and appends each caption it is given. Tests can so compare
// the whole sequence: a caption set twice, or one set and then replaced, shows up as an extra
// entry. A test that prepares more than once clears the list between rounds.
struct RecordingLabel : link::OutputDeviceLabel {
    std::vector<std::string> captions;
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
};

// Puts a simulated MQ7 behind an open analyzer port and gives the tests two views of it: the
// command log through sim_, and the instrument's own state through mq7_. Tests change the state
// with setMq7(), call the link, settle the port and then compare log or state.
class Mq7Link : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // COM numbers count from 1 and port indexes from 0: instrument(3) takes index 3 - 1 = 2,
        // the port that the open, settle(2) and analyzerPort use below.
        sim_ = &instrument(3);
        mq7_ = model<sim::Mq7>(*sim_, sim::Model::Mq7);
        host::instrumentPorts.analyzerPort = 2;
        link::identification.analyzerType = 35;
        link::identification.machineVersion = 700;
        ASSERT_EQ(link::openAnalyzerPort(2, false), 0);
        // The link gets the addresses of this fixture's own members, so they have to outlive the
        // link calls of a test. The next set-up empties mq7WindowLink again through
        // resetLinkState().
        link::mq7WindowLink = {&grids_, &label_};
        // Settling comes before clearing: a command still under way from the opening would
        // otherwise reach the log after it was emptied and be counted as the test's own.
        settle(2);
        sim_->clearCommands();
    }
    // Everything after the set-up, the syncs kept.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> sent() const {
        std::vector<std::pair<uint16_t, std::vector<uint16_t>>> out;
        // received() folds a frame that the library repeated into one entry but keeps packets with
        // code 0x7FFF, so the place of a sync between commands can be checked here, which codes()
        // does not allow.
        for (const auto& c : received(*sim_)) out.emplace_back(c.code, c.data);
        return out;
    }
    // Changes a copy of the whole state and puts it back, so fields that `change` leaves alone
    // keep their values, also those from an earlier round of the same test.
    void setMq7(std::function<void(sim::Mq7::State&)> change) {
        auto s = mq7_->state();
        change(s);
        mq7_->setState(s);
    }

    // Points at the simulator that instrument() returned by reference; the fixture does not own it
    // and must not delete it.
    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::Mq7> mq7_;
    zam::audiogram::AudiogramDataGrids grids_;
    RecordingLabel label_;
};

using Sent = std::vector<std::pair<uint16_t, std::vector<uint16_t>>>;

TEST_F(Mq7Link, AnOldVersionOrNoMq7GetsNoCommand) {
    struct Case {
        const char* name;
        int16_t analyzerType;
        int32_t machineVersion;
        std::vector<std::string> shown;
        const char* caption;
        bool stop; // the tone-off too: it goes to a connected MQ7 of any version
    };
    // The identification from the set-up (type 35, version 700). It is put back at the start of
    // each round, so that a case differs from a usable MQ7 in one field only: 359 in the version,
    // or 40 in the type.
    const auto found = link::identification;
    // The two texts of a case come in call order: the first from prepareMQ7ForAudiometry(), the
    // second from presentMQ7AudioSignal(). The readiness check and the tone-off add none.
    const Case cases[] = {
        {"version 359", found.analyzerType, 359,
         {"This version of KORVA MQ7 analyzer doesn't support Audiometer  interface ",
          "This version of MQ7 doesn't support Audiometer  interface "},
         "KORVA NOAH Audiometer Module", false},
        {"an MQ8", 40, found.machineVersion,
         {"KORVA MQ7 analyzer can not be detected. Please check your connection.",
          "KORVA MQ7 can not be detected. Please check your connection."},
         "KORVA Audiometer Module", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link::identification = found;
        link::identification.analyzerType = c.analyzerType;
        link::identification.machineVersion = c.machineVersion;
        ui_.messages().shown.clear();
        EXPECT_FALSE(link::prepareMQ7ForAudiometry(0));
        EXPECT_FALSE(link::presentMQ7AudioSignal(40, 1000, 0));
        // Skipped for version 359, where the tone-off is sent and would break the check for an
        // empty log at the end of the round.
        if (c.stop) link::stopMQ7AudioSignal();
        EXPECT_FALSE(link::isMQ7ReadyForAudiometry());
        EXPECT_EQ(shownTexts(), c.shown);
        ASSERT_FALSE(ui_.messages().shown.empty());
        EXPECT_EQ(ui_.messages().shown[0].caption, c.caption);
        // Without this wait a command still on its way could miss the check and the empty list
        // would prove nothing.
        settle(2);
        EXPECT_EQ(codes(*sim_), std::vector<uint16_t>{});
    }
}

TEST_F(Mq7Link, PresentSetsFrequencyLevelAndToneWithTheirSyncs) {
    // Ear 2 goes with the call's ear argument 0. As it is selected already, no ear command (75)
    // may appear in the expected codes.
    setMq7([](auto& s) {
        s.ear = 2; // right already
        s.curve = 1;
    });
    mq7_->setScreen({25, 0});
    EXPECT_TRUE(link::presentMQ7AudioSignal(42, 1000, 0));
    settle(2);
    EXPECT_EQ(codes(*sim_), (std::vector<uint16_t>{60, 76, 113, 2, 0, 54}));
    const std::pair<uint16_t, std::vector<uint16_t>> frequency{2, {1000}};
    // Up to the sync after the tone, which the instrument does not answer.
    ASSERT_TRUE(heard(*sim_, [&](const std::vector<sim::Command>& got) {
        // While the frequency command has not arrived, find_if returns the end and the distance is
        // 0, so heard() goes on polling until five entries, counted from that command, are there.
        auto at = std::ranges::find_if(got, [&](const sim::Command& c) { return c.code == 2 && c.data == frequency.second; });
        return got.end() - at >= 5;
    }));
    const Sent log = sent();
    auto tone = std::ranges::find(log, frequency);
    // sent() takes a new snapshot of the log, so the length is checked again before tone + 5 is
    // formed.
    ASSERT_GE(log.end() - tone, 5);
    // The level travels in hundredths: 42 becomes 4200. One sync follows the level and another the
    // tone-on, so the tone starts only after frequency and level are set.
    EXPECT_EQ(Sent(tone, tone + 5), (Sent{{2, {1000}}, {0, {4200}}, {0x7FFF, {}}, {54, {1}}, {0x7FFF, {}}}));
    EXPECT_TRUE(mq7_->state().toneOn);
    EXPECT_EQ(mq7_->state().level, 4200);
    link::stopMQ7AudioSignal();
    settle(2);
    EXPECT_FALSE(mq7_->state().toneOn);
    EXPECT_EQ(ui_.pointer().current(), zam::ui::pointer::Default);
}

// Versions 630 and 631 are the two sides of a limit: for the same UCL curve, 631 is sent command
// 112 and 630 is not, though the tone is presented on both.
TEST_F(Mq7Link, CurveOfTheEarsCurveTypeByVersion) {
    struct Case {
        int16_t version;
        int16_t curveType; // of the left ear
        int16_t mq7Curve;
        bool presented;
        bool curveCommand;
    };
    const Case cases[] = {
        {631, zam::audiogram::curve::AirUCL, 1, true, true},
        {630, zam::audiogram::curve::AirUCL, 1, true, false},
        {360, zam::audiogram::curve::AirUCL, 1, true, false},
        {500, zam::audiogram::curve::AirHTL, 4, false, false}, // neither HTL nor UCL: refused
        {500, zam::audiogram::curve::BoneHTL, 4, true, false}, // nothing wanted: nothing checked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " curve type " + std::to_string(c.curveType));
        ui_.messages().shown.clear();
        link::identification.machineVersion = c.version;
        grids_.currentCurveType[zam::audiogram::kLeftEar] = c.curveType;
        // The state gets a curve that differs from the wanted one, so that a link which skips its
        // check or its command is noticed.
        setMq7([&](auto& s) { s.curve = c.mq7Curve; });
        mq7_->setScreen({25, 0});
        EXPECT_EQ(link::presentMQ7AudioSignal(30, 2000, 1), c.presented);
        settle(2);
        const auto curves = dataOf(*sim_, 112);
        EXPECT_EQ(curves.size(), c.curveCommand ? 1u : 0u);
        if (c.curveCommand) {
            EXPECT_EQ(curves[0], (std::vector<uint16_t>{2, 0}));
        }
        EXPECT_EQ(mq7_->state().ear, 1); // left selected with 75 [0]
        // The tone-on is counted because a refused curve must stop the call before any sound is
        // made.
        EXPECT_EQ(dataOf(*sim_, 54).size(), c.presented ? 1u : 0u);
        if (!c.presented) {
            EXPECT_EQ(shownTexts(), std::vector<std::string>{"KORVA MQ7 current selected curve needs to be set to 'HTL' "});
        }
        sim_->clearCommands();
    }
}

// Either answer ends in a successful preparation. Yes changes the device on the instrument; No
// keeps it and only shows its name on the label.
TEST_F(Mq7Link, PreparationOffersTwoInsertsForAnUnsupportedDevice) {
    for (int answer : {zam::ui::mb::Yes, zam::ui::mb::No}) {
        SCOPED_TRACE(answer == zam::ui::mb::Yes ? "Yes" : "No");
        // Device 5 brings up the question, and ear 1 is the wrong one for argument 0, so the later
        // check for ear 2 proves that the preparation switched it.
        setMq7([](auto& s) {
            s.outputDevice = 5;
            s.outputWord = 0x1234;
            s.ear = 1;
        });
        mq7_->setScreen({25, 3}); // the audiometer screen, but not as the module wants it
        label_.captions.clear();
        ui_.messages().shown.clear();
        EXPECT_FALSE(link::isMQ7ReadyForAudiometry());
        EXPECT_FALSE(host::audiometerSettings.mq7AudiometerReady);
        ui_.messages().answers = {answer};
        EXPECT_TRUE(link::prepareMQ7ForAudiometry(0));
        settle(2);
        EXPECT_TRUE(host::audiometerSettings.mq7AudiometerReady);
        EXPECT_TRUE(host::instrumentPorts.mq7PreparedForAudiometry);
        // The screen was {25, 3}; one command 59 takes it to {25, 0}, the screen the other tests
        // start from.
        EXPECT_EQ(dataOf(*sim_, 59), (std::vector<std::vector<uint16_t>>{{25, 0}}));
        EXPECT_EQ(mq7_->state().ear, 2);
        ASSERT_EQ(ui_.messages().shown.size(), 1u);
        EXPECT_EQ(ui_.messages().shown[0].text,
                  "MQ7 Audiometer 'output device' parameter is set to: 'TDH39'. This output device setting is not "
                  "supported with  this program at the moment. The 'output device' will be set to 'Two Insert "
                  "Earphones'.");
        EXPECT_EQ(ui_.messages().shown[0].style, zam::ui::mb::YesNo);
        if (answer == zam::ui::mb::Yes) {
            // The output word has to come back as it was read, with 3 as the new device. A value
            // as unusual as 0x1234 could not match by chance.
            EXPECT_EQ(dataOf(*sim_, 106), (std::vector<std::vector<uint16_t>>{{0x1234, 3}}));
            EXPECT_EQ(label_.captions, std::vector<std::string>{"Two insert earphones"});
            EXPECT_TRUE(link::isMQ7ReadyForAudiometry());
        } else {
            EXPECT_TRUE(dataOf(*sim_, 106).empty());
            EXPECT_EQ(label_.captions, std::vector<std::string>{"TDH39"});
        }
        sim_->clearCommands();
    }
}

TEST_F(Mq7Link, SpeakerIsReadyOnlyWhenLevelled) {
    mq7_->setScreen({25, 0});
    // States 0 and 1 count as ready, 2 and -3 do not. The last round leaves -3 behind, so the
    // preparation below meets a speaker that is not levelled.
    for (int16_t state : {0, 1, 2, -3}) {
        setMq7([&](auto& s) {
            s.outputDevice = 1;
            s.levelledState = state;
        });
        EXPECT_EQ(link::isMQ7ReadyForAudiometry(), state == 0 || state == 1) << state;
    }
    // Preparing on the speaker offers the levelling; No leaves it unlevelled and still succeeds.
    ui_.messages().answers = {zam::ui::mb::No};
    EXPECT_TRUE(link::prepareMQ7ForAudiometry(1));
    EXPECT_EQ(mq7_->levellings(), 0);
    EXPECT_EQ(label_.captions, std::vector<std::string>{"Speaker"});
}

// In hundredths, 400 would be 40000, above the 32767 that a signed 16-bit value holds. The call
// returns false with a message instead of sending a wrapped level.
TEST_F(Mq7Link, LevelThatOverflowsIsReportedWithItsNumber) {
    mq7_->setScreen({25, 0});
    EXPECT_FALSE(link::presentMQ7AudioSignal(400, 1000, 0));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"presentMQ7AudioSignal_err6. Overflow"});
    settle(2);
    // Only the tone-on is looked for, since commands that come before the level may have gone out
    // already.
    EXPECT_TRUE(dataOf(*sim_, 54).empty());
}

// Command 60 opens the sequence in the present test, so silence there fails the preparation at the
// screen. Cancel has to end it: a second question would make two messages.
TEST_F(Mq7Link, ScreenThatCannotBeSelectedAsksRetryOrCancel) {
    sim_->aimFault(60, sim::AimedFault::Silence);
    ui_.messages().answers = {zam::ui::mb::Cancel};
    EXPECT_FALSE(link::prepareMQ7ForAudiometry(0));
    ASSERT_EQ(ui_.messages().shown.size(), 1u);
    EXPECT_EQ(ui_.messages().shown[0].text, "Could not communicate with a KORVA MQ7 analyzer.");
    EXPECT_EQ(ui_.messages().shown[0].style, zam::ui::mb::RetryCancel | zam::ui::mb::Critical);
    EXPECT_EQ(ui_.messages().shown[0].caption, "Communication Error");
    EXPECT_FALSE(host::audiometerSettings.mq7AudiometerReady);
}

} // namespace
} // namespace linktest
