// The audio thread's calls must never allocate or lock: a long MIDI-driven
// render, with the peak guard acting and MIDI-off retuning, counted by the
// hooks that replace malloc and the pthread locks in this binary.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "audio_thread_hooks.h"
#include "quiet_host.h"

namespace {

constexpr int kMaxBlock = 4096;

class RealtimeSafety : public testing::Test {
protected:
    void SetUp() override {
        effect = QuietHost::makeEffect();
        record = effect->getAeffect();
        for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
            effect->setParameter(h, 1.0F);
        }
        effect->setParameter(kParamVolume, 1.0F);
        effect->setParameter(kParamChords, 4.0F);
        resetAudioThreadCounts();
    }

    // Events then one block, the way a host's audio callback runs, counted.
    // The events fall anywhere in the block, one of them past its end.
    void audioCycle(int32_t frames, std::minstd_rand& random) {
        midi.clear();
        for (int i = 0; i < 4; ++i) {
            const auto note = static_cast<uint8_t>(24 + random() % 96);
            midi.add(random() % 3 == 0 ? 0x80 : 0x90, note, static_cast<uint8_t>(random() % 128),
                     static_cast<int32_t>(random() % static_cast<uint32_t>(frames)));
        }
        midi.add(0xB0, 64, static_cast<uint8_t>(random() % 128), frames + 3);  // the pedal
        beginAudioStretch();
        record->dispatcher(record, effProcessEvents, 0, 0, midi.events(), 0.0F);
        record->processReplacing(record, inputs, outputs, frames);
        endAudioStretch();
    }

    void play(int cycles, uint32_t seed) {
        std::minstd_rand random(seed);
        for (int i = 0; i < cycles; ++i) {
            const auto frames = static_cast<int32_t>(i % 7 == 0 ? 1 + random() % kMaxBlock : 64);
            audioCycle(frames, random);
        }
    }

    std::unique_ptr<LumivoxVst2> effect;
    AEffect* record = nullptr;
    MidiBlock<8> midi;
    std::vector<float> left = std::vector<float>(kMaxBlock), right = std::vector<float>(kMaxBlock);
    std::vector<float> inLeft = std::vector<float>(kMaxBlock),
                       inRight = std::vector<float>(kMaxBlock);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {left.data(), right.data()};
};

TEST_F(RealtimeSafety, TheHooksSeeAllocationsAndLocks) {
    // Without this the zeros below would prove nothing.
    std::mutex mutex;
    beginAudioStretch();
    auto* allocated = new std::vector<int>(100);
    delete allocated;
    { const std::lock_guard<std::mutex> hold(mutex); }
    endAudioStretch();
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_GE(counts.heapCalls, 2);
    EXPECT_GE(counts.lockCalls, 1);
}

TEST_F(RealtimeSafety, MidiVoicesWithThePeakGuardActing) {
    effect->setParameter(kParamHeadroom, 0.0F);  // Guard
    effect->setParameter(kParamMidi, 1.0F);
    const int64_t automationsBefore = QuietHost::automations.load();
    play(20000, 3);
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
    EXPECT_GT(QuietHost::automations.load(), automationsBefore) << "the guard never lowered Volume";
    EXPECT_TRUE(effect->hasSeenNotes());
}

TEST_F(RealtimeSafety, MidiOffNotesRetuneTheChord) {
    effect->setParameter(kParamMidi, 0.0F);
    const float noteBefore = effect->paramValue(kParamNote);
    play(20000, 4);
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
    EXPECT_NE(effect->paramValue(kParamNote), noteBefore);
}

TEST_F(RealtimeSafety, AutomationPlayedBackOnTheAudioThread) {
    // Many hosts deliver automation from the audio thread between blocks: every
    // parameter, the mode switch and the menus included.
    std::minstd_rand random(9);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    for (int i = 0; i < 20000; ++i) {
        const auto index = static_cast<int32_t>(random() % kNumParams);
        float x = unit(random);
        if (index == kParamChords || index == kParamSelect) {
            x = static_cast<float>(random() % 6);
        } else if (index == kParamBypass) {
            x = 0.0F;
        }
        beginAudioStretch();
        record->setParameter(record, index, x);
        (void)record->getParameter(record, index);
        endAudioStretch();
        audioCycle(64, random);
    }
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
}

TEST_F(RealtimeSafety, SmoothFadesCutShortAndChordsDroppedOnTheAudioThread) {
    // Fades that Smooth 0 ends at once and voices that leave inside a block,
    // with chords and the switch moving among them.
    std::minstd_rand random(12);
    for (int i = 0; i < 4000; ++i) {
        beginAudioStretch();
        record->setParameter(record, kParamSmooth, i % 5 == 4 ? 0.0F : 0.1F + 0.05F * (i % 3));
        record->setParameter(record, kParamChords, static_cast<float>(random() % 5));
        record->setParameter(record, kParamMidi, random() % 4 == 0 ? 1.0F : 0.0F);
        endAudioStretch();
        audioCycle(1 + static_cast<int32_t>(random() % 700), random);
    }
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
}

TEST_F(RealtimeSafety, SuspendAndResumeFromTheAudioThread) {
    // Some hosts switch mains from their audio thread between blocks.
    beginAudioStretch();
    for (int i = 0; i < 100; ++i) {
        record->dispatcher(record, effMainsChanged, 0, i % 2, nullptr, 0.0F);
    }
    endAudioStretch();
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
}

TEST_F(RealtimeSafety, JustGlidesAndScaleKeysOnTheAudioThread) {
    // Held notes gliding over new lowest notes, keys through a scale that
    // leaves some silent, and Tuning moving among its entries in between.
    std::string scale = "nineteen\n19\n";
    for (int step = 1; step <= 19; ++step) {
        scale += std::to_string(1200.0 * step / 19.0) + "\n";
    }
    ASSERT_EQ(effect->instrument().loadScale(scale, "12\n0\n127\n60\n60\n261.6\n19\n0\nx\n2\n"),
              std::nullopt);
    resetAudioThreadCounts();
    std::minstd_rand random(27);
    for (int i = 0; i < 4000; ++i) {
        beginAudioStretch();
        record->setParameter(record, kParamTuning, static_cast<float>(random() % 3));
        record->setParameter(record, kParamSmooth, i % 7 == 6 ? 0.0F : 0.2F);
        record->setParameter(record, kParamMidi, random() % 4 == 0 ? 0.0F : 1.0F);
        endAudioStretch();
        audioCycle(1 + static_cast<int32_t>(random() % 700), random);
    }
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
}

}  // namespace
