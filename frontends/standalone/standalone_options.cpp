// Parsing and help of the standalone program's command line; main thread.
#include "standalone_options.h"

StandaloneOptions parseStandaloneOptions(const std::vector<std::string>& arguments) {
    StandaloneOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw StandaloneUsageError(option + " needs a value");
            }
            return arguments[++i];
        };
        try {
            if (option == "-h" || option == "--help") {
                options.showHelp = true;
            } else if (option == "--version") {
                options.showVersion = true;
            } else if (option == "--jack-name") {
                options.jackName = value();
                options.jackNameGiven = true;
            } else if (option == "--no-connect") {
                options.autoConnect = false;
            } else if (option == "--midi-from") {
                options.midiSources.push_back(value());
            } else if (option == "--no-gui") {
                options.showWindow = false;
            } else if (option == "--state") {
                options.statePath = value();
                if (options.statePath.empty()) {
                    throw StandaloneUsageError("--state needs a file name");
                }
            } else if (option == "--fresh") {
                options.fresh = true;
            } else if (option == "--midi-mode") {
                options.midiMode = true;
            } else if (option == "--set" || option == "--chord" || option == "--voice") {
                options.settings.push_back(*settingFromOption(option, value()));
            } else if (option == "--cc") {
                options.controllers.push_back(parseControllerMapping(value()));
            } else if (option == "-v" || option == "--verbose") {
                options.verbose = true;
            } else {
                throw StandaloneUsageError("unknown option '" + option + "' (see --help)");
            }
        } catch (const SettingError& e) {
            throw StandaloneUsageError(e.what());
        }
    }
    return options;
}

std::string standaloneHelpText() {
    return R"(Usage: lumivox [options]

Plays Lumivox live: a JACK client with two audio outputs (out_left,
out_right) and a MIDI input (midi_in), and the instrument's window. It needs
a running JACK server (jackd, or PipeWire's through pw-jack lumivox) and
never starts one itself.

JACK:
  --jack-name NAME     client name (default lumivox; the server may then pick
                         lumivox-01 and so on; a name given here is kept
                         exactly or refused)
  --no-connect         connect nothing (default: the outputs to the physical
                         playback ports, and without --midi-from every
                         physical MIDI source, such as a USB keyboard)
  --midi-from PORT     connect this MIDI source at start instead, such as
                         system:midi_capture_1 (repeatable)

Window:
  --no-gui             run without a window (no display is opened); without
                         a display the program runs so anyway

State:
  --state FILE         keep the state in FILE (default
                         $XDG_CONFIG_HOME/lumivox/last.state, ~/.config when
                         unset); saved when the program ends cleanly (window
                         closed, Ctrl-C, SIGTERM, SIGHUP) and restored at start
  --fresh              start from the first-start settings, not the saved state

  The first start (and --fresh) plays in MIDI mode with a sounding
  registration: 1Harm=100 2Harm=45 3Harm=25 4Harm=12 5Harm=6, Volume -12 dB,
  Smooth 5 ms.

Settings, applied in the order given, after the state:
  --set NAME=VALUE     a parameter by name, in its own unit:
                         Note=261.6 (or 261.6Hz), 1Harm=100 (or 100%),
                         Volume=-6dB (or a linear level 0.001 to 1),
                         Bypass=on, Peaking=off, MIDI=on,
                         Akordy=DUR7, Vyber=Third
  --chord NAME         DUR, MOL, TON, DUR7 or DUR12
  --voice NAME         which voice later levels reach: "All the same",
                         First, Second, Third, Fourth or Fifth
  --midi-mode          switch the MIDI parameter on first, so that notes play
                         as voices instead of retuning Note
  --cc NUMBER=NAME     MIDI controller NUMBER (0 to 119) moves parameter NAME
                         over its whole range (repeatable), e.g. --cc 7=Volume

Other:
  -v, --verbose        report the server's rate and period, their changes, and
                         the frame at which processing started
  --help, --version

Examples:
  lumivox
  pw-jack lumivox --midi-from "a2j:USB Keyboard [20] (capture): USB Keyboard MIDI 1"
  lumivox --chord DUR7 --set MIDI=off --set Note=261.6 --cc 1=3Harm
  lumivox --no-gui --jack-name organ --state ~/organ.state
)";
}
