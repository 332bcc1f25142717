#pragma once
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

// The window hook of the list control as a Qt event filter: per hooked window a record with a
// table of messages whose callback runs before the window handles them and one whose callback
// runs after. Messages are Qt event types under their window-message numbers.
namespace zam::controls {

namespace hookmsg {
inline constexpr int32_t All = -1;
inline constexpr int32_t SetFocus = 7;        // QEvent::FocusIn
inline constexpr int32_t KillFocus = 8;       // QEvent::FocusOut
inline constexpr int32_t MouseMove = 0x200;   // QEvent::MouseMove (mouse tracking on)
inline constexpr int32_t MouseWheel = 0x20A;  // QEvent::Wheel
inline constexpr int32_t MouseLeave = 0x2A3;  // QEvent::Leave
// Any other event type t is message 0x10000 + t (reached only through `All`).
inline constexpr int32_t OtherBase = 0x10000;
} // namespace hookmsg

// The message number of a Qt event, and its two arguments: for the wheel the turn in the high
// word of wParam (positive away from the user); for pointer events the position in lParam.
int32_t MessageOf(QEvent::Type type);
void MessageArguments(QEvent* event, int32_t& wParam, int32_t& lParam);

class SubclassClient {
public:
    virtual ~SubclassClient() = default;
    virtual void zSubclass_Proc(bool bBefore, bool& bHandled, int32_t& lReturn, QWidget* lng_hWnd, int32_t& uMsg,
                                int32_t& wParam, int32_t& lParam) = 0;
};

class SubclassHook : public QObject {
public:
    explicit SubclassHook(SubclassClient* client, QObject* parent = nullptr);
    ~SubclassHook() override;

    struct Record {
        QPointer<QWidget> window; // null marks a free record
        QWidget* key = nullptr;   // the hooked window as it was hooked
        int32_t beforeCount = 0;  // -1 every message
        int32_t afterCount = 0;
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        bool leaveArmed = false;
    };

    int HookWindow(QWidget* window);
    // when & 1: after the window handles it; when & 2: before.
    void AddSubclassMessage(QWidget* window, int32_t message, int when);
    void UnhookWindow(QWidget* window);
    void UnhookAll();
    // One pointer-leave message will pass on to the callback.
    void RequestMouseLeave(QWidget* window);
    int FindHookRecord(QWidget* window, bool forAdd) const;

    const std::vector<Record>& records() const { return records_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dispatch(const std::vector<size_t>& chain, size_t at, QWidget* window, QEvent* event, int32_t uMsg,
                  int32_t wParam, int32_t lParam);
    static bool listed(int32_t count, const std::vector<int32_t>& table, int32_t uMsg);
    static void addTo(int32_t& count, std::vector<int32_t>& table, int32_t message);

    SubclassClient* client_;
    std::vector<Record> records_;
};

} // namespace zam::controls
