// The portable kernel: one sample at a time, partials in summing order. Runs
// on the audio thread; the fallback where no vector kernel exists, and the
// measure the vector kernels are held to.
#include <cmath>

#include "kernel_block.h"

namespace lumivox::kernel {

namespace {

// One step of partial i's recursive oscillator; answers its new cosine.
inline float advanceOscillator(KernelBlock& block, int32_t i) {
    const double epsilon = block.epsilon[i];
    const auto c = static_cast<float>(static_cast<double>(block.cosState[i]) -
                                      static_cast<double>(block.sinState[i]) * epsilon);
    const auto s = static_cast<float>(static_cast<double>(block.sinState[i]) +
                                      static_cast<double>(c) * epsilon);
    block.cosState[i] = c;
    block.sinState[i] = s;
    return c;
}

template <bool kMidi>
bool renderSamples(KernelBlock& block, float* out, int32_t frames) {
    const int32_t count = block.count;
    bool reachedFullScale = false;
    for (int32_t n = 0; n < frames; ++n) {
        float accumulator = 0.0F;
        for (int32_t i = 0; i < count; ++i) {
            const float c = advanceOscillator(block, i);
            double term = block.level[i] * static_cast<double>(c);
            if constexpr (kMidi) {
                term *= block.velocity[i];
            }
            term *= block.gain;
            accumulator = static_cast<float>(static_cast<double>(accumulator) + term);
        }
        out[n] = accumulator;
        reachedFullScale = reachedFullScale || std::fabs(accumulator) >= 1.0F;
    }
    return reachedFullScale;
}

}  // namespace

// While amplitudes move: every term is the cosine times its frame's weight
// (kernel_block.h).
bool renderScalarRamped(KernelBlock& block, float* out, int32_t frames) {
    const int32_t count = block.count;
    bool reachedFullScale = false;
    for (int32_t n = 0; n < frames; ++n) {
        float accumulator = 0.0F;
        for (int32_t i = 0; i < count; ++i) {
            const float c = advanceOscillator(block, i);
            const double weight = block.rampTarget[i] -
                                  (block.rampLast[i] - static_cast<double>(n)) * block.rampStep[i];
            const double term = static_cast<double>(c) * weight;
            accumulator = static_cast<float>(static_cast<double>(accumulator) + term);
        }
        out[n] = accumulator;
        reachedFullScale = reachedFullScale || std::fabs(accumulator) >= 1.0F;
    }
    return reachedFullScale;
}

bool renderScalar(KernelBlock& block, float* out, int32_t frames) {
    return block.midiMode ? renderSamples<true>(block, out, frames)
                          : renderSamples<false>(block, out, frames);
}

}  // namespace lumivox::kernel
