/*
 * Renders chords and measures the sound, to show that just tuning puts the voices at whole-number
 * ratios over the root while equal temperament does not. An engine is tuned first, then given
 * levels that leave one or two partials sounding, and channel 0 is rendered with the MIDI switch
 * at 0. Pitch is read from zero crossings, coinciding partials are compared sample by sample, and
 * beating is read from the envelope. The last test switches one engine from just to equal tuning
 * and checks its frequencies without rendering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chord_engine.h"
#include "signal_measure.h"

namespace {

constexpr double kRate = 44100.0;
// The gain is the base-two logarithm of the volume, so 2 gives a gain of 1.
constexpr float kUnitGainVolume = 2.0F;

// A chord on a root, each voice sounding only the harmonic levels given for it.
ChordEngine chordEngine(int32_t type, float root, bool just,
                        const std::vector<std::vector<float>>& levels) {
    ChordEngine engine;
    // The tuning mode, type, root and interval list must all be set before updateChordFrequencies,
    // which derives the voice frequencies from them.
    engine.setJustChords(just);
    engine.setChordType(type);
    engine.setVoiceFrequency(0, root);
    engine.updateIntervals();
    engine.updateChordFrequencies();
    engine.setVolume(kUnitGainVolume);
    for (size_t v = 0; v < levels.size(); ++v) {
        for (size_t h = 0; h < levels[v].size(); ++h) {
            engine.setHarmonicLevel(static_cast<int32_t>(v), static_cast<int32_t>(h), levels[v][h]);
        }
    }
    return engine;
}

// Rendering moves the engine's oscillator states on, so samples can be compared from the start
// only between fresh engines.
std::vector<float> render(ChordEngine& engine, int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    engine.render(frames, out.data(), kRate, 0, 0.0F);
    return out;
}

// The fundamental of one voice alone, with the others silent.
std::vector<std::vector<float>> onlyVoice(size_t voice, size_t harmonic = 0) {
    std::vector<std::vector<float>> levels(kNumVoices, std::vector<float>(kNumHarmonics, 0.0F));
    levels[voice][harmonic] = 50.0F;
    return levels;
}

struct JustCase {
    int32_t type;
    std::vector<double> ratios;  // voice 0 up
};

class JustChords : public testing::TestWithParam<JustCase> {};

TEST_P(JustChords, EveryVoiceSoundsAtItsRatioOverTheRoot) {
    constexpr float kRoot = 200.0F;
    const auto& ratios = GetParam().ratios;
    for (size_t v = 0; v < ratios.size(); ++v) {
        ChordEngine engine = chordEngine(GetParam().type, kRoot, true, onlyVoice(v));
        EXPECT_EQ(engine.lastVoiceIndex(), static_cast<int32_t>(ratios.size()) - 1);
        const double expected = kRoot * ratios[v];
        // The tolerance is close to one float step. It also catches the rounded octave of equal
        // temperament: on 200 Hz that is about 400.00025 Hz, off by 2.5e-4 where 4e-5 is allowed.
        // The measured pitch below, with its 2e-3 Hz, would let that pass.
        EXPECT_NEAR(engine.voiceFrequency(static_cast<int32_t>(v)), expected, expected * 1e-7);
        const double measured = zeroCrossingFrequency(render(engine, 2 * 44100), kRate);
        EXPECT_NEAR(measured, expected, 2e-3) << "voice " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Chords, JustChords,
                         testing::Values(JustCase{kChordDur, {1.0, 1.25, 1.5}},
                                         JustCase{kChordMol, {1.0, 1.2, 1.5}},
                                         JustCase{kChordTon, {1.0}},
                                         JustCase{kChordDur7, {1.0, 1.25, 1.5, 1.75}},
                                         JustCase{kChordDur12, {1.0, 1.25, 1.5, 1.75, 2.0}}));

// Two partials that coincide in the ratios, each rendered alone by a fresh
// engine: their oscillators start alike, so equal steps give equal samples.
struct Coincidence {
    int32_t type;
    size_t voiceA;
    size_t harmonicA;  // 0 is the fundamental
    size_t voiceB;
    size_t harmonicB;
};

class CoincidingPartials : public testing::TestWithParam<Coincidence> {};

TEST_P(CoincidingPartials, AreEqualToTheBitInJustAndApartInEqual) {
    const Coincidence c = GetParam();
    // 437.3 has no exact float form, so equality has to hold for rounded roots as well as for
    // whole numbers such as 200.
    for (const float root : {200.0F, 261.62558F, 437.3F, 1048.0F}) {
        for (const bool just : {true, false}) {
            ChordEngine a = chordEngine(c.type, root, just, onlyVoice(c.voiceA, c.harmonicA));
            ChordEngine b = chordEngine(c.type, root, just, onlyVoice(c.voiceB, c.harmonicB));
            const std::vector<float> first = render(a, 44100);
            const std::vector<float> second = render(b, 44100);
            if (just) {
                EXPECT_EQ(first, second) << "root " << root;
            } else {
                // One differing sample is enough. The octave pair needs this: 400 against
                // 400.00025 Hz drifts apart by only 0.00025 of a period in the rendered second.
                EXPECT_NE(first, second) << "root " << root;
            }
        }
    }
}

// Each pair meets at one multiple of the root. In DUR the root's 5th harmonic is 5 and the third's
// 4th is 4 * 5/4 = 5; in MOL 5 * 6/5 and 4 * 3/2 both give 6.
INSTANTIATE_TEST_SUITE_P(
    Chords, CoincidingPartials,
    testing::Values(Coincidence{kChordDur, 0, 4, 1, 3}, Coincidence{kChordDur, 0, 2, 2, 1},
                    Coincidence{kChordMol, 1, 4, 2, 3}, Coincidence{kChordDur7, 0, 4, 1, 3},
                    Coincidence{kChordDur12, 0, 1, 4, 0}, Coincidence{kChordDur12, 2, 3, 4, 2}));

// The envelope of the root's 5th harmonic with the third's 4th, in frames
// of 10 ms (ten periods of 1000 Hz): its depth and the rate of its dips.
struct Envelope {
    double depth;    // (largest - smallest) / largest
    double dipRate;  // dips per second
};

// Takes the RMS of each full window and drops a shorter tail. The input must hold at least one
// window and must not be silent, since the results divide by the duration and by the largest RMS.
Envelope envelopeOf(const std::vector<float>& samples) {
    constexpr size_t kWindow = 441;
    std::vector<double> rms;
    for (size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        double sum = 0.0;
        for (size_t i = at; i < at + kWindow; ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        rms.push_back(std::sqrt(sum / kWindow));
    }
    const auto [low, high] = std::minmax_element(rms.begin(), rms.end());
    int dips = 0;
    for (size_t i = 1; i + 1 < rms.size(); ++i) {
        // Strictly below the left neighbour but at most equal to the right one counts a flat dip
        // of two windows once. The half-height limit keeps small ripple from counting.
        if (rms[i] < rms[i - 1] && rms[i] <= rms[i + 1] && rms[i] < 0.5 * *high) {
            ++dips;
        }
    }
    const double seconds = static_cast<double>(rms.size() * kWindow) / kRate;
    return {(*high - *low) / *high, dips / seconds};
}

TEST(JustChordsSound, StandStillWhereEqualTemperamentBeats) {
    // DUR on 200 Hz: 1000 Hz against the third's 4th harmonic, 1007.94 Hz in
    // equal temperament.
    auto levels = onlyVoice(0, 4);
    // Equal levels let the two partials nearly cancel when they are in opposite phase, which is
    // what brings the beating depth above 0.9.
    levels[1][3] = 50.0F;
    ChordEngine just = chordEngine(kChordDur, 200.0F, true, levels);
    ChordEngine equal = chordEngine(kChordDur, 200.0F, false, levels);
    const Envelope still = envelopeOf(render(just, 10 * 44100));
    const Envelope beating = envelopeOf(render(equal, 10 * 44100));
    EXPECT_LT(still.depth, 1e-3);
    EXPECT_GT(beating.depth, 0.9);
    const double expectedRate = 4.0 * equal.voiceFrequency(1) - 1000.0;
    EXPECT_NEAR(expectedRate, 7.937, 1e-3);
    // Ten seconds hold about 79 dips, so one dip more or less at the ends moves the rate by 0.1,
    // within the tolerance.
    EXPECT_NEAR(beating.dipRate, expectedRate, 0.15);
}

TEST(JustChordsSound, EqualAndJustSwitchBackAndForthOnTheRoot) {
    ChordEngine engine = chordEngine(kChordDur7, 300.0F, true, onlyVoice(3));
    EXPECT_EQ(engine.voiceRatio(3).numerator, 7U);
    engine.setJustChords(false);
    // The new mode reaches the frequencies through this call, and the interval list can stay as it
    // is. Voice 3 moves from 300 * 7/4 = 525 Hz to 300 * 2^(10/12), about 534.5 Hz, and a
    // numerator of 0 then stands for no just ratio.
    engine.updateChordFrequencies();
    EXPECT_EQ(engine.voiceRatio(3).numerator, 0U);
    EXPECT_FLOAT_EQ(engine.voiceFrequency(3), 300.0F * std::pow(2.0F, 10.0F / 12.0F));
}

}  // namespace
