// The steady SSE2 render: the lanes of kernel_sse2_lanes.h over the vector
// kernel. Audio thread.
#include "kernel_sse2_lanes.h"
#include "kernel_vector.h"

namespace lumivox::kernel {

bool renderSse2(KernelBlock& block, float* out, int32_t frames) {
    return vector_detail::render<Sse2Lanes>(block, out, frames);
}

}  // namespace lumivox::kernel
