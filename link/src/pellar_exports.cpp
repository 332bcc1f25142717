// The register-block exports and the library's load and unload.
#include "pellar_io.h"
#include "pellar_regs.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {
#if PELLAR_DRIVER_VERSION >= 620
void CloseAllPorts();
#endif
}  // namespace PELLAR_BUILD_NS
}  // namespace pellar

extern "C" {

__attribute__((visibility("default"))) void CallPellar(TPellarRegs* regs) { pellar::DoCallPellar(regs); }
__attribute__((visibility("default"))) void CallPellar_C(TPellarRegs* regs) { pellar::DoCallPellar(regs); }

}  // extern "C"

namespace {

// Unloading closes the ports opened through the port API, then releases every
// driver object, so that no port stays open and no thread outlives the library.
__attribute__((destructor)) void unloadLibrary() {
#if PELLAR_DRIVER_VERSION >= 620
    pellar::CloseAllPorts();
#endif
    pellar::ReleaseAllPorts();
}

}  // namespace
