#pragma once
#include <filesystem>
#include <string>

#include <vostcom/pellar_regs.h>

namespace linkcheck {

// Where the driver library is taken from: $PELLAR32_PATH when it is set, else
// libPellar32.so in the folder of this program. Always a path, so the
// loader's search path (current folder, LD_LIBRARY_PATH) is never consulted.
std::filesystem::path PellarDriverPath();

// Loads the driver library once and returns its CallPellar, or nullptr when
// the library or the entry is missing; then `why` (when given) holds the path
// tried and the loader's reason. The library stays loaded.
CallPellarFn LoadPellarDriver(std::string* why = nullptr);

} // namespace linkcheck
