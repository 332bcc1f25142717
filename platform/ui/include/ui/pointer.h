#pragma once
#include <cstdint>
#include <memory>

// The screen's mouse pointer by the module's pointer codes. UI thread only.
namespace zam::ui {

namespace pointer {
inline constexpr int16_t Default = 0;
inline constexpr int16_t Arrow = 1;
inline constexpr int16_t Cross = 2;
inline constexpr int16_t IBeam = 3;
inline constexpr int16_t Hourglass = 11;
} // namespace pointer

class PointerDisplay {
public:
    virtual ~PointerDisplay() = default;
    virtual int16_t current() const = 0;
    virtual void set(int16_t code) = 0;
};

// The pointer display in use: the Qt one unless another has been installed.
PointerDisplay& pointerDisplay();
std::shared_ptr<PointerDisplay> setPointerDisplay(std::shared_ptr<PointerDisplay> display);

} // namespace zam::ui
