// Processor detection and the forced-path switch. Detection runs on the first
// render call (or the first query) and is cached; the switches are relaxed
// atomics so that any thread may set them while the audio thread renders.
#include "kernel_select.h"

#include <atomic>

namespace lumivox::kernel {

namespace {

constexpr int32_t kNotForced = -1;
constexpr int32_t kNotDetected = -1;

std::atomic<int32_t> forcedPath{kNotForced};
std::atomic<int32_t> detectedPath{kNotDetected};
std::atomic<bool> reuseAllowed{true};

KernelPath detectBestPath() {
#if defined(LUMIVOX_X86_KERNELS)
    // Also checks that the operating system saves the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0) {
        return KernelPath::kAvx2;
    }
    if (__builtin_cpu_supports("sse2") != 0) {
        return KernelPath::kSse2;
    }
#endif
    return KernelPath::kScalar;
}

}  // namespace

KernelPath bestPath() {
    int32_t path = detectedPath.load(std::memory_order_relaxed);
    if (path == kNotDetected) {
        // Two threads may both detect; they store the same answer.
        path = static_cast<int32_t>(detectBestPath());
        detectedPath.store(path, std::memory_order_relaxed);
    }
    return static_cast<KernelPath>(path);
}

bool pathSupported(KernelPath path) {
    return static_cast<int32_t>(path) >= 0 &&
           static_cast<int32_t>(path) <= static_cast<int32_t>(bestPath());
}

KernelPath activePath() {
    const int32_t forced = forcedPath.load(std::memory_order_relaxed);
    return forced == kNotForced ? bestPath() : static_cast<KernelPath>(forced);
}

KernelPath pathFor(int32_t partials) {
    // Up to this many, the oscillator chains are few and short enough that
    // the narrower conversions' lower latency beats the wider vectors (the
    // measurements per partial count are in docs/performance.md).
    constexpr int32_t kSse2FasterUpTo = 6;
    const int32_t forced = forcedPath.load(std::memory_order_relaxed);
    if (forced != kNotForced) {
        return static_cast<KernelPath>(forced);
    }
    const KernelPath best = bestPath();
    return best == KernelPath::kAvx2 && partials <= kSse2FasterUpTo ? KernelPath::kSse2 : best;
}

const char* pathName(KernelPath path) {
    switch (path) {
    case KernelPath::kScalar:
        return "scalar";
    case KernelPath::kSse2:
        return "sse2";
    case KernelPath::kAvx2:
        return "avx2";
    }
    return "unknown";
}

void forcePath(KernelPath path) {
    if (pathSupported(path)) {
        forcedPath.store(static_cast<int32_t>(path), std::memory_order_relaxed);
    }
}

void clearForcedPath() { forcedPath.store(kNotForced, std::memory_order_relaxed); }

void allowChannelReuse(bool allowed) { reuseAllowed.store(allowed, std::memory_order_relaxed); }

bool channelReuseAllowed() { return reuseAllowed.load(std::memory_order_relaxed); }

KernelFunction kernelFor(KernelPath path) {
    switch (path) {
#if defined(LUMIVOX_X86_KERNELS)
    case KernelPath::kAvx2:
        return renderAvx2;
    case KernelPath::kSse2:
        return renderSse2;
#endif
    default:
        return renderScalar;
    }
}

KernelFunction rampKernelFor(KernelPath path) {
    switch (path) {
#if defined(LUMIVOX_X86_KERNELS)
    case KernelPath::kAvx2:
        return renderAvx2Ramped;
    case KernelPath::kSse2:
        return renderSse2Ramped;
#endif
    default:
        return renderScalarRamped;
    }
}

}  // namespace lumivox::kernel
