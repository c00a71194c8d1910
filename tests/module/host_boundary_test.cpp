// Odd and hostile requests that hosts send: every one gets a defined answer
// and leaves the instance as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "module_host.h"
#include "param_ids.h"

namespace {

// The module's parameters: the twelve of the first release, then Smooth.
// Every row of the parameter table.
constexpr int32_t kParameters = kNumParams;

class HostBoundaryTest : public testing::Test {
protected:
    ModuleHost host{lumivoxModulePath()};
    void SetUp() override { ASSERT_NE(host.effect(), nullptr) << host.error(); }

    std::vector<float> parameters() const {
        std::vector<float> values;
        values.reserve(kParameters);
        for (int32_t i = 0; i < kParameters; ++i) {
            values.push_back(host.getParameter(i));
        }
        return values;
    }
};

TEST_F(HostBoundaryTest, OutOfRangeIndicesAnswerEmpty) {
    const std::vector<float> before = parameters();
    for (int32_t index : {-1, kParameters, 0x7fffffff, -0x7fffffff}) {
        host.setParameter(index, 0.9F);
        EXPECT_EQ(host.getParameter(index), 0.0F);
        EXPECT_EQ(host.text(effGetParamName, index), "");
        EXPECT_EQ(host.text(effGetParamLabel, index), "");
        char display[16] = "untouched";
        host.dispatch(effGetParamDisplay, index, 0, display);
        EXPECT_STREQ(display, "untouched");
    }
    EXPECT_EQ(parameters(), before);
}

TEST_F(HostBoundaryTest, NonFiniteValuesAreIgnored) {
    const std::vector<float> before = parameters();
    for (int32_t i = 0; i < kParameters; ++i) {
        host.setParameter(i, NAN);
        host.setParameter(i, INFINITY);
        host.setParameter(i, -INFINITY);
    }
    EXPECT_EQ(parameters(), before);
    EXPECT_EQ(host.callsOf(audioMasterAutomate).size(), 5U) << "only the construction's reports";
}

TEST_F(HostBoundaryTest, EveryOpcodeWithoutABufferIsSafe) {
    host.setParameter(2, 1.0F);
    const std::vector<float> before = parameters();
    for (int32_t opcode = 0; opcode <= 90; ++opcode) {
        if (opcode == effClose || opcode == effSetProgramName || opcode == effSetBypass ||
            opcode == effMainsChanged) {
            continue;  // these act by design; their own tests cover them
        }
        for (int32_t index : {-1, 0, kParameters}) {
            host.dispatch(opcode, index, -1, nullptr, NAN);
        }
    }
    EXPECT_EQ(parameters(), before);
    std::vector<float> left, right;
    host.process(left, right, 256);
    for (float s : left) {
        ASSERT_TRUE(std::isfinite(s));
    }
    EXPECT_GT(std::fabs(left[10]), 0.0F) << "still plays after a NaN sample rate";
}

TEST_F(HostBoundaryTest, UnknownOpcodesAnswerZero) {
    char buffer[64] = {};
    for (int32_t opcode : {9, 16, 22, 27, 41, 53, 56, 70, 77, 81, 200, -1}) {
        EXPECT_EQ(host.dispatch(opcode, 0, 0, buffer, 0), 0) << opcode;
    }
}

TEST_F(HostBoundaryTest, EditorRequestsOutOfOrderAreSafe) {
    // Hosts idle and close editors they never opened, and ask for the size
    // without a place to put it.
    EXPECT_EQ(host.dispatch(effEditIdle), 0);
    EXPECT_EQ(host.dispatch(effEditClose), 0);
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, nullptr), 0);
    ERect* rect = nullptr;
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 360);
    EXPECT_EQ(rect->bottom - rect->top, 290);
}

TEST_F(HostBoundaryTest, OddBlockLengthsAndEventListsChangeNothing) {
    host.setParameter(2, 1.0F);
    std::vector<float> left, right;
    for (int32_t frames : {0, -1, -4096}) {
        host.process(left, right, frames);
    }
    VstEvents empty{};
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, &empty), 1);
    empty.numEvents = -10;
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, &empty), 1);
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, nullptr), 0);
    host.sendMidi({{0xB0, 123, 0}, {0xF0, 1, 2}, {0xA0, 60, 10}, {0xD0, 5}, {}});

    ModuleHost fresh{lumivoxModulePath()};
    fresh.setParameter(2, 1.0F);
    std::vector<float> expectLeft, expectRight;
    fresh.process(expectLeft, expectRight, 500);
    host.process(left, right, 500);
    EXPECT_EQ(left, expectLeft) << "nothing advanced, nothing retuned";
}

TEST_F(HostBoundaryTest, BadSampleRatesAndBlockSizesAreIgnored) {
    host.setParameter(2, 1.0F);
    for (float rate : {0.0F, -44100.0F, NAN, INFINITY}) {
        host.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    }
    host.dispatch(effSetBlockSize, 0, -64);
    ModuleHost fresh{lumivoxModulePath()};
    fresh.setParameter(2, 1.0F);
    std::vector<float> left, right, expectLeft, expectRight;
    host.process(left, right, 1000);
    fresh.process(expectLeft, expectRight, 1000);
    EXPECT_EQ(left, expectLeft);
}

}  // namespace
