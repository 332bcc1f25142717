#pragma once
#include "runtime/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zam::host {

// Ends a folder path with the folder separator: trailing blanks go first, then "/" is added
// unless the path already ends in "/" or "\" (then it is left as it is).
void addTrailingBackslash(std::string& path);

} // namespace zam::host
