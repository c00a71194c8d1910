// What the effect makes of the host's calls before the instrument sees them:
// its event lists and its bypass switch.
#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using DispatchTest = EffectTest;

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

}  // namespace
