// The JACK client's setup, callbacks and connections. onProcess runs on
// JACK's process thread and only renders; the other callbacks run on JACK's
// notification thread and only store atomics; everything else is the main
// thread's.
#include "jack_session.h"

#include <jack/midiport.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs the program as a JACK client with two audio outputs and one MIDI input. The constructor
// opens the client, sets the callbacks and registers the ports; activate then starts processing,
// and connections are made after that, since JACK connects only active clients. In each period
// process hands the port buffers to the renderer. The other callbacks leave rate, period, shutdown
// and new ports in shared atomics and a queue for other threads to read. Failed setup throws
// JackError, while failed connections are returned as text or left out of the result.
constexpr const char* kWhatToDo =
    "start a JACK server first (for example: jackd -d alsa), or run under PipeWire's JACK: "
    "pw-jack lumivox";

// An environment variable that is set but empty counts as unset.
std::string serverName() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && name[0] != 0 ? std::string("'") + name + "'" : "default";
}

// The status is a set of bits and several can be set together, so the order of the tests decides
// the message: an unreachable server comes first, because the other causes mean little without
// one.
std::string openFailure(const std::string& name, bool exactName, jack_status_t status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(status));
    if ((status & JackServerFailed) != 0) {
        return "no JACK server to connect to (server " + serverName() + "): " + kWhatToDo;
    }
    // jackd2 answers a taken exact name with a plain server error.
    if ((status & JackNameNotUnique) != 0 || (exactName && (status & JackServerError) != 0)) {
        return "the JACK server refused the client name '" + name +
               "' (another client has it?): pick another with --jack-name, or leave it out";
    }
    if ((status & JackVersionError) != 0) {
        return "the JACK server speaks another protocol version than this program's libjack: "
               "use the server of the same JACK installation, or pw-jack lumivox";
    }
    return "the JACK server refused the client '" + name + "' (status " + code + "): " + kWhatToDo;
}

void dropMessage(const char* /*text*/) {}

// Runs on whichever thread libjack reports from; one write per line.
void printMessage(const char* text) { std::fprintf(stderr, "lumivox: JACK: %s\n", text); }

// The period's MIDI as the renderer reads it, straight from JACK's buffer.
class JackMidiEvents : public MidiEventSource {
public:
    explicit JackMidiEvents(void* buffer) : buffer(buffer) {}

    // A null buffer counts as no events, so a caller that stays below count does not reach get
    // with it.
    [[nodiscard]] uint32_t count() const override {
        return buffer != nullptr ? jack_midi_get_event_count(buffer) : 0;
    }

    bool get(uint32_t index, MidiEventView& event) const override {
        jack_midi_event_t raw{};
        if (jack_midi_event_get(&raw, buffer, index) != 0) {
            return false;
        }
        // The view points into JACK's own buffer without a copy, so it is good only during the
        // current process call.
        event = {raw.time, raw.buffer, raw.size};
        return true;
    }

private:
    void* buffer;
};

}  // namespace

// These handlers belong to the library, not to one client, so calling this before a session is
// constructed also covers the messages from opening it.
void JackSession::forwardLibraryMessages(bool forward) {
    jack_set_error_function(forward ? printMessage : dropMessage);
    jack_set_info_function(forward ? printMessage : dropMessage);
}

