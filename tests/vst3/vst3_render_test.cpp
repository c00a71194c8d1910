// The bundle's sound through the test host: the same settings and MIDI as the
// VST 2.4 module's, to the bit, at several block sizes; DUR7 through the
// chord menu's list parameter; Bypass and the MIDI mode's silence; the
// controllers that arrive through their mapped parameters at their frame.
#include <gtest/gtest.h>

#include <cmath>

#include "signal_measure.h"
#include "vst3_render.h"

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kController = 0xB0;

struct EqualityCase {
    const char* name;
    std::vector<CoreSetting> settings;
    std::vector<TimedMidi> midi;
};

TEST(Vst3Render, SamplesEqualTheVst24ModulesAtEveryBlockSize) {
    const std::vector<EqualityCase> cases{
        {"dur7 chord, retuned by notes inside blocks",
         {{kParamChords, 3.0F},
          {kParamHarm1, 0.3F},
          {kParamHarm2, 0.12F},
          {kParamHarm3, 0.06F},
          {kParamVolume, 0.3F}},
         {{1000, {kNoteOn, 60, 100}}, {5000, {kNoteOn, 67, 90}}, {5000, {kNoteOff, 60, 0}}}},
        {"midi voices, a velocity-0 note-on among them",
         {{kParamMidi, 1.0F}, {kParamHarm1, 0.8F}, {kParamHarm4, 0.3F}, {kParamVolume, 0.2F}},
         {{300, {kNoteOn, 57, 127}},
          {301, {kNoteOn, 61, 64}},
          {2049, {kNoteOn, 64, 10}},
          {3000, {kNoteOn, 61, 0}},
          {6000, {kNoteOff, 57, 0}}}},
        {"dur12, every harmonic, the second voice chosen, a note in the first frame",
         {{kParamChords, 4.0F},
          {kParamSelect, 2.0F},
          {kParamHarm1, 0.1F},
          {kParamHarm2, 0.1F},
          {kParamHarm3, 0.1F},
          {kParamHarm4, 0.1F},
          {kParamHarm5, 0.1F},
          {kParamVolume, 0.3F},
          {kParamNote, 0.1F}},
         {{0, {kNoteOn, 45, 100}}, {64, {kNoteOn, 48, 100}}}},
        {"midi voices with sustain held over a release, then all notes off",
         {{kParamMidi, 1.0F}, {kParamHarm1, 0.5F}, {kParamVolume, 0.2F}},
         {{100, {kNoteOn, 60, 100}},
          {700, {kController, 64, 127}},
          {900, {kNoteOff, 60, 0}},
          {3000, {kController, 64, 0}},
          {3100, {kNoteOn, 64, 90}},
          {5000, {kController, 123, 0}}}},
    };
    for (const EqualityCase& c : cases) {
        for (const int32_t block : {1, 64, 256, 1000, 4096}) {
            SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
            const Stereo vst3 = renderVst3(c.settings, 8192, block, c.midi);
            const Stereo vst2 = renderVst2(c.settings, 8192, block, c.midi);
            EXPECT_TRUE(sameBits(vst3.left, vst2.left))
                << "left differs from sample " << firstDifference(vst3.left, vst2.left);
            EXPECT_TRUE(sameBits(vst3.right, vst2.right))
                << "right differs from sample " << firstDifference(vst3.right, vst2.right);
            EXPECT_GT(energy(vst3.left), 1.0) << "the case must sound to prove anything";
        }
    }
}

TEST(Vst3Render, Dur7ThroughTheChordListParameterSoundsTheFourRoots) {
    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    ASSERT_TRUE(host.ok()) << host.error();
    host.start(kRate, 512);
    // The fourth of five entries, as a host sets a list parameter.
    ASSERT_EQ(host.valueText(kParamChords, 0.75), "DUR7");
    const Stereo out =
        renderVst3(host, {{kParamChords, 3.0F}, {kParamHarm1, 1.0F}}, 48000, 512, {});
    const std::vector<float> settled(out.left.begin() + 4800, out.left.end());
    const double root = 440.0;
    double weakest = 1e9;
    for (const int semitones : {0, 4, 7, 10}) {
        weakest = std::min(weakest,
                           toneAmplitude(settled, root * std::pow(2.0, semitones / 12.0), kRate));
    }
    double loudestElsewhere = 0.0;
    for (const double hz : {500.0, 610.0, 720.0, 1320.0, 1760.0}) {
        loudestElsewhere = std::max(loudestElsewhere, toneAmplitude(settled, hz, kRate));
    }
    EXPECT_GT(weakest, 0.01);
    EXPECT_LT(loudestElsewhere, weakest / 20.0);
}

TEST(Vst3Render, BypassPassesTheInputAndMidiModeIsSilentBeforeItsFirstNote) {
    Vst3Host bypassed(LUMIVOX_VST3_BUNDLE_DIR);
    bypassed.start(kRate, 256);
    const std::vector<float> inLeft(256, 0.25F);
    const std::vector<float> inRight(256, -0.5F);
    std::vector<float> left;
    std::vector<float> right;
    bypassed.process(256, left, right, {{kParamBypass, 0, 1.0}, {kParamHarm1, 0, 1.0}}, {}, &inLeft,
                     &inRight);
    EXPECT_EQ(left, inLeft);
    EXPECT_EQ(right, inRight);
    // Without an input bus a bypassed instrument is silent, whatever the buffers held.
    left.assign(256, 7.0F);
    bypassed.process(256, left, right);
    EXPECT_EQ(peakMagnitude(left), 0.0F);

    Vst3Host midi(LUMIVOX_VST3_BUNDLE_DIR);
    midi.start(kRate, 256);
    midi.process(256, left, right, {{kParamMidi, 0, 1.0}, {kParamHarm1, 0, 1.0}});
    EXPECT_EQ(peakMagnitude(left), 0.0F);
    EXPECT_EQ(peakMagnitude(right), 0.0F);
}

