// What render keeps between its calls: each voice's coefficients until its
// frequency or the sample rate changes, and channel 0's last run for channel 1
// to take when it would compute the same. Touched by render only, so by the
// audio thread only; the settings it derives from are read once per call.
#pragma once

#include <cstdint>

#include "chord_voice.h"
#include "kernel/kernel_block.h"

constexpr int kMaxVoices = lumivox::kernel::kMaxPartials / kNumHarmonics;

struct VoiceCoefficients {
    bool valid = false;
    uint32_t frequencyBits = 0;
    uint64_t sampleRateBits = 0;
    double epsilon[kNumHarmonics]{};
    bool sounds[kNumHarmonics]{};
};

// Channel 0's last call: everything its output and final states depend on,
// and the output itself when it fits.
struct ChannelRun {
    static constexpr int32_t kCapacity = 4096;

    lumivox::kernel::KernelBlock start;
    float output[kCapacity]{};
    float endCos[lumivox::kernel::kPaddedPartials]{};
    float endSin[lumivox::kernel::kPaddedPartials]{};
    int32_t frames = 0;
    // Which oscillator (voice * 5 + harmonic) each entry of the block drives.
    uint8_t slot[lumivox::kernel::kMaxPartials]{};
    bool valid = false;
    bool reachedFullScale = false;
};

struct RenderState {
    VoiceCoefficients coefficients[kMaxVoices];
    ChannelRun channelZero;
    lumivox::kernel::KernelBlock block;
    uint8_t slot[lumivox::kernel::kMaxPartials]{};
};
