// The fast render paths against the plain reference: long scenarios with
// settings changed between blocks (and between the two channels of a block),
// odd block lengths, MIDI mode and the edges of the tuning, compared to the
// bit on every path this processor runs, with and without channel reuse.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chord_engine.h"
#include "kernel/kernel_select.h"
#include "reference_render.h"

namespace {

using lumivox::kernel::KernelPath;

constexpr double kSeconds = 10.0;

// One engine rendered by the product's path, one by the reference, always
// given the same settings.
class TwinEngines {
public:
    void set(const std::function<void(ChordEngine&)>& change) {
        change(*fast);
        change(*reference);
    }

    // Renders one channel of one block through both and compares everything
    // that the render call can change.
    void render(int32_t frames, double sampleRate, int32_t channel, float midiSwitch) {
        fastOut.assign(static_cast<size_t>(frames), -7.0F);
        referenceOut.assign(static_cast<size_t>(frames), -7.0F);
        fast->render(frames, fastOut.data(), sampleRate, channel, midiSwitch);
        const bool referencePeaked = referenceRender(*reference, frames, referenceOut.data(),
                                                     sampleRate, channel, midiSwitch);
        for (int32_t n = 0; n < frames; ++n) {
            if (std::bit_cast<uint32_t>(fastOut[n]) != std::bit_cast<uint32_t>(referenceOut[n])) {
                ADD_FAILURE() << "sample " << n << " of a " << frames << "-frame block, channel "
                              << channel << " after " << framesDone << " frames: " << fastOut[n]
                              << " against " << referenceOut[n];
                mismatched = true;
                return;
            }
        }
        if (fast->peaked() != referencePeaked) {
            ADD_FAILURE() << "peak flag differs after " << framesDone << " frames";
            mismatched = true;
        }
        fast->clearPeak();
        expectSameStates();
    }

    void renderStereo(int32_t frames, double sampleRate, float midiSwitch) {
        render(frames, sampleRate, 0, midiSwitch);
        render(frames, sampleRate, 1, midiSwitch);
        framesDone += frames;
    }

    bool failed() const { return mismatched; }
    int64_t frames() const { return framesDone; }

private:
    void expectSameStates() {
        for (int v = 0; v < kNumVoices; ++v) {
            for (int h = 0; h < kNumHarmonics; ++h) {
                for (int c = 0; c < kNumChannels; ++c) {
                    const float* a = &fast->oscillators(v).cosState[h][c];
                    const float* b = &reference->oscillators(v).cosState[h][c];
                    const float* x = &fast->oscillators(v).sinState[h][c];
                    const float* y = &reference->oscillators(v).sinState[h][c];
                    if (std::bit_cast<uint32_t>(*a) != std::bit_cast<uint32_t>(*b) ||
                        std::bit_cast<uint32_t>(*x) != std::bit_cast<uint32_t>(*y)) {
                        ADD_FAILURE()
                            << "state of voice " << v << " harmonic " << h + 1 << " channel " << c
                            << " differs after " << framesDone << " frames";
                        mismatched = true;
                        return;
                    }
                }
            }
        }
    }

    std::unique_ptr<ChordEngine> fast = std::make_unique<ChordEngine>();
    std::unique_ptr<ChordEngine> reference = std::make_unique<ChordEngine>();
    std::vector<float> fastOut;
    std::vector<float> referenceOut;
    int64_t framesDone = 0;
    bool mismatched = false;
};

// Lengths around every chunk and vector boundary, and random ones.
int32_t blockLength(std::mt19937& random) {
    static constexpr int32_t kLengths[] = {1,  2,  3,   4,   5,   7,   31,   32,   33,   63,
                                           64, 65, 127, 255, 256, 257, 1000, 4095, 4096, 4097};
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(kLengths)));
    const int choice = pick(random);
    if (choice < static_cast<int>(std::size(kLengths))) {
        return kLengths[choice];
    }
    return std::uniform_int_distribution<int32_t>(1, 700)(random);
}

float uniform(std::mt19937& random, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
}

void setAllLevels(TwinEngines& twins, std::mt19937& random, float low, float high) {
    for (int v = 0; v < kNumVoices; ++v) {
        for (int h = 0; h < kNumHarmonics; ++h) {
            const float percent = uniform(random, low, high);
            twins.set([=](ChordEngine& e) { e.setHarmonicLevel(v, h, percent); });
        }
    }
}

void setRoot(TwinEngines& twins, float hz) {
    twins.set([=](ChordEngine& e) {
        e.setVoiceFrequency(0, hz);
        e.updateIntervals();
        e.updateChordFrequencies();
    });
}

