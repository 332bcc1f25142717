#pragma once
#include "runtime/error.h"

#include <string>

namespace zam::noah {

// A platform call that fails. The module's error traps take its number and
// description as they take any other run-time error.
class Error : public runtime::Error {
public:
    // The number an automation server raises when it refuses a call.
    static constexpr int kPlatformCallFailed = runtime::err::ObjectErrorBase + 1;

    explicit Error(const std::string& description, int number = kPlatformCallFailed)
        : runtime::Error(number, description, "Noah") {}
};

} // namespace zam::noah
