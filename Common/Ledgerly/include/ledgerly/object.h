#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#if defined(LEDGERLY_BUILDING)
#define LEDGERLY_API __attribute__((visibility("default")))
#else
#define LEDGERLY_API
#endif

namespace ledgerly {

// An automation date: days since 30 December 1899 00:00, the fraction being the time of day.
struct Date {
    double serial = 0;
    friend bool operator==(Date, Date) = default;
};

// A property value as the automation interface passes it: empty, whole number (Long),
// Double, text, date or Boolean.
using Variant = std::variant<std::monostate, int32_t, double, std::string, Date, bool>;

inline bool IsEmpty(const Variant& value) { return std::holds_alternative<std::monostate>(value); }

// Every object the factory creates.
class LEDGERLY_API CObject {
public:
    virtual ~CObject();
    // The class name behind "VostLedgerly.<name>".
    virtual std::string_view ClassName() const = 0;
};

} // namespace ledgerly
