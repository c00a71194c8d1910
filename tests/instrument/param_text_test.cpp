/*
 * Checks parameter text in both directions: plain values turned into the text that is shown, and
 * typed text read back into plain or normalized values. Two small helpers look up a row by index
 * and copy its text into a string, and tables of cases supply the input. The round-trip test joins
 * both directions by showing a value, reading that text and showing it again. The last test covers
 * the fixed-size text type by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "param_text.h"

namespace {

using param_text::BareNumber;

// The view is copied into a string within the one expression, so the result stays valid however
// long the object behind the view lives.
std::string number(int32_t index, float plain) {
    return std::string(param_text::numberText(paramRow(index), plain).view());
}

std::string value(int32_t index, float plain) {
    return std::string(param_text::valueText(paramRow(index), plain).view());
}

TEST(NumberText, FillsEightCharacters) {
    // The sign and the point count towards the eight characters, so -6.0206 gets five decimals and
    // 1234567 ends in a bare point. The literal 9.9999999F is nearer to 10 than to the float below
    // it, so it is already 10 before any text is made.
    const std::pair<float, const char*> cases[] = {
        {440.0F, "440.0000"},    {0.0F, "0.000000"},       {50.0F, "50.00000"},
        {130.5F, "130.5000"},    {1048.0F, "1048.000"},    {-6.0206F, "-6.02060"},
        {0.7F, "0.700000"},      {1234567.0F, "1234567."}, {-0.25F, "-0.25000"},
        {99.99999F, "99.99999"}, {9.9999999F, "10.00000"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(number(kParamHarm1, plain), text) << plain;
    }
    // No exact text is fixed for these, just two limits: not wider than the number width and not
    // empty. 12345678 fills eight places with digits alone, which leaves none for a point.
    for (float v : {1e10F, -1e10F, 3.4e38F, NAN, INFINITY, -INFINITY, 12345678.0F}) {
        EXPECT_LE(number(kParamNote, v).size(), param_text::kNumberWidth) << v;
        EXPECT_FALSE(number(kParamNote, v).empty());
    }
}

TEST(NumberText, ByKind) {
    // Volume's plain value is a gain and its text is in decibels: 20 * log10(0.5) is -6.0206, and
    // 0.001 gives -60.
    EXPECT_EQ(number(kParamVolume, 0.5F), "-6.02060");
    EXPECT_EQ(number(kParamVolume, 1.0F), "0.000000");
    EXPECT_EQ(number(kParamVolume, 0.001F), "-60.0000");
    // Neither zero nor a negative gain has a logarithm, so both show as -oo.
    EXPECT_EQ(number(kParamVolume, 0.0F), "-oo");
    EXPECT_EQ(number(kParamVolume, -1.0F), "-oo");
    EXPECT_EQ(number(kParamBypass, 0.0F), "Off");
    EXPECT_EQ(number(kParamBypass, 1.0F), "On");
    EXPECT_EQ(number(kParamSmooth, 5.0F), "5.000000");
    EXPECT_EQ(number(kParamChords, 3.0F), "3.000000") << "a menu's position, as VST 2.4 shows it";
}

TEST(ValueText, EntriesSwitchesAndUnits) {
    EXPECT_EQ(value(kParamChords, 3.0F), "DUR7");
    EXPECT_EQ(value(kParamChords, 2.6F), "DUR7") << "the nearest entry";
    // Past the end of the menu the last entry shows, here entry 4.
    EXPECT_EQ(value(kParamChords, 40.0F), "DUR12");
    EXPECT_EQ(value(kParamSelect, 0.0F), "All the same");
    EXPECT_EQ(value(kParamMidi, 1.0F), "On");
    EXPECT_EQ(value(kParamNote, 440.0F), "440.0000 HZ");
    EXPECT_EQ(value(kParamVolume, 0.5F), "-6.02060 dB");
    EXPECT_EQ(value(kParamHarm3, 52.6F), "52.60000 %");
    EXPECT_EQ(param_text::valueTextWithoutUnit(paramRow(kParamSmooth), 5.0F).view(), "5.000000");
}

// What users type, and the plain value it names; nothing for a text that
// names no value.
TEST(PlainFromText, ReadsWhatUsersType) {
    const struct {
        int32_t index;
        const char* text;
        std::optional<double> plain;
        // How a number without a unit is read. InUnit takes it in the unit shown, so -6 for Volume
        // is a gain of about 0.501; Plain takes it as the plain value, so 0.5 stays 0.5. A written
        // unit wins over Plain, as the second -6dB case shows.
        BareNumber bare = BareNumber::InUnit;
    } kCases[] = {
        {kParamChords, "DUR7", 3.0},
        {kParamChords, "dur12", 4.0},
        {kParamChords, " MOL ", 1.0},
        {kParamChords, "2", 2.0},
        {kParamChords, "9", 9.0},  // held by the caller
        {kParamChords, "2.5", std::nullopt},
        {kParamChords, "DUR9", std::nullopt},
        {kParamSelect, "all the same", 0.0},
        {kParamMidi, "On", 1.0},
        {kParamMidi, "off", 0.0},
        {kParamMidi, "yes", 1.0},
        {kParamMidi, "0", 0.0},
        {kParamMidi, "maybe", std::nullopt},
        {kParamMidi, "0.7", std::nullopt},
        {kParamNote, "261.63", 261.63},
        {kParamNote, "261.63 Hz", 261.63},
        {kParamNote, "261.63HZ", 261.63},
        {kParamNote, "440.0000 HZ", 440.0},
        {kParamHarm1, "52.6 %", 52.6},
        {kParamHarm1, "52.6%", 52.6},
        {kParamSmooth, "5 ms", 5.0},
        {kParamSmooth, "5ms", 5.0},
        {kParamVolume, "-6 dB", std::pow(10.0, -6.0 / 20.0)},
        {kParamVolume, "-6", std::pow(10.0, -6.0 / 20.0)},
        {kParamVolume, "0.5", 0.5, BareNumber::Plain},
        {kParamVolume, "-6dB", std::pow(10.0, -6.0 / 20.0), BareNumber::Plain},
        {kParamVolume, "-oo", 0.0},
        {kParamNote, "", std::nullopt},
        {kParamNote, "Hz", std::nullopt},
        {kParamNote, "440 Hz extra", std::nullopt},
        {kParamNote, "inf", std::nullopt},
        {kParamNote, "nan", std::nullopt},
        {kParamNote, "440 dB", std::nullopt},
    };
    for (const auto& c : kCases) {
        const std::optional<double> plain =
            param_text::plainFromText(paramRow(c.index), c.text, c.bare);
        // Ends the test on a mismatch, so below this line a value on one side means a value on the
        // other, and both can be dereferenced.
        ASSERT_EQ(plain.has_value(), c.plain.has_value()) << c.text;
        if (plain) {
            EXPECT_DOUBLE_EQ(*plain, *c.plain) << c.text;
        }
    }
}

TEST(NormalizedFromText, HeldInsideTheRange) {
    const auto normalized = [](int32_t index, const char* text) {
        return param_text::normalizedFromText(paramRow(index), text);
    };
    // An optional compared with a number is unequal when empty, so these comparisons also fail if
    // the text is refused.
    EXPECT_EQ(normalized(kParamNote, "2000"), 1.0F);
    EXPECT_EQ(normalized(kParamNote, "-5 Hz"), 0.0F);
    // A menu's normalized value is the entry's position, not a fraction. plainFromText passes 9
    // through unchanged; here it is held at the last entry, 4.
    EXPECT_EQ(normalized(kParamChords, "9"), 4.0F);
    // +3 dB is a gain of about 1.41, above the top of Volume's range.
    EXPECT_EQ(normalized(kParamVolume, "+3 dB"), 1.0F);
    EXPECT_EQ(normalized(kParamVolume, "-oo"), 0.0F);
    EXPECT_EQ(normalized(kParamSmooth, "5 ms"), 0.1F);
    EXPECT_FALSE(normalized(kParamNote, "loud").has_value());
}

// A text shown, read back and shown again is the same text, for a thousand
// values of every parameter; and so is the text of a value typed.
TEST(NormalizedFromText, ShownTextsReadBackToThemselves) {
    // The fixed seed starts the generator on the same sequence each run, so a failure can be
    // repeated.
    std::mt19937 random(20270105);
    std::uniform_real_distribution<float> anywhere(0.0F, 1.0F);
    for (int32_t index = 0; index < kNumParams; ++index) {
        const ParamEntry& row = paramRow(index);
        for (int i = 0; i < 1000; ++i) {
            // Parameters that are not continuous step through their positions in turn: with a step
            // count of 4, x runs from 0 to 4 and starts over.
            const float x = row.kind == ParamKind::Continuous
                                ? anywhere(random)
                                : static_cast<float>(i % (stepCount(row) + 1));
            const std::string shown(param_text::valueText(row, plainFromNormalized(row, x)).view());
            const std::optional<float> read = param_text::normalizedFromText(row, shown);
            ASSERT_TRUE(read.has_value()) << row.name << " '" << shown << "'";
            const std::string again(
                param_text::valueText(row, plainFromNormalized(row, *read)).view());
            // The texts are compared, not the normalized values: a short decimal text cannot tell
            // all floats apart, so read may differ slightly from x.
            ASSERT_EQ(again, shown) << row.name << " at " << x;
        }
    }
    for (const auto& [index, typed, shown] :
         {std::tuple{kParamSmooth, "6.172840 ms", "6.172840 ms"},
          std::tuple{kParamHarm1, "52.6", "52.60000 %"},
          std::tuple{kParamNote, "261.63", "261.6300 HZ"}}) {
        const ParamEntry& row = paramRow(index);
        const float read = *param_text::normalizedFromText(row, typed);
        EXPECT_EQ(param_text::valueText(row, plainFromNormalized(row, read)).view(), shown);
    }
}

TEST(ParamText, KeepsToItsCapacity) {
    ParamText text(std::string(100, 'x'));
    EXPECT_EQ(text.size(), ParamText::kCapacity);
    text.append("more");
    EXPECT_EQ(text.size(), ParamText::kCapacity);
    // Counting up to the terminator gives the full capacity, so the closing zero has a place of
    // its own beyond it.
    EXPECT_EQ(std::string(text.c_str()).size(), ParamText::kCapacity);
}

}  // namespace
