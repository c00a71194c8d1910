// The spectrum picture's label placement: labels never closer than their
// width, never outside the plot, and no further from their marks than needed.
#include <gtest/gtest.h>

#include <cmath>

#include "label_layout.h"

namespace {

constexpr double kGap = 13.0;
constexpr double kLow = 70.0;
constexpr double kHigh = 1075.0;

void expectApartAndInside(const std::vector<double>& placed, double gap, double low, double high) {
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_GE(placed[i], low - 1e-9) << i;
        EXPECT_LE(placed[i], high + 1e-9) << i;
        if (i > 0) {
            EXPECT_GE(placed[i] - placed[i - 1], gap - 1e-9) << "labels " << i - 1 << " and " << i;
        }
    }
}

TEST(LabelLayout, LabelsStayApartAndInsideForEveryCrowding) {
    const struct {
        const char* what;
        std::vector<double> wanted;
    } cases[] = {
        {"none", {}},
        {"one", {500}},
        {"all at one point", {400, 400, 400, 400, 400}},
        {"a close pair", {300, 305}},
        {"a cluster that pushes into its neighbour", {200, 214, 220, 222, 224, 240}},
        {"crowded at the left edge", {70, 71, 72, 73}},
        {"crowded at the right edge", {1070, 1072, 1074, 1075}},
        {"beyond both edges", {10, 20, 1100, 1200}},
        // The demo's partials: two octaves of a chord progression, 87 to 1318 Hz.
        {"the demo", {283, 300, 318, 343, 376, 385, 401, 418, 435, 443, 460, 477,
                      486, 502, 519, 536, 545, 561, 578, 603, 620, 636, 645, 679}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> placed = spreadLabels(c.wanted, kGap, kLow, kHigh);
        ASSERT_EQ(placed.size(), c.wanted.size());
        expectApartAndInside(placed, kGap, kLow, kHigh);
    }
}

TEST(LabelLayout, LabelsFarEnoughApartKeepTheirPlaces) {
    const std::vector<double> wanted{100, 113, 300, 600.5, 1075};
    EXPECT_EQ(spreadLabels(wanted, kGap, kLow, kHigh), wanted);
}

TEST(LabelLayout, ACrowdSpreadsAroundWhereItWantsToBe) {
    // Three labels at one point: one keeps it, the others flank it.
    EXPECT_EQ(spreadLabels({400, 400, 400}, kGap, kLow, kHigh), (std::vector<double>{387, 400, 413}));
    // A pair pushed together moves each by half of what they lack.
    const std::vector<double> pair = spreadLabels({300, 310}, kGap, kLow, kHigh);
    EXPECT_DOUBLE_EQ(pair[0], 298.5);
    EXPECT_DOUBLE_EQ(pair[1], 311.5);
    // At an edge the crowd moves inwards instead of leaving the range.
    EXPECT_EQ(spreadLabels({70, 70}, kGap, kLow, kHigh), (std::vector<double>{70, 83}));
}

TEST(LabelLayout, TooManyForTheRangeShareItEvenly) {
    const std::vector<double> placed = spreadLabels(std::vector<double>(11, 50.0), 13.0, 0.0, 100.0);
    ASSERT_EQ(placed.size(), 11U);
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(placed[i], 10.0 * static_cast<double>(i), 1e-12);
    }
}

}  // namespace
