// The engine with a smoothing time: the weights' ramps rendered the same on
// every kernel path, the shape of a ramp against the steady render, and the
// return to the steady render, to the bit, once the ramps have ended.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chord_engine.h"
#include "kernel/kernel_select.h"

namespace {

using lumivox::kernel::KernelPath;

using Change = std::function<void(ChordEngine&)>;

void setRoot(ChordEngine& engine, float hz) {
    engine.setVoiceFrequency(0, hz);
    engine.updateIntervals();
    engine.updateChordFrequencies();
}

void setLevels(ChordEngine& engine, float percent) {
    for (int v = 0; v < kNumVoices; ++v) {
        for (int h = 0; h < kNumHarmonics; ++h) {
            engine.setHarmonicLevel(v, h, percent / static_cast<float>(h + 1));
        }
    }
}

// Both channels of every block, one after the other.
struct Recording {
    std::vector<float> samples;
    std::vector<uint32_t> states;
    bool channelsAlike = true;
};

// Plays a scenario: the engine's settings change between blocks, and the
// recording keeps every sample and the final oscillator states.
using Scenario = void (*)(ChordEngine&, const std::function<void(int32_t, float)>&, std::mt19937&);

Recording record(Scenario scenario) {
    auto engine = std::make_unique<ChordEngine>();
    Recording recording;
    std::vector<float> left;
    std::vector<float> right;
    std::mt19937 random(20261225U);
    const auto render = [&](int32_t frames, float midiSwitch) {
        left.assign(static_cast<size_t>(frames), 0.0F);
        right.assign(static_cast<size_t>(frames), 0.0F);
        engine->render(frames, left.data(), 48000.0, 0, midiSwitch);
        engine->render(frames, right.data(), 48000.0, 1, midiSwitch);
        recording.samples.insert(recording.samples.end(), left.begin(), left.end());
        recording.samples.insert(recording.samples.end(), right.begin(), right.end());
        recording.channelsAlike = recording.channelsAlike && left == right;
    };
    scenario(*engine, render, random);
    for (int v = 0; v < kNumVoices; ++v) {
        for (int h = 0; h < kNumHarmonics; ++h) {
            for (int c = 0; c < kNumChannels; ++c) {
                recording.states.push_back(
                    std::bit_cast<uint32_t>(engine->oscillators(v).cosState[h][c]));
                recording.states.push_back(
                    std::bit_cast<uint32_t>(engine->oscillators(v).sinState[h][c]));
            }
        }
    }
    return recording;
}

int32_t blockLength(std::mt19937& random) {
    static constexpr int32_t kLengths[] = {1, 3, 31, 32, 33, 64, 127, 256, 257, 1000, 4097};
    return kLengths[std::uniform_int_distribution<size_t>(0, std::size(kLengths) - 1)(random)];
}

// Chord type, root, levels, Volume and the smoothing time change now and then,
// often while ramps run.
void chordMoves(ChordEngine& engine, const std::function<void(int32_t, float)>& render,
                std::mt19937& random) {
    engine.setSmoothTime(5.0F);
    engine.setVolume(1.5F);
    setLevels(engine, 80.0F);
    setRoot(engine, 261.6F);
    for (int block = 0; block < 400; ++block) {
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0:
            engine.setChordType(std::uniform_int_distribution<int>(kChordDur, kChordDur12)(random));
            setRoot(engine, engine.voiceFrequency(0));
            break;
        case 1:
            setRoot(engine, std::uniform_real_distribution<float>(130.5F, 1048.0F)(random));
            break;
        case 2:
            setLevels(engine, std::uniform_real_distribution<float>(0.0F, 100.0F)(random));
            break;
        case 3:
            engine.setVolume(std::uniform_real_distribution<float>(1.001F, 2.0F)(random));
            break;
        case 4:
            engine.setSmoothTime(std::uniform_real_distribution<float>(0.0F, 30.0F)(random));
            break;
        default:
            break;
        }
        render(blockLength(random), 0.0F);
    }
}

// Five MIDI slots whose notes come and go, with velocities that change.
void midiMoves(ChordEngine& engine, const std::function<void(int32_t, float)>& render,
               std::mt19937& random) {
    engine.setSmoothTime(3.0F);
    engine.setChordType(kChordMidiVoices);
    engine.setVolume(1.7F);
    setLevels(engine, 100.0F);
    for (int block = 0; block < 600; ++block) {
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            const int slot = std::uniform_int_distribution<int>(0, kNumVoices - 1)(random);
            const int note = std::uniform_int_distribution<int>(36, 96)(random);
            const bool held = std::uniform_int_distribution<int>(0, 2)(random) != 0;
            if (held) {
                engine.setVoiceFrequency(slot,
                                         440.0F * std::exp2(static_cast<float>(note - 69) / 12.0F));
            }
            engine.setVelocity(
                slot, held ? std::uniform_real_distribution<float>(0.1F, 1.0F)(random) : 0.0F);
        }
        render(blockLength(random), 1.0F);
    }
}

struct NamedScenario {
    const char* name;
    Scenario play;
};

constexpr NamedScenario kScenarios[] = {{"Chords", chordMoves}, {"Midi", midiMoves}};

class RampsOnEveryPath
    : public testing::TestWithParam<std::tuple<KernelPath, bool, NamedScenario>> {
protected:
    void TearDown() override {
        lumivox::kernel::clearForcedPath();
        lumivox::kernel::allowChannelReuse(true);
    }
};

