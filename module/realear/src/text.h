#pragma once
#include <string>
#include <string_view>

namespace zam::realear {

// The text without blanks at either end.
inline std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

} // namespace zam::realear
