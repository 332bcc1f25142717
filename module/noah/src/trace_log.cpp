#include "trace_log.h"

#include <cstdio>

namespace zam::noahdata {

void TraceLog::write() const {
    if (std::FILE* f = std::fopen(path_.c_str(), "wb")) {
        std::fwrite(text_.data(), 1, text_.size(), f);
        std::fclose(f);
    }
}

} // namespace zam::noahdata
