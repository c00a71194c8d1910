// The module as a host sees it: loaded through its entry, asked through its
// dispatcher.
#include <gtest/gtest.h>

#include <cstring>

#include "identity.h"
#include "module_host.h"
#include "param_ids.h"

namespace {

// The module's parameters: the twelve of the first release, then Smooth.
// Every row of the parameter table.
constexpr int32_t kParameters = kNumParams;

class ModuleTest : public testing::Test {
protected:
    ModuleHost host{lumivoxModulePath()};
    void SetUp() override { ASSERT_NE(host.effect(), nullptr) << host.error(); }
};

TEST_F(ModuleTest, DeclaresASynthWithThirteenParameters) {
    const AEffect& e = *host.effect();
    EXPECT_EQ(e.magic, kEffectMagic);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    EXPECT_EQ(e.numPrograms, 1);
    EXPECT_EQ(e.numParams, identity::kNumParameters);
    EXPECT_EQ(e.uniqueID, identity::kUniqueId);
    EXPECT_EQ(e.uniqueID, 0x514D5456) << identity::kUniqueIdText;
    EXPECT_EQ(e.version, 1);
    EXPECT_NE(e.flags & effFlagsIsSynth, 0);
    EXPECT_NE(e.flags & effFlagsCanReplacing, 0);
    EXPECT_NE(e.flags & effFlagsProgramChunks, 0) << "the state travels as a chunk";
    EXPECT_NE(e.processReplacing, nullptr);
    EXPECT_EQ(e.processDoubleReplacing, nullptr);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 1);
}

TEST_F(ModuleTest, NamesItself) {
    EXPECT_EQ(host.text(effGetEffectName), identity::kEffectName);
    EXPECT_EQ(host.text(effGetVendorString), identity::kVendorName);
    EXPECT_EQ(host.text(effGetProductString), identity::kProductName);
    EXPECT_EQ(host.dispatch(effGetEffectName, 0, 0, nullptr), 0) << "no buffer, no text";
}

TEST_F(ModuleTest, AnswersCapabilities) {
    const std::pair<const char*, intptr_t> cases[] = {{"receiveVstEvents", 1},
                                                      {"receiveVstMidiEvent", 1},
                                                      {"receiveVstMidiEvents", 1},
                                                      {"sendVstMidiEvent", 0},
                                                      {"offline", 0},
                                                      {"", 0}};
    for (auto [capability, answer] : cases) {
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>(capability)), answer)
            << capability;
    }
    for (int32_t i = 0; i < kParameters; ++i) {
        EXPECT_EQ(host.dispatch(effCanBeAutomated, i), 1);
    }
    EXPECT_EQ(host.dispatch(effCanBeAutomated, kParameters), 0);
    EXPECT_EQ(host.dispatch(effGetTailSize), 0);
    EXPECT_EQ(host.dispatch(effGetChunk), 0);
}

TEST_F(ModuleTest, KeepsOneNamedProgram) {
    EXPECT_EQ(host.text(effGetProgramName), "Velisande");
    char longName[] = "abcdefghijklmnopqrstuvwxyz0123";
    host.dispatch(effSetProgramName, 0, 0, longName);
    EXPECT_EQ(host.text(effGetProgramName), "abcdefghijklmnopqrstuvwx");
    char indexed[64] = "untouched";
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, 0, indexed), 1);
    EXPECT_STREQ(indexed, "abcdefghijklmnopqrstuvwx");
    std::strcpy(indexed, "untouched");
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 1, 0, indexed), 0);
    EXPECT_STREQ(indexed, "untouched");
    host.dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
}

TEST_F(ModuleTest, ResumeAsksForMidi) {
    host.dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(host.callsOf(audioMasterWantMidi).size(), 1U);
}

TEST_F(ModuleTest, ParametersRoundTripThroughTheHost) {
    // A host saves every normalized value and restores them into a new instance.
    host.setParameter(1, 0.0F);
    host.setParameter(2, 0.75F);
    host.setParameter(7, 0.0F);
    host.setParameter(10, 3.0F);
    host.setParameter(11, 2.0F);
    std::vector<float> saved;
    saved.reserve(kParameters);
    for (int32_t i = 0; i < kParameters; ++i) {
        saved.push_back(host.getParameter(i));
    }
    ModuleHost restored{lumivoxModulePath()};
    for (int32_t i = 0; i < kParameters; ++i) {
        restored.setParameter(i, saved[i]);
    }
    for (int32_t i = 0; i < kParameters; ++i) {
        EXPECT_EQ(restored.getParameter(i), saved[i]) << i;
        EXPECT_EQ(restored.text(effGetParamDisplay, i), host.text(effGetParamDisplay, i)) << i;
    }
}

TEST(ModuleLoading, RefusesAHostThatAnswersNoVersion) {
    ModuleHost silentHost{lumivoxModulePath(), 0};
    EXPECT_EQ(silentHost.effect(), nullptr);
    ModuleHost olderHost{lumivoxModulePath(), 2300};
    EXPECT_NE(olderHost.effect(), nullptr);
}

TEST(ModuleLoading, MainIsTheSameEntry) {
    const ModuleLibrary library(lumivoxModulePath());
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_NE(library.entry("VSTPluginMain"), nullptr);
    EXPECT_NE(library.entry("main"), nullptr);
}

}  // namespace
