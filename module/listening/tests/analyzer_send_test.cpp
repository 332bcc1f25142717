// Sending the audiogram's curves to the analyzer: the record read from a grid, the questions
// and reports, and the sends against simulated analyzers on COM3, the analyzer port.
#include "link_fixture.h"

#include "host/error_report.h"
#include "korva/sim/script.h"
#include "listening/analyzer_send.h"

#include <map>

namespace linktest {
namespace {

namespace au = zam::audiogram;
namespace ls = zam::listening;
using Codes = std::vector<uint16_t>;

// Lowest 16-bit value, used in a record word where the curve has nothing to send. It differs from
// 0, which is a real level: a cell "0" gives 0, an empty cell gives this.
constexpr int16_t kNo = -32768;

// Row of a frequency in the data grids.
int rowOf(const au::FlexGridModel& g, int32_t hz) {
    // The position in this list is also the position among a record's level words: 1000 Hz is
    // index 4, so it sits four rows below the fixed ones and in word 9 + 4 = 13. A frequency
    // outside the list would give index 13, so callers keep to these thirteen.
    constexpr std::array<int32_t, 13> kHz{125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};
    return g.FixedRows() + static_cast<int>(std::ranges::find(kHz, hz) - kHz.begin());
}

// Writes only the cells named and leaves the rest of the grid as it is, so tests can build a curve
// with chosen gaps. In the data grids column 1 holds AC, 2 a masking level, 3 UCL and 4 BC;
// CrvGrid2 is the right ear and CrvGrid1 the left.
void fill(au::FlexGridModel& g, int col, const std::map<int32_t, std::string>& cells) {
    for (const auto& [hz, text] : cells) g.setTextMatrix(rowOf(g, hz), col, text);
}

// Grids laid out as the window's load lays them.
struct Grids : au::AudiogramDataGrids {
    Grids() { Audio_PrepareGrids(); }
};

// Has the four key frequencies, 500, 1000, 2000 and 4000 Hz, so sending it raises no question. 125
// Hz is left out on purpose, so that word 9 can be checked for the no-value mark.
const std::map<int32_t, std::string> kFullCurve{{250, "10"}, {500, "15"},  {1000, "20"}, {2000, "30"},
                                                {4000, "45"}, {8000, "60"}, {16000, "70"}};

// --- The record (no instrument) --------------------------------------------------------------

TEST(AnalyzerRecord, CellTextsBecomeHundredthsOrTheNoValueMark) {
    Grids grids;
    au::FlexGridModel& g = grids.CrvGrid2;
    // Each text tries one reading rule. The 125 Hz value and the starred one are dropped. Halves
    // go to the even whole number before the hundredfold, so 12.5 gives 1200 and 13.5 gives 1400.
    // A negative level and a zero are kept, and spaces around a number don't matter.
    fill(g, 1, {{125, "55"}, {250, "*40"}, {500, "12.5"}, {750, "13.5"}, {1000, "-10"}, {1500, "0"}, {2000, " 25 "}});
    fill(g, 2, {{3000, "35"}}); // a masking level is never read
    const ls::CurveReading r = ls::readAnalyzerCurve(g, ls::send_curve::AC);
    EXPECT_TRUE(r.hasValues);
    const ls::AnalyzerCurveRecord rec = ls::finishedRecord(r, 0, ls::send_curve::AC, 1);
    // Word 0 is the record code, 1 the format, 2 the ear and curve, and the levels start at word 9
    // with 125 Hz. Unused words carry the no-value mark rather than 0, which would read as a
    // level.
    const ls::AnalyzerCurveRecord want{1, 0x08C0, 0x1980, kNo, kNo, kNo, kNo, kNo, kNo,
                                       kNo /*125 Hz*/, kNo, 1200, 1400, -1000, 0, 2500, kNo /*3000*/,
                                       kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo};
    EXPECT_EQ(rec, want);
    // 500, 1000 and 2000 Hz have usable values here, so 4000 Hz is the one key frequency left.
    // Gaps elsewhere, such as 3000 Hz, are not reported.
    EXPECT_EQ(r.missingKeyFrequencies, (std::vector<int32_t>{4000}));
}

TEST(AnalyzerRecord, EarAndCurveWordAndFormat) {
    struct Row {
        int32_t ear;
        int16_t curve;
        uint16_t word2;
        uint16_t format;
    };
    // The two words vary separately: the ear changes 0x1980 to 0x1940, curve 1 adds 0x2000 to
    // either, and curve 2 leaves that word alone but turns the format from 0x08C0 into 0x0840.
    for (const Row& row : {Row{0, 0, 0x1980, 0x08C0}, Row{0, 1, 0x3980, 0x08C0}, Row{0, 2, 0x1980, 0x0840},
                           Row{1, 0, 0x1940, 0x08C0}, Row{1, 1, 0x3940, 0x08C0}, Row{1, 2, 0x1940, 0x0840}}) {
        // An empty reading is enough, since neither word depends on the levels.
        const auto rec = ls::finishedRecord({}, row.ear, row.curve, 7);
        EXPECT_EQ(static_cast<uint16_t>(rec[2]), row.word2) << row.ear << " " << row.curve;
        EXPECT_EQ(static_cast<uint16_t>(rec[1]), row.format) << row.ear << " " << row.curve;
    }
}

TEST(AnalyzerRecord, AHundredfoldBeyondSixteenBitsOverflows) {
    Grids grids;
    // 400 becomes 40000 in hundredths, above the 32767 a signed word can hold.
    fill(grids.CrvGrid1, 1, {{1000, "400"}});
    // Stays outside the try: reading the cell has to succeed, and the overflow is raised when the
    // record is finished.
    const auto r = ls::readAnalyzerCurve(grids.CrvGrid1, ls::send_curve::AC);
    try {
        ls::finishedRecord(r, 1, 0, 1);
        FAIL() << "no overflow";
    } catch (const zam::runtime::Error& e) {
        EXPECT_EQ(e.number(), zam::runtime::err::Overflow);
    }
}

TEST(AnalyzerRecord, MissingKeyFrequencyLists) {
    Grids grids;
    fill(grids.CrvGrid2, 1, {{250, "10"}, {8000, "60"}}); // right AC: all four missing
    fill(grids.CrvGrid2, 3, {{250, "90"}});               // right UCL: never asked
    // One gap in an otherwise complete set of key frequencies, so the list must name 2 KHz alone
    // and put it under the left ear.
    fill(grids.CrvGrid1, 4, {{500, "10"}, {1000, "10"}, {4000, "10"}}); // left BC: 2 kHz
    const auto ac = ls::readAnalyzerCurve(grids.CrvGrid2, ls::send_curve::AC);
    EXPECT_EQ(ls::singleCurveMissingList(0, ac.missingKeyFrequencies), "AC:  500 Hz. 1 KHz. 2 KHz. 4 KHz.");
    EXPECT_EQ(ls::singleCurveMissingList(2, {2000}), "BC: 2 KHz.");
    EXPECT_EQ(ls::allCurvesMissingList(grids),
              " Right Ear AC: 500 Hz. 1 KHz. 2 KHz. 4 KHz.  Left Ear BC: 2 KHz. ");
    // A curve counts as incomplete only once it has some value; otherwise an unmeasured ear would
    // raise the question on every send.
    EXPECT_EQ(ls::allCurvesMissingList(Grids{}), ""); // empty curves ask nothing
}

// --- Sends on a simulated analyzer -----------------------------------------------------------

class AnalyzerSend : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The port setting counts from zero while the simulator is picked by its COM number, so 2
        // here and 3 below mean the same port.
        host::instrumentPorts.analyzerPort = 2;
        sim_ = &instrument(3);
    }
    // Attaches a model and hands it back for inspection. Version 0 keeps the version the model
    // comes with; another value replaces only that part of its identity, which decides what some
    // models are sent.
    std::shared_ptr<sim::Analyzer> analyzer(sim::Model m, uint16_t version = 0) {
        auto a = model<sim::Analyzer>(*sim_, m);
        if (version != 0) {
            auto id = sim_->identity();
            id.version = version;
            sim_->setIdentity(id);
        }
        return a;
    }
    ls::AnalyzerSendTarget target() {
        // Counts the requests to unload instead of closing anything, so a test can tell a
        // cancelled send from one that merely ended.
        return {grids_, [this] { ++unloads_; }};
    }
    // The module's commands, identification and syncs left out.
    Codes sentCodes() {
        settle(2);
        Codes out;
        for (uint16_t c : codes(*sim_))
            if (c != link::kIdentifyCommand) out.push_back(c);
        return out;
    }
    static int16_t earOf(const std::shared_ptr<sim::Analyzer>& a) {
        // The MQ7 keeps its ear in its own state, so it is read from there; the cast relies on the
        // model check just before it. In both places 1 is left and 2 is right.
        if (a->model() == sim::Model::Mq7) return std::static_pointer_cast<sim::Mq7>(a)->state().ear;
        return a->ear();
    }
    // The curve records the analyzer took, as signed words.
    static std::vector<std::vector<int16_t>> recordsOf(const std::shared_ptr<sim::Analyzer>& a) {
        std::vector<std::vector<int16_t>> out;
        for (const auto& t : a->targets()) out.emplace_back(t.begin(), t.end());
        return out;
    }
    // Gives an empty text when no message was shown, so that a missing message fails the
    // comparison instead of reading the back of an empty list.
    std::string lastText() { return shownTexts().empty() ? "" : shownTexts().back(); }

