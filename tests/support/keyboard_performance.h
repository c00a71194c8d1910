// One short keyboard performance in MIDI mode, the same for every path that
// plays it (the VST module, the LV2 plug-in, the render tool): notes on odd
// frames and across block edges, several on one frame, the sustain pedal,
// All Notes Off and All Sound Off. Its levels stay well below full scale, so
// that the peak guard never acts. Test threads; no shared state.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

struct PerformedMidi {
    int64_t frame;  // from the start of the render
    std::array<uint8_t, 3> bytes;
};

namespace keyboard_performance {

// The block sizes a host may choose, the first of which cuts nowhere.
constexpr int32_t kBlockSizes[] = {1, 37, 64, 512, 1024};
constexpr int64_t kFrames = 5000;
constexpr int64_t kFirstNoteFrame = 100;
// Harmonics 1 to 3 in percent: four voices at velocity 127 stay below 0.7.
constexpr std::array<float, 3> kLevels = {40.0F, 10.0F, 20.0F};

inline std::vector<PerformedMidi> events() {
    return {
        {0, {0xB0, 64, 0}},      {100, {0x90, 60, 100}}, {101, {0x90, 64, 90}},
        {777, {0x90, 67, 80}},   {1023, {0x80, 64, 0}},  {1024, {0xB0, 64, 127}},
        {1500, {0x80, 60, 0}},   {1500, {0x90, 72, 60}}, {2047, {0x90, 67, 0}},
        {2048, {0x90, 76, 127}}, {2600, {0xB0, 64, 0}},  {3000, {0x90, 60, 50}},
        {3000, {0x80, 72, 0}},   {3333, {0xB0, 123, 0}}, {3400, {0x91, 62, 100}},
        {3401, {0x90, 64, 70}},  {4100, {0x81, 62, 0}},  {4500, {0xB3, 120, 0}},
        {4600, {0x90, 69, 127}},
    };
}

}  // namespace keyboard_performance

// The first sample whose bits differ (the shorter length when one is the
// other's start), or -1 when both hold the same samples.
inline int64_t firstDifferentSample(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) {
            return static_cast<int64_t>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<int64_t>(common);
}
