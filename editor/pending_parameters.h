// Parameter values handed from any thread to the UI thread: the newest
// value of each parameter and a bit that says it waits. Posting never locks,
// allocates or waits, so the audio thread may post.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

template <size_t kCount>
class PendingParameters {
    static_assert(kCount <= 32, "one bit per parameter");
    static_assert(std::atomic<float>::is_always_lock_free);
    static_assert(std::atomic<uint32_t>::is_always_lock_free);

public:
    // Any thread.
    void post(int32_t index, float value) {
        values[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
        waiting.fetch_or(1U << index, std::memory_order_release);
    }

    // UI thread: hands each waiting value to apply, in index order. A value
    // posted meanwhile waits for the next call, or is applied twice.
    template <typename Apply>
    void drain(Apply&& apply) {
        const uint32_t taken = waiting.exchange(0, std::memory_order_acquire);
        for (size_t i = 0; i < kCount; ++i) {
            if ((taken & (1U << i)) != 0) {
                apply(static_cast<int32_t>(i), values[i].load(std::memory_order_relaxed));
            }
        }
    }

    void clear() { waiting.store(0, std::memory_order_relaxed); }
    [[nodiscard]] bool empty() const { return waiting.load(std::memory_order_relaxed) == 0; }

private:
    std::array<std::atomic<float>, kCount> values{};
    std::atomic<uint32_t> waiting{0};
};