    sim::Simulator* sim_ = nullptr;
    Grids grids_;
    int unloads_ = 0;
};

// One analyzer with the whole command sequence it should receive. The record code for bone
// conduction depends on model and version, and 0 also lowers the expected number of records from
// three to two.
struct AllRow {
    const char* name;
    sim::Model model;
    uint16_t version;
    Codes codes;
    int16_t boneCode; // of the right BC record; 0: not sent
    std::string report;
};

class AnalyzerSendAll : public AnalyzerSend, public ::testing::WithParamInterface<AllRow> {};

TEST_P(AnalyzerSendAll, SendsEachCurveWithValuesInOrderAndRestoresTheEar) {
    const AllRow& row = GetParam();
    auto a = analyzer(row.model, row.version);
    fill(grids_.CrvGrid2, 1, kFullCurve); // right AC
    fill(grids_.CrvGrid2, 4, kFullCurve); // right BC
    // These levels differ from the right ear's and skip 250 Hz, so a record built from the wrong
    // grid shows: word 11 would be 1500 instead of 3500, and word 10 would be 1000 instead of the
    // no-value mark.
    fill(grids_.CrvGrid1, 1, {{500, "35"}, {1000, "40"}, {2000, "45"}, {4000, "50"}}); // left AC
    ls::sendAllAudiogramsToAnalyzer(target());
    EXPECT_EQ(sentCodes(), row.codes);
    EXPECT_EQ(lastText(), row.report);
    EXPECT_EQ(shownTexts().size(), 1u); // no question: every key frequency is there
    const auto records = recordsOf(a);
    for (const auto& r : records) EXPECT_EQ(r.size(), 25u);
    // A row whose report is a refusal expects no records at all, so the rows are told apart by how
    // their report begins.
    if (row.report.starts_with("Audiometric")) {
        ASSERT_EQ(records.size(), row.boneCode ? 3u : 2u);
        EXPECT_EQ(records[0][0], 1);
        EXPECT_EQ(records[0][2], 0x1980);
        EXPECT_EQ(records[0][11], 1500); // 500 Hz
        EXPECT_EQ(records[0][9], kNo);
        if (row.boneCode) {
            EXPECT_EQ(records[1][0], row.boneCode);
            EXPECT_EQ(records[1][1], 0x0840);
        }
        // The left ear's curve from its own grid, with its own ear word.
        EXPECT_EQ(records.back()[2], 0x1940);
        EXPECT_EQ(records.back()[11], 3500);
        EXPECT_EQ(records.back()[10], kNo);
        // The last curve sent was the left one, so the ear has to be switched back to reach 2.
        EXPECT_EQ(earOf(a), 2); // the starting ear again
    } else {
        EXPECT_TRUE(records.empty());
    }
    EXPECT_EQ(unloads_, 0);
}

