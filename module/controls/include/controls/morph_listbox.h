#pragma once
#include "controls/list_model.h"
#include "controls/property_bag.h"
#include "controls/subclass_hook.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

// `MorphListBox`, the owner-drawn list control: a thin widget over `MorphListModel` that
// measures the font, paints the model's state into a back buffer that keeps its picture,
// forwards Qt's events to the model's rules and raises the control's events as signals.
namespace zam::controls {

// The program's loop services: a steady clock, Qt's event processing and a 25 ms sleep.
class QtScrollPump : public ScrollPump {
public:
    int64_t NowMs() override;
    void ProcessEvents() override;
    void Sleep25() override;
    void WaitEvents(int64_t deadlineMs) override;
};

QFont ToQFont(const FontInfo& font);
FontInfo FromQFont(const QFont& font);

class MorphListBox : public QWidget, public SubclassClient {
    Q_OBJECT
public:
    // A control made at run time reads its stored properties from `bag` (none: all defaults)
    // and is hooked; one made in design mode (`userMode` false, for tests) takes the
    // first-time defaults and is not hooked. The picture folder is the bag's. The control
    // starts at `size` (none: its size hint), the size its surface is first built for.
    explicit MorphListBox(QWidget* parent = nullptr, const PropertyBag* bag = nullptr, bool userMode = true,
                          QSize size = {});
    ~MorphListBox() override;

    MorphListModel& model() { return model_; }
    const MorphListModel& model() const { return model_; }
    // The loops' time and event source; null restores the program's own.
    void setPump(ScrollPump* pump);
    bool saveProperties(const PropertyBag& bag) const { return bag.WriteProperties(model_); }
    SubclassHook& hook() { return hook_; }
    // Hooks the control's window for its five messages (run mode only).
    void StartSubclassing();

    void zSubclass_Proc(bool bBefore, bool& bHandled, int32_t& lReturn, QWidget* lng_hWnd, int32_t& uMsg,
                        int32_t& wParam, int32_t& lParam) override;

    // The back buffer as the next paint shows it (painted now when out of date).
    QImage surfaceImage();
    QSize sizeHint() const override { return {200, 400}; }

signals:
    void Click();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void Resize();
    void MouseEnter();
    void MouseLeave();
    void MouseWheel(int Direction);
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    struct Bridge;
    class GuardedPump;
    void paintState();
    void afterHandler();
    void moveTo(QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

    MorphListModel model_;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<GuardedPump> pump_;
    std::unique_ptr<QtScrollPump> ownPump_;
    SubclassHook hook_;
    bool userMode_ = true;
    QImage back_;
    bool stale_ = true;
    std::optional<QRegion> mask_;
    bool deletePending_ = false;
    int handlerDepth_ = 0;
    std::optional<QPointF> lastMove_;
    int clickButton_ = 0;
    bool suppressClick_ = false;

    struct Images;
    std::unique_ptr<Images> images_;
};

} // namespace zam::controls
