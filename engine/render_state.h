// What render keeps between its calls, touched by render only, so by the
// audio thread only: the settings of the last call and the block layout made
// from them (rebuilt only when a setting changes), each voice's coefficients
// until its frequency or the sample rate changes, and channel 0's last run
// for channel 1 to take when it would compute the same.
#pragma once

#include <cstdint>

#include "chord_voice.h"
#include "kernel/kernel_block.h"

constexpr int kMaxVoices = lumivox::kernel::kMaxPartials / kNumHarmonics;

// The bits of every setting a block derives from, read once per call.
struct SettingsSnapshot {
    uint64_t sampleRateBits = 0;
    int32_t chordType = 0;
    uint32_t gainBits = 0;
    uint32_t frequencyBits[kMaxVoices]{};
    uint32_t velocityBits[kMaxVoices]{};
    uint32_t percentBits[kMaxVoices][kNumHarmonics]{};
    bool midiMode = false;
};

struct VoiceCoefficients {
    bool valid = false;
    uint32_t frequencyBits = 0;
    uint64_t sampleRateBits = 0;
    double epsilon[kNumHarmonics]{};
    bool sounds[kNumHarmonics]{};
};

// Channel 0's last call: the layout and start states its output and final
// states follow from, and the output itself when it fits.
struct ChannelRun {
    static constexpr int32_t kCapacity = 4096;

    uint64_t layout = 0;
    float startCos[lumivox::kernel::kPaddedPartials]{};
    float startSin[lumivox::kernel::kPaddedPartials]{};
    float output[kCapacity]{};
    float endCos[lumivox::kernel::kPaddedPartials]{};
    float endSin[lumivox::kernel::kPaddedPartials]{};
    int32_t frames = 0;
    bool valid = false;
    bool reachedFullScale = false;
};

struct RenderState {
    VoiceCoefficients coefficients[kMaxVoices];
    // The block's layout (everything but the states) and what it was made
    // from; layouts are numbered from 1 as they are built.
    lumivox::kernel::KernelBlock block;
    SettingsSnapshot layoutSettings;
    SettingsSnapshot incomingSettings;  // this call's, kept to save clearing one
    uint64_t layout = 0;
    // Which oscillator (voice * 5 + harmonic) each entry of the layout drives.
    uint8_t slot[lumivox::kernel::kMaxPartials]{};
    // Per channel: the layout its oscillators were last fitted to, and where
    // each entry of that layout keeps its states between calls.
    uint64_t channelLayout[kNumChannels]{};
    float* cosHome[kNumChannels][lumivox::kernel::kMaxPartials]{};
    float* sinHome[kNumChannels][lumivox::kernel::kMaxPartials]{};
    ChannelRun channelZero;
};
