// The point writers over the real grid model: every cell they write, the curve type they leave,
// and whether they repaint. Every data cell starts with a mark of its own, so a value out of
// place shows which cell it went to.
#include "audiogram/point_writers.h"

#include "entry_fixture.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "runtime/numbers.h"

using namespace entrytest;

namespace {

// Keeps the name of each grid that reports a refresh, in order and with repeats. The table test
// asks just whether the list is empty, so two repaints pass as well as one.
class RefreshCount : public FlexGridListener {
public:
    void refreshed(const FlexGridModel& g) override { names.push_back(g.name()); }
    std::vector<std::string> names;
};

// Adds a repaint listener on the two curve grids and Grid3 to the shared fixture. The grids are
// not members here and outlive refreshes, so the destructor has to detach the listener, or they
// would keep a pointer to a destroyed object.
struct PointWriters : EntryFixture {
    PointWriters() {
        fillMarks(grids);
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3}) g->addListener(&refreshes);
    }
    ~PointWriters() override {
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3}) g->removeListener(&refreshes);
    }
    RefreshCount refreshes;
};

enum class Writer { Tax, Vorp, Hand };

struct Case {
    const char* name;
    Writer writer;
    int32_t ear;
    // Curve type of the ear before the call. In the rows below 0 is air HTL, 1 UCL, 2 bone, 3
    // aided and 4 unaided sound field, 5 Other. Type 5 captures a TAX point: bone code 1 on the
    // right ear then lands in Grid3 column 7, not in CrvGrid2.
    int16_t typeBefore;
    int32_t code; // TAX output code, VORP output code; unused by hand
    // Grid row plus 2, the form both device writers take: 6 means row 4, and 2 is the lowest valid
    // value, row 0.
    int16_t rowPlusTwo;
    const char* level;
    // 0 writes the level and, on air HTL and bone, empties the masking cell beside it; 1 writes
    // level and masking there; 2 puts the level text, without its star, into the masking cell; 3
    // writes nothing. Sound field and Other have no masking cell, so status 2 changes no cell
    // there.
    int32_t status;
    // 0 HTL, 1 UCL, 2 MCL, 3 SRT. HTL and MCL set an air point to type 0 and UCL to type 1, while
    // SRT leaves the type as it was.
    int32_t testType; // VORP only
    // For Speaker and Line, 0 gives the aided type 3 and 1 the unaided type 4.
    int32_t unaided;  // VORP only
    // The complete list of changed cells as grid:row:column=text. Nothing after the equals sign
    // means the cell was emptied, which still counts as a change because its mark is gone.
    std::vector<std::string> cells;
    int16_t typeAfter;
    // Independent of cells: a code of the other ear writes nothing and still repaints, while
    // status 3 does not.
    bool repainted;
};

