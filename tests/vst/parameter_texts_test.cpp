// The texts a VST 2.4 host reads: names, labels and displays of at most eight
// characters, from the instrument's table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effect_fixture.h"

namespace {

using VstParameterTexts = EffectTest;

std::string display(LumivoxVst2& effect, int32_t index) {
    // The marker shows whether the call wrote anything: it comes back unchanged if the effect left
    // the buffer alone.
    char text[32] = "untouched";
    effect.getParameterDisplay(index, text);
    return text;
}

TEST_F(VstParameterTexts, DisplayTextsByKind) {
    EXPECT_EQ(display(*effect, kParamBypass), "Off");
    effect->instrument().storeNormalized(kParamBypass, 1.0F);
    EXPECT_EQ(display(*effect, kParamBypass), "On");
    effect->instrument().storeNormalized(kParamHarm2, 0.5F);
    // The stored 0.5 is shown in percent, with as many decimals as fill eight characters.
    EXPECT_EQ(display(*effect, kParamHarm2), "50.00000");
    EXPECT_EQ(display(*effect, kParamNote), "440.0000");
    // The untouched default, a gain of one half: 20 * log10(0.5) is about -6.0206 dB.
    EXPECT_EQ(display(*effect, kParamVolume), "-6.02060");
    EXPECT_EQ(display(*effect, kParamSmooth), "5.000000");
    effect->instrument().storeNormalized(kParamSmooth, 0.5F);
    EXPECT_EQ(display(*effect, kParamSmooth), "125.0000");
    // A menu takes its position here, not a fraction from 0 to 1: 3.0 goes in and 3 is shown.
    effect->instrument().storeNormalized(kParamChords, 3.0F);
    EXPECT_EQ(display(*effect, kParamChords), "3.000000") << "the position, not the entry";
}

TEST_F(VstParameterTexts, NamesAndLabelsFromTheTable) {
    // Both arrays are in parameter index order and read with the same index, so a parameter added
    // in the middle needs an entry at its place in each.
    const char* names[] = {"Bypass", "Note",    "1Harm", "2Harm",  "3Harm", "4Harm",  "5Harm",
                           "Volume", "Peaking", "MIDI",  "Akordy", "Vyber", "Smooth", "Headroom"};
    const char* labels[] = {"", "HZ", "%", "%", "%", "%", "%", "dB", "", "", "", "", "ms", ""};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(names)); ++i) {
        char name[32];
        char label[32];
        effect->getParameterName(i, name);
        effect->getParameterLabel(i, label);
        EXPECT_STREQ(name, names[i]);
        EXPECT_STREQ(label, labels[i]);
    }
}

TEST_F(VstParameterTexts, OutOfRangeIndicesGiveEmptyAnswers) {
    // One below the first index, the first past the last, and one far outside.
    for (const int32_t index : {-1, static_cast<int32_t>(kNumParams), 1000}) {
        char text[16] = "untouched";
        effect->getParameterName(index, text);
        EXPECT_STREQ(text, "");
        // The name call has just emptied the buffer; without the marker back in place, the label
        // check would pass even if nothing were written.
        std::strcpy(text, "untouched");
        effect->getParameterLabel(index, text);
        EXPECT_STREQ(text, "");
        // Unlike name and label, which write an empty string, the display call leaves the caller's
        // buffer as it was.
        EXPECT_EQ(display(*effect, index), "untouched");
        EXPECT_EQ(effect->getParameter(index), 0.0F);
    }
}

}  // namespace
