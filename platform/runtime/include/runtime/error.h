#pragma once
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace zam::runtime {

// Error numbers of the language run time that the module's reports show.
namespace err {
inline constexpr int32_t InvalidProcedureCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t InternalError = 51;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathNotFound = 76;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t InvalidUseOfNull = 94;
inline constexpr int32_t PrinterError = 482;
// Base of the numbers that automation objects raise (0x80040000 as a signed 32-bit value).
inline constexpr int32_t ObjectErrorBase = static_cast<int32_t>(0x80040000u);
} // namespace err

// The run time's own description of a standard error number ("Overflow", "Type mismatch"...);
// "Application-defined or object-defined error" for any other number.
std::string standardDescription(int32_t number);

// A failure inside the module: an error number, its description and where it was raised.
class Error : public std::runtime_error {
public:
    explicit Error(int32_t number, std::string description = {}, std::string source = {});

    int32_t number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const std::string& source() const noexcept { return source_; }

private:
    int32_t number_;
    std::string description_;
    std::string source_;
};

[[noreturn]] void raise(int32_t number, std::string description = {}, std::string source = {});

// Number and description of any exception, as an error trap sees it: an Error gives its own,
// std::bad_alloc "Out of memory", std::out_of_range "Subscript out of range", any other
// failure the internal error with its text. No exception gives number 0 and an empty text.
struct ErrorInfo {
    int32_t number = 0;
    std::string description;
    std::string source;
};
ErrorInfo describe(std::exception_ptr error);
// The exception being handled (inside a catch block), else none.
ErrorInfo currentError();

} // namespace zam::runtime
