#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace zam::audiogram {

// Tells the views of a data object that something in it changed. Views read the object again;
// the object does not say what changed.
class ChangeSignal {
public:
    void connect(std::function<void()> slot) { slots_.push_back(std::move(slot)); }
    void notify() const {
        for (const auto& slot : slots_) slot();
    }

private:
    std::vector<std::function<void()>> slots_;
};

} // namespace zam::audiogram