// Right ear levels in the 40s, left in the 50s, masking 60 / 65: each cell names its ear.
const Case kCases[] = {
    // TAX, right ear (codes 0 air, 1 bone, 3 sound field, 5 other)
    {"right air", Writer::Tax, 0, 3, 0, 6, "40", 0, 0, 0, {"CrvGrid2:4:1=40", "CrvGrid2:4:2="}, 0, true},
    {"right air masked", Writer::Tax, 0, 0, 0, 6, "41", 1, 0, 0, {"CrvGrid2:4:1=41", "CrvGrid2:4:2=60"}, 0, true},
    {"right air on UCL", Writer::Tax, 0, 1, 0, 6, "42", 0, 0, 0, {"CrvGrid2:4:3=42"}, 1, true},
    {"right bone", Writer::Tax, 0, 0, 1, 8, "43", 0, 0, 0, {"CrvGrid2:6:4=43", "CrvGrid2:6:5="}, 2, true},
    {"right bone masking only", Writer::Tax, 0, 0, 1, 8, "*44", 2, 0, 0, {"CrvGrid2:6:5=44"}, 2, true},
    {"right sound field", Writer::Tax, 0, 0, 3, 4, "45", 0, 0, 0, {"Grid3:2:4=45"}, 4, true},
    {"right sound field aided", Writer::Tax, 0, 3, 3, 4, "46", 1, 0, 0, {"Grid3:2:1=46"}, 3, true},
    {"right sound field masking only", Writer::Tax, 0, 0, 3, 4, "46", 2, 0, 0, {}, 0, true},
    {"right other", Writer::Tax, 0, 0, 5, 4, "47", 0, 0, 0, {"Grid3:2:7=47"}, 5, true},
    {"right other masking only", Writer::Tax, 0, 2, 5, 4, "47", 2, 0, 0, {}, 2, true},
    {"right no point", Writer::Tax, 0, 4, 0, 6, "48", 3, 0, 0, {}, 4, false},
    {"right left code", Writer::Tax, 0, 0, 11, 6, "49", 0, 0, 0, {}, 0, true},
    {"right code 2", Writer::Tax, 0, 0, 2, 6, "49", 0, 0, 0, {}, 0, true},
    {"right captured by Other", Writer::Tax, 0, 5, 1, 6, "40", 1, 0, 0, {"Grid3:4:7=40"}, 5, true},
    {"row 0", Writer::Tax, 0, 0, 0, 2, "40", 0, 0, 0, {"CrvGrid2:0:1=40", "CrvGrid2:0:2="}, 0, true},
    {"spare row 13", Writer::Tax, 0, 0, 0, 15, "40", 0, 0, 0, {"CrvGrid2:13:1=40", "CrvGrid2:13:2="}, 0, true},
    // TAX, left ear (codes 11 air, 10 bone, 8 sound field, 6 other)
    {"left air", Writer::Tax, 1, 4, 11, 6, "50", 1, 0, 0, {"CrvGrid1:4:1=50", "CrvGrid1:4:2=65"}, 0, true},
    {"left bone", Writer::Tax, 1, 0, 10, 7, "51", 0, 0, 0, {"CrvGrid1:5:4=51", "CrvGrid1:5:5="}, 2, true},
    {"left sound field", Writer::Tax, 1, 0, 8, 7, "52", 0, 0, 0, {"Grid3:5:5=52"}, 4, true},
    {"left sound field aided", Writer::Tax, 1, 3, 8, 7, "53", 0, 0, 0, {"Grid3:5:2=53"}, 3, true},
    {"left other", Writer::Tax, 1, 0, 6, 7, "54", 1, 0, 0, {"Grid3:5:8=54"}, 5, true},
    // Mended: the left ear keeps its type when code 6 writes nothing, as the right does.
    {"left other masking only", Writer::Tax, 1, 0, 6, 7, "54", 2, 0, 0, {}, 0, true},
    {"left right code", Writer::Tax, 1, 0, 0, 7, "55", 0, 0, 0, {}, 0, true},
    {"left captured by Other", Writer::Tax, 1, 5, 10, 7, "*56", 0, 0, 0, {"Grid3:5:8=*56"}, 5, true},
    {"bad ear", Writer::Tax, 2, 0, 0, 6, "40", 0, 0, 0, {}, 0, false},
    // VORP (1 Phone, 2 Bone, 3 Speaker, 4 other channel, 5 Insert, 6 Line), same codes both ears
    {"vorp phone HTL", Writer::Vorp, 0, 4, 1, 6, "40", 0, 0, 1, {"CrvGrid2:4:1=40", "CrvGrid2:4:2="}, 0, true},
    {"vorp insert UCL", Writer::Vorp, 1, 0, 5, 6, "50", 0, 1, 1, {"CrvGrid1:4:3=50"}, 1, true},
    {"vorp phone MCL", Writer::Vorp, 1, 1, 1, 6, "51", 1, 2, 1, {"CrvGrid1:4:1=51", "CrvGrid1:4:2=65"}, 0, true},
    {"vorp phone SRT keeps UCL", Writer::Vorp, 0, 1, 1, 6, "41", 0, 3, 1, {"CrvGrid2:4:3=41"}, 1, true},
    {"vorp bone", Writer::Vorp, 0, 0, 2, 8, "*42", 2, 0, 1, {"CrvGrid2:6:5=42"}, 2, true},
    {"vorp bone no point", Writer::Vorp, 1, 0, 2, 8, "52", 3, 0, 1, {}, 2, false},
    {"vorp speaker aided", Writer::Vorp, 1, 4, 3, 4, "53", 0, 0, 0, {"Grid3:2:2=53"}, 3, true},
    {"vorp line unaided", Writer::Vorp, 0, 3, 6, 4, "43", 1, 0, 1, {"Grid3:2:4=43"}, 4, true},
    {"vorp speaker masking only", Writer::Vorp, 0, 0, 3, 4, "43", 2, 0, 1, {}, 4, true},
    {"vorp other channel", Writer::Vorp, 1, 0, 4, 4, "54", 0, 0, 1, {"Grid3:2:8=54"}, 5, true},
    {"vorp code 0", Writer::Vorp, 0, 2, 0, 4, "44", 0, 0, 1, {}, 2, false},
    {"vorp code 7", Writer::Vorp, 0, 2, 7, 4, "44", 0, 0, 1, {}, 2, false},
    // By hand: the ear's current curve, the type unchanged
    {"hand air masked", Writer::Hand, 1, 0, 0, 6, "*60", 1, 0, 0, {"CrvGrid1:4:1=*60", "CrvGrid1:4:2=65"}, 0, true},
    {"hand delete UCL", Writer::Hand, 0, 1, 0, 6, "", 0, 0, 0, {"CrvGrid2:4:3="}, 1, true},
    {"hand delete HTL", Writer::Hand, 0, 0, 0, 6, "", 0, 0, 0, {"CrvGrid2:4:1=", "CrvGrid2:4:2="}, 0, true},
    {"hand unaided masked", Writer::Hand, 1, 4, 0, 6, "55", 1, 0, 0, {"Grid3:4:5=55"}, 4, true},
    {"hand empty masked", Writer::Hand, 0, 0, 0, 6, "", 1, 0, 0, {"CrvGrid2:4:1=", "CrvGrid2:4:2=60"}, 0, true},
    {"hand masking only", Writer::Hand, 0, 0, 0, 6, "*45", 2, 0, 0, {"CrvGrid2:4:2=45"}, 0, true},
    {"hand no point", Writer::Hand, 0, 0, 0, 6, "45", 3, 0, 0, {}, 0, false},
};

