// Turns a setting as a user types it ("Volume=-6dB", "Akordy=DUR7", "3=0.25")
// into the parameter index and normalized value a host sends. Lumivox's names,
// ranges and menu texts come from its parameter table; any other module is
// addressed by index. The command-line options that make settings (--set,
// --chord, --voice) are read here too, so that every program that takes them
// reads them alike. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct SettingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One --set, --chord or --voice, kept in command-line order because the order
// matters to the plug-in (a voice selection decides where later levels go).
struct Setting {
    std::string name;   // parameter name or index as typed
    std::string value;  // value as typed
    // The option that made it, when it is one that names its parameter
    // itself (--chord, --voice), so that an error names what the user typed.
    std::string option{};
};

struct ParameterChange {
    int32_t index;
    float normalized;
};

// The setting that option (with the value that follows it) makes, or nothing
// when option is not one of --set, --chord and --voice. Throws SettingError
// for a --set that is not NAME=VALUE.
std::optional<Setting> settingFromOption(const std::string& option, const std::string& value);

// What --midi-mode asks for, by the parameter's name: the MIDI switch on.
Setting midiModeSetting();

// The index of the Lumivox parameter with that name (any case); throws
// SettingError naming the unknown name and the known ones.
int32_t lumivoxParameterIndex(const std::string& name);

// Throws SettingError naming the unknown name, menu text or the value outside the range.
ParameterChange resolveSetting(const Setting& setting, bool moduleIsLumivox, int32_t numParams);
