// The replaced global operator new and delete, the interposed C allocator and mutex functions,
// and the per-thread tally behind rtwatch. Everything forwards to glibc's own implementation, so
// the program behaves as it would without the watch; only the counting is added.
//
// The tally lives in constant-initialised thread-local storage: reading it needs no allocation
// and no lock, so the hooks can run at any time, before main and on any thread.

#include "AudioThreadWatch.h"

#if ! defined(VENDREL_AUDIO_THREAD_WATCH) || VENDREL_AUDIO_THREAD_WATCH

#include <cerrno>
#include <cstdlib>
#include <new>

#include <pthread.h>

extern "C"
{
// glibc's allocator under its internal names: calling these never comes back into the hooks below.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
void* __libc_memalign (std::size_t, std::size_t);

// glibc's mutex functions under their older names, which it still exports as compatibility
// versions of the very same code. Bound by version, so no dlsym is needed and no call can find
// its way back into the interposed functions.
int vendrelRealMutexLock (pthread_mutex_t*);
int vendrelRealMutexTrylock (pthread_mutex_t*);
__asm__ (".symver vendrelRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver vendrelRealMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");
}

namespace rtwatch
{
namespace
{
thread_local bool watching = false;
thread_local Tally tally {};

inline void countAllocation (const void* p) noexcept
{
    if (watching && p != nullptr)
        ++tally.allocations;
}

inline void countFree (const void* p) noexcept
{
    if (watching && p != nullptr)
        ++tally.frees;
}

inline void countLock (const void* mutex) noexcept
{
    if (! watching)
        return;
    if (tally.locks < maxRecordedLocks)
        tally.lockedMutexes[tally.locks] = mutex;
    ++tally.locks;
}

void* allocateOrThrow (std::size_t size)
{
    void* p = __libc_malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    countAllocation (p);
    return p;
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    void* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    countAllocation (p);
    return p;
}

void release (void* p) noexcept
{
    countFree (p);
    __libc_free (p);
}
} // namespace

void open() noexcept
{
    tally = Tally {};
    watching = true;
}

Tally close() noexcept
{
    watching = false;
    return tally;
}

} // namespace rtwatch

//==============================================================================
// The C allocator. memalign, aligned_alloc and posix_memalign are covered too, because glibc
// lets a program replace them as a set with malloc.
extern "C"
{
void* malloc (std::size_t size)
{
    void* p = __libc_malloc (size);
    rtwatch::countAllocation (p);
    return p;
}

void* calloc (std::size_t count, std::size_t size)
{
    void* p = __libc_calloc (count, size);
    rtwatch::countAllocation (p);
    return p;
}

void* realloc (void* old, std::size_t size)
{
    // Growing, shrinking or freeing: any of them touches the allocator, so each counts once.
    void* p = __libc_realloc (old, size);
    if (old == nullptr || p != nullptr)
        rtwatch::countAllocation (p != nullptr ? p : old);
    else
        rtwatch::countFree (old);
    return p;
}

void free (void* p)
{
    rtwatch::release (p);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    void* p = __libc_memalign (alignment, size);
    rtwatch::countAllocation (p);
    return p;
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    rtwatch::countLock (mutex);
    return vendrelRealMutexLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    rtwatch::countLock (mutex);
    return vendrelRealMutexTrylock (mutex);
}
}

//==============================================================================
// The replaceable global allocation functions, every form the language has.
void* operator new (std::size_t size) { return rtwatch::allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return rtwatch::allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return rtwatch::allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return rtwatch::allocateAlignedOrThrow (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    void* p = __libc_malloc (size == 0 ? 1 : size);
    rtwatch::countAllocation (p);
    return p;
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    void* p = __libc_memalign ((std::size_t) a, size == 0 ? 1 : size);
    rtwatch::countAllocation (p);
    return p;
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t& tag) noexcept { return operator new (size, a, tag); }

void operator delete (void* p) noexcept { rtwatch::release (p); }
void operator delete[] (void* p) noexcept { rtwatch::release (p); }
void operator delete (void* p, std::size_t) noexcept { rtwatch::release (p); }
void operator delete[] (void* p, std::size_t) noexcept { rtwatch::release (p); }
void operator delete (void* p, std::align_val_t) noexcept { rtwatch::release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { rtwatch::release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { rtwatch::release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { rtwatch::release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { rtwatch::release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { rtwatch::release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { rtwatch::release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { rtwatch::release (p); }

#else

namespace rtwatch
{
void open() noexcept {}
Tally close() noexcept { return {}; }
} // namespace rtwatch

#endif
