// The AVX2 render while amplitudes move (kernel_block.h): the lanes of
// kernel_avx2_lanes.h over the vector kernel's ramp form. A file of its own,
// so that it leaves the steady render's code as it was. Audio thread.
#include "kernel_avx2_lanes.h"
#include "kernel_vector.h"

namespace lumivox::kernel {

bool renderAvx2Ramped(KernelBlock& block, float* out, int32_t frames) {
    return vector_detail::renderRamped<Avx2Lanes>(block, out, frames);
}

}  // namespace lumivox::kernel
