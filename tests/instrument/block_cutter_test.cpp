// The core's block cutter, as the front ends without a queue of their own
// call it: a block with timed messages against the same block cut by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "block_cutter.h"
#include "instrument.h"
#include "neutral_settings.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;
// Differs from the 0 of a cleared frame, so frames left alone can be told from silenced ones.
constexpr float kHostsOldSamples = -0.5F;

struct Stereo {
    std::vector<float> left = std::vector<float>(kBlock, kHostsOldSamples);
    std::vector<float> right = std::vector<float>(kBlock, kHostsOldSamples);
    // The pointers lead into this object's vectors, so it must outlive the call they are passed
    // to.
    std::array<float*, 2> outputs() { return {left.data(), right.data()}; }
};

void setUpForKeys(Instrument& instrument) {
    instrument.setParameter(kParamMidi, 1.0F);
    instrument.setParameter(kParamHarm1, 0.5F);
    instrument.setParameter(kParamHarm2, 0.25F);
}

// Renders the frames from `from` up to but not including `to` at their own place in the buffers.
// The instrument carries on from where it stopped, so slices must be called in order and without
// gaps.
void processFrom(Instrument& instrument, Stereo& out, int32_t from, int32_t to) {
    std::array<float*, 2> outputs{out.left.data() + from, out.right.data() + from};
    instrument.process(nullptr, outputs.data(), to - from, kRate);
}

TEST(BlockCutter, MessagesTakeEffectAtTheirFramesAndTheFramesBeforeTheFirstNoteAreSilent) {
    Instrument cut;
    setNeutral(cut);
    setUpForKeys(cut);
    Stereo got;
    const std::vector<TimedMidi> events{{100, {0x90, 60, 100}}, {100, {0x90, 67, 80}},
                                        {250, {0xB0, 64, 127}}, {251, {0x80, 60, 0}},
                                        {400, {0xB0, 64, 0}},   {kBlock + 20, {0x90, 72, 90}}};
    renderWithMidi(cut, nullptr, got.outputs().data(), kBlock, kRate, events);

    Instrument byHand;

    setNeutral(byHand);
    setUpForKeys(byHand);
    Stereo expected;
    // In MIDI mode the instrument writes nothing before its first note, so the silence expected
    // there is put in by hand.
    std::fill_n(expected.left.begin(), 100, 0.0F);
    std::fill_n(expected.right.begin(), 100, 0.0F);
    byHand.handleMidi(0x90, 60, 100);
    byHand.handleMidi(0x90, 67, 80);
    processFrom(byHand, expected, 100, 400);  // the pedal holds 60 on across 251
    // The pedal comes up at 400, which is when the release of 60 from frame 251 takes effect. No
    // pedal messages are needed here, only the release at the later frame.
    byHand.handleMidi(0x80, 60, 0);
    // The last event is timed at 532, beyond the block of 512, and is expected at the final frame,
    // 511. One frame is therefore left for the slice with note 72.
    processFrom(byHand, expected, 400, kBlock - 1);
    byHand.handleMidi(0x90, 72, 90);
    processFrom(byHand, expected, kBlock - 1, kBlock);

    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
    EXPECT_EQ(cut.voiceNote(0), 72) << "the note past the block took the freed slot";
}

TEST(BlockCutter, ABlockWithoutANoteIsLeftOrClearedAsTheFrontEndAsks) {
    for (const auto untouched : {BlockCutter::Untouched::kLeave, BlockCutter::Untouched::kClear}) {
        Instrument instrument;
        setNeutral(instrument);
        setUpForKeys(instrument);
        Stereo out;
        // The only message is a controller, which starts no voice, so the whole block counts as
        // untouched.
        renderWithMidi(instrument, nullptr, out.outputs().data(), kBlock, kRate,
                       std::vector<TimedMidi>{{30, {0xB0, 7, 100}}}, untouched);
        const float expected =
            untouched == BlockCutter::Untouched::kLeave ? kHostsOldSamples : 0.0F;
        EXPECT_EQ(out.left, std::vector<float>(kBlock, expected));
        EXPECT_EQ(out.right, std::vector<float>(kBlock, expected));
    }
}

}  // namespace