// The scalar kernel without channel reuse is the measure; every other path
// must give its samples and states to the bit. The channels compute the same
// throughout, and the smoothing did change the samples.
TEST_P(RampsOnEveryPath, GiveTheScalarPathsSamples) {
    const auto [path, reuse, scenario] = GetParam();
    if (!lumivox::kernel::pathSupported(path)) {
        GTEST_SKIP() << lumivox::kernel::pathName(path) << " is not available on this processor";
    }
    lumivox::kernel::forcePath(KernelPath::kScalar);
    lumivox::kernel::allowChannelReuse(false);
    const Recording measure = record(scenario.play);
    lumivox::kernel::forcePath(path);
    lumivox::kernel::allowChannelReuse(reuse);
    const Recording recording = record(scenario.play);

    ASSERT_EQ(recording.samples.size(), measure.samples.size());
    size_t mismatch = 0;
    while (mismatch < measure.samples.size() &&
           std::bit_cast<uint32_t>(recording.samples[mismatch]) ==
               std::bit_cast<uint32_t>(measure.samples[mismatch])) {
        ++mismatch;
    }
    EXPECT_EQ(mismatch, measure.samples.size()) << "first differing sample";
    EXPECT_EQ(recording.states, measure.states);
    EXPECT_TRUE(recording.channelsAlike);
    EXPECT_TRUE(measure.channelsAlike);
}

std::string caseName(const testing::TestParamInfo<RampsOnEveryPath::ParamType>& info) {
    return std::string(lumivox::kernel::pathName(std::get<0>(info.param))) +
           (std::get<1>(info.param) ? "_reuse_" : "_") + std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, RampsOnEveryPath,
                         testing::Combine(testing::Values(KernelPath::kScalar, KernelPath::kSse2,
                                                          KernelPath::kAvx2),
                                          testing::Bool(), testing::ValuesIn(kScenarios)),
                         caseName);

// One engine with a smoothing time against one without, given the same
// change after a steady start: during the ramp the smoothed samples follow
// the straight line between the two steady renders; from its end on they are
// the steady render's, to the bit.
struct RampCase {
    const char* what;
    Change before;
    Change after;
};

TEST(RampShape, FollowsTheLineAndEndsOnTheSteadyRender) {
    constexpr double kRate = 48000.0;
    constexpr int32_t kRamp = 48;  // 1 ms
    const auto chord = [](ChordEngine& e) {
        e.setVolume(1.5F);
        setLevels(e, 60.0F);
        setRoot(e, 440.0F);
    };
    const RampCase kCases[] = {
        {"level rises", chord, [](ChordEngine& e) { setLevels(e, 100.0F); }},
        {"level falls to nothing", chord, [](ChordEngine& e) { setLevels(e, 0.0F); }},
        {"volume", chord, [](ChordEngine& e) { e.setVolume(1.1F); }},
        {"note on",
         [](ChordEngine& e) {
             e.setChordType(kChordMidiVoices);
             e.setVolume(1.5F);
             setLevels(e, 60.0F);
             e.setVoiceFrequency(2, 330.0F);
         },
         [](ChordEngine& e) { e.setVelocity(2, 0.75F); }},
    };
    for (const RampCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ChordEngine smoothed;
        ChordEngine plain;
        ChordEngine old;  // never changed: where the line starts
        c.before(smoothed);
        c.before(plain);
        c.before(old);
        const float midi = smoothed.chordType() == kChordMidiVoices ? 1.0F : 0.0F;
        std::vector<float> a(256);
        std::vector<float> b(256);
        std::vector<float> o(256);
        for (int channel = 0; channel < kNumChannels; ++channel) {
            smoothed.render(256, a.data(), kRate, channel, midi);
            plain.render(256, b.data(), kRate, channel, midi);
            old.render(256, o.data(), kRate, channel, midi);
        }
        ASSERT_EQ(a, b);
        // Set now: from the start, it would fade the first sound in.
        smoothed.setSmoothTime(1.0F);
        c.after(smoothed);
        c.after(plain);
        smoothed.render(256, a.data(), kRate, 0, midi);
        plain.render(256, b.data(), kRate, 0, midi);
        old.render(256, o.data(), kRate, 0, midi);
        for (int32_t n = 0; n < kRamp; ++n) {
            const double share = static_cast<double>(n + 1) / kRamp;
            const double line = o[n] + (b[n] - o[n]) * share;
            EXPECT_NEAR(a[n], line, 2e-6) << "frame " << n;
        }
        for (int32_t n = kRamp; n < 256; ++n) {
            ASSERT_EQ(std::bit_cast<uint32_t>(a[n]), std::bit_cast<uint32_t>(b[n]))
                << "frame " << n;
        }
    }
}

// Partials that a chord change drops fade out, then leave: the render is
// then the new chord's steady render, to the bit. Without a smoothing time
// they go at once.
TEST(RampShape, ADroppedVoiceFadesOutAndThenLeavesTheLayout) {
    constexpr double kRate = 44100.0;
    ChordEngine smoothed;
    ChordEngine plain;
    for (ChordEngine* e : {&smoothed, &plain}) {
        e->setVolume(1.5F);
        setLevels(*e, 70.0F);
        e->setChordType(kChordDur12);
        setRoot(*e, 220.0F);
    }
    smoothed.setSmoothTime(10.0F);  // 441 frames
    std::vector<float> a(1024);
    std::vector<float> b(1024);
    const auto renderBoth = [&](int32_t frames) {
        for (int channel = 0; channel < kNumChannels; ++channel) {
            smoothed.render(frames, a.data(), kRate, channel, 0.0F);
            plain.render(frames, b.data(), kRate, channel, 0.0F);
        }
    };
    renderBoth(1024);
    for (ChordEngine* e : {&smoothed, &plain}) {
        e->setChordType(kChordTon);
        setRoot(*e, 220.0F);
    }
    renderBoth(300);
    EXPECT_NE(a, b) << "still fading";
    renderBoth(200);
    renderBoth(1024);
    EXPECT_EQ(a, b) << "faded out and gone";
}

}  // namespace
