#pragma once
// The thresholds a program test finds stored in the main window's ear grids.
#include "window/frmvelaud.h"

#include "audiogram/data_grids.h"

#include <string>
#include <vector>

namespace zam::apptest {

// The ear grids' threshold cells that hold a value, named as "right BC 1000" (ear, curve, frequency).
inline std::vector<std::string> storedThresholds(window::frmvelaud& w) {
    std::vector<std::string> out;
    auto& grids = w.grids();
    for (int16_t ear : {audiogram::kRightEar, audiogram::kLeftEar}) {
        const audiogram::FlexGridModel& g = grids.earGrid(ear);
        for (int col : {audiogram::earcol::AcHtl, audiogram::earcol::BcHtl})
            for (int row = g.FixedRows(); row < g.Rows(); ++row)
                if (!g.TextMatrix(row, col).empty())
                    out.push_back(std::string(ear == audiogram::kRightEar ? "right " : "left ") +
                                  (col == audiogram::earcol::AcHtl ? "AC " : "BC ") + g.TextMatrix(row, 0));
    }
    return out;
}

} // namespace zam::apptest
