#include "window/key_repeats.h"

#include <algorithm>

namespace zam::window {

KeySteps KeyRepeats::arrive(int32_t code, bool down, uint64_t stamp, bool markedRepeat, Time arrival) {
    KeySteps steps;
    if (held_) {
        const int64_t gap = int64_t(stamp) - int64_t(held_->stamp);
        if (held_->code == code && gap >= 0 && gap <= interval_.count()) {
            if (down) {
                // The repeat's press: the key never went up.
                held_.reset();
                steps.own = PanelKey{code, true, true};
                return steps;
            }
            // The same release again, on its way up to the parents of a control that left it.
            if (stamp == held_->stamp) return steps;
        }
        steps.earlier = flush();
    }
    if (down) steps.own = PanelKey{code, true, markedRepeat};
    else if (markedRepeat) {
        // Qt saw the repeat's press already: no key-up.
    } else if (stamp == 0) steps.own = PanelKey{code, false, false};
    else held_ = Held{code, stamp, arrival + grace_};
    return steps;
}

std::optional<PanelKey> KeyRepeats::flush() {
    if (!held_) return std::nullopt;
    const PanelKey up{held_->code, false, false};
    held_.reset();
    return up;
}

std::optional<PanelKey> KeyRepeats::due(Time now) {
    if (!held_ || now < held_->due) return std::nullopt;
    return flush();
}

std::optional<KeyRepeats::Time> KeyRepeats::dueAt() const {
    if (!held_) return std::nullopt;
    return held_->due;
}

// The window system sends a repeat's press right behind its release: it comes in well under a
// millisecond later as a rule, and within 7 ms on a machine loaded to twice its cores; a program
// busy elsewhere reads it later still, which the look after the events read meanwhile covers. The
// wait is spent only on a real release (a held key's releases all pair), whose tone it ends a
// tenth of a second late at most.
std::chrono::milliseconds keyRepeatGrace(std::chrono::milliseconds interval) {
    return std::max(3 * interval, std::chrono::milliseconds(100));
}

} // namespace zam::window
