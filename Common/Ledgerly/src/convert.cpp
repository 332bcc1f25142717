/*
 * Converts property values between the automation interface's Variant, the type a slot stores and
 * the text held in XML. One path coerces a value of any kind to a slot's type, another turns a
 * stored value into text, and a third reads text back. Dates share one range on all these paths.
 * Values that cannot be converted raise a run-time error when coercing or writing, whereas text
 * that is not a number or date yields an empty optional when reading.
 */
#include "convert.h"

#include "errors.h"

#include "runtime/invariant.h"
#include "runtime/numbers.h"

#include <cmath>

namespace ledgerly::detail {
namespace rt = zam::runtime;
namespace {

// The automation date's range: 1 January 100 to 31 December 9999.
constexpr double kFirstDate = -657434.0;
// Exclusive, so that every time of day on the last date, such as 2958465.75, still passes.
constexpr double kAfterLastDate = 2958466.0;

// The test is written as a negation so that NaN, which fails every comparison, is refused as well.
Date checkedDate(double serial) {
    if (!(serial >= kFirstDate && serial < kAfterLastDate)) raiseRuntime(rt::err::Overflow);
    return Date{serial};
}

// The case numbers are the positions of the alternatives in Variant, so reordering that type
// breaks this switch. The default case is Boolean, where True counts as -1.
double asDouble(const Variant& value) {
    switch (value.index()) {
    case 0: return 0;
    case 1: return std::get<int32_t>(value);
    case 2: return std::get<double>(value);
    case 3: return rt::toDouble(std::get<std::string>(value));
    case 4: return std::get<Date>(value).serial;
    default: return std::get<bool>(value) ? -1 : 0;
    }
}

// Setting bit 0x20 folds letter case, so TRUE and True both match, anywhere in the text. Writing
// the bound as i + 4 avoids the unsigned wrap that size - 4 would give for texts under four
// characters.
bool containsTrue(std::string_view text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i)
        if ((text[i] | 0x20) == 't' && (text[i + 1] | 0x20) == 'r' && (text[i + 2] | 0x20) == 'u' &&
            (text[i + 3] | 0x20) == 'e')
            return true;
    return false;
}

} // namespace

// The alternative returned is the one valueText later expects for the same type.
Variant emptyValue(PropType type) {
    switch (type) {
    case PropType::Long: return int32_t{0};
    case PropType::Double: return 0.0;
    case PropType::String: return std::string();
    case PropType::Date: return Date{};
    case PropType::Boolean: return false;
    }
    return {};
}

Variant coerce(PropType type, const Variant& value) {
    return translated([&]() -> Variant {
        switch (type) {
        case PropType::Long:
            // A whole number is passed on as it is, without the detour through a double.
            if (const auto* v = std::get_if<int32_t>(&value)) return *v;
            return rt::toLong(asDouble(value));
        case PropType::Double: return asDouble(value);
        case PropType::String:
            switch (value.index()) {
            case 0: return std::string();
            case 1: return rt::toText(std::get<int32_t>(value));
            case 2: return rt::toText(std::get<double>(value));
            case 3: return std::get<std::string>(value);
            case 4: return rt::isoDateText(rt::DateTime{checkedDate(std::get<Date>(value).serial).serial});
            default: return rt::toText(std::get<bool>(value));
            }
        case PropType::Date:
            // Text is read as a date, never as a serial number.
            if (const auto* text = std::get_if<std::string>(&value)) {
                const auto date = rt::readDateText(*text);
                if (!date) raiseRuntime(rt::err::TypeMismatch);
                return Date{date->serial};
            }
            // Numbers are taken as serials: 1.5 is noon on 31 December 1899, and an empty value
            // gives serial 0.
            return checkedDate(asDouble(value));
        case PropType::Boolean:
            if (const auto* text = std::get_if<std::string>(&value)) return rt::toBoolean(*text);
            return asDouble(value) != 0;
        }
        return {};
    });
}

// The value must already hold the slot's own alternative, as coerce returns it; any other makes
// std::get throw.
std::string valueText(PropType type, const Variant& value) {
    switch (type) {
    case PropType::Long: return rt::invariantNumberText(static_cast<int64_t>(std::get<int32_t>(value)));
    case PropType::Double: {
        const double v = std::get<double>(value);
        // Infinity and NaN have no decimal text, so they raise Overflow.
        if (!std::isfinite(v)) raiseRuntime(rt::err::Overflow);
        return rt::invariantNumberText(v);
    }
    case PropType::String: return std::get<std::string>(value);
    case PropType::Date: return rt::isoDateText(rt::DateTime{checkedDate(std::get<Date>(value).serial).serial});
    case PropType::Boolean: return std::get<bool>(value) ? "True" : "False";
    }
    return {};
}

// The run time's numeric test and leading-number read, with a shortcut for the plain
// decimal text that files hold ("-12", "80.25"), which both would read the same way. With at
// most 15 digits the digits are an exact whole number and the power of ten is exact, so one
// division gives the correctly rounded value, the same that a full conversion gives.
std::optional<double> readNumber(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* s = text.data();
    const char* const end = s + text.size();
    const bool negative = s != end && *s == '-';
    s += negative;
    uint64_t whole = 0; // wraps harmlessly for long texts, which take the general path
    const char* const first = s;
    while (s != end && static_cast<unsigned char>(*s - '0') < 10) whole = whole * 10 + static_cast<uint64_t>(*s++ - '0');
    // Leading zeros count as digits, so a long run of them leads to the general path.
    size_t digits = static_cast<size_t>(s - first), decimals = 0;
    if (s != end && *s == '.') {
        const char* const fraction = ++s;
        while (s != end && static_cast<unsigned char>(*s - '0') < 10) whole = whole * 10 + static_cast<uint64_t>(*s++ - '0');
        decimals = static_cast<size_t>(s - fraction);
        digits += decimals;
    }
    // The whole text must be consumed and hold a digit, which keeps out "", "-" and ".". For
    // "80.25", whole is 8025 and decimals is 2, giving 8025 / 100 = 80.25. As decimals never
    // exceeds digits, the limit of 15 also keeps the table index in range.
    if (s == end && digits && digits <= 15) {
        const double value = static_cast<double>(whole) / kPowersOfTen[decimals];
        return negative ? -value : value;
    }
    if (!rt::isNumeric(text)) return std::nullopt;
    return rt::val(text);
}

// An empty result means the text does not fit the type. String and Boolean accept any text.
std::optional<Variant> readValueText(PropType type, std::string_view text) {
    switch (type) {
    case PropType::Long:
        if (const auto number = readNumber(text)) return Variant(rt::toLong(*number));
        return std::nullopt;
    case PropType::Double:
        if (const auto number = readNumber(text)) return Variant(*number);
        return std::nullopt;
    case PropType::String: return Variant(std::string(text));
    case PropType::Date: {
        const auto date = rt::readDateText(text);
        // A date out of range counts as unreadable here, where checkedDate would raise.
        if (!date || !(date->serial >= kFirstDate && date->serial < kAfterLastDate)) return std::nullopt;
        return Variant(Date{date->serial});
    }
    // Text without "true" in it, including empty text and "-1", reads as False.
    case PropType::Boolean: return Variant(containsTrue(text));
    }
    return std::nullopt;
}

} // namespace ledgerly::detail