const std::string kBothAC = "Audiometric data: Right Ear: AC. Left Ear: AC.  has been sent to the analyzer.";
const std::string kBothWithBC = "Audiometric data: Right Ear: AC. BC. Left Ear: AC.  has been sent to the analyzer.";

// In the sequences 38 or 60 asks for the screen, 59 changes it, 76 sets the ear and 9 carries a
// record. The MQ3 pair at 149 and 150 marks where bone conduction starts to be sent, and the MQ7
// pair at 369 and 370 where its record code goes from 6 to 5. The 135 and 134 exchange appears
// with the MQ3 at 150 and with the MQ4, not with the MQ7.
INSTANTIATE_TEST_SUITE_P(
    Analyzers, AnalyzerSendAll,
    ::testing::Values(
        AllRow{"MQ3_132", sim::Model::Mq3, 132, {38, 59}, 0, "This feature is not available with the connected analyzer."},
        AllRow{"MQ3_149", sim::Model::Mq3, 149, {38, 59, 76, 9, 76, 75, 9, 76, 75}, 0, kBothAC},
        AllRow{"MQ3_150", sim::Model::Mq3, 150, {38, 59, 76, 9, 135, 134, 9, 76, 75, 9, 135, 76, 75}, 5, kBothWithBC},
        AllRow{"MQ4", sim::Model::Mq4, 0, {60, 59, 76, 9, 135, 134, 9, 76, 75, 9, 135, 76, 75}, 5, kBothWithBC},
        AllRow{"MQ7_369", sim::Model::Mq7, 369, {60, 59, 76, 9, 9, 76, 75, 9, 76, 75}, 6, kBothWithBC},
        AllRow{"MQ7_370", sim::Model::Mq7, 370, {60, 59, 76, 9, 9, 76, 75, 9, 76, 75}, 5, kBothWithBC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyzerSend, OtherInstrumentsAreRefusedBeforeAnyCommand) {
    for (sim::Model m : {sim::Model::Mq2, sim::Model::Tax100}) {
        sim_->clearCommands();
        sim::attachModel(*sim_, m); // the TAX is no analyzer
        fill(grids_.CrvGrid2, 1, kFullCurve);
        ls::sendAllAudiogramsToAnalyzer(target());
        ls::sendAudiogramToAnalyzer(target(), 0, 0);
        EXPECT_EQ(sentCodes(), Codes{}) << sim::modelName(m);
        // One refusal from each of the two send functions; the list is cleared at the end of the
        // round so the next model starts from none.
        EXPECT_EQ(shownTexts(), (std::vector<std::string>(2, "This feature is not available with the connected analyzer.")));
        ui_.messages().shown.clear();
    }
}

TEST_F(AnalyzerSend, AnAnalyzerOnItsScreenAlreadyGetsNoScreenCommand) {
    auto a = analyzer(sim::Model::Mq4);
    // Puts the analyzer on the screen the send wants, so the answer to 60 makes 59 unnecessary.
    a->setScreen({25, 0});
    ls::sendAllAudiogramsToAnalyzer(target());
    // Empty grids: screen, both ears, both setting exchanges, the ear restored.
    EXPECT_EQ(sentCodes(), (Codes{60, 76, 135, 134, 76, 75, 135, 76, 75}));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"There is no audiometric data to be sent. "});
    EXPECT_EQ(earOf(a), 2);
}

