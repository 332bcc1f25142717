#pragma once
#include <QPointer>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <functional>

// The patient-response buttons of the TAX panel (btnPressR, btnPressL, tab 0): toggle buttons
// with a pressed state whose Click runs the ear's response capture. Setting the value raises
// Click before the write returns, as a click does; setting the value the button already has
// raises nothing.
namespace zam::listening {

class ResponseButton : public QPushButton {
public:
    ResponseButton(QWidget* parent, const char* name, const QString& caption);

    bool value() const { return isChecked(); }
    // Changes the pressed state and raises Click with the new value (-1 pressed, 0 released);
    // nothing when the state is already `pressed`.
    void setValue(bool pressed);
    // The Click handler; the value is the button's new state, by reference as the capture takes it.
    std::function<void(int16_t& value)> onClick;

protected:
    // A click by the professional toggles the value through setValue.
    void nextCheckState() override;
};

// The two buttons on the TAX page (0 right, 1 left), right red and left blue; the panel's layout
// places them in their ear's frame by name.
class ResponseButtons {
public:
    explicit ResponseButtons(QWidget* taxPage);
    ResponseButton* button(int32_t ear) const { return buttons_[ear == 0 ? 0 : 1].data(); }

private:
    std::array<QPointer<ResponseButton>, 2> buttons_{};
};

} // namespace zam::listening
