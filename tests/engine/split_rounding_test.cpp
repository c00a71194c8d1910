// Rounding by splitting against the float cast it stands in for: every tie of
// one binade (the operation does not depend on the binade while nothing
// under- or overflows), random doubles over the range the oscillators may
// use it in, and the subnormal range where it must not be used.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "kernel/split_rounding.h"

namespace {

using lumivox::kernel::splitToFloat;

double cast(double x) { return static_cast<double>(static_cast<float>(x)); }

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

constexpr uint64_t kDroppedBits = (uint64_t{1} << 29) - 1;

TEST(SplitRounding, RoundsEveryTieOfABinadeToEven) {
    // 1 + k * 2^-23 + 2^-24 for every k: halfway between two floats.
    int64_t mismatches = 0;
    for (uint64_t k = 0; k < (uint64_t{1} << 23); ++k) {
        const double tie = std::bit_cast<double>(bits(1.0) | (k << 29) | (uint64_t{1} << 28));
        mismatches += bits(splitToFloat(tie)) != bits(cast(tie));
        mismatches += bits(splitToFloat(-tie)) != bits(cast(-tie));
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SplitRounding, MatchesTheCastOverTheNormalFloatRange) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponent(-126, 100);
    int64_t mismatches = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        uint64_t pattern = (random() & ((uint64_t{1} << 52) - 1)) |
                           (static_cast<uint64_t>(1023 + exponent(random)) << 52);
        switch (i % 4) {
        case 1:  // just below a tie
            pattern = (pattern & ~kDroppedBits) | (kDroppedBits >> 1);
            break;
        case 2:  // just above a tie
            pattern = (pattern & ~kDroppedBits) | ((kDroppedBits >> 1) + 2);
            break;
        case 3:  // a float already
            pattern &= ~kDroppedBits;
            break;
        default:
            break;
        }
        const double x = std::bit_cast<double>(pattern | ((random() & 1) << 63));
        mismatches += bits(splitToFloat(x)) != bits(cast(x));
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(bits(splitToFloat(0.0)), bits(0.0));
    EXPECT_EQ(bits(splitToFloat(-0.0)), bits(-0.0));
}

TEST(SplitRounding, DiffersBelowTheSmallestNormalFloat) {
    // The cast rounds to the subnormal grid there, which is why the kernels
    // check their states before using the split.
    const double faint = 0x1.234567p-140;
    EXPECT_NE(bits(splitToFloat(faint)), bits(cast(faint)));
    EXPECT_EQ(bits(splitToFloat(0x1.234567p-126)), bits(cast(0x1.234567p-126)));
}

}  // namespace
