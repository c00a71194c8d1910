// lumivox against a JACK server of the test's own (dummy backend, real
// time): its ports and connections, a chord played from a MIDI client at
// exact frames and recorded on the same frame clock, compared to the bit with
// the plug-in module's render, a period change while it plays, the state
// across runs, and the errors a user meets. Each take lasts a second or two.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "first_start.h"
#include "instrument.h"
#include "instrument_state.h"
#include "jack_probe.h"
#include "jack_test_server.h"
#include "lumivox_process.h"
#include "module_reference.h"
#include "param_ids.h"
#include "param_settings.h"

namespace {

using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

std::map<std::string, std::string> environmentFor(const JackTestServer& server,
                                                  const ScratchFolder& folder) {
    return {{"JACK_DEFAULT_SERVER", server.name()},
            {"JACK_NO_START_SERVER", "1"},
            {"XDG_CONFIG_HOME", folder.file("config")},
            {"DISPLAY", ""}};
}

// The frame in "processing started at frame N".
std::optional<uint32_t> startFrame(const std::optional<std::string>& line) {
    if (!line) {
        return std::nullopt;
    }
    const size_t at = line->rfind(' ');
    return static_cast<uint32_t>(std::stoul(line->substr(at + 1)));
}

// The amplitude of one frequency in samples, by correlation over whole cycles' worth of samples.
double amplitudeAt(const std::vector<float>& samples, size_t first, size_t count, double hz) {
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < count; ++i) {
        // A Hann window keeps the neighbours' leakage out.
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(count));
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
        re += window * samples[first + i] * std::cos(phase);
        im += window * samples[first + i] * std::sin(phase);
    }
    return 4.0 * std::sqrt(re * re + im * im) / static_cast<double>(count);
}

// Where the sample of a server frame lies in a recording of those periods.
size_t sampleIndexOf(const std::vector<RecordedPeriod>& periods, uint32_t frame) {
    size_t index = 0;
    for (const RecordedPeriod& period : periods) {
        const uint32_t offset = frame - period.start;
        if (offset < period.frames) {
            return index + offset;
        }
        index += period.frames;
    }
    return index;
}