JackSession::JackSession(const std::string& name, bool exactName, PeriodRenderer& renderer)
    : renderer(renderer) {
    // JACK's size includes the terminating zero, so a size of 64 allows names of 63 characters.
    if (name.empty() || name.size() > static_cast<size_t>(jack_client_name_size() - 1)) {
        throw JackError("a JACK client name has 1 to " +
                        std::to_string(jack_client_name_size() - 1) + " characters, not " +
                        std::to_string(name.size()));
    }
    // Without the exact-name option the server may make a taken name unique by changing it;
    // clientName then tells the name really given.
    int options = JackNoStartServer;
    if (exactName) {
        options |= JackUseExactName;
    }
    jack_status_t status{};
    client = jack_client_open(name.c_str(), static_cast<jack_options_t>(options), &status);
    if (client == nullptr) {
        throw JackError(openFailure(name, exactName, status));
    }
    // Stored before the callbacks exist and before activation, so the first period already finds a
    // valid rate.
    rate.store(jack_get_sample_rate(client), std::memory_order_relaxed);
    period.store(jack_get_buffer_size(client), std::memory_order_relaxed);
    // JACK wants callbacks set while the client is inactive, so this must stay ahead of activate.
    jack_set_process_callback(client, onProcess, this);
    jack_set_buffer_size_callback(client, onBufferSize, this);
    jack_set_sample_rate_callback(client, onSampleRate, this);
    jack_on_info_shutdown(client, onShutdown, this);
    jack_set_port_registration_callback(client, onPortRegistration, this);

    left = jack_port_register(client, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    right = jack_port_register(client, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    midiIn = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (left == nullptr || right == nullptr || midiIn == nullptr) {
        const char* which =
            left == nullptr ? "out_left" : (right == nullptr ? "out_right" : "midi_in");
        // A constructor that throws does not get its destructor run, so the client has to be
        // closed here.
        jack_client_close(client);
        client = nullptr;
        throw JackError(
            std::string("the JACK server would not register the port ") + which +
            " (out of ports?): restart it, with more ports if need be (jackd --port-max)");
    }
}

JackSession::~JackSession() {
    if (client == nullptr) {
        return;
    }
    // Deactivating needs a living server, so it is skipped after a shutdown. Closing still follows
    // in either case, to release the client's local resources.
    if (active && !serverGone()) {
        jack_deactivate(client);
    }
    jack_client_close(client);
}

void JackSession::activate() {
    if (jack_activate(client) != 0) {
        throw JackError(
            "the JACK server did not start this client's processing: restart the server, "
            "or run under pw-jack");
    }
    // Set only after success, so the destructor does not deactivate a client that was not started.
    active = true;
}

std::string JackSession::clientName() const { return jack_get_client_name(client); }

std::optional<uint32_t> JackSession::firstProcessedFrame() const {
    // The acquire pairs with the release in process: whoever sees started as true also sees the
    // frame stored before it, which is why the load below can be relaxed.
    if (!started.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    return firstFrame.load(std::memory_order_relaxed);
}

// Two questions are asked: whether the server runs in realtime mode, and whether this client's
// thread really got a realtime policy. A failed query counts as no.
bool JackSession::processThreadIsRealtime() const {
    if (jack_is_realtime(client) == 0) {
        return false;
    }
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(jack_client_thread_id(client), &policy, &parameters) != 0) {
        return false;
    }
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

std::string JackSession::goneReason() const {
    if (!serverGone()) {
        return {};
    }
    // The text is read only once gone has been seen, because onShutdown writes it before setting
    // that flag. The length is bounded by the array.
    return std::string(reason.data(), strnlen(reason.data(), reason.size()));
}

JackSession::Connections JackSession::connectToPlayback() {
    Connections result;
    // Playback ports are inputs from JACK's side, since they take in what clients send.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsPhysical | JackPortIsInput);
    if (ports == nullptr || ports[0] == nullptr) {
        result.warnings.emplace_back(
            "JACK reports no physical playback ports: connect out_left and "
            "out_right yourself");
        jack_free(static_cast<void*>(ports));
        return result;
    }
    // A single playback port takes both channels.
    const char* second = ports[1] != nullptr ? ports[1] : ports[0];
    // With ports A and B, left goes to A and right to B; with A alone, both go to A and JACK mixes
    // them.
    const std::pair<jack_port_t*, const char*> pairs[] = {{left, ports[0]}, {right, second}};
    for (const auto& [port, target] : pairs) {
        const int code = jack_connect(client, jack_port_name(port), target);
        // EEXIST means the two ports were connected already, which is what was wanted, so it is
        // listed as made.
        if (code == 0 || code == EEXIST) {
            result.made.push_back(std::string(jack_port_short_name(port)) + " -> " + target);
        } else {
            result.warnings.push_back(std::string("JACK did not connect ") + jack_port_name(port) +
                                      " to " + target);
        }
    }
    jack_free(static_cast<void*>(ports));
    return result;
}

std::optional<std::string> JackSession::connectMidiFrom(const std::string& source) {
    jack_port_t* port = jack_port_by_name(client, source.c_str());
    if (port == nullptr) {
        return "no JACK port named '" + source + "' (jack_lsp -t lists them)";
    }
    // The source must be an output and carry MIDI; the check gives the user a clearer reason than
    // a refused connection would.
    if ((jack_port_flags(port) & JackPortIsOutput) == 0 ||
        std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) != 0) {
        return "the JACK port '" + source + "' is not a MIDI output";
    }
    const int result = jack_connect(client, source.c_str(), jack_port_name(midiIn));
    if (result != 0 && result != EEXIST) {
        return "JACK did not connect " + source + " to " + jack_port_name(midiIn);
    }
    return std::nullopt;
}

bool JackSession::isPhysicalMidiSource(const jack_port_t* port) const {
    constexpr int kSource = JackPortIsPhysical | JackPortIsOutput;
    // Never a port of this client into itself.
    return (jack_port_flags(port) & kSource) == kSource &&
           std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) == 0 &&
           jack_port_is_mine(client, port) == 0;
}

// A source connected earlier is skipped and not listed, so the caller gets only the connections
// made by this call. A refused connection is left out without a message.
void JackSession::connectMidiSource(const char* source, std::vector<std::string>& connected) {
    if (jack_port_connected_to(midiIn, source) != 0) {
        return;
    }
    if (jack_connect(client, source, jack_port_name(midiIn)) == 0) {
        connected.emplace_back(source);
    }
}

std::vector<std::string> JackSession::connectEveryPhysicalMidiSource() {
    std::vector<std::string> connected;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        JackPortIsPhysical | JackPortIsOutput);
    // JACK returns null instead of an empty list when nothing matches, and otherwise ends the list
    // with a null entry.
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i) {
        // The name is looked up again because a port can vanish after the list was made.
        if (const jack_port_t* port = jack_port_by_name(client, ports[i]);
            port != nullptr && isPhysicalMidiSource(port)) {
            connectMidiSource(ports[i], connected);
        }
    }
    jack_free(static_cast<void*>(ports));
    return connected;
}

