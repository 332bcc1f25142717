/*
 * Finds the link library, loads it at the first call that needs it and hands out a table of its
 * functions. vostcom() returns the override if one is set, else the bound table, binding first
 * when a path change or an earlier failure left none. Failures are raised as runtime errors with
 * the numbers 48, 453 or FileNotFound, which callers can turn into result codes.
 */
#include "link/vostcom_binding.h"

#include "runtime/error.h"

#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zam::link {
namespace {

constexpr int32_t kErrorLoadingDll = 48;
constexpr int32_t kEntryPointNotFound = 453;

std::optional<std::string> configuredPath;
VostComTable bound;
bool isBound = false;
const VostComTable* override = nullptr;

std::string besideExecutable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return kVostComFileName;
    return (exe.parent_path() / kVostComFileName).string();
}

template <class Fn>
void take(void* handle, const std::string& path, const char* name, Fn& out) {
    void* fn = ::dlsym(handle, name);
    if (!fn) runtime::raise(kEntryPointNotFound, std::string("Can't find DLL entry point ") + name + " in " + path);
    out = reinterpret_cast<Fn>(fn);
}

void bind() {
    const std::string path = vostComPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        runtime::raise(runtime::err::FileNotFound, "File not found: " + path);
    // An explicit path: dlopen does not search. The handle stays open: unloading would close
    // the ports that the library holds.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        runtime::raise(kErrorLoadingDll, "Error in loading DLL: " + path + (why ? std::string(" (") + why + ")" : ""));
    }
    // Filled aside and copied once all eight entries are found: a missing one raises, leaves
    // isBound false, and the next call tries again.
    VostComTable t;
    take(handle, path, "OpenPort", t.OpenPort);
    take(handle, path, "ClosePort", t.ClosePort);
    take(handle, path, "SendReady", t.SendReady);
    take(handle, path, "SendCmdArray", t.SendCmdArray);
    take(handle, path, "RspReady", t.RspReady);
    take(handle, path, "GetRspArray", t.GetRspArray);
    take(handle, path, "SetNoPollTimeout", t.SetNoPollTimeout);
    take(handle, path, "CallPellar", t.CallPellar);
    bound = t;
    isBound = true;
}

} // namespace

const VostComTable& vostcom() {
    if (override) return *override;
    if (!isBound) bind();
    return bound;
}

void setVostComPath(std::string path) {
    // The same path keeps the binding; another one takes effect at the next vostcom() without an
    // override.
    if (configuredPath && *configuredPath == path) return;
    configuredPath = std::move(path);
    isBound = false;
}

std::string vostComPath() { return configuredPath ? *configuredPath : besideExecutable(); }

// The pointer is kept, not the table, so the table must outlive its use; null returns to the
// library.
void setVostComTable(const VostComTable* table) { override = table; }

} // namespace zam::link
