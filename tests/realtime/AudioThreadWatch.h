#pragma once
// Watches what the calling thread does between open() and close(): heap allocations and frees
// (the global operator new and delete, which this executable replaces, and the C allocator,
// which it interposes, so the framework's own containers are seen too) and mutex locks
// (pthread_mutex_lock and pthread_mutex_trylock, with the address of each locked mutex).
// Counting is per thread and only while a watch is open, so the test's set-up, the framework's
// other threads and everything before and after stay out of the figures.
//
// Not seen: spin locks and other waits that never reach a pthread mutex.
//
// Under a sanitizer the runtime owns the allocator and the mutex functions, so nothing is
// interposed: the watch is built without counting (`counting` is false) and every tally is empty.

#include <cstddef>

namespace rtwatch
{

#if defined(VENDREL_AUDIO_THREAD_WATCH) && ! VENDREL_AUDIO_THREAD_WATCH
constexpr bool counting = false;
#else
constexpr bool counting = true;
#endif

constexpr int maxRecordedLocks = 16;

struct Tally
{
    long allocations = 0;
    long frees = 0;
    long locks = 0;
    // The first maxRecordedLocks locked mutexes, in order.
    const void* lockedMutexes[maxRecordedLocks] {};
};

void open() noexcept;
Tally close() noexcept;

} // namespace rtwatch
