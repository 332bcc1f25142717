#pragma once
#include <cstdint>
#include <memory>

// The open test and the module's references to the Noah objects. The Noah stand-in defines
// the classes; the references are none until start-up sets them and are released by
// resetting them.
namespace zam::noah {
class ModuleServer;
class Action;
} // namespace zam::noah

namespace zam::host {

inline constexpr int16_t kNewTest = 1;
inline constexpr int16_t kExistingTest = 2;

struct NoahSessionState {
    // 1 new test, 2 existing test (the action below is open).
    int16_t sessionMode = kNewTest;
    // The action holding the open audiogram; none for a new test.
    std::shared_ptr<noah::Action> currentAudiogramAction;
    // The platform's module server; none before start-up and after termination.
    std::shared_ptr<noah::ModuleServer> noahModuleServer;
};

extern NoahSessionState noahSession;

} // namespace zam::host
