// The built lumivox run as a separate process against a test's JACK server,
// its output collected in files of a scratch folder, signalled and waited for
// with deadlines. Test main thread.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Starts the program at LUMIVOX_PATH with its output sent to files, then follows it by polling
// those files and its process state. The folder must outlive the process object's use, because
// out(), err() and waitForLine() read the files afresh on each call. Both waits rely on
// hasEnded(), which collects the child's status once and keeps it in exitStatus; the destructor
// looks there to tell whether a child is left to kill. The declaration below gives access to this
// process's own environment, which the child inherits with changes.
extern char** environ;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumivox-standalone-test.XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, so pattern then holds the real folder name.
        // An empty path marks failure.
        path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// A file that cannot be opened reads as empty text.
inline std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A newline ends a line and does not start another: "a\n" gives one line, "a\n\nb" gives "a", ""
// and "b". Text after the last newline counts as a line as well.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The lines of a program's standard error but its warning about realtime
// priority, which depends on what the machine allows (a container without
// the right to realtime scheduling gets it from every server).
inline std::vector<std::string> linesBesidesRealtimeWarning(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& line : linesOf(text)) {
        if (line.find("no realtime priority") == std::string::npos &&
            line.find("real-time scheduling") == std::string::npos &&
            line.find("AcquireSelfRealTime") == std::string::npos) {
            kept.push_back(line);
        }
    }
    return kept;
}

// Owns the child from its start until its status is collected. A pid of -1 means the start failed,
// which the waits treat as a program that has already ended.
class LumivoxProcess {
public:
    // environment: variables set (or, with an empty value, removed) for the program.
    LumivoxProcess(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const ScratchFolder& folder, const std::string& tag = "lumivox")
        : outPath(folder.file(tag + ".out")), errPath(folder.file(tag + ".err")) {
        std::vector<std::string> argvText{LUMIVOX_PATH};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        // These pointers lead into argvText, so that vector must be complete before they are taken
        // and stay unchanged until the spawn. envp depends on envText in the same way.
        std::vector<char*> argv;
        for (std::string& a : argvText) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);

        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            // Only the first equals sign splits, so "A=b=c" becomes the name A with the value
            // "b=c".
            const size_t equals = text.find('=');
            if (equals != std::string::npos) {
                variables[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        for (const auto& [key, value] : environment) {
            // An empty value removes an inherited variable, so this map cannot set a variable to
            // empty text.
            if (value.empty()) {
                variables.erase(key);
            } else {
                variables[key] = value;
            }
        }
        std::vector<std::string> envText;
        for (const auto& [key, value] : variables) {
            envText.push_back(key + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& e : envText) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // O_TRUNC clears earlier output, so two processes in one folder need different tags to
        // keep their files apart.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Taken before the spawn, so lifetime() includes the cost of starting the program.
        started = std::chrono::steady_clock::now();
        // posix_spawn returns an error number on failure and leaves pid unspecified, hence the
        // explicit -1. argv[0] is used as a path, without a search of PATH.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~LumivoxProcess() {
        // Only a child whose status is not yet collected is killed, since the system may give a
        // collected pid to another process. SIGKILL cannot be caught or ignored, so the blocking
        // waitpid does not hang on a program that refuses to stop; it also leaves no zombie.
        if (pid > 0 && !exitStatus) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    LumivoxProcess(const LumivoxProcess&) = delete;
    LumivoxProcess& operator=(const LumivoxProcess&) = delete;

    [[nodiscard]] std::string out() const { return textOf(outPath); }
    [[nodiscard]] std::string err() const { return textOf(errPath); }

    // The first line of standard output that holds text, within the deadline.
    std::optional<std::string> waitForLine(const std::string& text,
                                           std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            // The output is read before the deadline is checked, so even a deadline of 0 gets one
            // look.
            for (const std::string& line : linesOf(out())) {
                if (line.find(text) != std::string::npos) {
                    return line;
                }
            }
            if (std::chrono::steady_clock::now() > end || hasEnded()) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void signal(int number) const {
        if (pid > 0) {
            kill(pid, number);
        }
    }

    // The exit status (128 + signal for a signal's end), or nothing when it
    // still runs at the deadline.
    std::optional<int> waitForExit(std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        // Once the end has been seen, further calls return the same status at once. After a failed
        // start that status is -1.
        while (!hasEnded()) {
            if (std::chrono::steady_clock::now() > end) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return exitStatus;
    }

    // From the start to the moment the end was seen.
    [[nodiscard]] std::chrono::milliseconds lifetime() const {
        // ended is set only when hasEnded() collects a child, so this is meaningful only after a
        // wait has seen a started program end. Polling makes the result slightly longer than the
        // real run.
        return std::chrono::duration_cast<std::chrono::milliseconds>(ended - started);
    }

private:
    // Does not block. The system hands out a child's status only once, so it is stored and later
    // calls answer from the stored value.
    bool hasEnded() {
        if (exitStatus) {
            return true;
        }
        if (pid <= 0) {
            // No real end gives -1, so a failed start stays distinguishable.
            exitStatus = -1;
            return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = std::chrono::steady_clock::now();
            // A program that exits with 3 gives 3; one ended by SIGTERM, signal 15, gives 143.
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        return false;
    }

    std::string outPath;
    std::string errPath;
    pid_t pid = -1;
    std::optional<int> exitStatus;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point ended;
};
