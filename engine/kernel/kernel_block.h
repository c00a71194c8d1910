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
    // Read by the ramped kernels only, while amplitudes move: entry i's term
    // at frame n of the call is cosine * weight with
    //   weight = rampTarget[i] - (rampLast[i] - n) * rampStep[i]
    // in place of level, velocity and gain (the float sums as ever): a
    // straight line that lands on the target exactly at frame rampLast[i].
    // The caller ends the call there, so that no line runs past it; an entry
    // that holds still has a step of 0.
    alignas(32) double rampTarget[kPaddedPartials]{};
    alignas(32) double rampStep[kPaddedPartials]{};
    alignas(32) double rampLast[kPaddedPartials]{};
};

// Writes `frames` (> 0) samples to `out` and advances the block's states.
// Returns whether a sample reached magnitude 1.
using KernelFunction = bool (*)(KernelBlock& block, float* out, int32_t frames);

bool renderScalar(KernelBlock& block, float* out, int32_t frames);
// The same with the weights of moving amplitudes (rampTarget, rampStep, rampLast).
bool renderScalarRamped(KernelBlock& block, float* out, int32_t frames);
#if defined(LUMIVOX_X86_KERNELS)
bool renderSse2(KernelBlock& block, float* out, int32_t frames);
bool renderAvx2(KernelBlock& block, float* out, int32_t frames);
bool renderSse2Ramped(KernelBlock& block, float* out, int32_t frames);
bool renderAvx2Ramped(KernelBlock& block, float* out, int32_t frames);
#endif

}  // namespace lumivox::kernel
