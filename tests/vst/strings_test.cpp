#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bounded_text.h"

namespace {

std::string fromFloat(float v) {
    char text[32] = {};
    float2string(v, text, 8);
    return text;
}

std::string fromGain(float v) {
    char text[32] = {};
    dB2string(v, text, 8);
    return text;
}

TEST(Float2String, FillsEightCharacters) {
    const std::pair<float, const char*> cases[] = {
        {440.0F, "440.0000"},    {0.0F, "0.000000"},       {50.0F, "50.00000"},
        {130.5F, "130.5000"},    {1048.0F, "1048.000"},    {-6.0206F, "-6.02060"},
        {0.7F, "0.700000"},      {1234567.0F, "1234567."}, {-0.25F, "-0.25000"},
        {99.99999F, "99.99999"}, {9.9999999F, "10.00000"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(fromFloat(value), text) << value;
    }
}

TEST(Float2String, StaysInsideTheLimitForAnyValue) {
    for (float v : {1e10F, -1e10F, 3.4e38F, NAN, INFINITY, -INFINITY, 12345678.0F}) {
        EXPECT_LE(fromFloat(v).size(), 8U) << v;
        EXPECT_FALSE(fromFloat(v).empty());
    }
}

TEST(DB2String, ShowsDecibelsOfALinearGain) {
    EXPECT_EQ(fromGain(0.5F), "-6.02060");
    EXPECT_EQ(fromGain(1.0F), "0.000000");
    EXPECT_EQ(fromGain(0.0F), "-oo");
    EXPECT_EQ(fromGain(-1.0F), "-oo");
    EXPECT_EQ(fromGain(0.001F), "-60.0000");
}

TEST(VstStrncpy, CopiesAtMostTheLimitAndAlwaysTerminates) {
    char text[32];
    std::fill(std::begin(text), std::end(text), 'x');
    vst_strncpy(text, "abcdefghijklmnopqrstuvwxyz1234", 24);
    EXPECT_EQ(std::string(text), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(text[25], 'x') << "nothing written past the terminator";

    vst_strncpy(text, nullptr, 8);
    EXPECT_EQ(std::string(text), "");
    EXPECT_EQ(vst_strncpy(nullptr, "abc", 8), nullptr);
}

}  // namespace