std::vector<ParameterChange> resolved(const std::vector<Setting>& settings) {
    std::vector<ParameterChange> changes;
    changes.reserve(settings.size());
    for (const Setting& setting : settings) {
        changes.push_back(resolveSetting(setting, true, kNumParams));
    }
    return changes;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::vector<std::string> connectionsOf(jack_client_t* client, const std::string& port) {
    std::vector<std::string> names;
    jack_port_t* handle = jack_port_by_name(client, port.c_str());
    if (handle == nullptr) {
        return names;
    }
    const char** list = jack_port_get_all_connections(client, handle);
    for (size_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
        names.emplace_back(list[i]);
    }
    jack_free(static_cast<void*>(list));
    return names;
}

std::optional<InstrumentState> decodedStateFile(const std::string& path) {
    const std::string text = textOf(path);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return state_format::decode(bytes, Instrument::defaultState());
}

void expectSameBits(const ReferenceRender& reference, const Recorder& recorder) {
    ASSERT_TRUE(reference.loaded);
    const std::vector<float>& left = recorder.leftSamples();
    const std::vector<float>& right = recorder.rightSamples();
    ASSERT_EQ(reference.left.size(), left.size());
    size_t differing = 0;
    size_t firstDifference = left.size();
    for (size_t i = 0; i < left.size(); ++i) {
        // The bits, so that -0 and +0 differ and NaN equals itself.
        if (std::bit_cast<uint32_t>(left[i]) != std::bit_cast<uint32_t>(reference.left[i]) ||
            std::bit_cast<uint32_t>(right[i]) != std::bit_cast<uint32_t>(reference.right[i])) {
            firstDifference = std::min(firstDifference, i);
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0U) << "first at sample " << firstDifference << " of " << left.size()
                             << ", " << recorder.xruns() << " late periods during the take";
}

void recordFrom(jack_client_t* observer, const Recorder& recorder, const std::string& client) {
    ASSERT_EQ(jack_connect(observer, (client + ":out_left").c_str(), recorder.leftPort().c_str()),
              0);
    ASSERT_EQ(jack_connect(observer, (client + ":out_right").c_str(), recorder.rightPort().c_str()),
              0);
    ASSERT_TRUE(waitUntil([&] { return recorder.recordedFrames() >= 1024; }, 2s));
}

}  // namespace

// One take: the program started fresh with a chord and voice levels of the
// command line on top of the first-start settings, a chord of three notes
// played into it and released again, the period doubled while it sounds.
TEST(StandaloneUnderJack, PlaysAChordAtItsFramesToTheBitOfThePluginThroughAPeriodChange) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady()) << "jackd with the dummy backend did not come up";
    ScratchFolder folder;
    // A sender that passes for a keyboard: the program connects it by itself.
    MidiSender sender(server.openClient("probe-sender"), true);
    Recorder recorder(server.openClient("probe-recorder"), static_cast<size_t>(kRate * 4));

    const std::vector<Setting> commandLine{
        {"Vyber", "Second"}, {"3Harm", "60"}, {"Volume", "-14dB"}};
    std::vector<std::string> arguments{"--no-gui", "--fresh", "--verbose"};
    for (const Setting& setting : commandLine) {
        arguments.insert(arguments.end(), {"--set", setting.name + "=" + setting.value});
    }
    LumivoxProcess lumivox(arguments, environmentFor(server, folder), folder);
    const std::optional<uint32_t> firstFrame =
        startFrame(lumivox.waitForLine("processing started at frame", 3s));
    ASSERT_TRUE(firstFrame) << lumivox.out() << lumivox.err();
    EXPECT_NE(lumivox.out().find("JACK client 'lumivox' at 48000 Hz, 256 frames a period"),
              std::string::npos)
        << lumivox.out();
    if (recorder.runsRealtime()) {
        EXPECT_EQ(lumivox.err().find("realtime"), std::string::npos)
            << "a false warning: " << lumivox.err();
    }

    jack_client_t* observer = recorder.jackClient();
    for (const auto& [port, type, flags] :
         {std::tuple{"lumivox:out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput},
          std::tuple{"lumivox:out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput},
          std::tuple{"lumivox:midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput}}) {
        jack_port_t* handle = jack_port_by_name(observer, port);
        ASSERT_NE(handle, nullptr) << port;
        EXPECT_STREQ(jack_port_type(handle), type) << port;
        EXPECT_NE(jack_port_flags(handle) & flags, 0) << port;
    }
    // By default the outputs go to the ports the server flags as physical
    // playback, and the physical MIDI sources come in.
    EXPECT_EQ(connectionsOf(observer, "lumivox:out_left"),
              std::vector<std::string>{"system:playback_1"});
    EXPECT_EQ(connectionsOf(observer, "lumivox:out_right"),
              std::vector<std::string>{"system:playback_2"});
    EXPECT_EQ(connectionsOf(observer, "lumivox:midi_in"),
              std::vector<std::string>{sender.portName()});
    // Each connection it made, one line each.
    for (const std::string& line :
         {std::string("out_left -> system:playback_1"),
          std::string("out_right -> system:playback_2"), "MIDI from " + sender.portName()}) {
        EXPECT_NE(lumivox.out().find("lumivox: " + line + "\n"), std::string::npos)
            << line << " in " << lumivox.out();
    }

    recordFrom(observer, recorder, "lumivox");

    // Off the period grid on purpose; the notes of the chord a few frames apart.
    const uint32_t chordFrame = sender.now() + 4800 + 77;
    const std::vector<TimedMidi> chord{{chordFrame, {kNoteOn, 60, 100}},
                                       {chordFrame, {kNoteOn, 64, 90}},
                                       {chordFrame + 3, {kNoteOn, 67, 110}}};
    sender.send(chord);
    ASSERT_TRUE(waitUntil([&] { return sender.delivered() == chord.size(); }, 2s));
    // The period changes while the chord sounds; later events fall into the new periods.
    std::this_thread::sleep_for(150ms);
    ASSERT_EQ(jack_set_buffer_size(observer, 512), 0);
    ASSERT_TRUE(waitUntil([&] { return jack_get_buffer_size(observer) == 512; }, 2s));
    const uint32_t releaseFrame = sender.now() + 9600 + 301;
    const std::vector<TimedMidi> release{{releaseFrame, {kNoteOff, 64, 0}},
                                         {releaseFrame + 1200, {kNoteOff, 60, 0}},
                                         {releaseFrame + 1200, {kNoteOff, 67, 0}}};
    sender.send(release);
    ASSERT_TRUE(waitUntil([&] { return sender.delivered() == chord.size() + release.size(); }, 2s));
    std::this_thread::sleep_for(100ms);
    recorder.stop();
    EXPECT_FALSE(sender.missedAny());
    EXPECT_FALSE(recorder.interrupted());

    lumivox.signal(SIGTERM);
    EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
    EXPECT_NE(lumivox.out().find("period 512 frames"), std::string::npos) << lumivox.out();

    // Every period from the first recorded one on, both sizes. The server's
    // frame clock restarts its estimate when the period changes and may skip
    // ahead there; everywhere else each period follows the last.
    const std::vector<RecordedPeriod>& periods = recorder.periods();
    ASSERT_FALSE(periods.empty());
    size_t sizeChanges = 0;
    for (size_t i = 1; i < periods.size(); ++i) {
        const bool resized = periods[i].frames != periods[i - 1].frames;
        sizeChanges += resized ? 1 : 0;
        const uint32_t previousEnd = periods[i - 1].start + periods[i - 1].frames;
        if (resized) {
            ASSERT_GE(static_cast<int32_t>(periods[i].start - previousEnd), 0) << "period " << i;
        } else {
            ASSERT_EQ(periods[i].start, previousEnd) << "period " << i;
        }
    }
    EXPECT_EQ(periods.front().frames, 256U);
    EXPECT_EQ(periods.back().frames, 512U);
    EXPECT_EQ(sizeChanges, 1U);
    const uint32_t recordStart = periods.front().start;
    ASSERT_LT(recordStart, chordFrame);
    ASSERT_EQ((recordStart - *firstFrame) % 256, 0U) << "the first periods were not all 256 frames";
    const std::vector<float>& left = recorder.leftSamples();
    const std::vector<float>& right = recorder.rightSamples();
    const size_t chordAt = sampleIndexOf(periods, chordFrame);
    const size_t releaseAt = sampleIndexOf(periods, releaseFrame);
    ASSERT_LT(releaseAt + 1200, left.size());

    // Silent up to the note-on's frame, sounding from that very frame.
    size_t firstSounding = left.size();
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != 0.0F || right[i] != 0.0F) {
            firstSounding = i;
            break;
        }
    }
    EXPECT_EQ(firstSounding, chordAt);

    // No gap while the chord sounds, across the period change included.
    size_t longestSilence = 0;
    size_t silence = 0;
    for (size_t i = chordAt; i < releaseAt; ++i) {
        silence = left[i] == 0.0F ? silence + 1 : 0;
        longestSilence = std::max(longestSilence, silence);
    }
    EXPECT_LT(longestSilence, 4U);

    // The three pitches, and nothing between them.
    const size_t window = 8192;
    const size_t from = chordAt + 512;
    ASSERT_LT(from + window, releaseAt);
    const double c4 = amplitudeAt(left, from, window, 261.626);
    const double e4 = amplitudeAt(left, from, window, 329.628);
    const double g4 = amplitudeAt(left, from, window, 391.995);
    const double between =
        std::max(amplitudeAt(left, from, window, 293.665), amplitudeAt(left, from, window, 360.0));
    EXPECT_GT(std::min({c4, e4, g4}), 20.0 * between)
        << c4 << " " << e4 << " " << g4 << " " << between;

    // To the bit: the module, set up alike, over the same periods from the
    // frame where the program started processing.
    std::vector<Setting> settings = firstStartSettings();
    settings.insert(settings.end(), commandLine.begin(), commandLine.end());
    std::vector<TimedMidi> events = chord;
    events.insert(events.end(), release.begin(), release.end());
    const ReferenceRender reference =
        renderThroughModule(resolved(settings), kRate, *firstFrame, 256, periods, events);
    expectSameBits(reference, recorder);
}

// With MIDI mode off the instrument drones from the first period the program
// processed, and a note retunes it at the note's frame: the module started at
// the reported frame gives the same bits, one started a period later would not.
TEST(StandaloneUnderJack, DronesFromTheReportedFirstFrameWithMidiModeOff) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    MidiSender sender(server.openClient("probe-sender"));
    Recorder recorder(server.openClient("probe-recorder"), static_cast<size_t>(kRate * 2));
    const std::vector<Setting> commandLine{{"MIDI", "off"}, {"Akordy", "TON"}, {"Note", "200"}};
    std::vector<std::string> arguments{"--no-gui",     "--fresh",     "--verbose",
                                       "--no-connect", "--midi-from", sender.portName()};
    for (const Setting& setting : commandLine) {
        arguments.insert(arguments.end(), {"--set", setting.name + "=" + setting.value});
    }
    LumivoxProcess lumivox(arguments, environmentFor(server, folder), folder);
    const std::optional<uint32_t> firstFrame =
        startFrame(lumivox.waitForLine("processing started at frame", 3s));
    ASSERT_TRUE(firstFrame) << lumivox.err();
    EXPECT_TRUE(connectionsOf(recorder.jackClient(), "lumivox:out_left").empty())
        << "--no-connect connected";
    EXPECT_TRUE(connectionsOf(recorder.jackClient(), "lumivox:out_right").empty())
        << "--no-connect connected";
    EXPECT_NE(lumivox.out().find("lumivox: MIDI from " + sender.portName() + "\n"),
              std::string::npos)
        << lumivox.out();
    EXPECT_EQ(lumivox.out().find(" -> "), std::string::npos) << lumivox.out();
    recordFrom(recorder.jackClient(), recorder, "lumivox");
    const std::vector<TimedMidi> notes{{sender.now() + 2400 + 131, {kNoteOn, 69, 100}}};
    sender.send(notes);
    ASSERT_TRUE(waitUntil([&] { return sender.delivered() == notes.size(); }, 2s));
    std::this_thread::sleep_for(60ms);
    recorder.stop();
    lumivox.signal(SIGTERM);
    EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
    ASSERT_FALSE(sender.missedAny());

    std::vector<Setting> settings = firstStartSettings();
    settings.insert(settings.end(), commandLine.begin(), commandLine.end());
    const std::vector<ParameterChange> changes = resolved(settings);
    expectSameBits(renderThroughModule(changes, kRate, *firstFrame, 256, recorder.periods(), notes),
                   recorder);
    const ReferenceRender late =
        renderThroughModule(changes, kRate, *firstFrame + 256, 256, recorder.periods(), notes);
    EXPECT_NE(late.left, recorder.leftSamples()) << "the take cannot tell where processing started";
}

