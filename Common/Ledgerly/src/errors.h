#pragma once
#include "ledgerly/status.h"

#include "runtime/error.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ledgerly::detail {

// The source that the run time's own errors carry: the library's name.
inline const std::string kRuntimeSource = "VostLedgerly";

namespace err {
inline constexpr int32_t CantCreateObject = 429;
inline constexpr int32_t DuplicateKey = 457;
// The failure code that the XML document object reports for a document it refuses.
inline constexpr int32_t XmlRefused = static_cast<int32_t>(0x80004005u);
} // namespace err

std::string runtimeDescription(int32_t number);
// A run-time error with its standard description.
[[noreturn]] void raiseRuntime(int32_t number);
// A status number of the library, raised the way its operations raise it (SetError, RaiseError).
[[noreturn]] void raiseStatus(int32_t number, std::string source);
// A document the XML layer refuses, with its reason.
[[noreturn]] void raiseXml(std::string description);

// Runs f, turning the run time's errors into automation errors for callers outside.
template <class F>
decltype(auto) translated(F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const zam::runtime::Error& e) {
        throw AutomationError(e.number(), e.source().empty() ? kRuntimeSource : e.source(), e.description());
    }
}

} // namespace ledgerly::detail
