/*
 * Checks how the parameter table turns normalized host values into plain ones and back, and which
 * names, labels and texts it gives. Some tests go through an effect, storing values straight into
 * its instrument and reading them by paramValue, getParameter or the display text. Others call the
 * conversion functions on table rows or on rows made up for the test, which reaches kinds and
 * ranges without an effect. normalizeValue clamps plain values to the row's range, whereas menu
 * rows store the position unscaled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "effect_fixture.h"
#include "param_table.h"

namespace {

using ParamTableTest = EffectTest;

std::string display(CVSTTemplate& effect, int32_t index) {
    // Filled beforehand, so a call that writes nothing can be told from one that writes an empty
    // text.
    char text[32] = "untouched";
    effect.getParameterDisplay(index, text);
    return text;
}

TEST_F(ParamTableTest, NormalizedValuesAtTheDefaults) {
    // The position within the row's range: 309.5 of 917.5 Hz is about 0.3373. Volume goes from
    // 0.001 to 1, so its default 0.5 gives 0.499 / 0.999.
    EXPECT_NEAR(effect->getParameter(kParamNote), (440.0 - 130.5) / (1048.0 - 130.5), 1e-7);
    EXPECT_NEAR(effect->getParameter(kParamVolume), (0.5 - 0.001) / 0.999, 1e-7);
    for (int32_t i : {kParamBypass, kParamHarm1, kParamHarm5, kParamPeaking, kParamMidi,
                      kParamChords, kParamSelect, kParamSmooth}) {
        EXPECT_EQ(effect->getParameter(i), 0.0F) << i;
    }
}

TEST_F(ParamTableTest, OnOffRowsSwitchAtOneHalf) {
    // One half itself already counts as on, and what is stored is exactly 1 or 0.
    effect->instrument().storeNormalized(kParamBypass, 0.5F);
    EXPECT_EQ(effect->paramValue(kParamBypass), 1.0F);
    effect->instrument().storeNormalized(kParamBypass, 0.4999F);
    EXPECT_EQ(effect->paramValue(kParamBypass), 0.0F);
}

TEST_F(ParamTableTest, MenuRowsKeepTheEntryPosition) {
    // The entry's position passes through both ways without scaling, so a value above 1 is normal
    // here.
    effect->instrument().storeNormalized(kParamChords, 3.0F);
    EXPECT_EQ(effect->paramValue(kParamChords), 3.0F);
    EXPECT_EQ(effect->getParameter(kParamChords), 3.0F);
}

TEST_F(ParamTableTest, DisplayTextsByKind) {
    EXPECT_EQ(display(*effect, kParamBypass), "Off");
    effect->instrument().storeNormalized(kParamBypass, 1.0F);
    EXPECT_EQ(display(*effect, kParamBypass), "On");
    effect->instrument().storeNormalized(kParamHarm2, 0.5F);
    // Number texts come out eight characters long, sign and point included, so larger values show
    // fewer decimals.
    EXPECT_EQ(display(*effect, kParamHarm2), "50.00000");
    EXPECT_EQ(display(*effect, kParamNote), "440.0000");
    // Volume is kept as a gain but shown in decibels: 20 * log10(0.5) is -6.0206.
    EXPECT_EQ(display(*effect, kParamVolume), "-6.02060");
    EXPECT_EQ(display(*effect, kParamSmooth), "0.000000");
    effect->instrument().storeNormalized(kParamSmooth, 0.1F);
    EXPECT_EQ(display(*effect, kParamSmooth), "5.000000");
}

// Smooth's square curve: the short times get most of the travel, a value
// outside 0 to 1 is held at the ends, and the way back finds the position.
TEST(KindConversions, SmoothTakesTheSquareOfItsPosition) {
    const ParamEntry& smooth = kParamDefaults[kParamSmooth];
    const struct {
        float normalized;
        float ms;
    } kCases[] = {{0.0F, 0.0F},   {0.1F, 5.0F},  {0.5F, 125.0F},
                  {1.0F, 500.0F}, {-0.5F, 0.0F}, {2.0F, 500.0F}};
    for (const auto& c : kCases) {
        EXPECT_FLOAT_EQ(plainFromNormalized(smooth, c.normalized), c.ms) << c.normalized;
        // The way back cannot return a position outside the range: 2.0 is held at 500 ms, and 500
        // ms gives 1.0.
        const float held = std::fmin(1.0F, std::fmax(0.0F, c.normalized));
        EXPECT_FLOAT_EQ(normalizedFromPlain(smooth, c.ms), held) << c.ms;
    }
    EXPECT_EQ(normalizeValue(kParamSmooth, 800.0F), 1.0F);
    EXPECT_EQ(normalizeValue(kParamSmooth, -3.0F), 0.0F);
}

TEST_F(ParamTableTest, NamesAndLabelsFromTheTable) {
    // In index order, with an entry for each parameter; a new parameter needs one in both arrays.
    const char* names[] = {"Bypass", "Note",    "1Harm", "2Harm",  "3Harm", "4Harm", "5Harm",
                           "Volume", "Peaking", "MIDI",  "Akordy", "Vyber", "Smooth"};
    const char* labels[] = {"", "HZ", "%", "%", "%", "%", "%", "dB", "", "", "", "", "ms"};
    for (int32_t i = 0; i < kNumParams; ++i) {
        char name[32];
        char label[32];
        effect->getParameterName(i, name);
        effect->getParameterLabel(i, label);
        EXPECT_STREQ(name, names[i]);
        EXPECT_STREQ(label, labels[i]);
    }
}

TEST_F(ParamTableTest, OutOfRangeIndicesGiveEmptyAnswers) {
    // 13 is the first index past the thirteen rows.
    for (int32_t index : {-1, 13, 1000}) {
        char text[16] = "untouched";
        effect->getParameterName(index, text);
        EXPECT_STREQ(text, "");
        // Refilled, or the empty text left by the name call would pass for the label's answer.
        std::strcpy(text, "untouched");
        effect->getParameterLabel(index, text);
        EXPECT_STREQ(text, "");
        // Unlike name and label, the display leaves the caller's buffer as it was.
        EXPECT_EQ(display(*effect, index), "untouched");
        EXPECT_EQ(effect->getParameter(index), 0.0F);
    }
}

TEST(NormalizeValue, ClampsToTheRowsRange) {
    EXPECT_EQ(normalizeValue(kParamNote, 2000.0F), 1.0F);
    EXPECT_EQ(normalizeValue(kParamNote, 100.0F), 0.0F);
    EXPECT_EQ(normalizeValue(kParamHarm1, 25.0F), 0.25F);
    EXPECT_EQ(normalizeValue(kParamHarm1, 150.0F), 1.0F);
    // 10^(-6/20) is 0.50118723, the gain itself. At 3 dB the gain would be about 1.41 and is held
    // at 1.
    EXPECT_FLOAT_EQ(normalizeValue(kParamVolume, -6.0F), 0.50118723F) << "decibels to gain";
    EXPECT_EQ(normalizeValue(kParamVolume, 3.0F), 1.0F);
    EXPECT_EQ(normalizeValue(kParamBypass, 1.0F), 0.0F) << "on/off rows have no report mapping";
    EXPECT_EQ(normalizeValue(13, 1.0F), 0.0F);
}

TEST(KindConversions, IntegerAndLogKindsRoundAsSpecified) {
    ParamEntry integer{0, 0, 0, 0.0F, 10.0F, "n", "", kKindInteger, 0};
    // On a range of 0 to 10 the position 0.449 means 4.49 and rounds down; 0.45 means 4.5 and
    // rounds up.
    EXPECT_EQ(plainFromNormalized(integer, 0.449F), 4.0F);
    EXPECT_EQ(plainFromNormalized(integer, 0.45F), 5.0F);
    ParamEntry logarithmic{0, 0, 0, 0.0F, 90.0F, "n", "", kKindLog, 0};
    EXPECT_FLOAT_EQ(plainFromNormalized(logarithmic, 1.0F), 90.0F);
    // On this curve the top, 90, sits at log10(10) = 1, and 10 sits at log10(2), about 0.301.
    EXPECT_FLOAT_EQ(normalizedFromPlain(logarithmic, 10.0F), static_cast<float>(std::log10(2.0)));
    // No kind has the number 42, so the text must be emptied and not keep the "x".
    ParamEntry unknown{0, 0, 0, 0.0F, 1.0F, "n", "", 42, 0};
    char text[16] = "x";
    formatDisplay(unknown, 0.5F, text);
    EXPECT_STREQ(text, "");
}

TEST_F(ParamTableTest, ASecondInstanceLeavesTheFirstUntouched) {
    effect->setParameter(kParamHarm1, 0.75F);
    effect->setParameter(kParamNote, 1.0F);
    // Built after the first was changed: with shared values it would either start at 75 or reset
    // the first to its defaults.
    CVSTTemplate second(&EffectTest::host);
    EXPECT_EQ(effect->paramValue(kParamHarm1), 75.0F);
    EXPECT_EQ(effect->paramValue(kParamNote), 1048.0F);
    EXPECT_EQ(second.paramValue(kParamHarm1), 0.0F);
    EXPECT_EQ(second.paramValue(kParamNote), 440.0F);
}

}  // namespace