// A keyboard plugged in while the program runs (a physical MIDI port that
// appears after the start) is connected by itself and plays, to the bit of
// the module; plugged out and in again, it is connected again.
TEST(StandaloneUnderJack, ConnectsAndPlaysAKeyboardPluggedInWhileItRuns) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    Recorder recorder(server.openClient("probe-recorder"), static_cast<size_t>(kRate * 2));
    LumivoxProcess lumivox({"--no-gui", "--fresh", "--verbose"}, environmentFor(server, folder),
                           folder);
    const std::optional<uint32_t> firstFrame =
        startFrame(lumivox.waitForLine("processing started at frame", 3s));
    ASSERT_TRUE(firstFrame) << lumivox.err();
    jack_client_t* observer = recorder.jackClient();
    EXPECT_TRUE(connectionsOf(observer, "lumivox:midi_in").empty());

    std::unique_ptr<MidiSender> keyboard;
    for (int plugged = 1; plugged <= 2; ++plugged) {
        keyboard.reset();  // unplugged before it comes again
        keyboard = std::make_unique<MidiSender>(server.openClient("probe-keyboard"), true);
        const std::string port = keyboard->portName();
        EXPECT_TRUE(waitUntil(
            [&] { return connectionsOf(observer, "lumivox:midi_in") == std::vector{port}; }, 1s))
            << "plugged in " << plugged << " times: " << lumivox.out();
        size_t said = 0;
        for (const std::string& line : linesOf(lumivox.out())) {
            said += line == "lumivox: MIDI from " + port ? 1 : 0;
        }
        EXPECT_EQ(said, static_cast<size_t>(plugged)) << lumivox.out();
    }

    recordFrom(observer, recorder, "lumivox");
    const uint32_t noteFrame = keyboard->now() + 2400 + 45;
    const std::vector<TimedMidi> notes{{noteFrame, {kNoteOn, 57, 100}},
                                       {noteFrame + 4000, {kNoteOff, 57, 0}}};
    keyboard->send(notes);
    ASSERT_TRUE(waitUntil([&] { return keyboard->delivered() == notes.size(); }, 2s));
    std::this_thread::sleep_for(50ms);
    recorder.stop();
    lumivox.signal(SIGTERM);
    EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
    ASSERT_FALSE(keyboard->missedAny());

    const std::vector<float>& left = recorder.leftSamples();
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](float s) { return s != 0.0F; }))
        << "the keyboard's note did not sound";
    expectSameBits(renderThroughModule(resolved(firstStartSettings()), kRate, *firstFrame, 256,
                                       recorder.periods(), notes),
                   recorder);
}

