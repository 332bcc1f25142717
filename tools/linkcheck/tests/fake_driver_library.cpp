// The scripted driver as a loadable library with a CallPellar entry, for
// running the built program on a terminal. FAKE_PELLAR_SILENT=1: an
// instrument that never polls.
#include <cstdlib>

#include "fake_pellar.h"

namespace {

linkcheck::testing::FakePellar& driver()
{
    static linkcheck::testing::FakePellar d;
    static const bool configured = [] {
        const char* silent = std::getenv("FAKE_PELLAR_SILENT");
        d.instrumentPolls = !(silent && silent[0] == '1');
        return true;
    }();
    (void)configured;
    return d;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void CallPellar(TPellarRegs* regs)
{
    driver();
    linkcheck::testing::FakePellar::Call(regs);
}
