// Where the standalone program keeps the instrument's state between runs,
// and how it reads and writes that file: whole, checked for size, written
// atomically so that a crash or a full disk never leaves half a state. Main
// thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// $XDG_CONFIG_HOME/lumivox/last.state, with ~/.config when the variable is
// unset, empty or not an absolute path (as the XDG rules say). Empty when
// not even HOME is known.
std::string defaultStatePath();

struct StateRead {
    enum class Outcome { Read, Missing, Failed };
    Outcome outcome = Outcome::Missing;
    std::vector<uint8_t> bytes;  // Read: the file's contents
    std::string problem;         // Failed: what went wrong, for a message
    bool isFolder = false;       // Failed: the path names a folder
};

// Reads the whole file; larger than limit bytes counts as a failure.
StateRead readStateFile(const std::string& path, size_t limit);

// Writes bytes to path through a temporary file in the same folder, synced
// before it replaces the old file, so that readers see the old state or the
// new one and never a mixture. Creates the folder (mode 0700) when missing.
// Answers the problem, or nothing on success; a path that names a folder is
// refused as one.
std::optional<std::string> writeStateFile(const std::string& path, std::span<const uint8_t> bytes);
