#include "host/helpers.h"

namespace zam::host {

void addTrailingBackslash(std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) return;
    path = trimmed + "/";
}

} // namespace zam::host
