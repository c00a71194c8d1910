// Events at their frame, as a host plays the module: each list's deltaFrames
// say where in the next block an event takes effect, so that the same MIDI
// gives the same samples at every host block size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "keyboard_performance.h"
#include "midi_event_list.h"
#include "midi_event_queue.h"
#include "module_host.h"
#include "neutral_settings.h"
#include "param_ids.h"

namespace {

constexpr float kHostsOldSamples = 0.25F;  // what a host buffer holds before the plug-in writes

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// A module in MIDI mode with the performance's levels.
void setUpForKeys(const ModuleHost& host) {
    host.setParameter(kParamMidi, 1.0F);
    for (size_t h = 0; h < keyboard_performance::kLevels.size(); ++h) {
        host.setParameter(kParamHarm1 + static_cast<int32_t>(h),
                          keyboard_performance::kLevels[h] / 100.0F);
    }
}

// Plays blocks of blockSize frames, every event sent with the block it falls
// in at its deltaFrames there (one past the end with the last block); each
// block's buffers start as `fill`.
Stereo play(const ModuleHost& host, int64_t frames, int32_t blockSize,
            const std::vector<PerformedMidi>& events, float fill) {
    Stereo out;
    std::vector<float> left(static_cast<size_t>(blockSize));
    std::vector<float> right(static_cast<size_t>(blockSize));
    std::vector<float> silence(static_cast<size_t>(blockSize));
    MidiEventList list;
    auto next = events.begin();
    for (int64_t start = 0; start < frames; start += blockSize) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(blockSize, frames - start));
        list.clear();
        const bool last = start + count >= frames;
        for (; next != events.end() && (last || next->frame < start + count); ++next) {
            list.add(next->bytes, static_cast<int32_t>(next->frame - start));
        }
        if (list.size() > 0) {
            host.dispatch(effProcessEvents, 0, 0, list.events());
        }
        std::fill(left.begin(), left.end(), fill);
        std::fill(right.begin(), right.end(), fill);
        float* inputs[2] = {silence.data(), silence.data()};
        float* outputs[2] = {left.data(), right.data()};
        host.effect()->processReplacing(host.effect(), inputs, outputs, count);
        out.left.insert(out.left.end(), left.begin(), left.begin() + count);
        out.right.insert(out.right.end(), right.begin(), right.begin() + count);
    }
    return out;
}

TEST(ModuleEventTiming, OnePerformanceGivesTheSameSamplesAtEveryBlockSize) {
    Stereo reference;
    for (const int32_t block : keyboard_performance::kBlockSizes) {
        SCOPED_TRACE("block " + std::to_string(block));
        ModuleHost host{lumivoxModulePath()};
        setNeutral(host);
        setUpForKeys(host);
        // Hosts hand over cleared buffers, so blocks before the first note agree too.
        const Stereo played =
            play(host, keyboard_performance::kFrames, block, keyboard_performance::events(), 0.0F);
        if (reference.left.empty()) {
            reference = played;
            ASSERT_GT(std::fabs(played.left[keyboard_performance::kFirstNoteFrame + 50]), 0.01F);
            continue;
        }
        EXPECT_EQ(firstDifferentSample(played.left, reference.left), -1);
        EXPECT_EQ(firstDifferentSample(played.right, reference.right), -1);
    }
}

