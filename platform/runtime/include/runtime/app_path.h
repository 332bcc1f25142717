#pragma once
#include <filesystem>

namespace zam::runtime {

// The program's folder: the folder named by the environment variable ZAM_HOME when it is set
// and not empty, else the folder of the running executable.
std::filesystem::path appPath();

} // namespace zam::runtime
