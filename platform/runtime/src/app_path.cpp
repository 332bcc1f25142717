/*
 * Finds the program's directory: ZAM_HOME when set and not empty, else the directory of the
 * running executable, else the current directory when the executable's link cannot be read.
 */
#include "runtime/app_path.h"

#include <cstdlib>
#include <system_error>

namespace zam::runtime {

std::filesystem::path appPath() {
    if (const char* home = std::getenv("ZAM_HOME"); home && *home) return std::filesystem::path(home);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::string appPathText() {
    if (const char* home = std::getenv("ZAM_HOME"); home && *home) return home;
    return appPath().string();
}

} // namespace zam::runtime
