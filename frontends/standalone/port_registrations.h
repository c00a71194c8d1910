// The ports JACK announces as registered, handed from JACK's notification
// thread (the one producer) to the main thread (the one consumer) without a
// lock: the main thread decides what to connect, since the notification
// thread may not call into the server. A fixed ring; what does not fit is
// not lost unseen but marks the ring as overflowed, so that the main thread
// looks at every port instead.
#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

class PortRegistrations {
public:
    // Room for what a2jmidid or a hub of keyboards registers at once.
    static constexpr uint32_t kCapacity = 256;
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the counts wrap across a multiple of it");

    // Notification thread. False when the ring was full.
    bool push(jack_port_id_t port) {
        const uint32_t tail = written.load(std::memory_order_relaxed);
        if (tail - taken.load(std::memory_order_acquire) >= kCapacity) {
            overflowed.store(true, std::memory_order_release);
            return false;
        }
        ports[tail % kCapacity] = port;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Main thread: the oldest port not taken yet.
    std::optional<jack_port_id_t> pop() {
        const uint32_t head = taken.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire)) {
            return std::nullopt;
        }
        const jack_port_id_t port = ports[head % kCapacity];
        taken.store(head + 1, std::memory_order_release);
        return port;
    }

    // Main thread: whether ports were dropped since the last call.
    bool takeOverflow() { return overflowed.exchange(false, std::memory_order_acq_rel); }

private:
    std::array<jack_port_id_t, kCapacity> ports{};
    std::atomic<uint32_t> written{0};  // counts, wrapping; index modulo the capacity
    std::atomic<uint32_t> taken{0};
    std::atomic<bool> overflowed{false};
};
