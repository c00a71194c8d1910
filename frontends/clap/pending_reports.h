// The reports the host is owed from outside process and flush: values the
// editor set and its gestures, in the order they happened, kept until the
// host's next process or flush call sends them as output events. A ring of
// fixed size that keeps room for the end of every open gesture; should the
// host leave it unread until the rest fills, a gesture that finds no room is
// dropped with its end, and values keep only the newest per parameter, sent
// after the ring: the host never hears an end without its begin or a begin
// without its end, and the last value it hears is the newest. Nothing is
// allocated and nothing waits.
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
        const uint32_t head = written.load(std::memory_order_relaxed);
        // Past this only ends go in, which the ring keeps room for.
        const bool crowded =
            head - read.load(std::memory_order_acquire) >= kCapacity - uint32_t{kNumParams};
        switch (kind) {
        case kGestureBegin:
            if (open[slot] || crowded) {
                return;  // a second begin, or no room: this gesture is not reported
            }
            open[slot] = true;
            break;
        case kGestureEnd:
            if (!open[slot]) {
                return;
            }
            open[slot] = false;
            break;
        case kValue:
            // A value behind one that overflowed waits with it, so that the
            // host never ends on the older of the two.
            if (crowded || (overflowBits.load() & bit) != 0) {
                overflowValues[slot] = value;
                overflowBits.fetch_or(bit);
                return;
            }
            break;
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
        for (int32_t i = 0; i < kNumParams; ++i) {
            if ((overflowed & (uint32_t{1} << static_cast<uint32_t>(i))) != 0) {
                send(kValue, i, overflowValues[static_cast<size_t>(i)].load());
            }
        }
    }

private:
    static constexpr uint32_t kCapacity = 256;
    static_assert(kCapacity > 2 * kNumParams);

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
    std::array<bool, kNumParams> open{};  // main thread only: a begin went in, its end not yet
};