// The chords at 44.1 kHz: chord type, root, levels and volume change between
// blocks; now and then a change lands between channel 0 and channel 1.
void playChords(TwinEngines& twins, std::mt19937& random) {
    constexpr double kRate = 44100.0;
    setAllLevels(twins, random, 0.0F, 100.0F);
    twins.set([](ChordEngine& e) { e.setVolume(1.5F); });
    int32_t type = kChordDur12;
    while (twins.frames() < static_cast<int64_t>(kSeconds * kRate) && !twins.failed()) {
        const int change = std::uniform_int_distribution<int>(0, 9)(random);
        if (change == 0) {
            type = (type + 1) % (kChordDur12 + 1);
            twins.set([=](ChordEngine& e) { e.setChordType(type); });
            setRoot(twins, uniform(random, 130.5F, 1048.0F));
        } else if (change == 1) {
            setRoot(twins, uniform(random, 130.5F, 1048.0F));
        } else if (change == 2) {
            setAllLevels(twins, random, 0.0F, 100.0F);
        } else if (change == 3) {
            const float level = uniform(random, 1.001F, 2.0F);
            twins.set([=](ChordEngine& e) { e.setVolume(level); });
        }
        const int32_t frames = blockLength(random);
        if (change == 4) {
            // As after a peak: channel 1 renders with a lower volume.
            twins.render(frames, kRate, 0, 0.0F);
            const float level = uniform(random, 1.001F, 2.0F);
            twins.set([=](ChordEngine& e) { e.setVolume(level); });
            twins.render(frames, kRate, 1, 0.0F);
        } else {
            twins.renderStereo(frames, kRate, 0.0F);
        }
    }
}

// MIDI mode at 48 kHz: five slots whose notes, velocities (0 for a free slot)
// and voice 0's levels change between blocks.
void playMidi(TwinEngines& twins, std::mt19937& random) {
    constexpr double kRate = 48000.0;
    twins.set([](ChordEngine& e) {
        e.setChordType(kChordMidiVoices);
        e.setVolume(1.7F);
    });
    setAllLevels(twins, random, 0.0F, 100.0F);
    while (twins.frames() < static_cast<int64_t>(kSeconds * kRate) && !twins.failed()) {
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            const int slot = std::uniform_int_distribution<int>(0, kNumVoices - 1)(random);
            const bool held = std::uniform_int_distribution<int>(0, 3)(random) != 0;
            const int note = std::uniform_int_distribution<int>(0, 127)(random);
            const float hz =
                held ? static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0)) : 0.0F;
            const float velocity =
                held ? static_cast<float>(std::uniform_int_distribution<int>(1, 127)(random)) /
                           127.0F
                     : 0.0F;
            twins.set([=](ChordEngine& e) {
                e.setVoiceFrequency(slot, hz);
                e.setVelocity(slot, velocity);
            });
        }
        if (std::uniform_int_distribution<int>(0, 20)(random) == 0) {
            setAllLevels(twins, random, 0.0F, 100.0F);
        }
        twins.renderStereo(blockLength(random), kRate, 1.0F);
    }
}

// A volume level, and a factor on the harmonic levels for weights fainter than
// any gain: together they give the partials' weights.
struct Loudness {
    float volume;
    float levelScale;
};