// One block of 512 frames played with events at their deltaFrames, against
// the same block cut by hand where the events should take effect: nothing
// before, then the events at deltaFrames 0. Before its first note MIDI mode
// leaves a block alone, so the frames before the cut must have been written
// as silence.
TEST(ModuleEventTiming, EachEventTakesEffectAtItsClampedFrameInListOrder) {
    constexpr int32_t kBlock = 512;
    constexpr uint8_t kOn = 0x90;
    constexpr uint8_t kOff = 0x80;
    struct Case {
        const char* name;
        std::vector<PerformedMidi> events;  // frames are deltaFrames in the one block
        int64_t effectiveFrame;
        std::vector<std::array<uint8_t, 3>> atThatFrame;
    };
    const Case cases[] = {
        {"a note at 100 sounds from 100", {{100, {kOn, 69, 127}}}, 100, {{kOn, 69, 127}}},
        {"a negative deltaFrames counts as 0", {{-40, {kOn, 69, 127}}}, 0, {{kOn, 69, 127}}},
        {"past the block is its last frame",
         {{9000, {kOn, 69, 127}}},
         kBlock - 1,
         {{kOn, 69, 127}}},
        {"an event listed after a later one takes effect there",
         {{300, {kOff, 50, 0}}, {100, {kOn, 69, 127}}},
         300,
         {{kOff, 50, 0}, {kOn, 69, 127}}},
        {"a message the instrument ignores cuts nothing",
         {{300, {0xB0, 1, 5}}, {100, {kOn, 69, 127}}},
         100,
         {{kOn, 69, 127}}},
        {"on one frame the list order holds: off then on sounds",
         {{200, {kOff, 69, 0}}, {200, {kOn, 69, 127}}},
         200,
         {{kOn, 69, 127}}},
        {"on one frame the list order holds: on then off is silent but written",
         {{200, {kOn, 69, 127}}, {200, {kOff, 69, 0}}},
         200,
         {{kOn, 69, 127}, {kOff, 69, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHost played{lumivoxModulePath()};
        setNeutral(played);
        setUpForKeys(played);
        const Stereo got = play(played, kBlock, kBlock, c.events, kHostsOldSamples);

        ModuleHost byHand{lumivoxModulePath()};
        setNeutral(byHand);
        setUpForKeys(byHand);
        std::vector<PerformedMidi> cut;
        for (const auto& bytes : c.atThatFrame) {
            cut.push_back({0, bytes});
        }
        const Stereo rest = play(byHand, kBlock - c.effectiveFrame, kBlock, cut, kHostsOldSamples);

        const auto split = static_cast<size_t>(c.effectiveFrame);
        Stereo expected;
        expected.left.assign(split, 0.0F);
        expected.left.insert(expected.left.end(), rest.left.begin(), rest.left.end());
        expected.right.assign(split, 0.0F);
        expected.right.insert(expected.right.end(), rest.right.begin(), rest.right.end());
        EXPECT_EQ(firstDifferentSample(got.left, expected.left), -1);
        EXPECT_EQ(firstDifferentSample(got.right, expected.right), -1);
    }
}

TEST(ModuleEventTiming, ABlockWithoutANoteIsLeftAsTheHostHandedIt) {
    ModuleHost host{lumivoxModulePath()};
    setNeutral(host);
    setUpForKeys(host);
    const Stereo got = play(host, 1024, 512, {{600, {0x90, 69, 127}}}, kHostsOldSamples);
    for (size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(got.left[i], kHostsOldSamples) << i;
        ASSERT_EQ(got.right[i], kHostsOldSamples) << i;
    }
    for (size_t i = 512; i < 600; ++i) {
        ASSERT_EQ(got.left[i], 0.0F) << i;
    }
    EXPECT_GT(std::fabs(got.left[700]), 0.01F);
}

// Past the queue's capacity the oldest events take effect at the block's
// start, in order; none is lost and the later ones keep their frames.
TEST(ModuleEventTiming, AListPastTheQueuesCapacityLosesNoEvent) {
    std::vector<PerformedMidi> crowded{{400, {0x90, 69, 127}}};
    while (crowded.size() < static_cast<size_t>(MidiEventQueue::kCapacity)) {
        crowded.push_back({450, {0xB0, 1, 64}});  // a controller the instrument ignores
    }
    crowded.push_back({500, {0x80, 69, 0}});
    ModuleHost played{lumivoxModulePath()};
    setNeutral(played);
    setUpForKeys(played);
    const Stereo got = play(played, 1024, 1024, crowded, kHostsOldSamples);

    ModuleHost byHand{lumivoxModulePath()};
    setNeutral(byHand);
    setUpForKeys(byHand);
    const Stereo expected =
        play(byHand, 1024, 1024, {{0, {0x90, 69, 127}}, {500, {0x80, 69, 0}}}, kHostsOldSamples);
    EXPECT_EQ(firstDifferentSample(got.left, expected.left), -1);
    EXPECT_GT(std::fabs(got.left[100]), 0.01F) << "the note sounds from the block's start";
    EXPECT_EQ(got.left[600], 0.0F) << "the note-off kept its frame";
}

}  // namespace
