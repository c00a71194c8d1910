// The baseline x86 kernel: two double lanes (SSE2, present on every x86-64
// processor and required of 32-bit builds). Audio thread.
//
// The lanes themselves, shared by the file of the steady render and the file
// of the render while amplitudes move (apart, so that each is compiled and
// inlined as if alone); internal to each file that includes them.
#pragma once

#include <emmintrin.h>

#include "kernel_block.h"
#include "kernel_sse2_oscillators.h"

namespace lumivox::kernel {

namespace {

struct Sse2Lanes {
    using V = __m128d;
    // No rounding by splitting: the 128-bit conversions are cheap enough
    // that its extra arithmetic costs more than it saves here.
    static constexpr bool kSplitRounding = false;
    static constexpr bool kFusedMultiplyAdd = false;
    static constexpr int kWidth = 2;

    static V load(const double* p) { return _mm_load_pd(p); }
    static void store(double* p, V v) { _mm_store_pd(p, v); }
    static V broadcast(double x) { return _mm_set1_pd(x); }
    static V zero() { return _mm_setzero_pd(); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    // The conversion round trip rounds to float as the scalar cast does.
    static V roundToFloat(V v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

    // Two floats move as one 64-bit integer lane: the host's buffers (and a
    // block that starts at an event inside them) need not be 8-byte aligned,
    // which a double access would require.
    static V loadFloats(const float* p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static void storeFloats(float* p, V v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }

    // rows: two samples of two partials; columns: two partials of two samples.
    static void transpose(const double* rows, V* columns) {
        const V first = load(rows);
        const V second = load(rows + 2);
        columns[0] = _mm_unpacklo_pd(first, second);
        columns[1] = _mm_unpackhi_pd(first, second);
    }

    static bool anyFullScale(V v) {
        const V magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
        return _mm_movemask_pd(_mm_cmpge_pd(magnitude, _mm_set1_pd(1.0))) != 0;
    }

    // The full chords' two passes of oscillators, group after group (see
    // kernel_sse2_oscillators.h); 32-bit code has too few registers for them.
#if defined(__x86_64__)
    template <int kGroups>
    static constexpr bool kRegisterLoop = kGroupsInOrder<kGroups>;
    template <int kGroups>
    static void advanceInRegisters(V* cosine, V* sine, const V* epsilon, double* rows,
                                   int32_t frames) {
        advanceGroupsInOrder<kGroups>(cosine, sine, epsilon, rows, frames);
    }
#else
    template <int kGroups>
    static constexpr bool kRegisterLoop = false;
#endif
};

}  // namespace

}  // namespace lumivox::kernel