// The edges: partials at, just below and just above half the sample rate,
// zero, negative and non-finite frequencies, rates from 8 kHz to 192 kHz,
// negative, zero and the smallest gains, levels outside 0 to 100, chord types
// and MIDI switches that mean nothing.
void playEdges(TwinEngines& twins, std::mt19937& random) {
    static constexpr double kRates[] = {8000.0, 22050.0, 44100.0, 96000.0, 192000.0};
    static constexpr float kSwitches[] = {0.0F, 1.0F, 0.999F, 2.0F,
                                          std::numeric_limits<float>::quiet_NaN()};
    static constexpr int32_t kTypes[] = {kChordDur,        kChordTon, kChordDur7, kChordDur12,
                                         kChordMidiVoices, 7,         -1};
    // Gains 1, 0, -0.75, 3.5 and the least above 0 (1.7e-7, with weights
    // near 1e-30 in all).
    static constexpr Loudness kLoudness[] = {
        {2.0F, 1.0F}, {1.0F, 1.0F}, {0.5946035F, 1.0F}, {11.313708F, 1.0F}, {1.0000001F, 1e-23F}};
    int64_t framesAtRate = 0;
    while (framesAtRate < static_cast<int64_t>(kSeconds * 44100.0) && !twins.failed()) {
        const double rate = kRates[std::uniform_int_distribution<int>(0, 4)(random)];
        for (int v = 0; v < kNumVoices; ++v) {
            const int k = std::uniform_int_distribution<int>(1, kNumHarmonics)(random);
            const double nyquistOfK = rate / (2.0 * k);
            float hz = 0.0F;
            switch (std::uniform_int_distribution<int>(0, 7)(random)) {
            case 0:
                hz = static_cast<float>(nyquistOfK);
                break;
            case 1:
                hz = std::nextafter(static_cast<float>(nyquistOfK), 0.0F);
                break;
            case 2:
                hz = std::nextafter(static_cast<float>(nyquistOfK), 1e9F);
                break;
            case 3:
                hz = 0.0F;
                break;
            case 4:
                hz = -uniform(random, 0.0F, static_cast<float>(rate));
                break;
            case 5:
                hz = uniform(random, 0.0F, static_cast<float>(rate));
                break;
            case 6:
                hz = std::numeric_limits<float>::infinity();
                break;
            default:
                hz = std::numeric_limits<float>::quiet_NaN();
                break;
            }
            twins.set([=](ChordEngine& e) { e.setVoiceFrequency(v, hz); });
        }
        const Loudness loudness = kLoudness[std::uniform_int_distribution<int>(0, 4)(random)];
        setAllLevels(twins, random, -150.0F * loudness.levelScale, 400.0F * loudness.levelScale);
        const int32_t type = kTypes[std::uniform_int_distribution<int>(0, 6)(random)];
        const float velocity = uniform(random, -1.0F, 2.0F);
        twins.set([=](ChordEngine& e) {
            e.setChordType(type);
            e.setVolume(loudness.volume);
            for (int v = 0; v < kNumVoices; ++v) {
                e.setVelocity(v, velocity);
            }
        });
        const float midiSwitch = kSwitches[std::uniform_int_distribution<int>(0, 4)(random)];
        const int32_t frames = blockLength(random);
        twins.renderStereo(frames, rate, midiSwitch);
        framesAtRate += frames;
    }
}

// The held chord at full level with the guard off: samples past full scale,
// and the flag that tells of them, block after block.
void playPeaks(TwinEngines& twins, std::mt19937& random) {
    constexpr double kRate = 44100.0;
    twins.set([](ChordEngine& e) {
        e.setChordType(kChordDur12);
        e.setVolume(2.0F);
    });
    setAllLevels(twins, random, 100.0F, 100.0F);
    setRoot(twins, 261.6F);
    while (twins.frames() < static_cast<int64_t>(kSeconds * kRate) && !twins.failed()) {
        twins.renderStereo(blockLength(random), kRate, 0.0F);
    }
}

// Faint signals: oscillator states scaled down to the float's subnormal range
// (and others of ordinary size, and zeros of either sign, still or turning)
// with coefficients from none to ordinary, and weights (levels times gain)
// that bring the sums down there; the faint values must round as the cast
// does, on the subnormal grid, and every zero keep its sign.
void playFaint(TwinEngines& twins, std::mt19937& random) {
    constexpr double kRate = 44100.0;
    static constexpr float kScales[] = {1e-39F, 3e-38F, 1e-30F, 1.0F, -0.0F};
    static constexpr float kSines[] = {0.0F, -0.0F};
    static constexpr float kRoots[] = {0.0F, 1e-9F, 2e-4F, 261.6F, 3000.0F};
    // Gains -1, 1, 0.58 and -0.51 on levels of 50 % to 100 % scaled down by up
    // to 3e-37.
    static constexpr Loudness kLoudness[] = {
        {0.5F, 1.0F}, {2.0F, 1e-30F}, {1.5F, 1e-34F}, {0.7F, 3e-37F}};
    twins.set([](ChordEngine& e) { e.setChordType(kChordDur12); });
    while (twins.frames() < static_cast<int64_t>(2.0 * kRate) && !twins.failed()) {
        setRoot(twins, kRoots[std::uniform_int_distribution<int>(0, 4)(random)]);
        const float scale = kScales[std::uniform_int_distribution<int>(0, 4)(random)];
        const float sine = kSines[std::uniform_int_distribution<int>(0, 1)(random)];
        const Loudness loudness = kLoudness[std::uniform_int_distribution<int>(0, 3)(random)];
        setAllLevels(twins, random, 50.0F * loudness.levelScale, 100.0F * loudness.levelScale);
        twins.set([=](ChordEngine& e) {
            e.setVolume(loudness.volume);
            for (int v = 0; v < kNumVoices; ++v) {
                OscillatorStates& oscillators = e.oscillators(v);
                for (int h = 0; h < kNumHarmonics; ++h) {
                    for (int c = 0; c < kNumChannels; ++c) {
                        oscillators.cosState[h][c] = 0.9F * scale;
                        oscillators.sinState[h][c] = sine;
                    }
                }
            }
        });
        twins.renderStereo(blockLength(random), kRate, 0.0F);
    }
}

