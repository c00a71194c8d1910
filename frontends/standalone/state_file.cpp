// Reading and atomically writing the standalone's state file; main thread.
#include "state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Reads errno, so it has to run before any clean-up call that could overwrite the error being
// reported.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result is never empty and can
// be opened or created as a folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and any missing parents, each private to the user.
bool makeFolders(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    // Recursion climbs until a folder exists, then creates downwards: with only /h present,
    // /h/.config is made before /h/.config/lumivox. "/" and "." are their own parents, and the
    // comparison stops the climb there.
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) {
        return false;
    }
    // EEXIST counts as success because the folder may have come into being since the stat above,
    // made by another process or under a path that differs only by a trailing slash.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// write may accept only part of the data, so the loop goes on from the bytes already taken. Empty
// input succeeds without a call.
bool writeAll(int descriptor, std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            return false;
        }
        written += static_cast<size_t>(step);
    }
    return true;
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored as if unset. Without a usable HOME either, the answer is
// an empty path.
std::string defaultStatePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == 0) {
            return {};
        }
        base = std::string(home) + "/.config";
    }
    return base + "/lumivox/last.state";
}

StateRead readStateFile(const std::string& path, size_t limit) {
    StateRead result;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A file that does not exist is no failure: the result goes back as constructed, without a
        // problem text.
        if (errno == ENOENT) {
            return result;
        }
        result.outcome = StateRead::Outcome::Failed;
        result.problem = std::strerror(errno);
        return result;
    }
    // Failure is assumed from here on, and only a complete read changes it, so the branches below
    // need only supply the reason.
    result.outcome = StateRead::Outcome::Failed;
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        result.problem = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.problem = "it is a folder, not a file";
        result.isFolder = true;
    } else if (!S_ISREG(info.st_mode)) {
        result.problem = "not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        result.problem = "too large to be a state (" + std::to_string(info.st_size) + " bytes)";
    } else {
        // The one byte beyond the limit reveals a file that grew after fstat: with a limit of 100,
        // a file of 100 bytes fills 100 and then reads 0, while a longer one fills 101 and is
        // refused.
        std::vector<uint8_t> bytes(limit + 1);
        size_t filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            const ssize_t step = read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step < 0) {
                result.problem = std::strerror(errno);
                failed = true;
                break;
            }
            if (step == 0) {
                break;
            }
            filled += static_cast<size_t>(step);
        }
        if (!failed && filled > limit) {
            result.problem = "too large to be a state";
        } else if (!failed) {
            bytes.resize(filled);
            result.bytes = std::move(bytes);
            result.outcome = StateRead::Outcome::Read;
        }
    }
    close(descriptor);
    return result;
}

// The bytes go to a temporary file that replaces the old one only when complete, so a failure
// before the rename leaves the previous state untouched. Answers nothing on success, otherwise the
// problem as text.
std::optional<std::string> writeStateFile(const std::string& path, std::span<const uint8_t> bytes) {
    struct stat info {};
    if (path.ends_with('/') || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        return path + " is a folder, not a file";
    }
    const std::string folder = folderOf(path);
    if (!makeFolders(folder)) {
        return systemError("cannot create the folder " + folder);
    }
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return systemError("cannot create a file in " + folder);
    }
    // Synced before the rename, or a crash could leave the new name pointing at data that never
    // reached the disk.
    const bool written = writeAll(descriptor, bytes) && fsync(descriptor) == 0;
    const int writeError = errno;
    if (close(descriptor) != 0 || !written) {
        // close may have changed errno, so an earlier write or sync error is put back; if writing
        // succeeded, the error is that of close itself.
        errno = written ? errno : writeError;
        const std::string problem = systemError("cannot write " + temporary);
        unlink(temporary.c_str());
        return problem;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string problem = systemError("cannot replace " + path);
        unlink(temporary.c_str());
        return problem;
    }
    // The rename itself lasts only once the folder's entry is on the disk.
    const int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported, since the new file is already in place.
    if (folderDescriptor >= 0) {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return std::nullopt;
}
