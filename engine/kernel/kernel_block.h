// What one render call hands to a kernel: the sounding partials of one channel
// in their fixed summing order, with coefficients, weights and working states.
// Filled and read on the audio thread only.
//
// Kept free of standard-library inline code on purpose: the AVX2 kernel is
// compiled with -mavx2 and must not emit shared inline functions that another
// translation unit could end up calling on a machine without AVX2.
#pragma once

#include <cstdint>

namespace lumivox::kernel {

constexpr int kMaxPartials = 25;
// The widest vector: four double lanes.
constexpr int kMaxLanes = 4;
// Room for the widest vector group past the last partial.
constexpr int kPaddedPartials = 28;

// The most frames of one kernel call while amplitudes move (see rampWeights).
constexpr int32_t kRampFrames = 128;

// What the weights of a layout allow its float sums (see kernel_vector.h).
enum class SplitTerms : int8_t { kUnknown, kAllowed, kRefused };

struct KernelBlock {
    // Lanes past `count` hold zeros so that whole vector groups can advance.
    alignas(32) double epsilon[kPaddedPartials]{};
    alignas(32) double level[kPaddedPartials]{};     // percent / 250
    alignas(32) double velocity[kPaddedPartials]{};  // read in MIDI mode only
    // level and velocity again, each repeated across the widest vector, so
    // that its float sums load them ready to multiply.
    alignas(32) double levelLanes[kPaddedPartials][kMaxLanes]{};
    alignas(32) double velocityLanes[kPaddedPartials][kMaxLanes]{};
    alignas(32) float cosState[kPaddedPartials]{};
    alignas(32) float sinState[kPaddedPartials]{};
    double gain = 0.0;
    int32_t count = 0;  // sounding partials, in summing order
    bool midiMode = false;
    // Kept by the vector kernels; whoever changes epsilon, level, velocity,
    // gain or count sets it back to kUnknown.
    SplitTerms splitTerms = SplitTerms::kUnknown;
    // Null while every amplitude holds still. While one moves, the call (of at
    // most kRampFrames frames) takes entry i's weight at frame n from
    // rampWeights[i][n] instead of level, velocity and gain: each term is then
    // cosine * weight, the float sums as ever. Rows reach at least to the
    // next multiple of 32 frames, zero past the call.
    const double (*rampWeights)[kRampFrames] = nullptr;
};

// Writes `frames` (> 0) samples to `out` and advances the block's states.
// Returns whether a sample reached magnitude 1.
using KernelFunction = bool (*)(KernelBlock& block, float* out, int32_t frames);

bool renderScalar(KernelBlock& block, float* out, int32_t frames);
#if defined(LUMIVOX_X86_KERNELS)
bool renderSse2(KernelBlock& block, float* out, int32_t frames);
bool renderAvx2(KernelBlock& block, float* out, int32_t frames);
#endif

}  // namespace lumivox::kernel
