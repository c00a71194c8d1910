// Scala files as users name them on a command line (--scl FILE, --kbm FILE):
// read whole, size-limited and checked by the instrument's reader, so that a
// program can refuse them before anything is loaded. Main thread.
#pragma once

#include <optional>
#include <string>

struct ScaleFiles {
    std::string scale;    // the .scl text
    std::string mapping;  // the .kbm text, empty for the standard mapping
};

// Throws SettingError naming the file and, for a refused text, its line.
ScaleFiles readScaleFiles(const std::string& sclPath, const std::optional<std::string>& kbmPath);
