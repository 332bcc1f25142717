/*
 * Owns the dlopen handle of one library and closes it on destruction; copying is disabled so that
 * only one object closes it. A failed load leaves the handle null, which loaded reports.
 */
#pragma once
// One of the driver libraries loaded by path with dlopen, as its callers load it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace pellar::testing {

class DriverLibrary {
public:
    explicit DriverLibrary(const std::string& path) : path_(path) { reload(); }
    ~DriverLibrary() { unload(); }
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }
    template <class F>
    F fn(const char* name) const {
        return reinterpret_cast<F>(symbol(name));
    }
    // Pointers obtained through fn or symbol must not be used after this, nor after reload, which
    // unloads first.
    void unload() {
        if (handle_) ::dlclose(handle_);
        handle_ = nullptr;
    }
    void reload() {
        unload();
        handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    }

private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace pellar::testing
