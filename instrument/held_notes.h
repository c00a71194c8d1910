// The keys that a front end has passed to the instrument as pressed, for the
// formats whose hosts may send a note-off for a key that no note-on pressed
// (a release of every key when the transport stops, say). With MIDI mode off
// a note-off retunes Note as a note-on does, so such a note-off is dropped.
// Audio thread only.
#pragma once

#include <array>
#include <cstdint>

#include "midi_messages.h"

class HeldNotes {
public:
    // For a note-on or note-off (status with its channel): the status to hand
    // on, a note-on of velocity 0 as the note-off it means, or 0 for a
    // note-off of a key not held. Any other status is answered as it is.
    uint8_t take(uint8_t status, uint8_t key, uint8_t velocity) {
        auto kind = static_cast<uint8_t>(status & 0xF0);
        if (kind == midi::kNoteOn && velocity == 0) {
            kind = midi::kNoteOff;
        }
        const auto index = static_cast<size_t>(key & 0x7F);
        if (kind == midi::kNoteOn) {
            held[index] = true;
        } else if (kind == midi::kNoteOff) {
            if (!held[index]) {
                return 0;
            }
            held[index] = false;
        }
        return static_cast<uint8_t>(kind | (status & 0x0F));
    }
    [[nodiscard]] bool isHeld(int32_t key) const {
        return key >= 0 && key < kKeys && held[static_cast<size_t>(key)];
    }
    void clear() { held.fill(false); }

    static constexpr int32_t kKeys = 128;

private:
    std::array<bool, kKeys> held{};
};
