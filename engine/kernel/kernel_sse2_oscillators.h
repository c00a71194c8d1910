// The oscillator loops of the SSE2 kernel for six and seven vector groups
// (the two passes of the full chords), written out in assembly. Included by
// kernel_sse2.cpp only. Audio thread.
//
// Both are bound by the single port that converts between double and float:
// four conversions per group and sample. Taken group after group, the steps
// keep that port busy while each chain waits for its own result; the
// compiler's schedule interleaves the groups' steps instead, and for seven
// groups it also keeps a state on the stack (docs/performance.md has the
// cycles). The arithmetic is that of the generic loop in
// kernel_vector.h (Oscillators::advanceChunk with the conversion round
// trip), step for step, so the output is the same to the bit.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "kernel_vector.h"

namespace lumivox::kernel {

namespace {

// The group counts that have a loop here.
template <int kGroups>
constexpr bool kGroupsInOrder = kGroups == 6 || kGroups == 7;

// Row and group strides of the tile, as the loops below spell them out.
static_assert(sizeof(double) * 2 * vector_detail::kChunkFrames == 512);

#if defined(__x86_64__)
// One group: c = c - s * e, rounded to float and back; the row store; then
// s = s + c * e, rounded the same way. t is a scratch register.
#define LUMIVOX_GROUP(g, c, s, t)        \
    "movapd " #g "*16(%[epsilon]), %%" t \
    "\n\t"                               \
    "mulpd %%" s ", %%" t                \
    "\n\t"                               \
    "subpd %%" t ", %%" c                \
    "\n\t"                               \
    "cvtpd2ps %%" c ", %%" c             \
    "\n\t"                               \
    "cvtps2pd %%" c ", %%" c             \
    "\n\t"                               \
    "movapd %%" c ", " #g                \
    "*512(%[rows])\n\t"                  \
    "movapd " #g "*16(%[epsilon]), %%" t \
    "\n\t"                               \
    "mulpd %%" c ", %%" t                \
    "\n\t"                               \
    "addpd %%" t ", %%" s                \
    "\n\t"                               \
    "cvtpd2ps %%" s ", %%" s             \
    "\n\t"                               \
    "cvtps2pd %%" s ", %%" s "\n\t"
#define LUMIVOX_LOAD(g, c, s, t)        \
    "movapd " #g "*16(%[cosine]), %%" c \
    "\n\t"                              \
    "movapd " #g "*16(%[sine]), %%" s "\n\t"
#define LUMIVOX_STORE(g, c, s, t) \
    "movapd %%" c ", " #g         \
    "*16(%[cosine])\n\t"          \
    "movapd %%" s ", " #g "*16(%[sine])\n\t"
// The registers: cosines from xmm0, sines after them, two scratch registers
// taken in turn.
#define LUMIVOX_SIX(step)                                                 \
    step(0, "xmm0", "xmm6", "xmm14") step(1, "xmm1", "xmm7", "xmm15")     \
        step(2, "xmm2", "xmm8", "xmm14") step(3, "xmm3", "xmm9", "xmm15") \
            step(4, "xmm4", "xmm10", "xmm14") step(5, "xmm5", "xmm11", "xmm15")
#define LUMIVOX_SEVEN(step)                                                     \
    step(0, "xmm0", "xmm7", "xmm14") step(1, "xmm1", "xmm8", "xmm15")           \
        step(2, "xmm2", "xmm9", "xmm14") step(3, "xmm3", "xmm10", "xmm15")      \
            step(4, "xmm4", "xmm11", "xmm14") step(5, "xmm5", "xmm12", "xmm15") \
                step(6, "xmm6", "xmm13", "xmm14")
#define LUMIVOX_LOOP(groups) \
    groups(LUMIVOX_LOAD)              \
    ".p2align 5\n\t"                  \
    "1:\n\t"                          \
    groups(LUMIVOX_GROUP)             \
    "add $16, %[rows]\n\t"            \
    "dec %[frames]\n\t"               \
    "jnz 1b\n\t"                      \
    groups(LUMIVOX_STORE)
#define LUMIVOX_OPERANDS                                                              \
    : [rows] "+r"(rows), [frames] "+r"(frames)                                            \
    : [cosine] "r"(cosine), [sine] "r"(sine), [epsilon] "r"(epsilon)                      \
    : "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",     \
      "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"

// Advances `frames` (> 0) samples of kGroups (6 or 7) groups: cosine[g],
// sine[g] and epsilon[g] hold group g's states and coefficients, and the
// cosine after sample n goes to rows + (g * kChunkFrames + n) * 2.
template <int kGroups>
void advanceGroupsInOrder(__m128d* cosine, __m128d* sine, const __m128d* epsilon, double* rows,
                          int64_t frames) {
    static_assert(kGroupsInOrder<kGroups>);
    if constexpr (kGroups == 6) {
        __asm__ volatile(LUMIVOX_LOOP(LUMIVOX_SIX) LUMIVOX_OPERANDS);
    } else {
        __asm__ volatile(LUMIVOX_LOOP(LUMIVOX_SEVEN) LUMIVOX_OPERANDS);
    }
}

#undef LUMIVOX_OPERANDS
#undef LUMIVOX_LOOP
#undef LUMIVOX_SEVEN
#undef LUMIVOX_SIX
#undef LUMIVOX_STORE
#undef LUMIVOX_LOAD
#undef LUMIVOX_GROUP
#endif

}  // namespace

}  // namespace lumivox::kernel
