// lumivox-render run as a user runs it: what it renders, what it says, and
// how it refuses bad input.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <regex>

#include "keyboard_performance.h"
#include "param_ids.h"
#include "smf_builder.h"
#include "tool_process.h"
#include "wav_measure.h"

namespace {

constexpr double kRate = 44100.0;

class RenderTool : public ::testing::Test {
protected:
    ToolRun render(std::vector<std::string> arguments, const std::string& output = "out.wav") {
        arguments.insert(arguments.end(), {"-o", scratch.file(output)});
        return runTool(scratch, arguments);
    }

    ScratchDirectory scratch;
};

TEST_F(RenderTool, TonOnlyHarmonicOneSoundsAt440HzAndTheSummarySaysWhatWasWritten) {
    const ToolRun run = render({"--chord", "TON", "--set", "1Harm=100", "--seconds", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavContents wav = readWav(scratch.file("out.wav"));
    ASSERT_EQ(wav.left.size(), 88200U);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_NEAR(strongestPartial(wav.left, kRate, 50, 5000), 440.0, 0.1);
    EXPECT_LT(toneAmplitude(wav.left, 880.0, kRate), 1e-4 * toneAmplitude(wav.left, 440.0, kRate));
    EXPECT_EQ(wav.left, wav.right);

    std::smatch summary;
    ASSERT_TRUE(std::regex_search(run.out, summary,
                                  std::regex(R"(^wrote (.*): 2\.000 s, 44100 Hz, .*peak (-?[0-9.]+) dBFS, )"
                                             R"(peak guard left Volume at -6\.02060 dB\n$)")))
        << run.out;
    EXPECT_EQ(summary[1], scratch.file("out.wav"));
    const double peakDb = 20 * std::log10(std::max(peakMagnitude(wav.left), peakMagnitude(wav.right)));
    EXPECT_NEAR(std::stod(summary[2]), peakDb, 0.006);
    EXPECT_EQ(run.err, "") << "no progress bar when standard error is not a terminal";
}

TEST_F(RenderTool, Dur7SoundsItsFourRootsAndNothingElse) {
    const ToolRun run = render({"--chord", "DUR7", "--set", "Note=440Hz", "--set", "1Harm=100%"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavContents wav = readWav(scratch.file("out.wav"));
    const double roots[] = {440.0, 554.36536, 659.25531, 783.99121};
    double previous = 0;
    for (double root : roots) {
        EXPECT_NEAR(strongestPartial(wav.left, kRate, (previous + root) / 2, root * 1.03), root, 0.1);
        previous = root;
    }
    const double level = toneAmplitude(wav.left, 440.0, kRate);
    for (double absent : {493.88, 880.0, 1318.5}) {
        EXPECT_LT(toneAmplitude(wav.left, absent, kRate), 1e-3 * level) << absent;
    }
}

TEST_F(RenderTool, SettingsApplyInOrderSoAVoiceSelectionDecidesWhereLevelsGo) {
    // Only the third voice (the fifth of the chord) gets a level.
    const ToolRun run = render({"--voice", "Third", "--set", "1Harm=100", "--chord", "DUR"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavContents wav = readWav(scratch.file("out.wav"));
    const double fifth = toneAmplitude(wav.left, 659.25531, kRate);
    EXPECT_GT(fifth, 0.05);
    EXPECT_LT(toneAmplitude(wav.left, 440.0, kRate), 1e-3 * fifth);
    EXPECT_LT(toneAmplitude(wav.left, 554.36536, kRate), 1e-3 * fifth);
}

TEST_F(RenderTool, AParameterByIndexTakesTheNormalizedValue) {
    // Values whose normalized form is exact: 589.25 Hz is the middle of the Note range.
    ASSERT_EQ(render({"--set", "1Harm=50", "--set", "Note=589.25", "--set", "Volume=1"}, "named.wav").exitCode, 0);
    ASSERT_EQ(render({"--set", "2=0.5", "--set", "1=0.5", "--set", "7=1"}, "indexed.wav").exitCode, 0);
    const WavContents named = readWav(scratch.file("named.wav"));
    EXPECT_GT(peakMagnitude(named.left), 0.01F);
    EXPECT_EQ(named.left, readWav(scratch.file("indexed.wav")).left);
}

TEST_F(RenderTool, FormatAndRateReachTheFile) {
    struct Case {
        const char* format;
        int subformat;
    };
    for (const Case c : {Case{"float", SF_FORMAT_FLOAT}, Case{"16", SF_FORMAT_PCM_16}, Case{"24", SF_FORMAT_PCM_24}}) {
        const ToolRun run = render(
            {"--chord", "TON", "--set", "1Harm=100", "--rate", "48000", "--seconds", "0.5", "--format", c.format});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const WavContents wav = readWav(scratch.file("out.wav"));
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | c.subformat) << c.format;
        EXPECT_EQ(wav.sampleRate, 48000);
        EXPECT_EQ(wav.left.size(), 24000U);
        EXPECT_NEAR(strongestPartial(wav.left, 48000, 300, 600), 440.0, 0.1) << c.format;
    }
}

TEST_F(RenderTool, TheSummaryReportsWhenThePeakGuardLowersVolume) {
    const ToolRun run = render({"--chord", "DUR12", "--set", "Volume=0dB", "--set", "1Harm=100", "--set", "2Harm=100",
                                "--set", "3Harm=100", "--set", "Headroom=Guard", "--seconds", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(peak guard lowered Volume [0-9]+ times \(0\.000000 dB -> -)")))
        << run.out;
}

TEST_F(RenderTool, WithEveryLevelAtZeroTheRenderIsSilentAndSaysSoInOneLine) {
    const ToolRun silent = render({"--chord", "DUR7", "--voice", "Second", "--seconds", "0.5"});
    ASSERT_EQ(silent.exitCode, 0) << silent.err;
    EXPECT_EQ(silent.err,
              "lumivox-render: every harmonic level is at 0 % (the default), so the render is silent; "
              "raise one, for example --set 1Harm=100\n");
    EXPECT_EQ(peakMagnitude(readWav(scratch.file("out.wav")).left), 0.0F);
    EXPECT_NE(silent.out.find("peak -inf dBFS"), std::string::npos) << silent.out;

    // A level raised by name, by index or for one voice only is not silence.
    const std::vector<std::string> raisedLevels[] = {
        {"--set", "5Harm=1"}, {"--set", "3=0.4"}, {"--voice", "Third", "--set", "4Harm=20"}};
    for (const std::vector<std::string>& raised : raisedLevels) {
        const ToolRun run = render(raised);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "") << raised[1];
    }
}

// A loud chord under the guard reaches full scale and lowers Volume: the
// summary says both; under the ceiling it says neither.
TEST_F(RenderTool, TheSummaryWarnsOfFullScaleAndOfALoweredVolume) {
    const std::vector<std::string> loud{"--chord", "DUR12",     "--set", "Volume=0dB", "--set",     "1Harm=100",
                                        "--set",   "2Harm=100", "--set", "3Harm=100",  "--seconds", "1"};
    for (const char* headroom : {"Guard", "Ceiling"}) {
        std::vector<std::string> arguments = loud;
        arguments.insert(arguments.end(), {"--set", std::string("Headroom=") + headroom});
        const ToolRun run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const bool guarded = std::string(headroom) == "Guard";
        EXPECT_EQ(run.out.find("samples reached full scale") != std::string::npos, guarded) << run.out;
        EXPECT_EQ(run.out.find("warning: the peak guard lowered Volume") != std::string::npos, guarded) << run.out;
        const WavContents wav = readWav(scratch.file("out.wav"));
        float peak = 0.0F;
        for (const float sample : wav.left) {
            peak = std::max(peak, std::fabs(sample));
        }
        EXPECT_EQ(peak < std::pow(10.0F, -0.3F / 20.0F), !guarded) << headroom;
    }
}

TEST_F(RenderTool, ListShowsEveryParameterAfterTheSettingsAndWritesNothing) {
    const ToolRun run =
        render({"--set", "Volume=-6dB", "--chord", "DUR7", "--set", "Bypass=on", "--set", "Smooth=5", "--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(scratch.entries().empty());
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(kNumParams) + 1) << run.out;
    const std::regex row(R"(^\s*(\d+)\s+(\S+)\s+(\S*)\s+(\S+)\s+([-+.e0-9]+)\s+(.+)$)");
    const std::vector<std::vector<std::string>> expected{
        {"0", "Bypass", "", "On", "1", "On"},
        {"1", "Note", "HZ", "440.0000", "0.33733", "440.0000 HZ"},
        {"7", "Volume", "dB", "-6.00000", "0.500688", "-6.00000 dB"},
        {"10", "Akordy", "", "3.000000", "3", "DUR7"},
        {"11", "Vyber", "", "0.000000", "0", "All the same"},
        {"12", "Smooth", "ms", "5.000000", "0.1", "5.000000 ms"},
        {std::to_string(kParamTuning), "Tuning", "", "0.000000", "0", "Equal"},
    };
    for (const auto& want : expected) {
        std::smatch got;
        const std::string& line = lines[1 + static_cast<size_t>(std::stoi(want[0]))];
        ASSERT_TRUE(std::regex_match(line, got, row)) << line;
        for (size_t field = 0; field < want.size(); ++field) {
            EXPECT_EQ(got[field + 1], want[field]) << line;
        }
    }
}

// Three notes, the first not on a block boundary and the others after a
// tempo change, written with running status.
std::vector<uint8_t> threeNoteSong() {
    TrackBuilder track;
    track
        .tempo(0, 500000)          // 120 per minute: a tick is 1/960 s
        .at(240, {0x90, 60, 100})  // 0.25 s
        .at(480, {60, 0})          // 0.75 s, released by velocity 0
        .tempo(0, 1000000)         // 60 per minute: a tick is 1/480 s
        .at(0, {0x90, 64, 100})    // 0.75 s
        .at(240, {0x80, 64, 0})    // 1.25 s
        .at(0, {0x90, 67, 127})    // 1.25 s
        .at(120, {0x80, 67, 0})    // 1.5 s
        .end();
    return smfBytes(0, 480, {track});
}

TEST_F(RenderTool, AMidiFileSoundsEachNoteAtItsSampleAndPitch) {
    writeBytes(scratch.file("song.mid"), threeNoteSong());
    const ToolRun run = render({"--midi", scratch.file("song.mid"), "--midi-mode", "--set", "1Harm=100", "--set",
                                "Smooth=0", "--set", "Headroom=Guard", "--tail", "0.5", "--block", "512"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavContents wav = readWav(scratch.file("out.wav"));
    ASSERT_EQ(wav.left.size(), 88200U) << "the last note ends at 1.5 s, then half a second of tail";

    const auto firstSound = std::find_if(wav.left.begin(), wav.left.end(), [](float s) { return s != 0.0F; });
    EXPECT_EQ(firstSound - wav.left.begin(), 11025) << "0.25 s, inside the 22nd block of 512";
    const auto lastSound = std::find_if(wav.left.rbegin(), wav.left.rend(), [](float s) { return s != 0.0F; });
    EXPECT_EQ(wav.left.rend() - lastSound, 66150) << "silent from 1.5 s on";

    struct Note {
        double from, to, hz;
    };
    for (const Note n : {Note{0.25, 0.75, 261.62555}, Note{0.75, 1.25, 329.62756}, Note{1.25, 1.5, 391.99542}}) {
        const std::vector<float> part = slice(wav.left, n.from, n.to, kRate);
        EXPECT_NEAR(strongestPartial(part, kRate, 200, 500), n.hz, 0.1) << n.from;
    }
}

// A busy performance: a chord, a sixth and seventh note that find no slot, a
// release and a new note on one tick, a key pressed again, a velocity change
// of a held note, all at 0 dB so that the peak guard acts.
std::vector<uint8_t> busySong() {
    TrackBuilder track;
    track.tempo(0, 500000)
        .at(100, {0x90, 60, 100})
        .at(0, {0x90, 64, 90})
        .at(37, {0x90, 67, 80})
        .at(200, {0x90, 70, 127})
        .at(0, {0x90, 72, 60})
        .at(0, {0x90, 76, 60})
        .at(0, {0x90, 79, 60})
        .at(300, {0x80, 64, 0})
        .at(0, {0x90, 62, 110})
        .at(150, {0x90, 60, 30})
        .at(200, {0x80, 60, 0})
        .at(5, {0x90, 60, 127})
        .at(400, {0x80, 60, 0})
        .at(0, {0x80, 62, 0})
        .at(0, {0x80, 67, 0})
        .at(0, {0x80, 70, 0})
        .at(0, {0x80, 72, 0})
        .end();
    return smfBytes(0, 480, {track});
}

// FNV-1a over the bits of both channels, left first.
uint64_t sampleDigest(const WavContents& wav) {
    uint64_t digest = 14695981039346656037ULL;
    for (const std::vector<float>* channel : {&wav.left, &wav.right}) {
        for (const float sample : *channel) {
            const auto bits = std::bit_cast<uint32_t>(sample);
            for (int byte = 0; byte < 4; ++byte) {
                digest = (digest ^ ((bits >> (8 * byte)) & 0xFFU)) * 1099511628211ULL;
            }
        }
    }
    return digest;
}

// With Smooth at 0 the samples are those of the instrument before Smooth
// existed: the digests were recorded from that build's render of the same
// song and settings.
TEST_F(RenderTool, SmoothAtZeroRendersTheSamplesOfTheBuildBeforeIt) {
    writeBytes(scratch.file("busy.mid"), busySong());
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        uint64_t digest;
    } kCases[] = {
        {"MIDI mode",
         {"--midi-mode", "--set", "1Harm=100", "--set", "2Harm=60", "--set", "3Harm=35", "--set", "5Harm=10", "--set",
          "Volume=0dB", "--block", "37"},
         0xbf6cdd5431518d48ULL},
        {"chord mode",
         {"--chord", "DUR12", "--set", "1Harm=80", "--set", "4Harm=40", "--set", "Volume=-3dB", "--block", "256"},
         0x04411ed76fcc218dULL},
    };
    for (const auto& c : kCases) {
        for (const char* smooth : {"Smooth=0", "Smooth=5"}) {
            std::vector<std::string> arguments{"--midi", scratch.file("busy.mid"), "--tail", "0.3",
                                               "--set",  "Headroom=Guard",         "--set",  smooth};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            const ToolRun run = render(arguments);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const uint64_t digest = sampleDigest(readWav(scratch.file("out.wav")));
            if (smooth == std::string("Smooth=0")) {
                EXPECT_EQ(digest, c.digest) << c.what << std::hex << ": 0x" << digest;
            } else {
                EXPECT_NE(digest, c.digest) << c.what << ": the song has edges to smooth";
            }
        }
    }
}

// The keyboard performance as a file whose tick is one frame at 44.1 kHz: 441
// ticks per quarter note, a quarter note of 10 ms.
std::vector<uint8_t> keyboardPerformanceSong() {
    TrackBuilder track;
    track.tempo(0, 10000);
    int64_t previous = 0;
    for (const PerformedMidi& e : keyboard_performance::events()) {
        track.at(static_cast<uint32_t>(e.frame - previous), {e.bytes[0], e.bytes[1], e.bytes[2]});
        previous = e.frame;
    }
    track.end();
    return smfBytes(0, 441, {track});
}

// A melody note on channel 2 and, on channel 10, a drum note and a sustain
// pedal pressed and never released, which would hold channel 2's note too.
// A tick is 1/960 s.
std::vector<uint8_t> twoChannelSong() {
    TrackBuilder melody;
    melody.tempo(0, 500000).at(240, {0x91, 60, 100}).at(480, {0x81, 60, 0}).end();  // 0.25 s to 0.75 s
    TrackBuilder drums;
    drums.at(0, {0xB9, 64, 127}).at(480, {0x99, 76, 100}).at(720, {0x89, 76, 0}).end();  // 0.5 s to 1.25 s
    return smfBytes(1, 480, {melody, drums});
}

TEST_F(RenderTool, ChannelPlaysOnlyThatChannelsNotesAndControllersAndEndsWithItsLastNote) {
    writeBytes(scratch.file("two.mid"), twoChannelSong());
    constexpr double kMelodyHz = 261.62555;
    constexpr double kDrumHz = 659.25511;
    const struct {
        std::vector<std::string> channel;
        size_t frames;                      // the channel's last note-off plus the tail
        long firstSound;                    // frame
        long silentFrom;                    // frame; the whole length when the pedal holds to the end
        std::vector<double> heard, absent;  // in 0.5 s to 0.75 s, where both notes are down
    } kCases[] = {
        {{}, 66150, 11025, 66150, {kMelodyHz, kDrumHz}, {}},
        {{"--channel", "2"}, 44100, 11025, 33075, {kMelodyHz}, {kDrumHz}},
        {{"--channel", "10"}, 66150, 22050, 66150, {kDrumHz}, {kMelodyHz}},
    };
    for (const auto& c : kCases) {
        const std::string name = c.channel.empty() ? "every channel" : "channel " + c.channel[1];
        SCOPED_TRACE(name);
        // Edges at their frames: Smooth 0.
        std::vector<std::string> arguments{
            "--midi", scratch.file("two.mid"), "--midi-mode", "--set", "1Harm=100", "--set", "Smooth=0", "--tail",
            "0.25"};
        arguments.insert(arguments.end(), c.channel.begin(), c.channel.end());
        const ToolRun run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const WavContents wav = readWav(scratch.file("out.wav"));
        ASSERT_EQ(wav.left.size(), c.frames);
        const auto sounding = [](float s) { return s != 0.0F; };
        EXPECT_EQ(std::find_if(wav.left.begin(), wav.left.end(), sounding) - wav.left.begin(), c.firstSound);
        EXPECT_EQ(wav.left.rend() - std::find_if(wav.left.rbegin(), wav.left.rend(), sounding), c.silentFrom);
        const std::vector<float> both = slice(wav.left, 0.5, 0.75, kRate);
        for (const double hz : c.heard) {
            EXPECT_GT(toneAmplitude(both, hz, kRate), 0.01) << hz;
        }
        for (const double hz : c.absent) {
            EXPECT_LT(toneAmplitude(both, hz, kRate), 1e-3 * toneAmplitude(both, c.heard[0], kRate)) << hz;
        }
    }
}

TEST_F(RenderTool, OnePerformanceGivesTheSameSamplesAtEveryBlockSize) {
    writeBytes(scratch.file("keys.mid"), keyboardPerformanceSong());
    std::vector<std::string> arguments{
        "--midi", scratch.file("keys.mid"), "--midi-mode", "--tail", "0.01", "--set", "Smooth=0",
        "--set",  "Headroom=Guard"};
    for (size_t h = 0; h < keyboard_performance::kLevels.size(); ++h) {
        arguments.insert(arguments.end(),
                         {"--set", std::to_string(h + 1) + "Harm=" + std::to_string(keyboard_performance::kLevels[h])});
    }
    WavContents reference;
    for (const int32_t block : keyboard_performance::kBlockSizes) {
        SCOPED_TRACE("block " + std::to_string(block));
        std::vector<std::string> withBlock = arguments;
        withBlock.insert(withBlock.end(), {"--block", std::to_string(block)});
        const std::string output = "keys" + std::to_string(block) + ".wav";
        const ToolRun run = render(withBlock, output);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const WavContents wav = readWav(scratch.file(output));
        if (reference.left.empty()) {
            reference = wav;
            ASSERT_GT(wav.left.size(), static_cast<size_t>(keyboard_performance::kFrames) - 441);
            EXPECT_GT(std::fabs(wav.left[keyboard_performance::kFirstNoteFrame + 50]), 0.01F);
            EXPECT_EQ(wav.left[keyboard_performance::kFirstNoteFrame - 1], 0.0F);
            continue;
        }
        EXPECT_EQ(firstDifferentSample(wav.left, reference.left), -1);
        EXPECT_EQ(firstDifferentSample(wav.right, reference.right), -1);
    }
}

TEST_F(RenderTool, WithoutMidiModeNotesRetuneTheRoot) {
    writeBytes(scratch.file("song.mid"), threeNoteSong());
    const ToolRun run =
        render({"--midi", scratch.file("song.mid"), "--chord", "TON", "--set", "1Harm=100", "--tail", "0.25"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavContents wav = readWav(scratch.file("out.wav"));
    ASSERT_EQ(wav.left.size(), 77175U);
    EXPECT_NEAR(strongestPartial(slice(wav.left, 0.0, 0.25, kRate), kRate, 200, 500), 440.0, 0.1);
    EXPECT_NEAR(strongestPartial(slice(wav.left, 1.5, 1.75, kRate), kRate, 200, 500), 391.99542, 0.1)
        << "the last note's pitch stays after its note-off";
}

TEST_F(RenderTool, PlotWritesASpectrumPicture) {
    for (const std::string name : {"spectrum.png", "Spectrum.PNG"}) {
        const ToolRun run =
            render({"--chord", "DUR", "--set", "1Harm=100", "--set", "3Harm=50", "--plot", scratch.file(name)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string png = fileText(scratch.file(name));
        ASSERT_GT(png.size(), 1000U) << name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n")) << name;
        EXPECT_NE(run.out.find("spectrum in " + scratch.file(name)), std::string::npos) << run.out;
    }
}

TEST_F(RenderTool, TheProgressBarShowsOnlyOnATerminalForLongRenders) {
    const ToolRun longRun =
        runToolOnTerminal(scratch, {"--set", "1Harm=100", "--seconds", "3", "-o", scratch.file("long.wav")});
    ASSERT_EQ(longRun.exitCode, 0);
    EXPECT_NE(longRun.err.find("100%"), std::string::npos) << longRun.err;
    EXPECT_EQ(longRun.out.find("rendering"), std::string::npos) << "the bar stays off standard output";

    const ToolRun shortRun =
        runToolOnTerminal(scratch, {"--set", "1Harm=100", "--seconds", "1", "-o", scratch.file("short.wav")});
    ASSERT_EQ(shortRun.exitCode, 0);
    EXPECT_EQ(shortRun.err, "");
}

struct BadInput {
    const char* what;
    std::vector<std::string> arguments;  // "@" stands for the scratch directory
    std::string message;
};

TEST_F(RenderTool, EachBadInputIsOneLineExitCodeTwoAndNoOutput) {
    writeBytes(scratch.file("garbage.so"), {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    writeBytes(scratch.file("garbage.mid"), {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    std::vector<uint8_t> cut = threeNoteSong();
    cut.resize(cut.size() - 9);
    writeBytes(scratch.file("cut.mid"), cut);
    writeBytes(scratch.file("song.mid"), threeNoteSong());
    const std::set<std::string> before = scratch.entries();

    const std::vector<BadInput> cases{
        {"missing module", {"--plugin", "@/absent.so"}, "module not found: '@/absent.so'"},
        {"unloadable module", {"--plugin", "@/garbage.so"}, "cannot load module '@/garbage.so'"},
        {"no entry", {"--plugin", NO_ENTRY_MODULE_PATH}, "exports no VSTPluginMain"},
        {"null effect", {"--plugin", NULL_EFFECT_MODULE_PATH}, "VSTPluginMain returned no effect"},
        {"unknown name", {"--set", "Loudness=3"}, "unknown parameter 'Loudness'"},
        {"unknown chord",
         {"--chord", "DUR9"},
         "--chord DUR9: unknown Akordy entry 'DUR9' (one of \"DUR\", \"MOL\", \"TON\", \"DUR7\", \"DUR12\")"},
        {"unknown voice", {"--voice", "Sixth"}, "--voice Sixth: unknown Vyber entry 'Sixth'"},
        {"note above range", {"--set", "Note=2000"}, "Note=2000 is outside its range 130.5 to 1048"},
        {"level above range", {"--set", "3Harm=101%"}, "3Harm=101% is outside its range 0 to 100"},
        {"volume above 0 dB", {"--set", "Volume=3dB"}, "Volume=3dB is outside its range -60 to 0 dB"},
        {"not on or off", {"--set", "Peaking=maybe"}, "Peaking is on or off, not 'maybe'"},
        {"index out of range",
         {"--set", std::to_string(kNumParams) + "=0.5"},
         "parameter index " + std::to_string(kNumParams) + " is outside 0 to " + std::to_string(kNumParams - 1)},
        {"normalized above 1", {"--set", "3=1.5"}, "takes a normalized value from 0 to 1"},
        {"missing MIDI file",
         {"--midi", "@/absent.mid"},
         "cannot read MIDI file '@/absent.mid': No such file or directory"},
        {"MIDI file is a directory", {"--midi", "@"}, "cannot read MIDI file '@': Is a directory"},
        {"bad MIDI file", {"--midi", "@/garbage.mid"}, "bad MIDI file '@/garbage.mid': not a Standard MIDI File"},
        {"truncated MIDI file", {"--midi", "@/cut.mid"}, "bad MIDI file '@/cut.mid': track 0: truncated"},
        {"unwritable output", {"-o", "@/no/such/dir/out.wav"}, "cannot write '@/no/such/dir/out.wav'"},
        {"output is a directory", {"-o", "@"}, "cannot write '@': it is a directory"},
        {"unwritable plot", {"--plot", "@/no/such/dir/p.png"}, "cannot write '@/no/such/dir/p.png'"},
        {"channel 0",
         {"--midi", "@/song.mid", "--channel", "0"},
         "--channel takes a MIDI channel from 1 to 16, not '0'"},
        {"channel 17",
         {"--midi", "@/song.mid", "--channel", "17"},
         "--channel takes a MIDI channel from 1 to 16, not '17'"},
        {"channel not a number", {"--midi", "@/song.mid", "--channel", "3x"}, "from 1 to 16, not '3x'"},
        {"channel with a sign", {"--midi", "@/song.mid", "--channel", "+3"}, "from 1 to 16, not '+3'"},
        {"channel without MIDI", {"--channel", "2"}, "--channel needs --midi"},
        {"plot as JPEG",
         {"--plot", "@/p.jpg"},
         "--plot writes a PNG picture: its file name must end in .png, not '@/p.jpg'"},
        {"plot without an extension", {"--plot", "@/png"}, "must end in .png, not '@/png'"},
        {"plot named only the extension", {"--plot", "@/.png"}, "must end in .png, not '@/.png'"},
        {"unknown option", {"--loud"}, "unknown option '--loud'"},
        {"bad rate", {"--rate", "100"}, "--rate must be a whole number from 8000 to 384000"},
    };
    auto expand = [&](std::string text) {
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + scratch.path.size())) {
            text.replace(at, 1, scratch.path);
        }
        return text;
    };
    for (const BadInput& c : cases) {
        std::vector<std::string> arguments{
            "-o", scratch.file("out.wav"), "--plot", scratch.file("out.png"), "--set", "1Harm=100"};
        for (const std::string& a : c.arguments) {
            arguments.push_back(expand(a));
        }
        const ToolRun run = runTool(scratch, arguments);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_EQ(run.err, "lumivox-render: " + run.err.substr(16, run.err.find('\n') - 16) + "\n")
            << c.what << ": not one line: " << run.err;
        EXPECT_NE(run.err.find(expand(c.message)), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(scratch.entries(), before) << c.what << ": left a file behind";
    }
}

// A Scala scale through the module's state: twelve equal steps of 100 cents
// render Equal's samples; nineteen put note 61 a nineteenth of an octave
// above middle C; a bad file is refused at its line before anything is
// written.
TEST_F(RenderTool, ScalaFilesTuneTheKeysThatTuningScalePlays) {
    std::string twelve = "! equal.scl\ntwelve\n12\n";
    std::string nineteen = "nineteen\n19\n";
    for (int step = 1; step <= 19; ++step) {
        if (step <= 12) {
            twelve += std::to_string(step * 100) + ".0\n";
        }
        nineteen += std::to_string(1200.0 * step / 19.0) + "\n";
    }
    const auto asBytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    writeBytes(scratch.file("twelve.scl"), asBytes(twelve));
    writeBytes(scratch.file("nineteen.scl"), asBytes(nineteen));
    writeBytes(scratch.file("bad.kbm"), asBytes("12\n0\n127\n60\n69\nfour forty\n"));
    writeBytes(scratch.file("song.mid"), threeNoteSong());
    const std::vector<std::string> song{
        "--midi", scratch.file("song.mid"), "--midi-mode", "--set", "1Harm=100", "--tail", "0.2"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), song.begin(), song.end());
        return more;
    };
    ASSERT_EQ(render(song, "equal.wav").exitCode, 0);
    const ToolRun scaled = render(with({"--set", "Tuning=Scale", "--scl", scratch.file("twelve.scl")}), "scale.wav");
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err;
    EXPECT_EQ(readWav(scratch.file("scale.wav")).left, readWav(scratch.file("equal.wav")).left);

    const ToolRun root = render({"--chord", "TON", "--set", "1Harm=100", "--set", "Tuning=Scale", "--scl",
                                 scratch.file("nineteen.scl"), "--midi", scratch.file("song.mid"), "--tail", "0"},
                                "root.wav");
    ASSERT_EQ(root.exitCode, 0) << root.err;
    // The song's last note, 67, is seven nineteenths above middle C.
    const WavContents wav = readWav(scratch.file("root.wav"));
    const std::vector<float> last(wav.left.end() - 11025, wav.left.end());
    const double expected = 261.6255653 * std::pow(2.0, 7.0 / 19.0);
    EXPECT_NEAR(strongestPartial(last, kRate, 250, 400), expected, 0.5);

    const ToolRun bad =
        render(with({"--scl", scratch.file("twelve.scl"), "--kbm", scratch.file("bad.kbm")}), "bad.wav");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad.kbm' line 6: the reference frequency is not a number"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("bad.wav")));
    const ToolRun alone = render({"--kbm", scratch.file("bad.kbm")}, "alone.wav");
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.err.find("--kbm needs --scl"), std::string::npos) << alone.err;
}

}  // namespace