// Two MIDI voices on one note with nearly opposite states: their sum is far
// smaller than either, and with a faint level falls below the normal floats.
// Ordinary and faint levels alternate, so what the kernels learn of one
// layout must not carry over to the next.
void playCancelling(TwinEngines& twins, std::mt19937& random) {
    constexpr double kRate = 44100.0;
    static constexpr float kLevels[] = {100.0F, 1e-33F};
    twins.set([](ChordEngine& e) {
        e.setChordType(kChordMidiVoices);
        e.setVolume(2.0F);
        for (int slot = 0; slot < 2; ++slot) {
            e.setVoiceFrequency(slot, 440.0F);
            e.setVelocity(slot, 1.0F);
        }
    });
    for (int block = 0; twins.frames() < static_cast<int64_t>(0.5 * kRate) && !twins.failed();
         ++block) {
        const float level = kLevels[block % 2];
        twins.set([=](ChordEngine& e) {
            e.setHarmonicLevel(0, 0, level);
            for (int c = 0; c < kNumChannels; ++c) {
                e.oscillators(0).cosState[0][c] = 0.9F;
                e.oscillators(1).cosState[0][c] = -0.9F * (1.0F - 0x1p-12F);
                e.oscillators(0).sinState[0][c] = 0.0F;
                e.oscillators(1).sinState[0][c] = 0.0F;
            }
        });
        twins.renderStereo(blockLength(random), kRate, 1.0F);
    }
}

using Scenario = void (*)(TwinEngines&, std::mt19937&);

struct NamedScenario {
    const char* name;
    Scenario play;
};

constexpr NamedScenario kScenarios[] = {
    {"Chords", playChords}, {"Midi", playMidi},   {"Edges", playEdges},
    {"Peaks", playPeaks},   {"Faint", playFaint}, {"Cancelling", playCancelling},
};

class KernelExactness : public testing::TestWithParam<std::tuple<KernelPath, bool, NamedScenario>> {
protected:
    void TearDown() override {
        lumivox::kernel::clearForcedPath();
        lumivox::kernel::allowChannelReuse(true);
    }
};

TEST_P(KernelExactness, MatchesTheReferenceToTheBit) {
    const auto [path, reuse, scenario] = GetParam();
    if (!lumivox::kernel::pathSupported(path)) {
        GTEST_SKIP() << lumivox::kernel::pathName(path) << " is not available on this processor";
    }
    lumivox::kernel::forcePath(path);
    lumivox::kernel::allowChannelReuse(reuse);
    ASSERT_EQ(lumivox::kernel::activePath(), path);

    TwinEngines twins;
    std::mt19937 random(20260101U);
    scenario.play(twins, random);
    EXPECT_FALSE(twins.failed());
    EXPECT_GT(twins.frames(), 0);
}

std::string caseName(const testing::TestParamInfo<KernelExactness::ParamType>& info) {
    const KernelPath path = std::get<0>(info.param);
    const bool reuse = std::get<1>(info.param);
    return std::string(lumivox::kernel::pathName(path)) + (reuse ? "_reuse_" : "_") +
           std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, KernelExactness,
                         testing::Combine(testing::Values(KernelPath::kScalar, KernelPath::kSse2,
                                                          KernelPath::kAvx2),
                                          testing::Bool(), testing::ValuesIn(kScenarios)),
                         caseName);

TEST(KernelSelection, BestPathIsSupportedAndForcingAnUnsupportedPathChangesNothing) {
    const KernelPath best = lumivox::kernel::bestPath();
    EXPECT_TRUE(lumivox::kernel::pathSupported(best));
    EXPECT_TRUE(lumivox::kernel::pathSupported(KernelPath::kScalar));
    EXPECT_FALSE(lumivox::kernel::pathSupported(static_cast<KernelPath>(7)));
    lumivox::kernel::forcePath(static_cast<KernelPath>(7));
    EXPECT_EQ(lumivox::kernel::activePath(), best);
    lumivox::kernel::forcePath(KernelPath::kScalar);
    EXPECT_EQ(lumivox::kernel::activePath(), KernelPath::kScalar);
    lumivox::kernel::clearForcedPath();
    EXPECT_EQ(lumivox::kernel::activePath(), best);
}

}  // namespace
