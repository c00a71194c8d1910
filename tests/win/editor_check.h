// Opens the effect's editor in a window of the host's own, as a Windows host
// does, clicks its controls through window messages and checks that the
// parameters follow. The host's one thread, which is its UI thread.
#pragma once

#include <string>
#include <vector>

#include "effect_calls.h"

struct EditorCheck {
    std::vector<std::string> failures;
    std::vector<std::string> notes;  // what was seen, for the log
};

// Keeps a screenshot of the open editor, after the clicks, at screenshotPath.
EditorCheck checkEditor(effect_calls::EntryPoint entry, const std::string& screenshotPath);