TEST_F(AnalyzerSend, NoToTheKeyFrequencyQuestionSendsNothingMore) {
    analyzer(sim::Model::Mq4);
    fill(grids_.CrvGrid2, 1, {{250, "10"}, {8000, "60"}});
    // One answer for each of the two sends below, used in turn.
    ui_.messages().answers = {zam::ui::mb::No, zam::ui::mb::No};
    ls::sendAllAudiogramsToAnalyzer(target());
    // Sending all curves asks once the screen is up but before an ear is set, so there is no 76
    // here and no ear to restore.
    EXPECT_EQ(sentCodes(), (Codes{60, 59}));
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0],
              " To generate real-ear targets on your KORVA analyzer, values need to be entered at the following "
              "data points:   Right Ear AC: 500 Hz. 1 KHz. 2 KHz. 4 KHz.  Do you still want to send the audiometric "
              "data to the analyzer? ");
    EXPECT_EQ(ui_.messages().shown[0].style, zam::ui::mb::YesNo);
    // The single send asks after setting the ear, and sends no record on No.
    sim_->clearCommands();
    ls::sendAudiogramToAnalyzer(target(), 0, ls::send_curve::AC);
    // 59 is absent because the first send already brought up the screen.
    EXPECT_EQ(sentCodes(), (Codes{60, 76}));
    EXPECT_EQ(shownTexts().back(),
              " To generate real-ear targets on your KORVA analyzer, values need to be entered at the following "
              "data points:  AC:  500 Hz. 1 KHz. 2 KHz. 4 KHz. Do you still want to send the audiometric data to "
              "the analyzer? ");
}

