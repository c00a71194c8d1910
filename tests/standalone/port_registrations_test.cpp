// The hand-over of registered ports from JACK's notification thread to the
// main thread: order, a full ring, counts that wrap, and one producer racing
// one consumer (also under ThreadSanitizer, with the concurrency label).
#include "port_registrations.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(PortRegistrations, KeepsTheOrderAndMarksWhatDidNotFit) {
    PortRegistrations ring;
    EXPECT_FALSE(ring.pop());
    EXPECT_FALSE(ring.takeOverflow());
    for (jack_port_id_t id = 0; id < PortRegistrations::kCapacity; ++id) {
        ASSERT_TRUE(ring.push(id + 1000));
    }
    EXPECT_FALSE(ring.push(1));
    EXPECT_TRUE(ring.takeOverflow());
    EXPECT_FALSE(ring.takeOverflow()) << "an overflow is reported once";
    for (jack_port_id_t id = 0; id < PortRegistrations::kCapacity; ++id) {
        ASSERT_EQ(ring.pop(), id + 1000);
    }
    EXPECT_FALSE(ring.pop()) << "the dropped port came out";
    // Many times round the ring, with one slot taken back as soon as it fills.
    for (jack_port_id_t id = 0; id < 10 * PortRegistrations::kCapacity; ++id) {
        ASSERT_TRUE(ring.push(id));
        ASSERT_EQ(ring.pop(), id);
    }
    EXPECT_FALSE(ring.takeOverflow());
}

TEST(PortRegistrations, HandsOverEveryAcceptedPortInOrderAcrossThreads) {
    PortRegistrations ring;
    constexpr jack_port_id_t kPorts = 200'000;
    std::vector<jack_port_id_t> accepted;
    accepted.reserve(kPorts);
    std::thread notifications([&] {
        // Every other port is pushed until it fits, so that the two threads
        // take turns; the ports between get one try, and some are dropped.
        for (jack_port_id_t id = 0; id < kPorts; ++id) {
            bool fitted = ring.push(id);
            while (!fitted && id % 2 == 0) {
                fitted = ring.push(id);
            }
            if (fitted) {
                accepted.push_back(id);
            }
        }
        while (!ring.push(kPorts)) {  // the end, retried until it fits
        }
    });
    std::vector<jack_port_id_t> received;
    for (;;) {
        const std::optional<jack_port_id_t> id = ring.pop();
        if (id == kPorts) {
            break;
        }
        if (id) {
            received.push_back(*id);
        }
    }
    notifications.join();
    EXPECT_EQ(received, accepted);
    EXPECT_GE(received.size(), kPorts / 2);
}