// A MIDI port that appears later is left alone when it is not hardware (a
// sequencer's output: the user connects it), with --no-connect, and when the
// sources were chosen with --midi-from.
TEST(StandaloneUnderJack, LeavesLaterMidiSourcesAloneWhereItShould) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    const MidiSender chosen(server.openClient("probe-chosen"));
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool physical;
        std::vector<std::string> expected;  // midi_in's connections afterwards
    };
    const Case cases[] = {
        {"not hardware", {}, false, {}},
        {"--no-connect", {"--no-connect"}, true, {}},
        {"--midi-from", {"--midi-from", chosen.portName()}, true, {chosen.portName()}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--no-gui", "--fresh"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        LumivoxProcess lumivox(arguments, environmentFor(server, folder), folder);
        ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << c.what << ": " << lumivox.err();
        const MidiSender later(server.openClient("probe-later"), c.physical);
        // Several times what a keyboard takes to be connected (20 to 50 ms here).
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(connectionsOf(later.jackClient(), "lumivox:midi_in"), c.expected) << c.what;
        EXPECT_EQ(lumivox.out().find(later.portName()), std::string::npos) << lumivox.out();
        lumivox.signal(SIGTERM);
        EXPECT_EQ(lumivox.waitForExit(2s), 0) << c.what << ": " << lumivox.err();
    }
}

