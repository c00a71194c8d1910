// Interposes malloc, free and their kin, and the pthread lock calls, for the
// test binary: the executable's definitions win over the C library's for every
// library in the process. Each forwards to the C library and, on a thread in an
// audio stretch, counts the call. Nothing here may allocate or lock.
#include "audio_thread_hooks.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* ptr);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

thread_local bool inAudioStretch = false;
std::atomic<int64_t> heapCalls{0};
std::atomic<int64_t> lockCalls{0};

void countHeap() {
    if (inAudioStretch) {
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

void countLock() {
    if (inAudioStretch) {
        lockCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

using MutexCall = int (*)(pthread_mutex_t*);
using RwlockCall = int (*)(pthread_rwlock_t*);
using CondWait = int (*)(pthread_cond_t*, pthread_mutex_t*);
using SemWait = int (*)(sem_t*);

// The C library's call of that name, looked up on first use (a static
// initializer may lock before main); its own locking does not come through here.
template <typename Function>
Function real(std::atomic<Function>& slot, const char* name, const char* version = nullptr) {
    Function f = slot.load(std::memory_order_acquire);
    if (f == nullptr) {
        void* found =
            version != nullptr ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
        f = reinterpret_cast<Function>(found);
        slot.store(f, std::memory_order_release);
    }
    return f;
}

std::atomic<MutexCall> realMutexLock{nullptr};
std::atomic<MutexCall> realMutexTrylock{nullptr};
std::atomic<RwlockCall> realRdlock{nullptr};
std::atomic<RwlockCall> realWrlock{nullptr};
std::atomic<CondWait> realCondWait{nullptr};
std::atomic<SemWait> realSemWait{nullptr};

}  // namespace

void beginAudioStretch() { inAudioStretch = true; }
void endAudioStretch() { inAudioStretch = false; }

AudioThreadCounts audioThreadCounts() {
    return {heapCalls.load(std::memory_order_relaxed), lockCalls.load(std::memory_order_relaxed)};
}

void resetAudioThreadCounts() {
    heapCalls.store(0, std::memory_order_relaxed);
    lockCalls.store(0, std::memory_order_relaxed);
}

// NOLINTBEGIN(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
extern "C" {

void* malloc(size_t size) {
    countHeap();
    return __libc_malloc(size);
}

void free(void* ptr) {
    if (ptr != nullptr) {
        countHeap();
    }
    __libc_free(ptr);
}

void* calloc(size_t count, size_t size) {
    countHeap();
    return __libc_calloc(count, size);
}

void* realloc(void* ptr, size_t size) {
    countHeap();
    return __libc_realloc(ptr, size);
}

void* memalign(size_t alignment, size_t size) {
    countHeap();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    countHeap();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    countHeap();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return 12;  // ENOMEM
    }
    *out = p;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    countLock();
    return real(realMutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    countLock();
    return real(realMutexTrylock, "pthread_mutex_trylock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    countLock();
    return real(realRdlock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    countLock();
    return real(realWrlock, "pthread_rwlock_wrlock")(lock);
}

int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex) {
    countLock();
    return real(realCondWait, "pthread_cond_wait", "GLIBC_2.3.2")(cond, mutex);
}

int sem_wait(sem_t* sem) {
    countLock();
    return real(realSemWait, "sem_wait")(sem);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
