// Brings a new instrument to where the program starts playing: the saved
// state or the first-start settings, then the command line's settings on
// top; and saves the state at the end. Main thread, before audio starts and
// after it stopped.
#pragma once

#include <optional>
#include <string>

#include "standalone_options.h"

class Instrument;

struct StartState {
    std::string statePath;  // empty: no place to keep a state
    // The file could not be read: it stays as it is, and nothing is saved over it.
    bool keepFileAsItIs = false;
    bool pathIsFolder = false;           // kept as it is too, and named as what it is
    std::optional<std::string> problem;  // one line for the user
};

// Throws SettingError for a setting that does not resolve.
StartState prepareInstrument(Instrument& instrument, const StandaloneOptions& options);

// Answers the problem, or nothing when the state was written. Not for a
// start whose file is kept as it is.
std::optional<std::string> saveInstrumentState(Instrument& instrument, const StartState& start);

// The first-start settings resolved and applied.
void applyFirstStart(Instrument& instrument);