// The state survives the end by each of the signals and comes back at the
// next start; --fresh starts over; the folder is made private to the user.
TEST(StandaloneUnderJack, SavesTheStateOnEachEndingSignalAndRestoresItNextStart) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    const std::string statePath = folder.file("config/lumivox/last.state");
    struct Take {
        std::vector<std::string> arguments;
        int signal;
        float thirdVoiceSecondHarmonic;  // what the saved state must hold afterwards
    };
    const Take takes[] = {
        {{"--fresh", "--voice", "Third", "--set", "2Harm=77", "--chord", "DUR7"}, SIGTERM, 77.0F},
        {{}, SIGHUP, 77.0F},  // restored, not first-start
        {{"--set", "Peaking=on"}, SIGINT, 77.0F},
        {{"--fresh"}, SIGTERM, 45.0F},  // the first-start registration again
    };
    for (const Take& take : takes) {
        std::vector<std::string> arguments{"--no-gui", "--no-connect"};
        arguments.insert(arguments.end(), take.arguments.begin(), take.arguments.end());
        LumivoxProcess lumivox(arguments, environmentFor(server, folder), folder);
        ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << lumivox.err();
        lumivox.signal(take.signal);
        ASSERT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
        EXPECT_TRUE(linesBesidesRealtimeWarning(lumivox.err()).empty()) << lumivox.err();

        const std::optional<InstrumentState> state = decodedStateFile(statePath);
        ASSERT_TRUE(state) << "no state after signal " << take.signal;
        EXPECT_EQ(state->levels[2][1], take.thirdVoiceSecondHarmonic) << "signal " << take.signal;
        EXPECT_EQ(state->levels[0][1], 45.0F);
        EXPECT_EQ(state->plain[kParamMidi], 1.0F);
    }
    const std::optional<InstrumentState> last = decodedStateFile(statePath);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->plain[kParamPeaking], 0.0F) << "--fresh kept a setting of the run before";
    struct stat folderInfo {};
    ASSERT_EQ(stat(folder.file("config/lumivox").c_str(), &folderInfo), 0);
    EXPECT_EQ(folderInfo.st_mode & 0777, 0700U);
    // Written through a temporary file that is gone again.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder.file("config/lumivox"))) {
        ++entries;
    }
    EXPECT_EQ(entries, 1U);
}

