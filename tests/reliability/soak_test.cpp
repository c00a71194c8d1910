// Ten minutes of audio, rendered faster than real time, under random
// automation and MIDI with Peaking on: the channels must stay identical, the
// oscillators must keep their amplitude, and the last seconds must cost no
// more than the first (denormals would slow them down).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/kernel_select.h"
#include "quiet_host.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 64;
constexpr int kSeconds = 600;
constexpr int kTimedSeconds = 10;  // compared at the start and at the end
constexpr double kStartAmplitude = 0.9;

// The amplitude that the recursion of one oscillator keeps: 0.9 at the start.
double amplitude(const OscillatorStates& voice, int harmonic, int channel) {
    const double c = voice.cosState[harmonic][channel];
    const double s = voice.sinState[harmonic][channel];
    const double eps = voice.lastEpsilon[harmonic][channel];
    return std::sqrt(c * c + s * s - eps * c * s);
}

double worstAmplitudeError(const ChordEngine& engine) {
    double worst = 0.0;
    for (int v = 0; v < kNumVoices; ++v) {
        const OscillatorStates& voice = engine.oscillators(v);
        for (int h = 0; h < kNumHarmonics; ++h) {
            for (int c = 0; c < kNumChannels; ++c) {
                worst = std::max(worst, std::fabs(amplitude(voice, h, c) / kStartAmplitude - 1.0));
            }
        }
    }
    return worst;
}

// A host's automation lane change: most parameters over 0 to 1, the menus by entry.
void automateOne(AEffect* record, std::minstd_rand& random) {
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    const auto index =
        static_cast<int32_t>(kParamNote + random() % (kParamSelect - kParamNote + 1));
    float x = unit(random);
    switch (index) {
    case kParamPeaking:
        return;  // stays on
    case kParamMidi:
        if (random() % 64 != 0) {
            return;  // the mode changes now and then, not every block
        }
        x = static_cast<float>(random() % 2);
        break;
    case kParamChords:
        x = static_cast<float>(random() % 5);
        break;
    case kParamSelect:
        x = static_cast<float>(random() % 6);
        break;
    default:
        break;
    }
    record->setParameter(record, index, x);
}

// With channel reuse on (as shipped) channel 1 may take channel 0's result;
// with it off each channel runs its own oscillators, and they must still agree.
class Soak : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { lumivox::kernel::allowChannelReuse(GetParam()); }
    void TearDown() override { lumivox::kernel::allowChannelReuse(true); }
};

TEST_P(Soak, TenMinutesOfRandomAutomationAndMidi) {
    auto effect = QuietHost::makeEffect();
    AEffect* record = effect->getAeffect();
    effect->setParameter(kParamPeaking, 1.0F);
    for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
        effect->setParameter(h, 0.5F);
    }
    std::minstd_rand random(2024);
    // Tuning's changes draw from a generator of their own, so that the rest
    // of the performance stays what it was.
    std::minstd_rand tuning(27);
    std::array<float, kBlock> left{}, right{};
    std::array<float, kBlock> silence{};
    float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    MidiBlock<4> midi;

    std::vector<double> secondCost;
    int64_t differing = 0;
    int64_t nonFinite = 0;
    int64_t sounding = 0;
    double worstDrift = 0.0;
    const int blocksPerSecond = kRate / kBlock;
    for (int second = 0; second < kSeconds; ++second) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocksPerSecond; ++b) {
            if (random() % 4 == 0) {
                automateOne(record, random);
            }
            if (tuning() % 200 == 0) {
                record->setParameter(record, kParamTuning, static_cast<float>(tuning() % 3));
            }
            midi.clear();
            if (random() % 8 == 0) {
                const auto note = static_cast<uint8_t>(random() % 128);
                const auto at = static_cast<int32_t>(random() % kBlock);
                midi.add(random() % 2 == 0 ? 0x90 : 0x80, note,
                         static_cast<uint8_t>(random() % 128), at);
                if (random() % 4 == 0) {
                    midi.add(0xB0, 64, static_cast<uint8_t>(random() % 128), at);  // the pedal
                }
            }
            record->dispatcher(record, effProcessEvents, 0, 0, midi.events(), 0.0F);
            left.fill(0.0F);
            right.fill(0.0F);
            record->processReplacing(record, inputs, outputs, kBlock);
            for (int n = 0; n < kBlock; ++n) {
                differing += left[n] == right[n] ? 0 : 1;
                nonFinite += std::isfinite(left[n]) ? 0 : 1;
                sounding += left[n] != 0.0F ? 1 : 0;
            }
        }
        secondCost.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (second % 10 == 9) {
            worstDrift = std::max(worstDrift, worstAmplitudeError(effect->chordEngine()));
        }
    }

    EXPECT_EQ(differing, 0) << "the two channels parted";
    EXPECT_EQ(nonFinite, 0);
    EXPECT_GT(sounding, int64_t{kRate} * kSeconds / 4) << "the soak was mostly silent";
    RecordProperty("worst_amplitude_drift", std::to_string(worstDrift));
    EXPECT_LT(worstDrift, 0.01) << "an oscillator's amplitude moved";
    // Medians, so that a scheduling hiccup in one second does not decide.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double first = median({secondCost.begin(), secondCost.begin() + kTimedSeconds});
    const double last = median({secondCost.end() - kTimedSeconds, secondCost.end()});
    RecordProperty("first_second_ms", std::to_string(first * 1000.0));
    RecordProperty("last_second_ms", std::to_string(last * 1000.0));
    EXPECT_LT(last, 3.0 * first) << "first " << first << " s, last " << last
                                 << " s per second of audio";
}

INSTANTIATE_TEST_SUITE_P(ChannelReuse, Soak, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ReuseOn" : "ReuseOff";
                         });

}  // namespace
