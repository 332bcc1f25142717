#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The colour chooser and the desktop's browser. UI thread only.
namespace zam::ui {

// Colours as the module keeps them: 0x00BBGGRR (red in the low byte).
using ColorValue = uint32_t;

class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // Shows the chooser titled `title`, opened on `start`; the chosen colour, or none when the
    // user cancelled.
    virtual std::optional<ColorValue> choose(const std::string& title, ColorValue start) = 0;
};

class WebOpener {
public:
    virtual ~WebOpener() = default;
    // Hands `address` to the desktop's browser (never to a shell); false when the desktop
    // could not open it.
    virtual bool open(const std::string& address) = 0;
};

// The ones in use: the Qt ones unless others have been installed.
ColorChooser& colorChooser();
std::shared_ptr<ColorChooser> setColorChooser(std::shared_ptr<ColorChooser> chooser);
WebOpener& webOpener();
std::shared_ptr<WebOpener> setWebOpener(std::shared_ptr<WebOpener> opener);

} // namespace zam::ui
