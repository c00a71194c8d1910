// The reports the host is owed from outside process and flush: values the
// editor set and its gestures, kept until the host's next process or flush
// call sends them as output events. Each parameter holds its newest value and
// three waiting bits; nothing is allocated and nothing waits.
//
// Threads: post on the main thread (the editor's, a restored state's);
// drain in process or flush, which the host never runs at the same time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "param_ids.h"
#include "relaxed.h"

class PendingReports {
public:
    static_assert(kNumParams <= 32, "one bit per parameter in a 32-bit mask");
    static_assert(std::atomic<uint32_t>::is_always_lock_free);

    void postValue(int32_t index, float normalized) {
        values[static_cast<size_t>(index)] = normalized;
        valueBits.fetch_or(bit(index));
    }
    void postGestureBegin(int32_t index) { beginBits.fetch_or(bit(index)); }
    void postGestureEnd(int32_t index) { endBits.fetch_or(bit(index)); }

    // Calls send(kind, index, value) for every waiting report, per parameter
    // in the order begin, value, end, which is the order a gesture that began
    // and ended since the last drain had.
    enum Kind { kGestureBegin, kValue, kGestureEnd };
    template <typename Send>
    void drain(Send&& send) {
        const uint32_t begins = beginBits.exchange(0);
        const uint32_t changed = valueBits.exchange(0);
        const uint32_t ends = endBits.exchange(0);
        for (int32_t i = 0; i < kNumParams; ++i) {
            if ((begins & bit(i)) != 0) {
                send(kGestureBegin, i, 0.0F);
            }
            if ((changed & bit(i)) != 0) {
                send(kValue, i, values[static_cast<size_t>(i)].load());
            }
            if ((ends & bit(i)) != 0) {
                send(kGestureEnd, i, 0.0F);
            }
        }
    }

private:
    static uint32_t bit(int32_t index) { return uint32_t{1} << static_cast<uint32_t>(index); }

    std::array<Relaxed<float>, kNumParams> values{};
    std::atomic<uint32_t> valueBits{0};
    std::atomic<uint32_t> beginBits{0};
    std::atomic<uint32_t> endBits{0};
};
