#include "link/status_label.h"

#include <atomic>
#include <cmath>

namespace zam::link {

namespace {
std::atomic<AudioStatusLabel*> wiredLabel{nullptr};
}

AudioStatusLabel* audioStatusLabel() { return wiredLabel.load(); }
void setAudioStatusLabelTarget(AudioStatusLabel* label) { wiredLabel.store(label); }

void setAudioStatusLabel(double colour, const std::string& text) {
    try {
        AudioStatusLabel* label = wiredLabel.load();
        if (!label) return;
        // An RGB value is a whole number of 24 bits; anything else has no colour to give.
        if (std::isfinite(colour) && colour >= 0 && colour <= 16777215.0)
            label->setForeColor(static_cast<uint32_t>(std::llround(colour)));
        if (!text.empty()) label->setCaption(text);
    } catch (...) {
    }
}

} // namespace zam::link
