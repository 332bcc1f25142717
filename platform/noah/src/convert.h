#pragma once
#include "noah/store.h"

#include <optional>

namespace zam::noah::detail {

// Builds the format-200 public data from format-100 public data, field by field
// from what the two layouts share; what format 100 lacks is unset.
// None when the format-100 data is too short.
std::optional<ByteArray> audiogram100To200(const ByteArray& format100);

} // namespace zam::noah::detail
