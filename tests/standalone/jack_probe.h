// The test's own JACK clients on the frame clock of the server: a sender that
// puts MIDI events at exact frames, and a recorder that keeps both channels
// of what reaches it with the frame and length of every period. Two clients
// and not one, so that the graph runs sender, program, recorder in order
// within each period. Their process callbacks only copy into storage made
// beforehand; the test's main thread reads after publication counts.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct TimedMidi {
    uint32_t frame;  // the server's frame time
    std::array<uint8_t, 3> bytes;
};

class MidiSender {
public:
    // client: opened by the test, owned from now on; activated here.
    // physical: the port says it is hardware, as a2jmidid's ports do.
    explicit MidiSender(jack_client_t* client, bool physical = false);
    ~MidiSender();
    MidiSender(const MidiSender&) = delete;
    MidiSender& operator=(const MidiSender&) = delete;

    [[nodiscard]] std::string portName() const { return jack_port_name(port); }
    [[nodiscard]] jack_client_t* jackClient() const { return client; }
    [[nodiscard]] uint32_t now() const { return jack_frame_time(client); }
    // Adds events, frames rising, all in the future. Main thread.
    void send(const std::vector<TimedMidi>& events);
    // How many events were written so far, and whether one came too late.
    [[nodiscard]] uint32_t delivered() const { return written.load(std::memory_order_acquire); }
    [[nodiscard]] bool missedAny() const { return missed.load(std::memory_order_acquire); }

private:
    static int onProcess(jack_nframes_t frames, void* self);

    static constexpr size_t kCapacity = 64;
    jack_client_t* client;
    jack_port_t* port = nullptr;
    std::array<TimedMidi, kCapacity> queue{};
    std::atomic<uint32_t> queued{0};
    std::atomic<uint32_t> written{0};
    std::atomic<bool> missed{false};
};

struct RecordedPeriod {
    uint32_t start;  // the server's frame time of the period's first frame
    uint32_t frames;
};

class Recorder {
public:
    // Keeps up to capacity frames once both inputs are connected, from the
    // settleCycles-th connected period on (connections take a period or two
    // to reach the graph's order).
    Recorder(jack_client_t* client, size_t capacity, int settleCycles = 3);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    [[nodiscard]] std::string leftPort() const { return jack_port_name(left); }
    [[nodiscard]] std::string rightPort() const { return jack_port_name(right); }
    [[nodiscard]] jack_client_t* jackClient() const { return client; }
    // Whether the server gave this client's audio thread realtime scheduling.
    [[nodiscard]] bool runsRealtime() const;

    // Frames kept so far.
    [[nodiscard]] size_t recordedFrames() const {
        return frameCount.load(std::memory_order_acquire);
    }
    // Whether recording stopped early: storage full or an input disconnected.
    [[nodiscard]] bool interrupted() const { return broken.load(std::memory_order_acquire); }
    // Periods the server reported as late for some client: where a
    // comparison fails, the first thing to know.
    [[nodiscard]] uint32_t xruns() const { return lateCycles.load(std::memory_order_relaxed); }
    // Stops the callbacks (deactivates) and hands what was kept over.
    void stop();
    [[nodiscard]] const std::vector<RecordedPeriod>& periods() const { return periodList; }
    [[nodiscard]] const std::vector<float>& leftSamples() const { return leftData; }
    [[nodiscard]] const std::vector<float>& rightSamples() const { return rightData; }

private:
    static int onProcess(jack_nframes_t frames, void* self);
    static int onXrun(void* self);

    jack_client_t* client;
    jack_port_t* left = nullptr;
    jack_port_t* right = nullptr;
    int settle;
    int connectedCycles = 0;  // process thread only
    std::vector<float> leftData;
    std::vector<float> rightData;
    std::vector<RecordedPeriod> periodList;
    std::atomic<size_t> frameCount{0};
    std::atomic<size_t> periodCount{0};
    std::atomic<bool> broken{false};
    std::atomic<uint32_t> lateCycles{0};
    bool stopped = false;
};
