// The steady AVX2 render: the lanes of kernel_avx2_lanes.h over the vector
// kernel. Audio thread.
#include "kernel_avx2_lanes.h"
#include "kernel_vector.h"

namespace lumivox::kernel {

bool renderAvx2(KernelBlock& block, float* out, int32_t frames) {
    return vector_detail::render<Avx2Lanes>(block, out, frames);
}

}  // namespace lumivox::kernel