std::vector<std::string> JackSession::connectPhysicalMidi() {
    // The ports there now are all looked at here; those registered from now
    // on wait for connectNewPhysicalMidi, which skips any connected already.
    registrations.takeOverflow();
    // Emptied before the scan, not after: a port registered in between is then found by the scan
    // or still waits in the queue, whereas emptying afterwards could lose it.
    while (registrations.pop()) {
    }
    return connectEveryPhysicalMidiSource();
}

std::vector<std::string> JackSession::connectNewPhysicalMidi() {
    // After an overflow the queue no longer names every new port, so the ids still in it are
    // dropped and all physical sources are scanned instead. Ports already connected are passed
    // over.
    if (registrations.takeOverflow()) {
        while (registrations.pop()) {
        }
        return connectEveryPhysicalMidiSource();
    }
    std::vector<std::string> connected;
    while (const std::optional<jack_port_id_t> id = registrations.pop()) {
        // A port that went away again before this look reads as none, or as
        // not a source; connecting it would fail and say nothing.
        const jack_port_t* port = jack_port_by_id(client, *id);
        if (port != nullptr && isPhysicalMidiSource(port)) {
            connectMidiSource(jack_port_name(port), connected);
        }
    }
    return connected;
}

// Zero tells JACK to keep calling; any other value would end this client's processing.
int JackSession::onProcess(jack_nframes_t frames, void* self) {
    static_cast<JackSession*>(self)->process(frames);
    return 0;
}

void JackSession::process(jack_nframes_t frames) {
    // Only the first period gets in here. The frame is stored before the release of started, so
    // firstProcessedFrame cannot report a frame that is not yet there.
    if (!started.load(std::memory_order_relaxed)) {
        firstFrame.store(jack_last_frame_time(client), std::memory_order_relaxed);
        started.store(true, std::memory_order_release);
    }
    // The buffers are fetched anew in each period, because JACK does not promise the same address
    // in the next one.
    auto* outLeft = static_cast<float*>(jack_port_get_buffer(left, frames));
    auto* outRight = static_cast<float*>(jack_port_get_buffer(right, frames));
    const JackMidiEvents events(jack_port_get_buffer(midiIn, frames));
    // The rate goes along with each call, so a change stored by onSampleRate reaches the renderer
    // without another step.
    renderer.render(events, outLeft, outRight, frames,
                    static_cast<double>(rate.load(std::memory_order_relaxed)));
}

int JackSession::onBufferSize(jack_nframes_t frames, void* self) {
    // The renderer writes straight into JACK's buffers of each period: there
    // is nothing to resize.
    static_cast<JackSession*>(self)->period.store(frames, std::memory_order_relaxed);
    return 0;
}

int JackSession::onSampleRate(jack_nframes_t frames, void* self) {
    static_cast<JackSession*>(self)->rate.store(frames, std::memory_order_relaxed);
    return 0;
}

void JackSession::onPortRegistration(jack_port_id_t port, int registered, void* self) {
    // A port that goes away takes its connections with it: nothing to do.
    if (registered != 0) {
        // The id is only queued, because JACK does not allow requests to the server, such as
        // connecting, from a notification callback. The main thread does that in
        // connectNewPhysicalMidi.
        static_cast<JackSession*>(self)->registrations.push(port);
    }
}

void JackSession::onShutdown(jack_status_t /*code*/, const char* text, void* self) {
    auto* session = static_cast<JackSession*>(self);
    if (text != nullptr) {
        // Copies at most one byte less than the array holds, so a long text is cut short and the
        // last byte stays untouched.
        std::strncpy(session->reason.data(), text, session->reason.size() - 1);
    }
    // The flag goes last, with release, so that a thread which sees it also sees the whole reason.
    session->gone.store(true, std::memory_order_release);
}
