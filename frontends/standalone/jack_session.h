// The program's JACK client: two audio outputs and a MIDI input on a server
// that is already running (it never starts one), the server's rate and period
// followed while they change, connections to the playback ports and from MIDI
// sources (those that appear later included), and the server's going away.
// The main thread opens, connects and closes; JACK's process thread runs the
// period renderer; JACK's notification thread reports changes, which only
// land in atomics and in the hand-over of registered ports here: it never
// connects, since a call into the server from inside a notification stalls
// jackd2's notifications.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "period_renderer.h"
#include "port_registrations.h"

// One line for the user: what went wrong with JACK and what to do.
struct JackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JackSession {
public:
    // libjack's own messages (a failed connection attempt prints several)
    // go to standard error only when asked for; the program's one line
    // says what matters. Call before the first session.
    static void forwardLibraryMessages(bool forward);

    // Opens the client and registers its ports; exactName refuses a name the
    // server would change. Throws JackError.
    JackSession(const std::string& name, bool exactName, PeriodRenderer& renderer);
    // Deactivates and closes.
    ~JackSession();
    JackSession(const JackSession&) = delete;
    JackSession& operator=(const JackSession&) = delete;

    // Starts the process callback. Throws JackError.
    void activate();

    // The name the server gave.
    [[nodiscard]] std::string clientName() const;
    [[nodiscard]] uint32_t sampleRate() const { return rate.load(std::memory_order_relaxed); }
    [[nodiscard]] uint32_t periodFrames() const { return period.load(std::memory_order_relaxed); }
    // The server's frame time at which the first period was processed.
    [[nodiscard]] std::optional<uint32_t> firstProcessedFrame() const;
    // Whether JACK's process thread runs with a realtime scheduling policy.
    [[nodiscard]] bool processThreadIsRealtime() const;

    // The server shut down or threw the client out; the reason it gave.
    [[nodiscard]] bool serverGone() const { return gone.load(std::memory_order_acquire); }
    [[nodiscard]] std::string goneReason() const;

    struct Connections {
        std::vector<std::string> made;      // "ours -> theirs", for the user
        std::vector<std::string> warnings;  // each thing that failed
    };
    // Connects the outputs to the physical playback ports, as the server
    // flags them.
    Connections connectToPlayback();
    // Connects a MIDI source port to the input; answers a warning on failure.
    std::optional<std::string> connectMidiFrom(const std::string& source);
    // Connects every MIDI source the server flags as physical (keyboards:
    // jackd's raw MIDI backend, a2jmidid, PipeWire); answers their names.
    std::vector<std::string> connectPhysicalMidi();
    // Connects the physical MIDI sources registered since the last call (a
    // keyboard plugged in, a2jmidid started) and answers their names. A source
    // the user disconnected stays so, unless more ports came at once than the
    // hand-over holds: then every physical source is connected again. Cheap
    // when nothing came: call it from the main loop.
    std::vector<std::string> connectNewPhysicalMidi();

private:
    static int onProcess(jack_nframes_t frames, void* self);
    static int onBufferSize(jack_nframes_t frames, void* self);
    static int onSampleRate(jack_nframes_t frames, void* self);
    static void onShutdown(jack_status_t code, const char* text, void* self);
    static void onPortRegistration(jack_port_id_t port, int registered, void* self);

    [[nodiscard]] bool isPhysicalMidiSource(const jack_port_t* port) const;
    // Connects source to the input unless it is connected already; adds it
    // to connected when this call made the connection.
    void connectMidiSource(const char* source, std::vector<std::string>& connected);
    std::vector<std::string> connectEveryPhysicalMidiSource();

    void process(jack_nframes_t frames);

    jack_client_t* client = nullptr;
    jack_port_t* left = nullptr;
    jack_port_t* right = nullptr;
    jack_port_t* midiIn = nullptr;
    PeriodRenderer& renderer;
    bool active = false;

    std::atomic<uint32_t> rate{0};
    std::atomic<uint32_t> period{0};
    std::atomic<bool> started{false};
    std::atomic<uint32_t> firstFrame{0};
    std::atomic<bool> gone{false};
    std::array<char, 256> reason{};  // written once before gone is set
    PortRegistrations registrations;
};
