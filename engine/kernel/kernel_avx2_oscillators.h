// The oscillator loop of the AVX2 kernel for seven vector groups (21 to 28
// partials, the full chords), written out in assembly. Included by
// kernel_avx2.cpp only, which is the one file built for AVX2. Audio thread.
//
// Seven groups keep fourteen states live, and the fused split needs two
// constants and a temporary besides: seventeen values for sixteen registers.
// The compiler then keeps one state on the stack, and its store and reload
// lengthen that oscillator's chain on every sample, which sets the pace of
// the loop (docs/performance.md has the cycles). Here every state stays
// in a register and the second constant comes from memory, which costs a
// load but no latency. The arithmetic is that of the generic loop in
// kernel_vector.h (Oscillators::advanceChunk with the fused split), step for
// step, so the output is the same to the bit.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "kernel_vector.h"
#include "split_rounding.h"

namespace lumivox::kernel {

namespace {

constexpr int kGroupsInRegisters = 7;

// Row and group strides of the tile, as the loop below spells them out.
static_assert(sizeof(double) * 4 * vector_detail::kChunkFrames == 1024);

#if defined(__x86_64__)
// Advances `frames` (> 0) samples: cosine[g], sine[g] and epsilon[g] hold
// group g's states and coefficients, and the cosine after sample n goes to
// rows + (g * kChunkFrames + n) * 4.
inline void advanceSevenGroups(__m256d* cosine, __m256d* sine, const __m256d* epsilon, double* rows,
                               int64_t frames) {
    alignas(32) static const double kScale[4] = {kFusedSplitScale, kFusedSplitScale,
                                                 kFusedSplitScale, kFusedSplitScale};
    static const double kSplitterValue = kFusedSplitter;
    // One group: c = c - s * e and its split (t = c * splitter,
    // c = c * scale - t); the row store; then s = s + c * e and its split.
    // The products are of two floats and exact, so fusing them changes nothing.
#define LUMIVOX_GROUP(g, c, s)                          \
    "vfnmadd231pd " #g "*32(%[epsilon]), %%" s ", %%" c \
    "\n\t"                                              \
    "vmulpd %%ymm14, %%" c                              \
    ", %%ymm15\n\t"                                     \
    "vfmsub132pd %[scale], %%ymm15, %%" c               \
    "\n\t"                                              \
    "vmovapd %%" c ", " #g                              \
    "*1024(%[rows])\n\t"                                \
    "vfmadd231pd " #g "*32(%[epsilon]), %%" c ", %%" s  \
    "\n\t"                                              \
    "vmulpd %%ymm14, %%" s                              \
    ", %%ymm15\n\t"                                     \
    "vfmsub132pd %[scale], %%ymm15, %%" s "\n\t"
#define LUMIVOX_LOAD(g, c, s)            \
    "vmovapd " #g "*32(%[cosine]), %%" c \
    "\n\t"                               \
    "vmovapd " #g "*32(%[sine]), %%" s "\n\t"
#define LUMIVOX_STORE(g, c, s) \
    "vmovapd %%" c ", " #g     \
    "*32(%[cosine])\n\t"       \
    "vmovapd %%" s ", " #g "*32(%[sine])\n\t"
#define LUMIVOX_SEVEN(step)                                                        \
    step(0, "ymm0", "ymm7") step(1, "ymm1", "ymm8") step(2, "ymm2", "ymm9")        \
        step(3, "ymm3", "ymm10") step(4, "ymm4", "ymm11") step(5, "ymm5", "ymm12") \
            step(6, "ymm6", "ymm13")
    __asm__ volatile(
        "vbroadcastsd %[splitter], %%ymm14\n\t"
        LUMIVOX_SEVEN(LUMIVOX_LOAD)
        ".p2align 5\n\t"
        "1:\n\t"
        LUMIVOX_SEVEN(LUMIVOX_GROUP)
        "add $32, %[rows]\n\t"
        "dec %[frames]\n\t"
        "jnz 1b\n\t"
        LUMIVOX_SEVEN(LUMIVOX_STORE)
        : [rows] "+r"(rows), [frames] "+r"(frames)
        : [cosine] "r"(cosine), [sine] "r"(sine), [epsilon] "r"(epsilon),
          [splitter] "m"(kSplitterValue), [scale] "m"(kScale)
        : "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
          "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#undef LUMIVOX_SEVEN
#undef LUMIVOX_STORE
#undef LUMIVOX_LOAD
#undef LUMIVOX_GROUP
}
#endif

}  // namespace

}  // namespace lumivox::kernel