TEST_F(AnalyzerSend, SingleCurvesByEarAndAnalyzer) {
    struct Row {
        sim::Model model;
        uint16_t version;
        int32_t ear;
        int16_t curve;
        std::string text;
        int16_t code; // of the record; 0: none
    };
    // The MQ3 at 132 accepts a single AC curve although sending all is refused to it. The last two
    // rows separate a curve that this software version can't take from a curve number that is
    // valid nowhere here; only the former mentions an upgrade.
    const std::vector<Row> rows{
        {sim::Model::Mq4, 0, 1, ls::send_curve::UCL, "Audiometric data (Left Ear UCL) has been sent to the analyzer.", 2},
        {sim::Model::Mq7, 369, 0, ls::send_curve::BC, "Audiometric data (Right Ear BC) has been sent to the analyzer.", 6},
        {sim::Model::Mq3, 132, 0, ls::send_curve::AC, "Audiometric data (Right Ear AC) has been sent to the analyzer.", 1},
        {sim::Model::Mq3, 149, 0, ls::send_curve::BC,
         "Selected curve is not valid to be sent to the anlyzer. The MQ3 software needs to be upgraded.", 0},
        {sim::Model::Mq4, 0, 0, 3, "Selected curve is not valid to be sent to the anlyzer.", 0},
    };
    // Fills every right curve, so the BC row on the MQ3 is turned down for its version and not for
    // want of data.
    for (int col : {1, 3, 4}) fill(grids_.CrvGrid2, col, kFullCurve);
    // A single value is enough for a UCL curve, as its key frequencies are not asked about.
    fill(grids_.CrvGrid1, 3, {{1000, "95"}});
    for (const Row& row : rows) {
        auto a = analyzer(row.model, row.version);
        ls::sendAudiogramToAnalyzer(target(), row.ear, row.curve);
        EXPECT_EQ(lastText(), row.text);
        const auto records = recordsOf(a);
        if (row.code == 0) {
            EXPECT_TRUE(records.empty()) << row.text;
        } else {
            ASSERT_EQ(records.size(), 1u) << row.text;
            EXPECT_EQ(records[0].size(), 25u);
            EXPECT_EQ(records[0][0], row.code);
            EXPECT_EQ(records[0][2], ls::earCurveWord(row.ear, row.curve));
            // Unlike sending all curves, a single send does not put the starting ear back.
            EXPECT_EQ(earOf(a), row.ear == 1 ? 1 : 2); // left as set
        }
    }
}

