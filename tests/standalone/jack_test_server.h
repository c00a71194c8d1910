// A private JACK server for one test: the dummy backend (no sound card, runs
// in real time), a name of its own so that tests running side by side never
// meet, started and stopped by its process id. Test main thread.
#pragma once

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

inline void silenceJackLibrary() {
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
}

class JackTestServer {
public:
    struct Setup {
        bool realtime = true;
        int period = 256;
        int rate = 48000;
    };

    JackTestServer() : JackTestServer(Setup{}) {}
    explicit JackTestServer(const Setup& setup) {
        silenceJackLibrary();
        // A server may still lose a race for libjack's shared registry with
        // one of another program: it ends at once, and a second one starts.
        for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
            start(setup);
            ready = pid > 0 && waitUntilReachable();
            if (!ready) {
                stop();
            }
        }
    }

    ~JackTestServer() { stop(); }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    [[nodiscard]] bool isReady() const { return ready; }
    [[nodiscard]] const std::string& name() const { return serverName; }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            pid = -1;
        }
    }

    // A client of this server, or null.
    [[nodiscard]] jack_client_t* openClient(const std::string& clientName, bool exactName = true) const {
        int options = JackNoStartServer | JackServerName;
        if (exactName) {
            options |= JackUseExactName;
        }
        jack_status_t status{};
        return jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status,
                                serverName.c_str());
    }

private:
    void start(const Setup& setup) {
        static std::atomic<int> counter{0};
        serverName = "lvxtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        std::vector<std::string> arguments{"jackd", "-n", serverName};
        if (!setup.realtime) {
            arguments.emplace_back("--no-realtime");
        }
        for (const char* a : {"-d", "dummy", "-r"}) {
            arguments.emplace_back(a);
        }
        arguments.push_back(std::to_string(setup.rate));
        arguments.emplace_back("-p");
        arguments.push_back(std::to_string(setup.period));
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "jackd", &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    bool waitUntilReachable() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (jack_client_t* probe = openClient("ready-probe")) {
                jack_client_close(probe);
                return true;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;  // the server ended
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string serverName;
    pid_t pid = -1;
    bool ready = false;
};
