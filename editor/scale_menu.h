// The editor's Scala scale: a menu that opens the desktop's file chooser (or
// the system's open dialog), lists the .scl files of the scales folder (so
// that a scale can be chosen where no chooser is installed) and clears the
// scale; and a line that shows the loaded scale's description, or why a file
// was refused. A .kbm beside a chosen .scl, of the same name, is its mapping.
// UI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_chooser.h"
#include "instrument_controls.h"
#include "option_menu.h"
#include "param_display.h"

class CFrame;
class CControlListener;

class ScaleMenu {
public:
    // The menu's entries before the folder's files.
    enum Entry : int32_t { kTitle = 0, kOpenFile = 1, kNoScale = 2, kFirstFile = 3 };

    // Where scales are looked for: $LUMIVOX_SCALES, else the user's data
    // folder's lumivox/scales.
    static std::filesystem::path folder();

    void add(CFrame& window, CControlListener* listener, int32_t tag, InstrumentControls& controls);
    // The window is gone with its controls.
    void forget();
    // The user picked entry of the menu.
    void picked(int32_t entry, InstrumentControls& controls);
    // Takes a chooser's answer, and shows a scale that changed elsewhere.
    void idle(InstrumentControls& controls);
    // Loads a file and its mapping beside it, and shows the outcome.
    void load(const std::filesystem::path& scl, InstrumentControls& controls);

    COptionMenu* menu = nullptr;
    CTextLabel* line = nullptr;
    std::vector<std::filesystem::path> files;

private:
    void show(const std::string& text);
    void showLoaded(InstrumentControls& controls);

    FileChooser chooser;
    // The instrument's count of scale changes that the line shows (or that
    // a refusal shown since has left standing).
    uint32_t shownChanges = 0;
};
