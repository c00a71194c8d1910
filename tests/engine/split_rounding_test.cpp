// Both forms of rounding by splitting against the float cast they stand in
// for: every tie of one binade (the operations do not depend on the binade
// while nothing under- or overflows), the ends of a binade (where the fused
// form's product changes binade), random doubles over the range the
// oscillators may use them in, and where they must not be used.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "kernel/split_rounding.h"

namespace {

using lumivox::kernel::kFusedSplitScale;
using lumivox::kernel::kFusedSplitter;
using lumivox::kernel::splitToFloat;

// What the vector kernels compute with a fused multiply-add.
double fusedSplitToFloat(double x) {
    const double t = x * kFusedSplitter;
    return std::fma(x, kFusedSplitScale, -t);
}

double cast(double x) { return static_cast<double>(static_cast<float>(x)); }

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

constexpr uint64_t kDroppedBits = (uint64_t{1} << 29) - 1;

struct SplitForm {
    const char* name;
    double (*round)(double);
};

class SplitRounding : public testing::TestWithParam<SplitForm> {
protected:
    // Counts the signed values of `x` that the form rounds unlike the cast.
    static int64_t mismatches(double x) {
        const auto round = GetParam().round;
        return static_cast<int64_t>(bits(round(x)) != bits(cast(x))) +
               static_cast<int64_t>(bits(round(-x)) != bits(cast(-x)));
    }
};

TEST_P(SplitRounding, RoundsEveryTieOfABinadeToEven) {
    // 1 + k * 2^-23 + 2^-24 for every k: halfway between two floats.
    int64_t count = 0;
    for (uint64_t k = 0; k < (uint64_t{1} << 23); ++k) {
        count += mismatches(std::bit_cast<double>(bits(1.0) | (k << 29) | (uint64_t{1} << 28)));
    }
    EXPECT_EQ(count, 0);
}

TEST_P(SplitRounding, MatchesTheCastAtTheEndsOfABinade) {
    // The doubles just above 1 and just below 2, beyond the 2^-29 band where
    // the fused form's product falls into the lower binade.
    int64_t count = 0;
    for (uint64_t k = 0; k < (uint64_t{1} << 24); ++k) {
        count += mismatches(std::bit_cast<double>(bits(1.0) + k));
        count += mismatches(std::bit_cast<double>(bits(2.0) - 1 - k));
    }
    EXPECT_EQ(count, 0);
}

TEST_P(SplitRounding, MatchesTheCastOverTheNormalFloatRange) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponent(-126, 100);
    int64_t count = 0;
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
        count += mismatches(std::bit_cast<double>(pattern));
    }
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bits(GetParam().round(0.0)), bits(0.0));
}

TEST_P(SplitRounding, DiffersBelowTheSmallestNormalFloat) {
    // The cast rounds to the subnormal grid there, which is why the kernels
    // check their states before using a split.
    const double faint = 0x1.234567p-140;
    EXPECT_NE(bits(GetParam().round(faint)), bits(cast(faint)));
    EXPECT_EQ(bits(GetParam().round(0x1.234567p-126)), bits(cast(0x1.234567p-126)));
}

constexpr SplitForm kForms[] = {{"Plain", splitToFloat}, {"Fused", fusedSplitToFloat}};

INSTANTIATE_TEST_SUITE_P(BothForms, SplitRounding, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<SplitForm>& info) {
                             return std::string(info.param.name);
                         });

TEST(SplitRounding, OnlyThePlainFormKeepsTheSignOfZero) {
    // The kernels exclude -0 states wherever they use the fused form.
    EXPECT_EQ(bits(splitToFloat(-0.0)), bits(-0.0));
    EXPECT_EQ(bits(fusedSplitToFloat(-0.0)), bits(0.0));
}

}  // namespace
