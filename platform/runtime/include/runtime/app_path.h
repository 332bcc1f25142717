#pragma once
#include <filesystem>
#include <string>

namespace zam::runtime {

// The program's folder: the folder named by the environment variable ZAM_HOME when it is set
// and not empty, else the folder of the running executable.
std::filesystem::path appPath();
// The same folder as text (appPath().string()), without taking ZAM_HOME apart into a path.
std::string appPathText();

} // namespace zam::runtime
