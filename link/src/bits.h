/*
 * Flag helpers for shared atomic words; setting and clearing are single atomic operations, so
 * concurrent changes to other bits survive.
 */
#pragma once
#include <atomic>
#include <cstdint>

namespace pellar {

template <class T>
inline void setBits(std::atomic<T>& w, unsigned bits) { w.fetch_or(static_cast<T>(bits)); }
template <class T>
inline void clearBits(std::atomic<T>& w, unsigned bits) { w.fetch_and(static_cast<T>(~bits)); }
template <class T>
inline bool anyBits(const std::atomic<T>& w, unsigned bits) { return (w.load() & bits) != 0; }

}  // namespace pellar
