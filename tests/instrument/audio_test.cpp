/*
 * Renders blocks with the fixture's instrument and checks the samples, the engine's state and the
 * automation reports that come out. A test sets parameters or sends notes first and then
 * processes, either through its own channel pointers or with renderLeft. The instrument keeps its
 * state from one block to the next, so the order of the calls matters: a note released between two
 * blocks must be gone from the second. The peak tests start from levels loud enough to peak and
 * follow how Volume is lowered in answer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "instrument_fixture.h"
#include "signal_measure.h"

namespace {

using AudioTest = InstrumentTest;

TEST_F(AudioTest, DefaultsAreSilent) {
    for (float s : renderLeft(1024)) {
        ASSERT_EQ(s, 0.0F);
    }
}

TEST_F(AudioTest, BothChannelsCarryTheSameChord) {
    instrument.setParameter(kParamHarm1, 1.0F);
    instrument.setParameter(kParamHarm3, 0.5F);
    std::vector<float> left(2048), right(2048);
    float* outputs[2] = {left.data(), right.data()};
    instrument.process(nullptr, outputs, 2048, kSampleRate);
    EXPECT_EQ(left, right);
    EXPECT_GT(toneAmplitude(left, 440.0, 44100.0), 0.05);
    EXPECT_GT(toneAmplitude(left, 554.36536, 44100.0), 0.05);
    // The third partial of the chord's highest tone, at about 1978 Hz, is there because Harm3 is
    // up. Its bound is lower, as that level is half of Harm1's.
    EXPECT_GT(toneAmplitude(left, 3 * 659.25531, 44100.0), 0.02);
}

TEST_F(AudioTest, BypassCopiesTheInputAndLeavesTheEngineStill) {
    instrument.setParameter(kParamHarm1, 1.0F);
    instrument.setParameter(kParamBypass, 1.0F);
    std::vector<float> inLeft{0.1F, -0.2F, 0.3F}, inRight{1.0F, 2.0F, 3.0F};
    std::vector<float> left(3), right(3);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    instrument.process(inputs, outputs, 3, kSampleRate);
    EXPECT_EQ(left, inLeft);
    EXPECT_EQ(right, inRight);
    // The oscillator still holds its starting value, so no frame was rendered behind the bypass.
    EXPECT_EQ(engine().oscillators(0).cosState[0][0], 0.9F);

    // In place, as some hosts process.
    instrument.process(inputs, inputs, 3, kSampleRate);
    EXPECT_EQ(inLeft, (std::vector<float>{0.1F, -0.2F, 0.3F}));
}

TEST_F(AudioTest, MidiModeWritesNothingBeforeTheFirstNote) {
    instrument.setParameter(kParamHarm1, 1.0F);
    instrument.setParameter(kParamMidi, 1.0F);
    // Filled with 5 and not 0, so that a block left alone can be told from one written with
    // silence.
    std::vector<float> left(8, 5.0F), right(8, 5.0F);
    float* outputs[2] = {left.data(), right.data()};
    instrument.process(nullptr, outputs, 8, kSampleRate);
    EXPECT_EQ(left, std::vector<float>(8, 5.0F));
    EXPECT_EQ(right, std::vector<float>(8, 5.0F));
}

TEST_F(AudioTest, MidiNotesSoundAtTheirPitchWithTheirVelocity) {
    instrument.setParameter(kParamHarm1, 1.0F);
    instrument.setParameter(kParamVolume, 1.0F);
    instrument.setParameter(kParamMidi, 1.0F);
    noteEvents({{0x90, 57, 127}});
    const std::vector<float> out = renderLeft(44100);
    // Note 57 is twelve semitones below note 69 at 440 Hz, hence 220 Hz.
    EXPECT_NEAR(zeroCrossingFrequency(out, 44100.0), 220.0, 0.001);
    EXPECT_NEAR(peakMagnitude(out), 0.36, 0.01);
    noteEvents({{0x80, 57, 64}});
    for (float s : renderLeft(256)) {
        ASSERT_EQ(s, 0.0F) << "a released voice adds nothing";
    }
}

class PeakTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        // Five partials at 100 % start at 1.8 x gain: full scale at Volume 0.5.
        for (int h = kParamHarm1; h <= kParamHarm5; ++h) {
            instrument.setParameter(h, 1.0F);
        }
        // Drops what setting the parameters left behind, so the tests count only the reports their
        // own rendering causes.
        forget();
    }
};

TEST_F(PeakTest, APeakLowersVolumeAfterEachChannel) {
    std::vector<float> left(1), right(1);
    float* outputs[2] = {left.data(), right.data()};
    instrument.process(nullptr, outputs, 1, kSampleRate);
    const std::vector<Report> reported = automations();
    ASSERT_EQ(reported.size(), 2U);
    EXPECT_EQ(reported[0].index, kParamVolume);
    EXPECT_FLOAT_EQ(reported[0].value, 0.48F);
    // A peak takes 0.02 off Volume, and a reported value v is stored as 0.001 + 0.999v. From 0.5
    // the first channel reports 0.48, stored as 0.48052; the second starts from there, reports
    // 0.46052 and leaves about 0.46106.
    const double afterFirst = 0.001 + 0.48 * 0.999;
    EXPECT_FLOAT_EQ(reported[1].value, static_cast<float>(afterFirst - 0.02));
    EXPECT_NEAR(instrument.paramValue(kParamVolume), 0.001 + (afterFirst - 0.02) * 0.999, 1e-6);
    EXPECT_LT(right[0], left[0]) << "channel 1 already rendered with the lowered level";
    EXPECT_FALSE(engine().peaked());
}

TEST_F(PeakTest, PeakingOnToleratesPeaksAndKeepsTheFlag) {
    instrument.setParameter(kParamPeaking, 1.0F);
    renderLeft(64);
    EXPECT_EQ(instrument.paramValue(kParamVolume), 0.5F);
    EXPECT_TRUE(engine().peaked());
    EXPECT_TRUE(automations().empty());
}

TEST_F(PeakTest, RepeatedPeaksStopAtTheLowestVolume) {
    // Levels far above 100 % keep peaking even at the lowest Volume.
    for (int h = kParamHarm1; h <= kParamHarm5; ++h) {
        instrument.setParameter(h, 1000.0F);
    }
    instrument.setParameter(kParamVolume, 1.0F);
    // Each lowering takes slightly less than 0.02, so some fifty of them bring Volume from 1 to
    // its floor, and the remaining blocks peak there.
    for (int block = 0; block < 200; ++block) {
        renderLeft(32);
        ASSERT_GE(instrument.paramValue(kParamVolume), 0.001F);
        ASSERT_TRUE(std::isfinite(engine().gain()));
    }
    // A reported 0 is stored as 0.001, so the gain never reaches zero.
    EXPECT_EQ(instrument.paramValue(kParamVolume), 0.001F);
    EXPECT_GT(engine().gain(), 0.0F);
}

}  // namespace