// A state file that cannot be restored is named with its problem, left as it
// is, and the program plays from the first-start settings all the same.
TEST(StandaloneUnderJack, ReportsAndKeepsAStateFileItCannotRestore) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    Instrument instrument;
    const std::span<const uint8_t> valid = instrument.saveState();
    std::string newerMajor(valid.begin(), valid.end());
    newerMajor[4] = 2;  // the major version follows the magic, little-endian
    newerMajor[5] = 0;
    struct Case {
        const char* what;
        std::optional<std::string> contents;  // none: a folder stands at the path
        const char* problem;
        const char* notSaved;
    };
    const char* unread = "could not be read at start and is kept as it is";
    const Case cases[] = {
        {"text", "not a state at all\n", "not a Lumivox state", unread},
        {"truncated", std::string(valid.begin(), valid.begin() + 20), "not a Lumivox state",
         unread},
        {"newer major version", newerMajor, "newer version", unread},
        {"empty", "", "empty", unread},
        {"folder", std::nullopt, "it is a folder, not a file", "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(c.contents ? "broken.state" : "folder.state");
        if (c.contents) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << *c.contents;
        } else {
            std::filesystem::create_directory(path);
        }
        LumivoxProcess lumivox({"--no-gui", "--no-connect", "--state", path},
                               environmentFor(server, folder), folder);
        ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << c.what << ": " << lumivox.err();
        lumivox.signal(SIGTERM);
        EXPECT_EQ(lumivox.waitForExit(2s), 0) << c.what;
        const std::vector<std::string> lines = linesBesidesRealtimeWarning(lumivox.err());
        ASSERT_EQ(lines.size(), 2U) << c.what << ": " << lumivox.err();
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find(path + " " + c.notSaved), std::string::npos) << lines[1];
        if (c.contents) {
            EXPECT_EQ(textOf(path), *c.contents) << c.what << ": the file was changed";
        } else {
            EXPECT_TRUE(std::filesystem::is_empty(path)) << "something was saved into the folder";
            for (const std::string& line : lines) {
                EXPECT_EQ(line.find("file is"), std::string::npos)
                    << "a folder called a file: " << line;
            }
        }
    }
}

