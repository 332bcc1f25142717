#pragma once
#include <cstdint>
#include <memory>

// The module's references to the Noah objects of the open test. The Noah stand-in defines
// the classes; the references are none until start-up sets them and are released by
// resetting them.
namespace zam::noah {
class ModuleServer;
class Action;
} // namespace zam::noah

namespace zam::host {

extern std::shared_ptr<noah::ModuleServer> noahModuleServer;
// The action holding the open audiogram; none for a new test.
extern std::shared_ptr<noah::Action> currentAudiogramAction;

} // namespace zam::host
