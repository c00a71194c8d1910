// The wide x86 kernel: four double lanes. The two files that include this
// are the only ones built with -mavx2 and -mfma; they are called only after
// the processor has been seen to support both (see kernel_select.cpp).
// Audio thread.
//
// Fused multiply-adds appear only where they give the unfused result: the
// oscillators' products are of two floats and exact, and the fused split
// (split_rounding.h) is exact where the kernel uses it. Nothing else may fuse
// (the engine is built with -ffp-contract=off).
//
// The lanes themselves, shared by the file of the steady render and the file
// of the render while amplitudes move (apart, so that each is compiled and
// inlined as if alone); internal to each file that includes them.
#pragma once

#include <immintrin.h>

#include "kernel_avx2_oscillators.h"
#include "kernel_block.h"

namespace lumivox::kernel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    // Round by splitting where that is exact: the conversions' single port
    // is this kernel's limit.
    static constexpr bool kSplitRounding = true;
    static constexpr bool kFusedMultiplyAdd = true;
    static constexpr int kWidth = 4;

    static V load(const double* p) { return _mm256_load_pd(p); }
    static void store(double* p, V v) { _mm256_store_pd(p, v); }
    static V broadcast(double x) { return _mm256_set1_pd(x); }
    static V zero() { return _mm256_setzero_pd(); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    // a * b + c, c - a * b and a * b - c, each rounded once.
    static V multiplyAdd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V negatedMultiplyAdd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    static V multiplySubtract(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
    static V abs(V v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

    // Lane masks; every comparison is false for NaN.
    static V equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static V positiveZero(V v) {
        return _mm256_castsi256_pd(
            _mm256_cmpeq_epi64(_mm256_castpd_si256(v), _mm256_setzero_si256()));
    }
    static V atLeast(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static V atMost(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static V both(V a, V b) { return _mm256_and_pd(a, b); }
    static V either(V a, V b) { return _mm256_or_pd(a, b); }
    static V andNot(V a, V b) { return _mm256_andnot_pd(a, b); }  // b and not a
    static bool allSet(V mask) { return _mm256_movemask_pd(mask) == 0xF; }
    static bool anySet(V mask) { return _mm256_movemask_pd(mask) != 0; }
    // The conversion round trip rounds to float as the scalar cast does.
    static V roundToFloat(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }

    static V loadFloats(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static void storeFloats(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }

    // rows: four samples of four partials; columns: four partials of four
    // samples. Built from broadcasting loads and blends, which spread over
    // the ports, rather than lane-crossing shuffles, which on some processors
    // have one port.
    static void transpose(const double* rows, V* columns) {
        const auto halfRow = [rows](int at) {
            return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(rows + at));
        };
        constexpr int kLowFromRow = 0b0011;
        constexpr int kHighFromRow = 0b1100;
        // The low halves of rows 0 and 2 (1 and 3), then their high halves.
        const V low02 = _mm256_blend_pd(halfRow(8), load(rows), kLowFromRow);
        const V low13 = _mm256_blend_pd(halfRow(12), load(rows + 4), kLowFromRow);
        const V high02 = _mm256_blend_pd(halfRow(2), load(rows + 8), kHighFromRow);
        const V high13 = _mm256_blend_pd(halfRow(6), load(rows + 12), kHighFromRow);
        columns[0] = _mm256_unpacklo_pd(low02, low13);
        columns[1] = _mm256_unpackhi_pd(low02, low13);
        columns[2] = _mm256_unpacklo_pd(high02, high13);
        columns[3] = _mm256_unpackhi_pd(high02, high13);
    }

    static bool anyFullScale(V v) {
        return _mm256_movemask_pd(atLeast(abs(v), _mm256_set1_pd(1.0))) != 0;
    }

    // The full chords' oscillators, with every state in a register (see
    // kernel_avx2_oscillators.h); 32-bit code has too few registers for it.
#if defined(__x86_64__)
    template <int kGroups>
    static constexpr bool kRegisterLoop = kGroups == kGroupsInRegisters;
    template <int kGroups>
    static void advanceInRegisters(V* cosine, V* sine, const V* epsilon, double* rows,
                                   int32_t frames) {
        advanceSevenGroups(cosine, sine, epsilon, rows, frames);
    }
#else
    template <int kGroups>
    static constexpr bool kRegisterLoop = false;
#endif
};

}  // namespace

}  // namespace lumivox::kernel
