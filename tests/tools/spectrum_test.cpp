// The spectrum's partial marks: every steady tone of a render is marked at its
// frequency and level, and nothing else is, whatever the notes' gaps and
// edges spread between and below them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "spectrum.h"

namespace {

constexpr double kRate = 44100.0;

struct Tone {
    double hz;
    double levelDb;  // amplitude re full scale
};

// Tones that sound together, cut by a silent gap (hard edges, as a note-off
// and the next note-on make them) of gapSeconds every periodSeconds.
std::vector<float> render(const std::vector<Tone>& tones, double seconds, double periodSeconds, double gapSeconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double inPeriod = std::fmod(t, periodSeconds);
        if (inPeriod >= periodSeconds - gapSeconds) {
            continue;
        }
        double sum = 0.0;
        for (const Tone& tone : tones) {
            sum += std::pow(10.0, tone.levelDb / 20.0) * std::sin(2.0 * std::numbers::pi * tone.hz * t);
        }
        out[n] = static_cast<float>(sum);
    }
    return out;
}

std::vector<Partial> partialsOf(const std::vector<float>& mono) {
    SpectrumAnalyzer analyzer(kRate, static_cast<int64_t>(mono.size()));
    for (size_t at = 0; at < mono.size(); at += 512) {
        const auto frames = static_cast<int32_t>(std::min<size_t>(512, mono.size() - at));
        analyzer.consume(mono.data() + at, mono.data() + at, frames);
    }
    return soundingPartials(analyzer.finish());
}

struct MarkCase {
    const char* name;
    std::vector<Tone> tones;
    double seconds;
    double periodSeconds;
    double gapSeconds;
    std::vector<double> marked;  // the tones that must be marked, and only they
};

const MarkCase kCases[] = {
    {"SteadyToneAndAQuietOne", {{440.0, -6.0}, {659.3, -40.0}}, 9.6, 10.0, 0.0, {440.0, 659.3}},
    // The demo song's breath between its chords: 75 ms of silence every 1.2 s
    // spreads humps 13 Hz apart from 0 Hz up, 35 to 45 dB below the tones.
    {"ChordCutByGaps",
     {{130.8, -20.0}, {164.8, -26.0}, {196.0, -26.0}, {261.6, -30.0}, {392.0, -36.0}},
     9.6,
     1.2,
     0.075,
     {130.8, 164.8, 196.0, 261.6, 392.0}},
    {"QuietHarmonicsOfAGatedNote",
     {{87.3, -20.0}, {174.6, -27.0}, {261.9, -32.0}, {349.2, -38.0}, {436.5, -44.0}},
     9.6,
     1.2,
     0.075,
     {87.3, 174.6, 261.9, 349.2, 436.5}},
    {"ShortRenderOfOneFrame", {{1000.0, -12.0}}, 0.05, 1.0, 0.0, {1000.0}},
    {"ToneBelowTheRange", {{440.0, 0.0}, {880.0, -75.0}}, 9.6, 10.0, 0.0, {440.0}},
};

void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

class PartialMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(PartialMarks, MarkEveryToneAndNothingElse) {
    const MarkCase& c = GetParam();
    const double seconds = c.seconds;
    const std::vector<Partial> found = partialsOf(render(c.tones, seconds, c.periodSeconds, c.gapSeconds));
    std::string list;
    for (const Partial& p : found) {
        list += std::to_string(p.hz) + " Hz at " + std::to_string(p.levelDb) + " dB; ";
    }
    ASSERT_EQ(found.size(), c.marked.size()) << list;
    const double tolerance = seconds < 1.0 ? 25.0 : 0.5;  // a short render has wide bins
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].hz, c.marked[i], tolerance) << list;
    }
    for (const Partial& p : found) {
        for (const Tone& tone : c.tones) {
            // A gap lowers the average by its share of the time.
            const double sounding = 1.0 - c.gapSeconds / c.periodSeconds;
            if (std::abs(tone.hz - p.hz) < tolerance && seconds > 1.0) {
                EXPECT_NEAR(p.levelDb, tone.levelDb + 10.0 * std::log10(sounding), 1.0) << tone.hz;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renders, PartialMarks, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