// Without a server, with a chosen name that is taken, and on a server out of
// ports, the program ends at once with one line that names JACK and says
// what to do; the default name gives way and the program prints the one it got.
TEST(StandaloneUnderJack, ExplainsJackFailuresInOneLineAndEndsWithStatusOne) {
    ScratchFolder folder;
    {
        std::map<std::string, std::string> environment{
            {"JACK_DEFAULT_SERVER", "lvxtest-nobody-" + std::to_string(getpid())},
            {"JACK_NO_START_SERVER", "1"},
            {"XDG_CONFIG_HOME", folder.file("config")}};
        LumivoxProcess lumivox({"--no-gui"}, environment, folder, "noserver");
        EXPECT_EQ(lumivox.waitForExit(3s), 1);
        EXPECT_LT(lumivox.lifetime(), 2000ms);
        const std::vector<std::string> lines = linesOf(lumivox.err());
        ASSERT_EQ(lines.size(), 1U) << lumivox.err();
        EXPECT_NE(lines[0].find("JACK server"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("pw-jack"), std::string::npos) << lines[0];
        EXPECT_FALSE(std::filesystem::exists(folder.file("config/lumivox/last.state")));
    }
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    jack_client_t* squatter = server.openClient("lumivox");
    jack_client_t* other = server.openClient("organ");
    ASSERT_NE(squatter, nullptr);
    ASSERT_NE(other, nullptr);
    {
        LumivoxProcess lumivox({"--no-gui", "--jack-name", "organ"}, environmentFor(server, folder),
                               folder, "taken");
        EXPECT_EQ(lumivox.waitForExit(3s), 1);
        EXPECT_LT(lumivox.lifetime(), 2000ms);
        const std::vector<std::string> lines = linesOf(lumivox.err());
        ASSERT_EQ(lines.size(), 1U) << lumivox.err();
        EXPECT_NE(lines[0].find("JACK"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("--jack-name"), std::string::npos) << lines[0];
    }
    {
        LumivoxProcess lumivox({"--no-gui", "--no-connect"}, environmentFor(server, folder), folder,
                               "renamed");
        const std::optional<std::string> line = lumivox.waitForLine("JACK client", 3s);
        ASSERT_TRUE(line) << lumivox.err();
        EXPECT_NE(line->find("'lumivox-01'"), std::string::npos) << *line;
        EXPECT_NE(jack_port_by_name(squatter, "lumivox-01:out_left"), nullptr);
        lumivox.signal(SIGTERM);
        EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
    }
    jack_client_close(other);
    jack_client_close(squatter);
    server.stop();

    // A server whose few ports its own system ports already take.
    JackTestServer crowded(JackTestServer::Setup{.portMax = 5});
    ASSERT_TRUE(crowded.isReady());
    LumivoxProcess lumivox({"--no-gui"}, environmentFor(crowded, folder), folder, "crowded");
    EXPECT_EQ(lumivox.waitForExit(3s), 1);
    EXPECT_LT(lumivox.lifetime(), 2000ms);
    const std::vector<std::string> lines = linesOf(lumivox.err());
    ASSERT_EQ(lines.size(), 1U) << lumivox.err();
    EXPECT_NE(lines[0].find("JACK server would not register the port"), std::string::npos)
        << lines[0];
}

// A bad command line ends the program with status 2 and one line naming what
// is wrong, before it looks for a server or touches the state.
TEST(StandaloneCommandLine, EndsWithStatusTwoAndOneLineBeforeJack) {
    ScratchFolder folder;
    const std::map<std::string, std::string> environment{
        {"JACK_DEFAULT_SERVER", "lvxtest-nobody-" + std::to_string(getpid())},
        {"JACK_NO_START_SERVER", "1"},
        {"XDG_CONFIG_HOME", folder.file("config")}};
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--channel", "17"}, "lumivox: --channel takes a MIDI channel from 1 to 16, not '17'"},
        {{"--no-gui", "--channel"}, "lumivox: --channel needs a value"},
        {{"--loud"}, "lumivox: unknown option '--loud' (see --help)"},
        // Resolved after parsing, and still before JACK.
        {{"--set", "Volume=loud"}, "lumivox: Volume needs a level such as -6dB, not 'loud'"},
    };
    for (const auto& [arguments, message] : cases) {
        LumivoxProcess lumivox(arguments, environment, folder, "usage");
        EXPECT_EQ(lumivox.waitForExit(3s), 2) << arguments[0];
        const std::vector<std::string> lines = linesOf(lumivox.err());
        ASSERT_EQ(lines.size(), 1U) << lumivox.err();
        EXPECT_NE(lines[0].find(message), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("JACK"), std::string::npos) << lines[0];
        EXPECT_TRUE(lumivox.out().empty()) << lumivox.out();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("config")));
}

