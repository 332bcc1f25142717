/*
 * Lets a client see chosen events of hooked widgets before and after the widget handles them, each
 * event translated to a message number with two packed arguments. HookWindow makes a record and
 * installs the filter, and AddSubclassMessage fills the record's before and after tables.
 * eventFilter collects the widget's records, and dispatch nests them around the widget's own
 * handling. Other methods find a record by its widget, so HookWindow must come first; a cleared
 * record is a free slot for the next hook.
 */
#include "controls/subclass_hook.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace zam::controls {

// Types without a case keep their Qt number as an offset: a key press, type 6, becomes OtherBase +
// 6.
int32_t MessageOf(QEvent::Type type) {
    switch (type) {
    case QEvent::FocusIn: return hookmsg::SetFocus;
    case QEvent::FocusOut: return hookmsg::KillFocus;
    case QEvent::MouseMove: return hookmsg::MouseMove;
    case QEvent::Wheel: return hookmsg::MouseWheel;
    case QEvent::Leave: return hookmsg::MouseLeave;
    default: return hookmsg::OtherBase + int32_t(type);
    }
}

// Packs x into the low and y into the high 16 bits: (5, 3) gives 3 * 65536 + 5 = 196613. The mask
// keeps a negative x from spilling into y's half. Events other than wheel and move give zeros.
void MessageArguments(QEvent* event, int32_t& wParam, int32_t& lParam) {
    wParam = 0;
    lParam = 0;
    auto packPoint = [&](QPointF p) {
        lParam = int32_t((uint32_t(int16_t(p.x())) & 0xFFFFu) | (uint32_t(int16_t(p.y())) << 16));
    };
    if (event->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(event);
        wParam = int32_t(uint32_t(int16_t(std::clamp(w->angleDelta().y(), -32768, 32767))) << 16);
        packPoint(w->position());
    } else if (event->type() == QEvent::MouseMove) {
        packPoint(static_cast<QMouseEvent*>(event)->position());
    }
}

SubclassHook::SubclassHook(SubclassClient* client, QObject* parent) : QObject(parent), client_(client) {}

SubclassHook::~SubclassHook() { UnhookAll(); }

// With forAdd it looks for a free slot, else for the widget's record. The search runs from the
// end, so of several records for one widget the highest index is found.
int SubclassHook::FindHookRecord(QWidget* window, bool forAdd) const {
    for (int i = int(records_.size()) - 1; i >= 0; --i) {
        const Record& r = records_[size_t(i)];
        if (forAdd ? r.key == nullptr : (r.key == window && window != nullptr)) return i;
    }
    return -1;
}

int SubclassHook::HookWindow(QWidget* window) {
    int index = FindHookRecord(nullptr, true);
    if (index < 0) {
        records_.emplace_back();
        index = int(records_.size()) - 1;
    }
    // Taken only after emplace_back, which can move the records.
    Record& r = records_[size_t(index)];
    r = Record{};
    r.window = window;
    // Used only for comparing, so a record can still be found and cleared when its widget has
    // gone.
    r.key = window;
    window->installEventFilter(this);
    return index;
}

// A count of -1 stands for every message, and later additions then change nothing. Adding 7, 7 and
// 9 to an empty table leaves {7, 9} with count 2.
void SubclassHook::addTo(int32_t& count, std::vector<int32_t>& table, int32_t message) {
    if (message == hookmsg::All) {
        count = -1;
        return;
    }
    for (int32_t i = 0; i < count && size_t(i) < table.size(); ++i) {
        if (table[size_t(i)] == 0) {
            table[size_t(i)] = message;
            return;
        }
        if (table[size_t(i)] == message) return;
    }
    if (count < 0) return; // already every message
    table.push_back(message);
    count = int32_t(table.size());
}

void SubclassHook::AddSubclassMessage(QWidget* window, int32_t message, int when) {
    const int index = FindHookRecord(window, false);
    if (index < 0) return;
    Record& r = records_[size_t(index)];
    // Bit 2 asks for the call before the widget and bit 1 for the one after; 3 gives both.
    if (when & 2) addTo(r.beforeCount, r.before, message);
    if (when & 1) addTo(r.afterCount, r.after, message);
}

