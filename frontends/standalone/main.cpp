// lumivox: the instrument as a program of its own, played live from JACK MIDI
// into JACK's outputs, with its editor in a top-level window. The main thread
// parses the command line, sets the instrument up, runs the window's idle
// calls and waits for the end (window closed, a signal, the server gone);
// JACK's threads run the audio. Exit status 0 after a clean end, 1 when JACK
// fails or goes away, 2 for a bad command line.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor.h"
#include "identity.h"
#include "instrument.h"
#include "instrument_setup.h"
#include "jack_session.h"
#include "period_renderer.h"
#include "standalone_options.h"

namespace {

constexpr int kJackFailure = 1;
constexpr int kUsageFailure = 2;
constexpr long kIdleNanoseconds = 20'000'000;  // the window's idle calls, 50 a second

void say(const std::string& line) {
    std::printf("lumivox: %s\n", line.c_str());
    std::fflush(stdout);
}
void complain(const std::string& line) { std::fprintf(stderr, "lumivox: %s\n", line.c_str()); }

// The signals that end the program cleanly, taken synchronously by the main
// thread: blocked here before any other thread exists, so that JACK's and
// Xlib's threads inherit the mask and never run a handler.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Waits up to one idle interval; answers the ending signal that came, or 0.
int waitForSignal(const sigset_t& set) {
    const timespec interval{0, kIdleNanoseconds};
    const int received = sigtimedwait(&set, nullptr, &interval);
    return received > 0 ? received : 0;
}

// What the verbose report has said so far, to tell changes.
struct Reported {
    uint32_t rate = 0;
    uint32_t period = 0;
    bool started = false;
};

void reportChanges(const JackSession& jack, Reported& reported) {
    if (!reported.started) {
        if (const std::optional<uint32_t> frame = jack.firstProcessedFrame()) {
            say("processing started at frame " + std::to_string(*frame));
            reported.started = true;
        }
    }
    if (jack.sampleRate() != reported.rate) {
        reported.rate = jack.sampleRate();
        say("sample rate " + std::to_string(reported.rate) + " Hz");
    }
    if (jack.periodFrames() != reported.period) {
        reported.period = jack.periodFrames();
        say("period " + std::to_string(reported.period) + " frames");
    }
}

std::unique_ptr<Editor> openWindow(Instrument& instrument, const StandaloneOptions& options) {
    if (!options.showWindow) {
        return nullptr;
    }
    auto editor = std::make_unique<Editor>(instrument);
    editor->setScale(options.windowScale.value_or(PlatformTopLevelWindow::desktopScale()));
    // The window is ours: the zoom keys resize it at once.
    editor->setScaleRequests([window = editor.get()](double scale) { window->setScale(scale); });
    if (editor->openTopLevel(identity::kEffectName)) {
        return editor;
    }
    const char* display = std::getenv("DISPLAY");
    say(display == nullptr || display[0] == 0
            ? "no display (DISPLAY is not set): running without a window"
            : std::string("cannot open a window on display ") + display +
                  ": running without a window");
    return nullptr;
}

// Saves the state where it may be saved and says how the run ended.
int finish(Instrument& instrument, const StartState& start, const std::optional<std::string>& gone,
           bool verbose) {
    std::optional<std::string> problem;
    if (start.keepFileAsItIs) {
        problem = "the state was not saved: " + start.statePath +
                  (start.pathIsFolder ? " is a folder, not a file"
                                      : " could not be read at start and is kept as it is") +
                  " (move it away, or use --state FILE)";
    } else {
        problem = saveInstrumentState(instrument, start);
    }
    if (gone) {
        complain(*gone + (problem ? std::string() : "; state saved to " + start.statePath) +
                 "; start the server and lumivox again");
    } else if (!problem && verbose) {
        say("state saved to " + start.statePath);
    }
    if (problem) {
        complain(*problem);
    }
    // A state kept on purpose is no failure of this run.
    return gone || (problem && !start.keepFileAsItIs) ? kJackFailure : 0;
}

int play(const StandaloneOptions& options) {
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    JackSession::forwardLibraryMessages(options.verbose);
    Instrument instrument;
    const StartState start = prepareInstrument(instrument, options);
    if (start.problem) {
        complain(*start.problem);
    }
    ControllerMap controllers;
    for (const ControllerMapping& mapping : options.controllers) {
        controllers.map(mapping.controller, mapping.parameter);
    }
    PeriodRenderer renderer(instrument, controllers, options.midiChannel);

    // The window outlives the audio: the instrument tells it of every change,
    // the audio thread's included.
    const std::unique_ptr<Editor> editor = openWindow(instrument, options);
    std::optional<std::string> gone;
    {
        JackSession jack(options.jackName, options.jackNameGiven, renderer);
        jack.activate();
        say("JACK client '" + jack.clientName() + "' at " + std::to_string(jack.sampleRate()) +
            " Hz, " + std::to_string(jack.periodFrames()) + " frames a period");
        if (!jack.processThreadIsRealtime()) {
            complain(
                "warning: JACK's audio thread has no realtime priority, so the sound may drop out "
                "under load (run the server with -R and allow realtime in the user's limits)");
        }
        if (options.autoConnect) {
            const JackSession::Connections playback = jack.connectToPlayback();
            for (const std::string& connection : playback.made) {
                say(connection);
            }
            for (const std::string& warning : playback.warnings) {
                complain("warning: " + warning);
            }
        }
        for (const std::string& source : options.midiSources) {
            if (const std::optional<std::string> warning = jack.connectMidiFrom(source)) {
                complain("warning: " + *warning);
            } else {
                say("MIDI from " + source);
            }
        }
        // Keyboards play as soon as they are there, at start or plugged in
        // later, unless the user chose the sources.
        const bool followKeyboards = options.autoConnect && options.midiSources.empty();
        if (followKeyboards) {
            for (const std::string& source : jack.connectPhysicalMidi()) {
                say("MIDI from " + source);
            }
        }
        Reported reported{jack.sampleRate(), jack.periodFrames(), false};
        for (;;) {
            if (editor != nullptr) {
                editor->idle();
                if (editor->closeRequested()) {
                    break;
                }
            }
            if (jack.serverGone()) {
                const std::string reason = jack.goneReason();
                gone = "the JACK server went away" +
                       (reason.empty() ? std::string() : " (" + reason + ")");
                break;
            }
            if (followKeyboards) {
                for (const std::string& source : jack.connectNewPhysicalMidi()) {
                    say("MIDI from " + source);
                }
            }
            if (options.verbose) {
                reportChanges(jack, reported);
            }
            if (waitForSignal(signals) != 0) {
                break;
            }
        }
    }
    if (editor != nullptr) {
        editor->close();
    }
    return finish(instrument, start, gone, options.verbose);
}

}  // namespace

int main(int argc, char** argv) {
    StandaloneOptions options;
    try {
        options = parseStandaloneOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.showHelp) {
            std::fputs(standaloneHelpText().c_str(), stdout);
            return 0;
        }
        if (options.showVersion) {
            std::printf("lumivox %s\n", LUMIVOX_VERSION);
            return 0;
        }
    } catch (const std::exception& e) {
        complain(e.what());
        return kUsageFailure;
    }
    try {
        return play(options);
    } catch (const JackError& e) {
        complain(e.what());
        return kJackFailure;
    } catch (const SettingError& e) {
        complain(e.what());
        return kUsageFailure;
    } catch (const std::exception& e) {
        complain(e.what());
        return kJackFailure;
    }
}
