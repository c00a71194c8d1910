// The sender's and recorder's process callbacks (JACK's process threads of
// the test's clients) and their setup (test main thread).
#include "jack_probe.h"

#include <jack/midiport.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

// Both classes pass work between the test's main thread and a JACK process thread through
// preallocated storage and atomic counts, without locks. For sending, the main thread fills queue
// and publishes queued, and the callback works up to that count and publishes written. Recording
// runs the other way: the callback copies samples and publishes counts, and stop() ends the
// callbacks before the main thread trims the vectors to what was kept. Ports and callbacks are set
// up before jack_activate, because the callbacks may run from then on.
MidiSender::MidiSender(jack_client_t* client, bool physical) : client(client) {
    const unsigned long flags =
        JackPortIsOutput | (physical ? JackPortIsPhysical | JackPortIsTerminal : 0);
    port = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, flags, 0);
    jack_set_process_callback(client, onProcess, this);
    jack_activate(client);
}

MidiSender::~MidiSender() {
    jack_deactivate(client);
    jack_client_close(client);
}

// Slots are not reused, so the 64 entries serve the sender's whole life and events beyond them are
// dropped.
void MidiSender::send(const std::vector<TimedMidi>& events) {
    uint32_t count = queued.load(std::memory_order_relaxed);
    for (const TimedMidi& event : events) {
        if (count < kCapacity) {
            queue[count++] = event;
        }
    }
    // Released after the slots are filled, so a callback that sees the new count also sees the
    // events.
    queued.store(count, std::memory_order_release);
}

int MidiSender::onProcess(jack_nframes_t frames, void* self) {
    auto* sender = static_cast<MidiSender*>(self);
    void* buffer = jack_port_get_buffer(sender->port, frames);
    jack_midi_clear_buffer(buffer);
    const uint32_t start = jack_last_frame_time(sender->client);
    const uint32_t count = sender->queued.load(std::memory_order_acquire);
    uint32_t next = sender->written.load(std::memory_order_relaxed);
    while (next < count) {
        const TimedMidi& event = sender->queue[next];
        // The unsigned difference read as signed survives a wrap of the frame clock. With
        // 256-frame periods, an event at 1300 gives 300 when start is 1000 and waits; in the next
        // period, at 1256, it is written at offset 44.
        const auto offset = static_cast<int32_t>(event.frame - start);
        if (offset >= static_cast<int32_t>(frames)) {
            break;
        }
        // A late event is skipped but still passed over, so written counts it too.
        if (offset < 0) {
            sender->missed.store(true, std::memory_order_release);
        } else {
            jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), event.bytes.data(),
                                  3);
        }
        ++next;
    }
    sender->written.store(next, std::memory_order_release);
    return 0;
}

// The period list allows for periods of 16 frames or longer: a capacity of 48000 gets 3001
// entries.
Recorder::Recorder(jack_client_t* client, size_t capacity, int settleCycles)
    : client(client),
      settle(settleCycles),
      leftData(capacity),
      rightData(capacity),
      periodList(capacity / 16 + 1) {
    left = jack_port_register(client, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    right = jack_port_register(client, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, onProcess, this);
    jack_set_xrun_callback(client, onXrun, this);
    jack_activate(client);
}

int Recorder::onXrun(void* self) {
    static_cast<Recorder*>(self)->lateCycles.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

Recorder::~Recorder() {
    stop();
    jack_client_close(client);
}

bool Recorder::runsRealtime() const {
    int policy = 0;
    sched_param parameters{};
    // A realtime server is not enough: the client's own thread must also have got a realtime
    // policy.
    return jack_is_realtime(client) != 0 &&
           pthread_getschedparam(jack_client_thread_id(client), &policy, &parameters) == 0 &&
           (policy == SCHED_FIFO || policy == SCHED_RR);
}

void Recorder::stop() {
    if (stopped) {
        return;
    }
    // Deactivating comes first, since the callback writes into the vectors resized below.
    jack_deactivate(client);
    stopped = true;
    periodList.resize(periodCount.load(std::memory_order_acquire));
    const size_t frames = frameCount.load(std::memory_order_acquire);
    leftData.resize(frames);
    rightData.resize(frames);
}

int Recorder::onProcess(jack_nframes_t frames, void* self) {
    auto* recorder = static_cast<Recorder*>(self);
    if (recorder->broken.load(std::memory_order_relaxed)) {
        return 0;
    }
    const bool connected =
        jack_port_connected(recorder->left) > 0 && jack_port_connected(recorder->right) > 0;
    if (!connected) {
        // A disconnection before settling is over is only waited out; after it, the recording ends
        // for good, so what is kept has no gap.
        if (recorder->connectedCycles > recorder->settle) {
            recorder->broken.store(true, std::memory_order_release);
        }
        return 0;
    }
    // With settle at 3, connected periods 1 to 3 are skipped and the fourth is the first kept.
    if (++recorder->connectedCycles <= recorder->settle) {
        return 0;
    }
    const size_t used = recorder->frameCount.load(std::memory_order_relaxed);
    const size_t periods = recorder->periodCount.load(std::memory_order_relaxed);
    // A period is kept whole or not at all.
    if (used + frames > recorder->leftData.size() || periods >= recorder->periodList.size()) {
        recorder->broken.store(true, std::memory_order_release);
        return 0;
    }
    const auto* inLeft = static_cast<const float*>(jack_port_get_buffer(recorder->left, frames));
    const auto* inRight = static_cast<const float*>(jack_port_get_buffer(recorder->right, frames));
    std::memcpy(recorder->leftData.data() + used, inLeft, sizeof(float) * frames);
    std::memcpy(recorder->rightData.data() + used, inRight, sizeof(float) * frames);
    recorder->periodList[periods] = {jack_last_frame_time(recorder->client), frames};
    recorder->periodCount.store(periods + 1, std::memory_order_release);
    // Stored last, so a reader that acquires this count also sees the period's samples and list
    // entry.
    recorder->frameCount.store(used + frames, std::memory_order_release);
    return 0;
}
