#pragma once
#include <stdexcept>
#include <string>

namespace noah {

// A platform call that fails. The module's error traps take the number and the
// description as they take any other run-time error.
class Error : public std::runtime_error {
public:
    // The number an automation call reports when the server refuses it.
    static constexpr int kPlatformCallFailed = 440;

    explicit Error(const std::string& description, int number = kPlatformCallFailed)
        : std::runtime_error(description), number_(number) {}

    int number() const { return number_; }
    std::string description() const { return what(); }

private:
    int number_;
};

} // namespace noah
