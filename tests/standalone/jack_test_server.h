// A private JACK server for one test: the dummy backend (no sound card, runs
// in real time), a name of this build's own so that other builds' tests never
// meet it, started and stopped by its process id. Test main thread.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
        int portMax = 0;  // 0: the server's default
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
            removeLeftovers();
        }
    }

    // A client of this server, or null.
    [[nodiscard]] jack_client_t* openClient(const std::string& clientName,
                                            bool exactName = true) const {
        int options = JackNoStartServer | JackServerName;
        if (exactName) {
            options |= JackUseExactName;
        }
        jack_status_t status{};
        return jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status,
                                serverName.c_str());
    }

private:
    // A client that outlives its server (the test of the server going away)
    // leaves its semaphore in /dev/shm; the name is this server's alone.
    void removeLeftovers() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            if (entry.path().filename().string().find("_" + serverName + "_") !=
                std::string::npos) {
                std::filesystem::remove(entry.path(), ignored);
            }
        }
    }

    // libjack's registry has room for eight servers and frees the entry of
    // one that died without unregistering only when a server of the same name
    // starts: so the name is the same in every run from one build folder (its
    // tests take turns), and a server never outlives the test that started it.
    static std::string nameForThisBuild() {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%08zx",
                      std::hash<std::string>{}(LUMIVOX_PATH)&0xFFFFFFFFU);
        return std::string("lvxtest-") + hash;
    }

    void start(const Setup& setup) {
        serverName = nameForThisBuild();
        std::vector<std::string> arguments{"jackd", "-n", serverName};
        if (!setup.realtime) {
            arguments.emplace_back("--no-realtime");
        }
        if (setup.portMax > 0) {
            arguments.emplace_back("--port-max");
            arguments.push_back(std::to_string(setup.portMax));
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
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // Ends cleanly (and unregisters) when the test process ends in any way.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(1);
            }
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execvp("jackd", argv.data());
            _exit(127);
        }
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
