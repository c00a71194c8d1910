// The MIDI messages of the host's event lists, kept from processEvents until
// the block they belong to is rendered. Fixed capacity, so that the audio
// thread never allocates. Audio thread only.
#pragma once

#include <array>
#include <cstdint>

#include "block_cutter.h"

class MidiEventQueue {
public:
    // Generous: hosts send hundreds of events in a dense block.
    static constexpr int32_t kCapacity = 4096;

    // Keeps an event. When the queue is full its oldest event is handed to
    // `overflow` and dropped to make room: the events that take effect at the
    // block's start are then the first ones of the list, in order, and none
    // is lost.
    template <typename Overflow>
    void push(const TimedMidi& event, Overflow&& overflow) {
        if (count == kCapacity) {
            overflow(entries[head]);
            head = (head + 1) % kCapacity;
            --count;
        }
        entries[(head + count) % kCapacity] = event;
        ++count;
    }
    // Calls visit with every event in the order they came.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (int32_t i = 0; i < count; ++i) {
            visit(entries[(head + i) % kCapacity]);
        }
    }
    void clear() {
        head = 0;
        count = 0;
    }

private:
    std::array<TimedMidi, kCapacity> entries{};
    int32_t head = 0;
    int32_t count = 0;
};
