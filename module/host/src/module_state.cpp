#include "host/module_flags.h"
#include "host/settings.h"

namespace zam::host {

ModuleFlags moduleFlags;
InstrumentPorts instrumentPorts;

} // namespace zam::host