// The rows share one fixture, so each pass puts back the marks, the repaint list and both curve
// types before it calls the writer. Without that a point from an earlier row would count as a
// change of the next.
TEST_F(PointWriters, TableOfPoints) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fillMarks(grids);
        // Cleared after the marks are filled in, so that a repaint caused by the filling is not
        // taken for one by the writer.
        refreshes.names.clear();
        grids.currentCurveType = {0, 0};
        // The "bad ear" row uses ear 2, which has no slot in this array of two. Its type is
        // therefore neither set here nor compared below.
        if (c.ear == 0 || c.ear == 1) grids.currentCurveType[static_cast<size_t>(c.ear)] = c.typeBefore;
        const std::string masking = c.ear == 0 ? "60" : "65";
        switch (c.writer) {
        case Writer::Tax:
            putPointListening(grids, c.ear, c.rowPlusTwo, static_cast<int16_t>(c.code), c.level, c.status, masking);
            break;
        case Writer::Vorp:
            putPointListeningVORP(grids, c.ear, c.rowPlusTwo, c.code, c.level, c.status, masking, c.testType, c.unaided);
            break;
        case Writer::Hand:
            // The hand writer takes the grid row itself, so 6 in the table is passed as 4.
            setPointStatus(grids, c.ear, static_cast<int16_t>(c.rowPlusTwo - 2), c.level, c.status, masking);
            break;
        }
        // Comparing the whole list also proves that no other cell of the grids was touched.
        EXPECT_EQ(changedCells(grids), c.cells);
        if (c.ear == 0 || c.ear == 1) {
            EXPECT_EQ(grids.currentCurveType[static_cast<size_t>(c.ear)], c.typeAfter);
        }
        EXPECT_EQ(!refreshes.names.empty(), c.repainted) << refreshes.names.size();
        EXPECT_TRUE(shownTexts().empty());
    }
}

// Row 13 is still accepted in the table above. Here 16 gives row 14, 1 gives row -1, and the hand
// writer gets -1 directly; each call must end in its own message, with no cell changed.
TEST_F(PointWriters, ABadRowIsReportedDirectlyAndLeavesThePointerStack) {
    // One pointer is pushed first so that the stack is not empty: an error path that popped or
    // reset it would then show as a changed depth.
    zam::host::PushBusyPointer();
    const int16_t depth = zam::host::PointerDepth();
    grids.currentCurveType = {4, 0};
    putPointListening(grids, 0, 16, 0, "40", 0, "");
    // Code 3 with unaided 0 turns type 4 into 3 before the row is used, which is why 3 is expected
    // below.
    putPointListeningVORP(grids, 0, 1, 3, "40", 0, "", 0, 0); // the type change before the fault stays
    setPointStatus(grids, 1, -1, "40", 0, "0");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"putPointListening_ERR: Subscript out of range",
                                                      "putPointListeningVORP_ERR: Subscript out of range",
                                                      "setPointStatus_ERR: Subscript out of range"}));
    EXPECT_EQ(ui.messages().shown.at(0).caption, zam::host::kApplicationTitle);
    EXPECT_EQ(grids.currentCurveType[0], 3);
    EXPECT_EQ(zam::host::PointerDepth(), depth);
    EXPECT_TRUE(changedCells(grids).empty());
    // Takes back the push above, since the pointer stack is not part of this fixture.
    zam::host::ResetPointer();
}

TEST_F(PointWriters, AFractionalLevelAndANumberedMaskingLevelKeepTheirTexts) {
    // This form takes the masking level as a number and may have no level at all: the level cell
    // is emptied and 30 is written as "30".
    setPointStatus(grids, PointStatusCall{1, 4, std::nullopt, 1, 30});
    putPointListening(grids, 0, 7, 1, zam::runtime::toText(37.5f), 1, zam::runtime::toText(62.5f));
    EXPECT_EQ(changedCells(grids), (std::vector<std::string>{"CrvGrid1:4:1=", "CrvGrid1:4:2=30", "CrvGrid2:5:4=37.5",
                                                             "CrvGrid2:5:5=62.5"}));
}

} // namespace
