// Reading scales and keyboard mappings in the Scala formats (.scl and .kbm),
// as their published description defines them. A text that breaks a rule, or
// one of the limits below, is refused with the number of the line at fault
// and a message a user can act on. Pure functions, any thread but the audio
// thread (they allocate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scala {

// Far above any scale or mapping kept in the archives, and small enough that
// a session holds both texts in its state.
inline constexpr size_t kMaxScaleBytes = 32768;
inline constexpr size_t kMaxMappingBytes = 8192;
inline constexpr int32_t kMaxNotes = 1024;
inline constexpr int32_t kMaxMapSize = 1024;
inline constexpr int32_t kKeys = 128;

struct Scale {
    std::string description;
    // Degrees 1 to n in cents over degree 0 (1/1); the last is the period at
    // which the scale repeats. Empty for a scale of 1/1 alone.
    std::vector<double> cents;
};

struct Mapping {
    // 0: every key the next degree (a linear mapping).
    int32_t mapSize = 0;
    int32_t firstKey = 0;
    int32_t lastKey = kKeys - 1;
    // The key that plays the map's first entry.
    int32_t middleKey = 60;
    int32_t referenceKey = 60;
    // The reference key's pitch in cents over 440 Hz; the standard mapping's
    // is middle C in equal temperament, 900 cents below (261.6256 Hz).
    double referenceCents = -900.0;
    // The degree that one repeat of the map moves by; 0 means the scale's size.
    int32_t octaveDegree = 0;
    // Per entry a degree, or nullopt for a key that does not sound.
    std::vector<std::optional<int32_t>> map;
    // The line that names the reference key, for the message that refuses it.
    int32_t referenceLine = 0;
};

struct Error {
    int32_t line = 0;
    std::string message;

    [[nodiscard]] std::string text() const;  // "line 4: ..."
};

template <typename T>
struct Read {
    std::optional<T> value;
    Error error;
};

Read<Scale> readScale(std::string_view text);
Read<Mapping> readMapping(std::string_view text);

// Degree 0 on key 60 at 261.6256 Hz, every key the next degree.
Mapping standardMapping();

// Each key's frequency, rounded as the equal-tempered note frequency is
// (the exponent, the power and the product each in single precision), so
// that a scale of twelve equal steps of 100 cents plays those frequencies to
// the bit; 0 for a key that does not sound. Refused when the mapping's
// reference key has no degree.
struct Keys {
    std::vector<float> frequencies;  // kKeys of them
};
Read<Keys> keyFrequencies(const Scale& scale, const Mapping& mapping);

}  // namespace scala
