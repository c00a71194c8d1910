// Renders for the CLAP tests: one scenario (settings, then MIDI and parameter
// changes at frames) played into Lumivox.clap through our CLAP host in blocks
// of a given size, and into the VST 2.4 module with its blocks cut at every
// change, which is the reference the plug-in must equal to the bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "clap_host.h"

struct Setting {
    int32_t index;
    float normalized;
};

struct Change {
    int64_t frame;
    bool isMidi;  // else a parameter value
    std::array<uint8_t, 3> bytes;
    int32_t index;
    float normalized;
};

inline Change midiAt(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    return {frame, true, {status, data1, data2}, 0, 0.0F};
}
inline Change paramAt(int64_t frame, int32_t index, float normalized) {
    return {frame, false, {}, index, normalized};
}

struct Scenario {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Change> changes;  // in frame order
    int64_t frames = 8192;
};

struct StereoSamples {
    std::vector<float> left;
    std::vector<float> right;
};

// How notes reach the CLAP plug-in: CLAP's note events, or raw MIDI.
enum class NoteDialect { kClap, kMidi };

inline constexpr double kSampleRate = 44100.0;

std::string clapModulePath();
std::string vstModulePath();

// The settings through the params flush before activation, then the blocks.
StereoSamples renderClap(ClapInstance& instance, const Scenario& scenario, uint32_t block,
                         NoteDialect dialect = NoteDialect::kClap);
// maxBlock: the longest block between two changes.
StereoSamples renderVst(const Scenario& scenario, int32_t maxBlock = 512,
                        int* volumeReports = nullptr, float* firstVolume = nullptr,
                        float* lastVolume = nullptr);

// Equal bits, and where they first differ.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b);
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b);
double energy(const std::vector<float>& samples);
