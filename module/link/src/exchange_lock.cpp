/*
 * Serializes exchanges through one process-wide recursive mutex, so a holder can lock again in
 * nested calls.
 */
#include "link/exchange_lock.h"

namespace zam::link {

namespace {
std::recursive_mutex& exchangeMutex() {
    static std::recursive_mutex m;
    return m;
}
} // namespace

ExchangeLock::ExchangeLock() : hold_(exchangeMutex()) {}
ExchangeLock::~ExchangeLock() = default;

} // namespace zam::link
