/*
 * Checks that clearing one curve for one ear blanks the grid columns of that curve and nothing
 * else. A helper object prepares the grids and gives each data cell a text built from its own
 * position, so a test can run clearCurve and then read back which columns went blank. Cells that
 * should have survived are recognised by building their mark again. Column 0 is neither marked nor
 * scanned, because it holds the frequencies.
 */
#include "audiogram/clear_curve.h"

#include "audiogram/data_grids.h"
#include "host/pictures.h"

#include <gtest/gtest.h>

#include <string>

using namespace zam::audiogram;

namespace {

// Every data cell of the three grids holds a mark naming its grid, row and column.
struct Filled {
    Filled() {
        zam::host::SetGlobalVariables();
        grids.Audio_PrepareGrids();
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
            for (int r = 0; r < g->Rows(); ++r)
                for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, mark(*g, r, c));
    }
    static std::string mark(const FlexGridModel& g, int r, int c) {
        return g.name() + ":" + std::to_string(r) + ":" + std::to_string(c);
    }
    // The columns (of `g`) that are now empty in every row, and whether every other cell kept
    // its mark.
    std::string emptiedColumns(const FlexGridModel& g) const {
        // Column numbers are joined without a separator, so "45" means columns 4 and 5. This is
        // unambiguous only while column numbers have one digit; the widest grid ends at column 9.
        std::string out;
        for (int c = 1; c < g.Cols(); ++c) {
            int empty = 0;
            for (int r = 0; r < g.Rows(); ++r) {
                if (g.TextMatrix(r, c).empty()) ++empty;
                else EXPECT_EQ(g.TextMatrix(r, c), mark(g, r, c));
            }
            // A column must be blank in all rows or in none; a count in between fails here and is
            // left out of the result.
            if (empty == g.Rows()) out += std::to_string(c);
            else EXPECT_EQ(empty, 0) << g.name() << " column " << c << " partly emptied";
        }
        return out;
    }
    AudiogramDataGrids grids;
};

} // namespace

TEST(ClearCurve, EachCurveEmptiesItsColumnsOnlyInAllRows) {
    struct Case {
        int16_t type;
        int32_t ear;
        const char* crvGrid1; // emptied columns of each grid
        const char* crvGrid2;
        const char* grid3;
    };
    // The last four cases use a type or an ear outside the valid range. clearCurve is expected to
    // leave the grids alone for them, whereas cellOf throws.
    const Case cases[] = {
        {curve::AirHTL, kLeftEar, "12", "", ""},   {curve::AirHTL, kRightEar, "", "12", ""},
        {curve::AirUCL, kLeftEar, "3", "", ""},    {curve::AirUCL, kRightEar, "", "3", ""},
        {curve::BoneHTL, kLeftEar, "45", "", ""},  {curve::BoneHTL, kRightEar, "", "45", ""},
        {curve::Aided, kRightEar, "", "", "1"},    {curve::Aided, kLeftEar, "", "", "2"},
        {curve::Unaided, kRightEar, "", "", "4"},  {curve::Unaided, kLeftEar, "", "", "5"},
        {curve::Other, kRightEar, "", "", "7"},    {curve::Other, kLeftEar, "", "", "8"},
        {6, kLeftEar, "", "", ""},                 {-1, kRightEar, "", "", ""},
        {curve::AirHTL, 2, "", "", ""},            {curve::AirHTL, -1, "", "", ""},
    };
    for (const Case& c : cases) {
        // Each case needs newly marked grids, or columns emptied by an earlier case would be
        // reported again.
        Filled fresh;
        clearCurve(fresh.grids, c.type, c.ear);
        SCOPED_TRACE("type " + std::to_string(c.type) + " ear " + std::to_string(c.ear));
        EXPECT_EQ(fresh.emptiedColumns(fresh.grids.CrvGrid1), c.crvGrid1);
        EXPECT_EQ(fresh.emptiedColumns(fresh.grids.CrvGrid2), c.crvGrid2);
        EXPECT_EQ(fresh.emptiedColumns(fresh.grids.Grid3), c.grid3);
    }
}

TEST(ClearCurve, ClearingLeavesTheFrequenciesAndTheModifiedFlag) {
    Filled f;
    auto& grids = f.grids;
    for (int16_t t = 0; t < curve::Count; ++t) {
        clearCurve(grids, t, kRightEar);
        clearCurve(grids, t, kLeftEar);
    }
    // Only target and binaural columns keep values.
    EXPECT_EQ(f.emptiedColumns(grids.CrvGrid1), "12345");
    // The digits missing from the result are the binaural columns 3, 6 and 9.
    EXPECT_EQ(f.emptiedColumns(grids.Grid3), "124578");
    EXPECT_EQ(grids.CrvGrid1.TextMatrix(4, 0), "1000");
    // Clearing does not raise the flag by itself, unlike copying one ear to the other.
    EXPECT_EQ(grids.getModifiedFlag(), 0);
}
