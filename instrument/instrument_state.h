// Everything that makes an instance's sound and name, as plain values, and its
// one binary form that every front end saves and restores. Pure functions,
// any thread.
//
// The form: the magic "LMVX", a major and a minor version (16 bits each), then
// fields, each a four-character tag, a 32-bit length and that many bytes; all
// numbers little-endian, floats as their IEEE bits. A reader takes the fields
// it knows and steps over the others, so a newer minor version can add fields;
// a newer major version is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "chord_engine.h"
#include "chord_voice.h"
#include "identity.h"
#include "param_ids.h"

struct InstrumentState {
    // The normalized value each parameter last took (what hosts see).
    std::array<float, kNumParams> normalized{};
    // The plain value each parameter holds, in its own unit (what sounds).
    std::array<float, kNumParams> plain{};
    // Percent of harmonic h + 1 in voice v.
    std::array<std::array<float, kNumHarmonics>, kNumVoices> levels{};
    // The engine's chord type (ChordType), which the parameters alone do not
    // always tell: MIDI mode holds when the MIDI switch was set to exactly 1.
    int32_t chordType = kChordDur;
    std::array<char, identity::kMaxProgramNameLen + 1> programName{};
};

namespace state_format {

inline constexpr uint16_t kMajorVersion = 1;
inline constexpr uint16_t kMinorVersion = 0;
// The most bytes of the form as this version writes it (the name's length
// varies): the header, then per field its tag and length and its payload.
inline constexpr size_t kMaxEncodedSize = 8 + 2 * (8 + 4 + 4 * kNumParams) +
                                          (8 + 8 + 4 * kNumVoices * kNumHarmonics) + (8 + 4) +
                                          (8 + identity::kMaxProgramNameLen);

// Writes the state into out, which holds kMaxEncodedSize bytes; answers the
// bytes used, or 0 when out is too small.
size_t encode(const InstrumentState& state, std::span<uint8_t> out);

// Reads a form; what it lacks comes from fallback (a form without plain
// values derives them from the normalized ones, a form without levels gives
// every voice the harmonic parameters' levels, one without a chord type takes
// the one the parameters give). Answers nothing when the
// form is malformed, of a newer major version or holds a value that is not
// finite; the range rules are the instrument's.
std::optional<InstrumentState> decode(std::span<const uint8_t> bytes,
                                      const InstrumentState& fallback);

}  // namespace state_format
