// Rounding a double to float with plain arithmetic, for the oscillators of
// the vector kernels: the conversion round trip that every step needs is the
// slowest instruction pair of the kernel, and on wide vectors its single
// execution port is the limit, while a multiply and two subtractions spread
// over all arithmetic ports.
//
// Splitting x at 24 significant bits (t = x * (2^29 + 1); x' = t - (t - x))
// gives x rounded to the nearest 24-bit value, ties to even, with no error of
// its own. That is the float cast exactly while the result is a normal float;
// below 2^-126 the cast rounds to the subnormal grid instead and it differs.
// The oscillators never get there while their state stays near its orbit,
// which the vector kernels check every kFramesPerCheck samples:
//   - A step forms x = c - eps*s (then the same with the roles of the two
//     states swapped); eps*s is exact in double, both being floats. The
//     state keeps I = c^2 + s^2 - eps*c*s (and, half a step on, c'^2 + s^2 +
//     eps*c'*s) constant up to rounding; with |eps| <= 1.99 that keeps
//     c^2 + s^2 >= I / 2, and the rounding moves I by at most 2^-13.3 of
//     itself per sample, under 23 % over 2048 samples. So an I checked to lie
//     in [1/8, 8] stays in [1/16, 16], where one of c, s is at least 2^-3 in
//     magnitude.
//   - So if |c| < 2^-72, then |eps*s| >= 2^-63 (|eps| >= 2^-60) and x is
//     far from 0; if |c| >= 2^-72 and x cancels, x is a multiple of
//     min(ulp(c), ulp(eps) * ulp(s)) >= |c| * 2^-49 >= 2^-121. Either way a
//     non-zero x is at least 2^-126, and with I <= 16 it stays below 2^8.
//   - With eps = 0 nothing moves: x is the state itself, a float already.
// Subnormal states are excluded too, so that flush-to-zero modes of the host
// act on both forms alike.
//
// With a fused multiply-add the split takes two operations: t = x * (2^29 - 1),
// then x' = x * 2^29 - t in one rounding. While x is normal, t lies in the
// binade of 2^29 * x or the one below; 2^29 * x is a multiple of t's ulp U
// there, so x' is exactly the multiple of U nearest to x (t is the multiple
// nearest to 2^29 * x - x), and is representable. In the upper binade U is
// x's ulp at 24 bits: x' is x rounded to float, and at a tie x's last bit is
// 0, so x' / U has the parity of t / U, even. In the lower one x lies less
// than 2^-29 of itself above a power of two, which is then both x' and the
// float cast. Unlike the plain split it turns -0 into +0 (x * 2^29 - t is -0 + 0),
// so the vector kernels also exclude -0 states where they use it; the float
// sums start at +0 and never reach -0.
//
// The float sums (acc + term, from acc = 0) may split as well when every term
// is 0 or at least 2^-73: a sum that cancels is then a multiple of at least
// min(ulp(acc), ulp(term)) >= 2^-126, and one that does not stays above
// 2^-74. While a check holds, the same case analysis puts every non-zero cosine
// at |eps| * 2^-54 or more, so a lane's weight (|level * velocity * gain|)
// times |eps| * 2^-54 must reach 2^-73; an oscillator with eps = 0 keeps its
// cosine, so there the weight times half that cosine must. Weights up to
// 2^90 keep every sum far from overflowing.
#pragma once

namespace lumivox::kernel {

inline constexpr double kSplitter = 536870913.0;         // 2^29 + 1
inline constexpr double kFusedSplitter = 536870911.0;    // 2^29 - 1
inline constexpr double kFusedSplitScale = 536870912.0;  // 2^29
inline constexpr double kSmallestNormalFloat = 0x1p-126;
inline constexpr double kSmallestFastEpsilon = 0x1p-60;
inline constexpr double kLargestFastEpsilon = 1.99;
inline constexpr int kFramesPerCheck = 2048;
inline constexpr double kSmallestFastInvariant = 0x1p-3;
inline constexpr double kLargestFastInvariant = 0x1p3;
inline constexpr double kSmallestFastTerm = 0x1p-73;
inline constexpr double kSmallestCosinePerEpsilon = 0x1p-54;
inline constexpr double kLargestFastWeight = 0x1p90;

// The scalar form, for tests: the vector kernels run the same operations.
inline double splitToFloat(double x) {
    const double t = x * kSplitter;
    return t - (t - x);
}

}  // namespace lumivox::kernel
