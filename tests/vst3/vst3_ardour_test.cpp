// The bundle in Ardour 7, headless: ardour/run_sessions.sh builds, exports,
// saves and reloads the sessions once for the whole suite; the tests read
// what Ardour listed (parameters, presets) and exported. Ardour starts
// rendering its export some cycles after the plug-in started, so two exports
// of the same sound are compared up to that shift, found by an exact match of
// a stretch of samples, and then sample for sample over everything they
// share.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "factory_presets.h"
#include "param_ids.h"
#include "signal_measure.h"
#include "vst3_host.h"

namespace {

const std::string kWork = LUMIVOX_ARDOUR_WORK_DIR;
constexpr double kRate = 48000.0;

struct Channels {
    std::vector<float> left;
    std::vector<float> right;
};

Channels readExport(const std::string& name) {
    Channels out;
    SF_INFO info{};
    SNDFILE* file = sf_open((kWork + "/out/" + name + ".wav").c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2) {
        return out;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    for (size_t i = 0; i < frames.size(); i += 2) {
        out.left.push_back(frames[i]);
        out.right.push_back(frames[i + 1]);
    }
    return out;
}

// The shift s with a[i + s] == b[i] for all shared i, if there is one.
std::optional<long> shiftBetween(const std::vector<float>& a, const std::vector<float>& b) {
    constexpr size_t kKey = 64;
    constexpr size_t kAt = 24000;
    if (b.size() < kAt + kKey) {
        return std::nullopt;
    }
    for (size_t start = 0; start + kKey <= a.size(); ++start) {
        if (std::equal(b.begin() + kAt, b.begin() + kAt + kKey, a.begin() + start)) {
            const long shift = static_cast<long>(start) - static_cast<long>(kAt);
            for (long i = std::max(0L, -shift);
                 i < static_cast<long>(b.size()) && i + shift < static_cast<long>(a.size()); ++i) {
                if (a[static_cast<size_t>(i + shift)] != b[static_cast<size_t>(i)]) {
                    return std::nullopt;
                }
            }
            return shift;
        }
    }
    return std::nullopt;
}

class InArdour : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string labels;
        for (const FactoryPreset& preset : factoryPresets()) {
            labels += (labels.empty() ? "" : ",") + std::string(preset.label);
        }
        const std::string command =
            "PRESETS='" + labels + "' " + std::string(LUMIVOX_ARDOUR_SCRIPT) + " " + kWork + " " +
            LUMIVOX_VST3_BUNDLE_DIR + " " + LUMIVOX_LV2_BUNDLE_DIR + " > " + kWork + ".log 2>&1";
        ran = std::system(command.c_str()) == 0;
    }
    void SetUp() override {
        ASSERT_TRUE(ran) << "the sessions did not run; see " << kWork << ".log";
    }
    static bool ran;
};
bool InArdour::ran = false;

TEST_F(InArdour, LumivoxLoadsAndListsItsParametersWithTheMenusInSteps) {
    std::ifstream list(kWork + "/params-dur7.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(list, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(kNumParams)) << "the hidden parameters stay hidden";
    EXPECT_EQ(lines[kParamNote], "param 1 Note 130.5 1048 false");
    // Every entry of each menu is a step of its own (the texts are the
    // plug-in's, which Ardour asks for only to draw them).
    EXPECT_EQ(lines[kParamChords], "param 10 Akordy 0 4 true");
    EXPECT_EQ(lines[kParamSelect], "param 11 Vyber 0 5 true");
}

TEST_F(InArdour, ThePresetMenuListsTheFactoryPresetsAndLoadsOne) {
    std::ifstream list(kWork + "/presets-dur7.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(list, line);) {
        lines.push_back(line);
    }
    const auto presets = factoryPresets();
    ASSERT_EQ(lines.size(), presets.size() + 1);
    for (size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(lines[i], "preset " + std::string(presets[i].label) + " listed");
    }
    // The last preset's chord menu, which differs from the session's DUR7,
    // as Ardour's own control shows it after loading.
    const FactoryPreset& last = presets.back();
    std::ostringstream expected;
    expected << "loaded " << last.label << " chords " << last.state.plain[kParamChords];
    ASSERT_NE(last.state.plain[kParamChords], 3.0F);
    EXPECT_EQ(lines.back(), expected.str());
}

TEST_F(InArdour, Dur7SetThroughTheChordParameterSoundsTheFourRoots) {
    const Channels dur7 = readExport("dur7-before");
    ASSERT_EQ(dur7.left.size(), 96000U);
    const std::vector<float> settled(dur7.left.begin() + 48000, dur7.left.end());
    double weakest = 1e9;
    for (const int semitones : {0, 4, 7, 10}) {
        weakest = std::min(weakest,
                           toneAmplitude(settled, 440.0 * std::pow(2.0, semitones / 12.0), kRate));
    }
    double loudestElsewhere = 0.0;
    for (const double hz : {500.0, 610.0, 720.0, 1000.0}) {
        loudestElsewhere = std::max(loudestElsewhere, toneAmplitude(settled, hz, kRate));
    }
    EXPECT_GT(weakest, 0.01);
    EXPECT_LT(loudestElsewhere, weakest / 20.0);
}

TEST_F(InArdour, SamplesEqualTheLv2PluginsInTheSameHostUpToThePreRoll) {
    const Channels vst3 = readExport("dur7-before");
    const Channels lv2 = readExport("lv2-before");
    ASSERT_GT(peakMagnitude(lv2.left), 0.1F) << "the LV2 plug-in must sound to prove anything";
    const auto shift = shiftBetween(vst3.left, lv2.left);
    ASSERT_TRUE(shift.has_value());
    EXPECT_EQ(shiftBetween(vst3.right, lv2.right), shift);
}

TEST_F(InArdour, ASessionWithPerVoiceLevelsReloadsInANewProcessAndSoundsTheSame) {
    const Channels before = readExport("voices-before");
    const Channels after = readExport("voices-after");
    ASSERT_GT(peakMagnitude(before.left), 0.1F);
    const auto shift = shiftBetween(after.left, before.left);
    ASSERT_TRUE(shift.has_value())
        << "peaks " << peakMagnitude(before.left) << " and " << peakMagnitude(after.left);
    EXPECT_EQ(shiftBetween(after.right, before.right), shift);
}

}  // namespace
