#pragma once
#include <mutex>

// One exchange with the instruments at a time. replyBuffer, identification, the ports and baud
// tables and the connected flag are shared between the user-interface thread and the listening
// thread; whoever touches them, or runs an exchange from its first send to its last read of
// replyBuffer (or a register block from its read to its write), holds this lock. It is
// recursive, so a link operation that holds it may call others that take it again.
namespace zam::link {

class ExchangeLock {
public:
    ExchangeLock();
    ~ExchangeLock();
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> hold_;
};

} // namespace zam::link
