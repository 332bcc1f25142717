#pragma once
#include <cstdint>
#include <string>

// The main window's status label, as the listening code writes it.
namespace zam::link {

class AudioStatusLabel {
public:
    virtual ~AudioStatusLabel() = default;
    // An RGB colour value (red in the low byte).
    virtual void setForeColor(uint32_t rgb) = 0;
    virtual void setCaption(const std::string& text) = 0;
};

// The label the app wired (the loaded window's), or null.
AudioStatusLabel* audioStatusLabel();
void setAudioStatusLabelTarget(AudioStatusLabel* label);

// Sets the label's fore colour and, when `text` is not empty, its caption. With no window wired
// it does nothing; faults are ignored. Safe from any thread as far as the label is.
void setAudioStatusLabel(double colour, const std::string& text);

} // namespace zam::link
