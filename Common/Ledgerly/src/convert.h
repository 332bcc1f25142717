#pragma once
#include "descriptor.h"

#include <optional>
#include <string>
#include <string_view>

namespace ledgerly::detail {

// The empty value of a type, which the null setter stores.
Variant emptyValue(PropType type);
// A caller's value as the property's type, as the automation run time converts it; raises
// type mismatch (13) or overflow (6).
Variant coerce(PropType type, const Variant& value);
// The value text of a value element: invariant numbers, ISO dates, True/False, text as is.
// Raises overflow (6) for a number or date that has no such text.
std::string valueText(PropType type, const Variant& value);
// The reading of a value element's text; nullopt when the reading refuses it. A Long beyond
// 32 bits raises overflow (6).
std::optional<Variant> readValueText(PropType type, std::string_view text);

} // namespace ledgerly::detail
