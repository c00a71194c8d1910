// Headroom: Guard lowers Volume after a peak, as ever; Ceiling keeps every
// sample below -0.3 dBFS from the first one on, at every block size and
// through Smooth's ramps, and never moves Volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "block_cutter.h"
#include "instrument_fixture.h"
#include "midi_messages.h"

namespace {

constexpr double kRate = 44100.0;
constexpr float kGuard = 0.0F;
constexpr float kCeiling = 1.0F;
const double kCeilingLevel = std::pow(10.0, -0.3 / 20.0);

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

struct Note {
    int32_t frame;
    uint8_t status;
    uint8_t key;
    uint8_t velocity;
};

// The loud case: five notes at full velocity, Volume 0 dB, strong levels.
void loudChord(Instrument& instrument, float headroom, float smoothNormalized) {
    instrument.setParameter(kParamHeadroom, headroom);
    instrument.setParameter(kParamSmooth, smoothNormalized);
    instrument.setParameter(kParamVolume, 1.0F);
    const float levels[] = {1.0F, 0.45F, 0.25F, 0.12F, 0.06F};
    for (int32_t h = 0; h < 5; ++h) {
        instrument.setParameter(kParamHarm1 + h, levels[h]);
    }
    instrument.setParameter(kParamMidi, 1.0F);
}

std::vector<Note> fiveNotes() {
    std::vector<Note> notes;
    const uint8_t keys[] = {48, 52, 55, 58, 60};
    for (size_t i = 0; i < std::size(keys); ++i) {
        notes.push_back({static_cast<int32_t>(100 + 37 * i), midi::kNoteOn, keys[i], 127});
    }
    notes.push_back({30000, midi::kNoteOff, 60, 0});
    notes.push_back({30500, midi::kNoteOn, 72, 127});
    return notes;
}

Stereo play(Instrument& instrument, const std::vector<Note>& notes, int32_t frames, int32_t block) {
    Stereo out{std::vector<float>(static_cast<size_t>(frames)),
               std::vector<float>(static_cast<size_t>(frames))};
    size_t next = 0;
    for (int32_t start = 0; start < frames; start += block) {
        const int32_t length = std::min(block, frames - start);
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        BlockCutter cutter(instrument, nullptr, outputs, length, kRate,
                           BlockCutter::Untouched::kClear);
        for (; next < notes.size() && notes[next].frame < start + length; ++next) {
            cutter.renderUntil(notes[next].frame - start);
            instrument.handleMidi(notes[next].status, notes[next].key, notes[next].velocity);
        }
        cutter.finish();
    }
    return out;
}

float peakOf(const std::vector<float>& samples) {
    float peak = 0.0F;
    for (const float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

TEST(Headroom, CeilingKeepsTheLoudChordBelowItAtEveryBlockSizeAndLeavesVolumeAlone) {
    for (const float smooth : {0.0F, 0.1F}) {
        for (const int32_t block : {1, 37, 64, 512, 1024}) {
            SCOPED_TRACE("Smooth " + std::to_string(smooth) + ", block " + std::to_string(block));
            Instrument instrument;
            loudChord(instrument, kCeiling, smooth);
            const Stereo out = play(instrument, fiveNotes(), 48000, block);
            EXPECT_LT(peakOf(out.left), kCeilingLevel);
            EXPECT_LT(peakOf(out.right), kCeilingLevel);
            // The bound holds for every phase the partials could meet in; the
            // phases they do meet in stay well inside it, but the chord is
            // loud.
            EXPECT_GT(peakOf(out.left), 0.6 * kCeilingLevel);
            EXPECT_EQ(instrument.paramValue(kParamVolume), 1.0F) << "Volume is the user's";
        }
    }
}

// Notes, levels and chords changing at random, with and without Smooth: the
// ceiling holds through every overlap of fades and rises.
TEST(Headroom, CeilingHoldsThroughRandomPerformances) {
    std::mt19937 random(26);
    std::uniform_int_distribution<int32_t> key(36, 96);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    for (int performance = 0; performance < 12; ++performance) {
        Instrument instrument;
        loudChord(instrument, kCeiling, performance % 3 == 0 ? 0.0F : 0.05F * (performance % 3));
        instrument.setParameter(kParamMidi, performance % 2 == 0 ? 1.0F : 0.0F);
        float peak = 0.0F;
        for (int step = 0; step < 60; ++step) {
            const float choice = unit(random);
            if (choice < 0.4F) {
                instrument.handleMidi(midi::kNoteOn, static_cast<uint8_t>(key(random)),
                                      static_cast<uint8_t>(1 + 126 * unit(random)));
            } else if (choice < 0.6F) {
                instrument.handleMidi(midi::kNoteOff, static_cast<uint8_t>(key(random)), 0);
            } else if (choice < 0.8F) {
                instrument.setParameter(kParamHarm1 + static_cast<int32_t>(5 * unit(random)) % 5,
                                        unit(random));
            } else {
                instrument.setParameter(kParamChords,
                                        static_cast<float>(static_cast<int>(5 * unit(random)) % 5));
            }
            const Stereo out =
                play(instrument, {}, 64 + static_cast<int32_t>(900 * unit(random)), 256);
            peak = std::max({peak, peakOf(out.left), peakOf(out.right)});
        }
        EXPECT_LT(peak, kCeilingLevel) << "performance " << performance;
    }
}

// A restored state brings its headroom back, whichever the instance held:
// it plays as an instance set to the same values by hand.
TEST(Headroom, ARestoredStateBringsItsHeadroomBack) {
    for (const float saved : {kCeiling, kGuard}) {
        Instrument source;
        loudChord(source, saved, 0.0F);
        const std::span<const uint8_t> form = source.saveState();
        const std::vector<uint8_t> bytes(form.begin(), form.end());

        Instrument restored;
        restored.setParameter(kParamHeadroom, saved == kCeiling ? kGuard : kCeiling);
        ASSERT_TRUE(restored.restoreState(bytes));
        EXPECT_EQ(restored.paramValue(kParamHeadroom), saved);
        Instrument byHand;
        loudChord(byHand, saved, 0.0F);
        const Stereo got = play(restored, fiveNotes(), 20000, 64);
        const Stereo expected = play(byHand, fiveNotes(), 20000, 64);
        EXPECT_EQ(got.left, expected.left) << "headroom " << saved;
        EXPECT_EQ(peakOf(got.left) < kCeilingLevel, saved == kCeiling);
    }
}

// Ceiling is one performance at every block size, as everything is.
TEST(Headroom, CeilingGivesTheSameSamplesAtEveryBlockSize) {
    for (const float smooth : {0.0F, 0.1F}) {
        Instrument reference;
        loudChord(reference, kCeiling, smooth);
        const Stereo expected = play(reference, fiveNotes(), 40000, 1);
        for (const int32_t block : {37, 64, 512, 1024}) {
            Instrument instrument;
            loudChord(instrument, kCeiling, smooth);
            const Stereo got = play(instrument, fiveNotes(), 40000, block);
            EXPECT_EQ(got.left, expected.left) << "block " << block << ", Smooth " << smooth;
            EXPECT_EQ(got.right, expected.right) << "block " << block << ", Smooth " << smooth;
        }
    }
}

TEST(Headroom, GuardStillLowersVolumeAndPeakingLetsPeaksThroughUnderEither) {
    Instrument guarded;
    loudChord(guarded, kGuard, 0.0F);
    play(guarded, fiveNotes(), 48000, 512);
    EXPECT_LT(guarded.paramValue(kParamVolume), 1.0F) << "the guard moved Volume";

    for (const float headroom : {kGuard, kCeiling}) {
        Instrument peaking;
        loudChord(peaking, headroom, 0.0F);
        peaking.setParameter(kParamPeaking, 1.0F);
        const Stereo out = play(peaking, fiveNotes(), 20000, 512);
        EXPECT_GT(peakOf(out.left), 1.0F) << "headroom " << headroom;
        EXPECT_EQ(peaking.paramValue(kParamVolume), 1.0F);
    }
}

// What a listener hears: the ceiling against Guard once Guard has settled.
TEST(Headroom, CeilingLosesNoMoreThanASettledGuard) {
    const struct {
        const char* name;
        std::vector<Note> notes;
    } kCases[] = {
        {"one note", {{0, midi::kNoteOn, 57, 100}}},
        {"five notes",
         {{0, midi::kNoteOn, 48, 127},
          {0, midi::kNoteOn, 52, 127},
          {0, midi::kNoteOn, 55, 127},
          {0, midi::kNoteOn, 58, 127},
          {0, midi::kNoteOn, 60, 127}}},
    };
    constexpr int32_t kFrames = 4 * 44100;
    for (const auto& c : kCases) {
        Instrument guard;
        loudChord(guard, kGuard, 0.0F);
        const Stereo guarded = play(guard, c.notes, kFrames, 512);
        Instrument ceiling;
        loudChord(ceiling, kCeiling, 0.0F);
        const Stereo held = play(ceiling, c.notes, kFrames, 512);
        // The last second: Guard has stopped moving Volume by then.
        const auto rms = [](const std::vector<float>& s) {
            double sum = 0.0;
            for (size_t n = s.size() - 44100; n < s.size(); ++n) {
                sum += static_cast<double>(s[n]) * s[n];
            }
            return std::sqrt(sum / 44100.0);
        };
        const double difference = 20.0 * std::log10(rms(held.left) / rms(guarded.left));
        RecordProperty(std::string(c.name) + " dB against a settled Guard",
                       std::to_string(difference));
        std::printf("%s: Ceiling %+.2f dB against a settled Guard\n", c.name, difference);
        // The ceiling holds the bound of every phase at once, where the guard
        // settles at the peaks the phases met: a little quieter, never much.
        EXPECT_LE(difference, 0.01) << c.name;
        EXPECT_GT(difference, -3.0) << c.name;
    }
}

}  // namespace
