// The command line of the standalone program: JACK name and connections,
// the MIDI channel, window, state file, and the settings and controller mappings applied on
// top of the state. Parsed once on the main thread before anything starts.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller_map.h"
#include "param_settings.h"

struct StandaloneUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StandaloneOptions {
    std::string jackName = "lumivox";
    bool jackNameGiven = false;  // a chosen name is kept exactly or refused
    bool autoConnect = true;     // and the physical MIDI sources, without midiSources
    std::vector<std::string> midiSources;
    std::optional<uint8_t> midiChannel;  // 0 to 15 as in the status byte; none: every channel
    bool showWindow = true;
    std::optional<double> windowScale;  // 1 to 4; none: the desktop's
    std::string statePath;              // empty: the default place
    bool fresh = false;
    bool midiMode = false;
    std::vector<Setting> settings;
    std::optional<std::string> sclPath;
    std::optional<std::string> kbmPath;
    std::vector<ControllerMapping> controllers;
    bool verbose = false;
    bool showHelp = false;
    bool showVersion = false;
};

// Throws StandaloneUsageError naming the first bad argument.
StandaloneOptions parseStandaloneOptions(const std::vector<std::string>& arguments);

std::string standaloneHelpText();
