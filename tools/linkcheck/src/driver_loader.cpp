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

CallPellarFn LoadPellarDriver(std::string* why)
{
    static CallPellarFn bound = nullptr;
    if (bound)
        return bound;
    const std::filesystem::path path = PellarDriverPath();
    auto fail = [&](std::string reason) -> CallPellarFn {
        // The loader names the file itself; the line names it once.
        const std::string prefix = path.string() + ": ";
        if (reason.rfind(prefix, 0) == 0)
            reason.erase(0, prefix.size());
        if (why)
            *why = (path.empty() ? std::string("(no path)") : path.string()) + ": " + reason;
        return nullptr;
    };
    // A name without a folder would send dlopen through the search path.
    if (path.empty())
        return fail("the program's own folder is unknown");
    if (!path.has_parent_path())
        return fail("not a path to a file");
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        return fail(e ? e : "cannot be loaded");
    }
    dlerror();
    void* entry = dlsym(handle, "CallPellar");
    if (!entry) {
        const char* e = dlerror();
        return fail(e ? e : "no CallPellar in the library");
    }
    bound = reinterpret_cast<CallPellarFn>(entry);
    return bound;
}

} // namespace linkcheck
