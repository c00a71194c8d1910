// The wide x86 kernel: four double lanes. The only file built with -mavx2;
// it is called only after the processor has been seen to support AVX2 (see
// kernel_select.cpp). Audio thread.
#include <immintrin.h>

#include "kernel_block.h"
#include "kernel_vector.h"

namespace lumivox::kernel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    // Round by splitting where that is exact (measured: the conversions'
    // port is this kernel's limit).
    static constexpr bool kSplitRounding = true;
    static constexpr int kWidth = 4;

    static V load(const double* p) { return _mm256_load_pd(p); }
    static void store(double* p, V v) { _mm256_store_pd(p, v); }
    static V broadcast(double x) { return _mm256_set1_pd(x); }
    static V zero() { return _mm256_setzero_pd(); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V abs(V v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

    // Lane masks; every comparison is false for NaN.
    static V equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static V atLeast(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static V atMost(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static V both(V a, V b) { return _mm256_and_pd(a, b); }
    static V either(V a, V b) { return _mm256_or_pd(a, b); }
    static bool allSet(V mask) { return _mm256_movemask_pd(mask) == 0xF; }
    // The conversion round trip rounds to float as the scalar cast does.
    static V roundToFloat(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }

    static V loadFloats(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static void storeFloats(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }

    // rows: four samples of four partials; columns: four partials of four samples.
    static void transpose(const double* rows, V* columns) {
        const V r0 = load(rows);
        const V r1 = load(rows + 4);
        const V r2 = load(rows + 8);
        const V r3 = load(rows + 12);
        const V low01 = _mm256_unpacklo_pd(r0, r1);
        const V high01 = _mm256_unpackhi_pd(r0, r1);
        const V low23 = _mm256_unpacklo_pd(r2, r3);
        const V high23 = _mm256_unpackhi_pd(r2, r3);
        columns[0] = _mm256_permute2f128_pd(low01, low23, 0x20);
        columns[1] = _mm256_permute2f128_pd(high01, high23, 0x20);
        columns[2] = _mm256_permute2f128_pd(low01, low23, 0x31);
        columns[3] = _mm256_permute2f128_pd(high01, high23, 0x31);
    }

    static bool anyFullScale(V v) {
        return _mm256_movemask_pd(atLeast(abs(v), _mm256_set1_pd(1.0))) != 0;
    }
};

}  // namespace

bool renderAvx2(KernelBlock& block, float* out, int32_t frames) {
    return vector_detail::render<Avx2Lanes>(block, out, frames);
}

}  // namespace lumivox::kernel
