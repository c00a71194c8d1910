/*
 * Runs a desktop chooser as a child process and gathers what it prints through a pipe. While pid
 * is positive a child has yet to be reaped and output is the pipe's read end; start() sets both,
 * and poll() clears them once the child has ended. The caller has to keep calling poll(), which
 * does not wait, until it yields a value.
 */
#include "file_chooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// The first of the names that PATH finds as an executable file.
std::string findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // An empty PATH entry stands for the current directory: ":/usr/bin" tries "./zenity"
        // first, then "/usr/bin/zenity".
        std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + std::string(name);
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    }
    return {};
}

// The result is an argument vector, not a shell line, so spaces and quotes in a title need no
// escaping. The program comes first with its path, as posix_spawn does not search PATH. An empty
// vector means neither program was found.
std::vector<std::string> chooserCommand(const std::string& title, const std::string& kind,
                                        const std::string& extension) {
    if (const std::string zenity = findProgram("zenity"); !zenity.empty()) {
        return {zenity, "--file-selection", "--title=" + title,
                "--file-filter=" + kind + " (*" + extension + ") | *" + extension};
    }
    if (const std::string kdialog = findProgram("kdialog"); !kdialog.empty()) {
        const char* home = std::getenv("HOME");
        return {kdialog,
                "--title",
                title,
                "--getopenfilename",
                home != nullptr ? home : "/",
                "*" + extension + "|" + kind};
    }
    return {};
}

}  // namespace

FileChooser::~FileChooser() {
    // The test matters: kill() with -1 would signal every process it may reach. Waiting afterwards
    // reaps the child, so no zombie is left.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (output >= 0) {
        close(output);
    }
}

bool FileChooser::available() {
    return !findProgram("zenity").empty() || !findProgram("kdialog").empty();
}

bool FileChooser::start(const std::string& title, const std::string& kind,
                        const std::string& extension) {
    if (running()) {
        return false;
    }
    const std::vector<std::string> command = chooserCommand(title, kind, extension);
    if (command.empty()) {
        return false;
    }
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of other programs the process starts; the copy that dup2
    // puts on the child's stdout does not inherit the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // These pointers lead into the strings of command, which must stay unchanged until the spawn
    // has returned.
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy. Closing ours before the result is checked covers the failed
    // spawn too.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    // Makes read() in poll() return at once when the pipe is empty. The write end is unaffected,
    // so the child's output still blocks normally.
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    pid = child;
    output = pipeEnds[0];
    answer.clear();
    answered = false;
    return true;
}

bool FileChooser::running() const { return pid > 0; }

std::optional<std::string> FileChooser::poll() {
    if (pid > 0) {
        char buffer[512];
        // Emptying the pipe while the child runs keeps it from filling up, which would block the
        // child in its write and keep it from ending.
        for (ssize_t got = 0; (got = read(output, buffer, sizeof buffer)) > 0;) {
            // A path is one line; a chooser that writes more is not believed.
            if (answer.size() < 8192) {
                answer.append(buffer, static_cast<size_t>(got));
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) {
            return std::nullopt;
        }
        // The child may have written between the first loop and its exit; now that it has ended,
        // the rest of its output is in the pipe.
        for (ssize_t got = 0; (got = read(output, buffer, sizeof buffer)) > 0;) {
            if (answer.size() < 8192) {
                answer.append(buffer, static_cast<size_t>(got));
            }
        }
        close(output);
        output = -1;
        pid = -1;
        // A cancelled chooser exits with another status, and one killed by a signal did not exit
        // normally; both give an empty answer.
        const bool chosen = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        answer = chosen ? answer.substr(0, answer.find('\n')) : std::string{};
        answered = true;
    }
    if (!answered) {
        return std::nullopt;
    }
    // An answer is handed out once; later calls return nothing until another chooser has ended.
    answered = false;
    return answer;
}
