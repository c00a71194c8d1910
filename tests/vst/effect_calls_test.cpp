// What the effect makes of the host's calls before the instrument sees them:
// its event lists, its bypass switch and the buffers it is handed.
#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"

namespace {

using DispatchTest = EffectTest;
using AudioTest = EffectTest;

TEST_F(DispatchTest, BypassGoesThroughSetParameter) {
    EXPECT_FALSE(effect->setBypass(true));
    EXPECT_EQ(effect->paramValue(kParamBypass), 1.0F);
    EXPECT_TRUE(automations().size() == 5U) << "not reported to the host";
    effect->setBypass(false);
    EXPECT_EQ(effect->paramValue(kParamBypass), 0.0F);
}

class MidiOnTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        effect->setParameter(kParamMidi, 1.0F);
    }
};

// The fixture's events are as short as some hosts make them: only their three
// data bytes count, and they wait for the block they came with.
TEST_F(MidiOnTest, ANoteListTakesEffectWithTheNextBlock) {
    sendEvents({{0x90, 60, 100}, {0x90, 64, 90}});
    EXPECT_EQ(effect->voiceNote(0), -1) << "not before the block";
    renderLeft(16);
    EXPECT_EQ(effect->voiceNote(0), 60);
    EXPECT_EQ(effect->voiceNote(1), 64);
    EXPECT_EQ(effect->voiceVelocity(1), 90);
}

TEST_F(MidiOnTest, MalformedListsChangeNothing) {
    VstEvents empty{};
    empty.numEvents = -3;
    EXPECT_EQ(effect->processEvents(&empty), 1);
    EXPECT_EQ(effect->processEvents(nullptr), 1);
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    VstEvents list{};
    list.numEvents = 2;
    list.events[0] = &sysex;
    list.events[1] = nullptr;
    EXPECT_EQ(effect->processEvents(&list), 1);
    EXPECT_FALSE(effect->hasSeenNotes());
    EXPECT_EQ(effect->voiceNote(0), -1);
}

TEST_F(AudioTest, BadBuffersAndLengthsAreIgnored) {
    effect->setParameter(kParamHarm1, 1.0F);
    effect->processReplacing(nullptr, nullptr, 64);
    std::vector<float> left(4, 2.0F);
    float* outputs[2] = {left.data(), nullptr};
    effect->processReplacing(nullptr, outputs, 0);
    effect->processReplacing(nullptr, outputs, -5);
    EXPECT_EQ(left, std::vector<float>(4, 2.0F));
    effect->processReplacing(nullptr, outputs, 4);
    EXPECT_NE(left, std::vector<float>(4, 2.0F));
    effect->setParameter(kParamBypass, 1.0F);
    effect->processReplacing(nullptr, outputs, 4);  // no inputs to copy
}

}  // namespace