TEST(Vst3Render, AChangeInsideTheBlockTakesEffectAtItsOffset) {
    // Note moved at frame 300 of one block sounds as the same move made
    // between two blocks that meet there.
    const std::vector<CoreSetting> base{{kParamHarm1, 0.5F}, {kParamVolume, 0.3F}};
    Vst3Host inside(LUMIVOX_VST3_BUNDLE_DIR);
    inside.start(kRate, 1024);
    Stereo one;
    inside.process(1024, one.left, one.right,
                   {{kParamHarm1, 0, 0.5}, {kParamVolume, 0, 0.3}, {kParamNote, 300, 0.6}});
    Vst3Host between(LUMIVOX_VST3_BUNDLE_DIR);
    between.start(kRate, 1024);
    Stereo first;
    Stereo second;
    between.process(300, first.left, first.right, {{kParamHarm1, 0, 0.5}, {kParamVolume, 0, 0.3}});
    between.process(724, second.left, second.right, {{kParamNote, 0, 0.6}});
    first.left.insert(first.left.end(), second.left.begin(), second.left.end());
    EXPECT_TRUE(sameBits(one.left, first.left))
        << "differs from sample " << firstDifference(one.left, first.left);
    EXPECT_NE(one.left[299], 0.0F);
}

TEST(Vst3Render, ProcessRefusesWhatItCannotRender) {
    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    host.start(kRate, 256);
    v3_audio_processor** processor = host.processor();
    EXPECT_NE(v3_cpp_obj(processor)->can_process_sample_size(processor, V3_SAMPLE_64), V3_OK);
    EXPECT_EQ(v3_cpp_obj(processor)->process(processor, nullptr), V3_INVALID_ARG);
    // No buses at all, or a block of no frames: nothing to write, parameters still taken.
    v3_process_data empty{};
    empty.symbolic_sample_size = V3_SAMPLE_32;
    EXPECT_EQ(v3_cpp_obj(processor)->process(processor, &empty), V3_OK);
    std::vector<float> left;
    std::vector<float> right;
    EXPECT_EQ(host.process(0, left, right, {{kParamNote, 0, 1.0}}), V3_OK);
    EXPECT_EQ(host.normalized(kParamNote), 1.0);
}

TEST(Vst3Render, OnlyTheArrangementTheBusesHaveIsAcceptedAndNoneChangesThem) {
    // The buses are a stereo input and a stereo output, always: accepting
    // any other arrangement would promise what the buses do not then report.
    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    ASSERT_TRUE(host.ok()) << host.error();
    v3_audio_processor** processor = host.processor();
    v3_component** component = host.component();
    constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;
    constexpr v3_speaker_arrangement kMono = V3_SPEAKER_C;
    struct Case {
        const char* name;
        std::vector<v3_speaker_arrangement> in;
        std::vector<v3_speaker_arrangement> out;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"stereo in, stereo out", {kStereo}, {kStereo}, true},
        {"no input bus", {}, {kStereo}, false},
        {"an empty input", {0}, {kStereo}, false},
        {"a mono input", {kMono}, {kStereo}, false},
        {"a mono output", {kStereo}, {kMono}, false},
        {"an empty output", {kStereo}, {0}, false},
        {"two output buses", {kStereo}, {kStereo, kStereo}, false},
        {"two input buses", {kStereo, kStereo}, {kStereo}, false},
        {"no output bus", {kStereo}, {}, false},
        {"no buses", {}, {}, false},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        const v3_result result = v3_cpp_obj(processor)->set_bus_arrangements(
            processor, c.in.empty() ? nullptr : c.in.data(), static_cast<int32_t>(c.in.size()),
            c.out.empty() ? nullptr : c.out.data(), static_cast<int32_t>(c.out.size()));
        EXPECT_EQ(result, c.accepted ? V3_OK : V3_FALSE);
        for (const int32_t direction : {V3_INPUT, V3_OUTPUT}) {
            v3_speaker_arrangement now = 0;
            EXPECT_EQ(v3_cpp_obj(processor)->get_bus_arrangement(processor, direction, 0, &now),
                      V3_OK);
            EXPECT_EQ(now, kStereo) << (direction == V3_INPUT ? "input" : "output");
            EXPECT_EQ(v3_cpp_obj(component)->get_bus_count(component, V3_AUDIO, direction), 1);
            v3_bus_info info{};
            EXPECT_EQ(v3_cpp_obj(component)->get_bus_info(component, V3_AUDIO, direction, 0, &info),
                      V3_OK);
            EXPECT_EQ(info.channel_count, 2);
        }
    }
    v3_speaker_arrangement unused = 0;
    EXPECT_EQ(v3_cpp_obj(processor)->get_bus_arrangement(processor, V3_OUTPUT, 1, &unused),
              V3_INVALID_ARG);
    EXPECT_EQ(v3_cpp_obj(processor)->get_bus_arrangement(processor, 2, 0, &unused), V3_INVALID_ARG);

    // Still playing through the buses it has, the input passed on by Bypass.
    host.start(kRate, 256);
    const std::vector<float> inLeft(256, 0.25F);
    const std::vector<float> inRight(256, -0.5F);
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_EQ(host.process(256, left, right, {{kParamBypass, 0, 1.0}}, {}, &inLeft, &inRight),
              V3_OK);
    EXPECT_EQ(left, inLeft);
    EXPECT_EQ(right, inRight);
}

}  // namespace
