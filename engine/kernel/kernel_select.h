// Which kernel renders: the fastest one the processor runs for the block's
// partial count, unless a test or a benchmark forces another. The choice is
// read once per render call on the audio thread and may be set from any
// thread.
#pragma once

#include <cstdint>

#include "kernel_block.h"

namespace lumivox::kernel {

enum class KernelPath : int32_t {
    kScalar = 0,
    kSse2 = 1,
    kAvx2 = 2,
};

// Whether this build and this processor can run the path.
bool pathSupported(KernelPath path);
// The widest supported path.
KernelPath bestPath();
// The forced path, or else the widest supported one.
KernelPath activePath();
// The path render uses now for a block of `partials` sounding partials: the
// forced one, or else the fastest for that many (all give the same samples).
KernelPath pathFor(int32_t partials);
const char* pathName(KernelPath path);

// For tests and benchmarks: render through `path` (ignored when unsupported),
// or go back to the best one.
void forcePath(KernelPath path);
void clearForcedPath();

// For benchmarks: whether channel 1 may take channel 0's result when both
// start from the same states with the same settings (on by default; the
// output is the same either way).
void allowChannelReuse(bool allowed);
bool channelReuseAllowed();

KernelFunction kernelFor(KernelPath path);
// The path's kernel while amplitudes move (kernel_block.h).
KernelFunction rampKernelFor(KernelPath path);

}  // namespace lumivox::kernel