void SubclassHook::UnhookWindow(QWidget* window) {
    const int index = FindHookRecord(window, false);
    if (index < 0) return;
    Record& r = records_[size_t(index)];
    QWidget* w = r.window.data();
    r = Record{};
    // Each call clears one record, and the filter must stay while another record of the widget
    // remains.
    if (w && FindHookRecord(window, false) < 0) w->removeEventFilter(this);
}

void SubclassHook::UnhookAll() {
    // Going down from the end, the record that UnhookWindow finds is the one at i.
    for (int i = int(records_.size()) - 1; i >= 0; --i)
        if (records_[size_t(i)].key) UnhookWindow(records_[size_t(i)].key);
}

void SubclassHook::RequestMouseLeave(QWidget* window) {
    const int index = FindHookRecord(window, false);
    if (index >= 0) records_[size_t(index)].leaveArmed = true;
}

bool SubclassHook::listed(int32_t count, const std::vector<int32_t>& table, int32_t uMsg) {
    if (count == -1) return true;
    for (int32_t i = 0; i < count && size_t(i) < table.size(); ++i)
        if (table[size_t(i)] == uMsg) return true;
    return false;
}

bool SubclassHook::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !client_) return false;
    auto* window = static_cast<QWidget*>(watched);
    // The records of this window, the last hooked first (it wraps the earlier ones).
    std::vector<size_t> chain;
    for (size_t i = records_.size(); i-- > 0;)
        if (records_[i].key == window && records_[i].window) chain.push_back(i);
    if (chain.empty()) return false;
    const int32_t uMsg = MessageOf(event->type());
    bool any = false;
    for (size_t i : chain) {
        const Record& r = records_[i];
        any = any || listed(r.beforeCount, r.before, uMsg) || listed(r.afterCount, r.after, uMsg);
    }
    // Past this point dispatch returns true on each path, as it delivers the event itself and Qt
    // must not do so again.
    if (!any) return false; // not registered: the window alone handles it
    int32_t wParam = 0, lParam = 0;
    MessageArguments(event, wParam, lParam);
    return dispatch(chain, 0, window, event, uMsg, wParam, lParam);
}

// Recurses through the chain: with records 1 and 0 the order is before 1, before 0, the widget,
// after 0, after 1. If a before call sets handled, the inner records, the widget and that record's
// own after call are skipped, but the outer records still get theirs.
bool SubclassHook::dispatch(const std::vector<size_t>& chain, size_t at, QWidget* window, QEvent* event,
                            int32_t uMsg, int32_t wParam, int32_t lParam) {
    if (at == chain.size()) {
        // The window's own handling.
        static_cast<QObject*>(window)->event(event);
        return true;
    }
    const size_t index = chain[at];
    // Tested after listed, so a record that does not list the leave keeps its request.
    auto armed = [&]() -> bool {
        // A leave passes on once per request.
        if (uMsg != hookmsg::MouseLeave) return true;
        if (index >= records_.size() || !records_[index].leaveArmed) return false;
        records_[index].leaveArmed = false;
        return true;
    };
    bool handled = false;
    int32_t lReturn = 0;
    QPointer<QWidget> alive(window);
    // A copy, because the client may hook or unhook during the call and so move or clear the
    // record.
    const Record before = records_[index];
    if (listed(before.beforeCount, before.before, uMsg) && armed()) {
        int32_t m = uMsg;
        client_->zSubclass_Proc(true, handled, lReturn, window, m, wParam, lParam);
        if (handled || !alive) return true;
    }
    dispatch(chain, at + 1, window, event, uMsg, wParam, lParam);
    if (!alive || index >= records_.size()) return true;
    // Looked up afresh, since the inner calls may have cleared the slot or given it to another
    // widget; the key test catches both.
    const Record& after = records_[index];
    if (after.key == window && listed(after.afterCount, after.after, uMsg) && armed()) {
        int32_t m = uMsg;
        client_->zSubclass_Proc(false, handled, lReturn, window, m, wParam, lParam);
    }
    return true;
}

} // namespace zam::controls
