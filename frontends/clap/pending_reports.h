// The reports the host is owed from outside process and flush: values the
// editor set and its gestures, in the order they happened, kept until the
// host's next process or flush call sends them as output events. A ring of
// fixed size; should the host leave it unread until it fills, further values
// keep only the newest per parameter, an end whose begin went in is owed and
// sent after them, and a begin that finds no room (or an end still owed) is
// dropped with its end: the host never sees an end without its begin, nor a
// begin without its end. Nothing is allocated and nothing waits.
//
// Threads: post on the main thread (the editor's) only; drain in process or
// flush, which the host never runs at the same time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "param_ids.h"
#include "relaxed.h"

class PendingReports {
public:
    enum Kind : uint8_t { kGestureBegin, kValue, kGestureEnd };

    static_assert(kNumParams <= 32, "one bit per parameter in a 32-bit mask");
    static_assert(std::atomic<uint32_t>::is_always_lock_free);

    void post(Kind kind, int32_t index, float value = 0.0F) {
        const auto slot = static_cast<size_t>(index);
        const uint32_t bit = uint32_t{1} << static_cast<uint32_t>(index);
        if (kind == kGestureEnd && beginDropped[slot]) {
            beginDropped[slot] = false;
            return;
        }
        const uint32_t head = written.load(std::memory_order_relaxed);
        const bool full = head - read.load(std::memory_order_acquire) == kCapacity;
        if (kind == kGestureBegin && (full || (owedEnds.load() & bit) != 0)) {
            beginDropped[slot] = true;
            return;
        }
        // What follows a value that overflowed waits behind it, so that the
        // host neither ends on the older value nor hears the end first.
        if (full || (overflowBits.load() & bit) != 0) {
            if (kind == kValue) {
                overflowValues[slot] = value;
                overflowBits.fetch_or(bit);
            } else {
                owedEnds.fetch_or(bit);
            }
            return;
        }
        ring[head % kCapacity] = {kind, index, value};
        written.store(head + 1, std::memory_order_release);
    }

    // Calls send(kind, index, value) for every waiting report, in order.
    template <typename Send>
    void drain(Send&& send) {
        const uint32_t head = written.load(std::memory_order_acquire);
        uint32_t tail = read.load(std::memory_order_acquire);
        for (; tail != head; ++tail) {
            const Report& report = ring[tail % kCapacity];
            send(report.kind, report.index, report.value);
        }
        read.store(tail, std::memory_order_release);
        const uint32_t overflowed = overflowBits.exchange(0);
        const uint32_t ends = owedEnds.exchange(0);
        for (int32_t i = 0; i < kNumParams; ++i) {
            const uint32_t bit = uint32_t{1} << static_cast<uint32_t>(i);
            if ((overflowed & bit) != 0) {
                send(kValue, i, overflowValues[static_cast<size_t>(i)].load());
            }
            if ((ends & bit) != 0) {
                send(kGestureEnd, i, 0.0F);
            }
        }
    }

private:
    static constexpr uint32_t kCapacity = 256;

    struct Report {
        Kind kind;
        int32_t index;
        float value;
    };

    std::array<Report, kCapacity> ring{};
    std::atomic<uint32_t> written{0};  // by the main thread
    std::atomic<uint32_t> read{0};     // by process or flush
    std::array<Relaxed<float>, kNumParams> overflowValues{};
    std::atomic<uint32_t> overflowBits{0};
    std::atomic<uint32_t> owedEnds{0};
    std::array<bool, kNumParams> beginDropped{};  // main thread only
};
