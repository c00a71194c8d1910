// Runs the built lumivox-render as a separate process, in a scratch
// directory of its own, and collects what it printed and how it ended.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivox-render-test.XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::string path;
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace tool_process_detail {

inline int spawnTool(const std::vector<std::string>& arguments, int outFd, int errFd) {
    std::vector<std::string> argvStrings{LUMIVOX_RENDER_PATH};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(argvStrings.size() + 1);
    for (std::string& a : argvStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

inline int waitFor(int pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tool_process_detail

// Standard output and error go to files, so neither is a terminal.
inline ToolRun runTool(const ScratchDirectory& scratch, const std::vector<std::string>& arguments) {
    // Beside the scratch directory, so that its listing shows only the tool's files.
    const std::string outPath = scratch.path + ".out";
    const std::string errPath = scratch.path + ".err";
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int pid = tool_process_detail::spawnTool(arguments, outFd, errFd);
    close(outFd);
    close(errFd);
    ToolRun run;
    run.exitCode = tool_process_detail::waitFor(pid);
    run.out = fileText(outPath);
    run.err = fileText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

// Standard error is a terminal (a pseudo-terminal the test reads).
inline ToolRun runToolOnTerminal(const ScratchDirectory& scratch, const std::vector<std::string>& arguments) {
    int master = -1;
    int slave = -1;
    ToolRun run;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        return run;
    }
    const std::string outPath = scratch.path + ".out";
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int pid = tool_process_detail::spawnTool(arguments, outFd, slave);
    close(outFd);
    close(slave);
    // Read until the child's end closes the terminal, so that it never blocks on a full one.
    char buffer[4096];
    for (ssize_t got = 0; (got = read(master, buffer, sizeof buffer)) > 0;) {
        run.err.append(buffer, static_cast<size_t>(got));
    }
    close(master);
    run.exitCode = tool_process_detail::waitFor(pid);
    run.out = fileText(outPath);
    std::filesystem::remove(outPath);
    return run;
}
