#include "linkcheck/driver_loader.h"

#include <cstdlib>
#include <system_error>

#include <dlfcn.h>

namespace linkcheck {

std::filesystem::path PellarDriverPath()
{
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("PELLAR32_PATH"); env && *env) {
        std::error_code ec;
        fs::path p = fs::absolute(env, ec);
        return ec ? fs::path(env) : p;
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path() / "libPellar32.so";
}

CallPellarFn LoadPellarDriver()
{
    static CallPellarFn bound = nullptr;
    if (bound)
        return bound;
    const std::filesystem::path path = PellarDriverPath();
    // A name without a folder would send dlopen through the search path.
    if (path.empty() || !path.has_parent_path())
        return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    void* entry = dlsym(handle, "CallPellar");
    if (!entry)
        return nullptr;
    bound = reinterpret_cast<CallPellarFn>(entry);
    return bound;
}

} // namespace linkcheck