// The server going away ends the program with status 1 after it saved the state.
TEST(StandaloneUnderJack, SavesAndEndsWithStatusOneWhenTheServerGoesAway) {
    auto server = std::make_unique<JackTestServer>();
    ASSERT_TRUE(server->isReady());
    ScratchFolder folder;
    LumivoxProcess lumivox({"--no-gui", "--no-connect", "--fresh", "--set", "4Harm=33"},
                           environmentFor(*server, folder), folder);
    ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << lumivox.err();
    server->stop();
    EXPECT_EQ(lumivox.waitForExit(3s), 1);
    const std::vector<std::string> lines = linesBesidesRealtimeWarning(lumivox.err());
    ASSERT_EQ(lines.size(), 1U) << lumivox.err();
    EXPECT_NE(lines[0].find("JACK server went away"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("state saved"), std::string::npos) << lines[0];
    const std::optional<InstrumentState> state =
        decodedStateFile(folder.file("config/lumivox/last.state"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->levels[0][3], 33.0F);
}

// A server without realtime scheduling gets one warning, and the program plays on.
TEST(StandaloneUnderJack, WarnsOnceWithoutRealtimePriorityAndKeepsRunning) {
    JackTestServer server(JackTestServer::Setup{.realtime = false});
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    LumivoxProcess lumivox({"--no-gui", "--fresh"}, environmentFor(server, folder), folder);
    ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << lumivox.err();
    std::this_thread::sleep_for(200ms);
    const std::vector<std::string> lines = linesOf(lumivox.err());
    ASSERT_EQ(lines.size(), 1U) << lumivox.err();
    EXPECT_NE(lines[0].find("realtime"), std::string::npos) << lines[0];
    lumivox.signal(SIGTERM);
    EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
}

// Without a display the program says so and plays without a window; with
// --no-gui it never tries one.
TEST(StandaloneUnderJack, PlaysWithoutAWindowWhereThereIsNoDisplay) {
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    // A keyboard that --no-connect leaves alone.
    const MidiSender keyboard(server.openClient("probe-keyboard"), true);
    struct Case {
        const char* display;  // empty: unset
        bool noGui;
        const char* says;  // null: nothing about a window
    };
    const Case cases[] = {
        {"", false, "no display (DISPLAY is not set): running without a window"},
        {":lumivox-test-nowhere", false, "cannot open a window on display :lumivox-test-nowhere"},
        {":lumivox-test-nowhere", true, nullptr},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> environment = environmentFor(server, folder);
        environment["DISPLAY"] = c.display;
        std::vector<std::string> arguments{"--fresh", "--no-connect"};
        if (c.noGui) {
            arguments.emplace_back("--no-gui");
        }
        LumivoxProcess lumivox(arguments, environment, folder);
        ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << lumivox.err();
        for (const char* port : {"lumivox:midi_in", "lumivox:out_left", "lumivox:out_right"}) {
            EXPECT_TRUE(connectionsOf(keyboard.jackClient(), port).empty()) << port;
        }
        lumivox.signal(SIGTERM);
        EXPECT_EQ(lumivox.waitForExit(2s), 0) << c.display;
        const std::string out = lumivox.out();
        if (c.says != nullptr) {
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("window"), std::string::npos) << out;
        }
    }
}
