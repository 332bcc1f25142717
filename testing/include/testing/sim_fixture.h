#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "korva/sim/simulator.h"
#include "testing/temp_dir.h"

namespace zam::testing {

// A temporary device folder, named by VOSTCOM_DEVICE_DIR, with simulated
// instruments linked into it as COM ports. Each test starts the ones it needs.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts an instrument on config.portIndex (COM1 unless set); the folder
    // is filled in. A second start on the same port replaces the link.
    korva::sim::Simulator& startSimulator(korva::sim::Config config = {});

    const std::filesystem::path& deviceDir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::vector<std::unique_ptr<korva::sim::Simulator>> sims_;
};

} // namespace zam::testing
