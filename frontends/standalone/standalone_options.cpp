// Parsing and help of the standalone program's command line; main thread.
#include "standalone_options.h"

#include <charconv>

namespace {

// "1" to "16", digits only: "3x", " 3" and "+3" are refused, not read as 3.
uint8_t channelFrom(const std::string& text) {
    const bool digits = !text.empty() && text.size() <= 2 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const int number = digits ? std::stoi(text) : 0;
    if (number < 1 || number > 16) {
        throw StandaloneUsageError("--channel takes a MIDI channel from 1 to 16, not '" + text +
                                   "'");
    }
    return static_cast<uint8_t>(number - 1);
}

// "1" to "4", with a fraction if need be ("1.5"); nothing else.
double scaleFrom(const std::string& text) {
    double scale = 0.0;
    const char* end = text.data() + text.size();
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
    const auto read = std::from_chars(text.data(), end, scale, std::chars_format::fixed);
    if (!plain || read.ec != std::errc{} || read.ptr != end || !(scale >= 1.0 && scale <= 4.0)) {
        throw StandaloneUsageError("--scale takes a factor from 1 to 4, such as 1.5, not '" + text +
                                   "'");
    }
    return scale;
}

}  // namespace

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
            } else if (option == "--channel") {
                options.midiChannel = channelFrom(value());
            } else if (option == "--no-gui") {
                options.showWindow = false;
            } else if (option == "--scale") {
                options.windowScale = scaleFrom(value());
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
            } else if (option == "--scl") {
                options.sclPath = value();
            } else if (option == "--kbm") {
                options.kbmPath = value();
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
    if (options.kbmPath && !options.sclPath) {
        throw StandaloneUsageError(
            "--kbm needs --scl: a keyboard mapping maps the keys of a scale");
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
  --no-connect         connect nothing but the --midi-from sources (default:
                         the outputs to the physical playback ports, and
                         without --midi-from every physical MIDI source,
                         such as a USB keyboard)
  --midi-from PORT     connect this MIDI source at start instead, such as
                         system:midi_capture_1 (repeatable)

  Without --no-connect and --midi-from, a physical MIDI source that appears
  while the program runs (a keyboard plugged in, a2jmidid's ports) is
  connected too. Each connection made is printed.

MIDI:
  --channel N          play only MIDI channel N, 1 to 16 (default: every
                         channel)

Window:
  --no-gui             run without a window (no display is opened); without
                         a display the program runs so anyway
  --scale FACTOR       draw the window FACTOR times larger, 1 to 4 (such as
                         1.5; default: the desktop's scale, GDK_SCALE or
                         else Xft.dpi over 96); the window's edge may be
                         dragged too, its shape kept

State:
  --state FILE         keep the state in FILE (default
                         $XDG_CONFIG_HOME/lumivox/last.state, ~/.config when
                         unset); saved when the program ends cleanly (window
                         closed, Ctrl-C, SIGTERM, SIGHUP) and restored at start
  --fresh              start from the first-start settings, not the saved state

  The first start (and --fresh) plays in MIDI mode with a sounding
  registration: 1Harm=100 2Harm=45 3Harm=25 4Harm=12 5Harm=6, Volume -12 dB,
  Smooth 5 ms.

Scala scale, loaded after the state (and kept in it):
  --scl FILE           a scale (.scl) that --set Tuning=Scale plays: degree 0
                         on note 60 at 261.6256 Hz, unless --kbm maps it
  --kbm FILE           a keyboard mapping (.kbm) for that scale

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

Exit status:
  0  a clean end (window closed, Ctrl-C, SIGTERM, SIGHUP)
  1  JACK failed or went away, or the state could not be saved
  2  a bad command line

Examples:
  lumivox
      every physical MIDI source in, the outputs to the playback ports
  lumivox --channel 2 --cc 7=Volume
      only MIDI channel 2, whose controller 7 moves Volume
  pw-jack lumivox --midi-from "a2j:USB Keyboard [20] (capture): USB Keyboard MIDI 1"
      under PipeWire, from that keyboard only
  lumivox --chord DUR7 --set MIDI=off --set Note=261.6 --cc 1=3Harm
      a C7 chord that sounds at once; notes retune it, the modulation
      wheel moves the third harmonic
  lumivox --no-gui --jack-name organ --state ~/organ.state
      no window, the client name organ and a state file of its own
)";
}
