// The list of MIDI events a host hands to effProcessEvents. VstEvents ends in
// a two-entry array that really holds numEvents pointers, so its storage is
// laid out here, once, for every program that plays notes into a module.
// Host thread: built before the call, it allocates as it grows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "aeffect.h"

class MidiEventList {
public:
    // A short message: status and up to two data bytes (unused ones 0), at
    // deltaFrames into the next block.
    void add(const std::array<uint8_t, 3>& bytes, int32_t deltaFrames = 0);
    void clear() { midi.clear(); }
    [[nodiscard]] size_t size() const { return midi.size(); }

    // The list as the plug-in receives it; valid until the next add or clear.
    VstEvents* events();

private:
    std::vector<VstMidiEvent> midi;
    std::vector<uintptr_t> storage;  // the header's words, then one pointer per event
};