TEST_F(AnalyzerSend, ValuesOnlyInTheLeftAirConduction) {
    analyzer(sim::Model::Mq4);
    fill(grids_.CrvGrid1, 1, kFullCurve);
    ls::sendAllAudiogramsToAnalyzer(target());
    // An ear without values is left out of the report altogether, heading included.
    EXPECT_EQ(lastText(), "Audiometric data: Left Ear: AC.  has been sent to the analyzer.");
    ls::sendAudiogramToAnalyzer(target(), 0, ls::send_curve::BC);
    EXPECT_EQ(lastText(), "There is no audiometric data to be sent. ");
}

TEST_F(AnalyzerSend, ARefusedScreenAsksRetryAndCancelUnloadsTheWindow) {
    analyzer(sim::Model::Mq4);
    fill(grids_.CrvGrid2, 1, kFullCurve);
    // The screen query goes unanswered and the analyzer falls silent: no screen command goes.
    sim_->aimFault(60, sim::AimedFault::Silence);
    // Retry makes a second attempt, which fails too and shows the same box; Cancel then ends the
    // send and unloads the window once.
    ui_.messages().answers = {zam::ui::mb::Retry, zam::ui::mb::Cancel};
    ls::sendAllAudiogramsToAnalyzer(target());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>(2, "Could not communicate with a KORVA instrument.")));
    EXPECT_EQ(ui_.messages().shown[0].caption, "Communication Error");
    EXPECT_EQ(ui_.messages().shown[0].style, zam::ui::mb::RetryCancel | zam::ui::mb::Critical);
    EXPECT_EQ(unloads_, 1);
    EXPECT_EQ(std::ranges::count(sentCodes(), 9), 0);
    // Each of the failure tests ends with this depth, so a new early exit from a send has to leave
    // it the same.
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(AnalyzerSend, AnUnansweredCurveEndsTheSendAfterReportingWhatWent) {
    auto a = analyzer(sim::Model::Mq4);
    fill(grids_.CrvGrid2, 1, kFullCurve);
    fill(grids_.CrvGrid1, 1, kFullCurve);
    // From the second record on the analyzer answers no record.
    auto script = sim::Script::play(*sim_, a, {{9, 1, std::nullopt, [](sim::Simulator& s, sim::Instrument&) {
                                                    // Armed while the first record is being handled, so
                                                    // that record is still answered and the fault meets
                                                    // the next one.
                                                    s.aimFault(9, sim::AimedFault::NoAnswer, 1000);
                                                }}});
    ls::sendAllAudiogramsToAnalyzer(target());
    // The partial report comes before the connection error, so the user learns which curve did
    // arrive.
    ASSERT_EQ(shownTexts().size(), 2u);
    EXPECT_EQ(shownTexts()[0], "Audiometric data: Right Ear: AC.  has been sent to the analyzer.");
    EXPECT_TRUE(shownTexts()[1].ends_with(". Please check your KORVA connection.")) << shownTexts()[1];
    // The ear is not restored: nothing after the failed record.
    const Codes c = sentCodes();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back(), 9);
    // The left ear was already set when its record failed, and it stays set.
    EXPECT_EQ(earOf(a), 1);
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(AnalyzerSend, AnOverflowingCellGoesToTheTrap) {
    analyzer(sim::Model::Mq4);
    // The other key frequencies are filled so that no question comes first and the single message
    // is the one from the error trap. 400 overflows as 40000 when the record is built.
    fill(grids_.CrvGrid2, 1, {{500, "15"}, {1000, "400"}, {2000, "20"}, {4000, "20"}});
    ls::sendAudiogramToAnalyzer(target(), 0, ls::send_curve::AC);
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_TRUE(shownTexts()[0].starts_with("sendAudiogramToAnalyzer_ERR: ")) << shownTexts()[0];
    EXPECT_EQ(ui_.messages().shown[0].style, zam::ui::mb::Exclamation);
    EXPECT_EQ(host::PointerDepth(), -1);
}

} // namespace
} // namespace linktest
