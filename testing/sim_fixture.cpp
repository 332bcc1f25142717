#include "testing/sim_fixture.h"

#include <cstdlib>

namespace zam::testing {

void SimulatorTest::SetUp() { ::setenv("VOSTCOM_DEVICE_DIR", dir_.path().c_str(), 1); }

void SimulatorTest::TearDown() {
    sims_.clear();
    ::unsetenv("VOSTCOM_DEVICE_DIR");
}

korva::sim::Simulator& SimulatorTest::startSimulator(korva::sim::Config config) {
    if (config.deviceDir.empty()) config.deviceDir = dir_.path();
    sims_.push_back(std::make_unique<korva::sim::Simulator>(std::move(config)));
    return *sims_.back();
}

} // namespace zam::testing
