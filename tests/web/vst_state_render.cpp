// Restores a state file into the VST 2.4 module through effSetChunk, as a
// host restores a session, and renders MIDI events in blocks of 128 frames
// (each block's events at their offsets) to raw 32-bit floats, left channel
// then right. The page's test compares them with what the page renders from
// the same state.
//
// usage: vst_state_render STATE_FILE EVENTS_FILE RATE FRAMES OUT_FILE
//   EVENTS_FILE: one event a line, "frame status data1 data2" in decimal
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi_event_list.h"
#include "module_host.h"

namespace {

constexpr int32_t kBlock = 128;

struct Event {
    int64_t frame;
    std::array<uint8_t, 3> bytes;
};

std::vector<Event> readEvents(const std::string& path) {
    std::ifstream in(path);
    std::vector<Event> events;
    int64_t frame = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    while (in >> frame >> status >> data1 >> data2) {
        events.push_back({frame,
                          {static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                           static_cast<uint8_t>(data2)}});
    }
    return events;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: vst_state_render STATE_FILE EVENTS_FILE RATE FRAMES OUT_FILE\n", stderr);
        return 2;
    }
    std::ifstream stateFile(argv[1], std::ios::binary);
    std::vector<uint8_t> state((std::istreambuf_iterator<char>(stateFile)),
                               std::istreambuf_iterator<char>());
    const std::vector<Event> events = readEvents(argv[2]);
    const float rate = std::stof(argv[3]);
    const int64_t frames = std::stoll(argv[4]);

    ModuleHost host(lumivoxModulePath());
    if (host.effect() == nullptr) {
        std::fprintf(stderr, "cannot load the module: %s\n", host.error().c_str());
        return 1;
    }
    host.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    host.dispatch(effSetBlockSize, 0, kBlock);
    if (host.dispatch(effSetChunk, 0, static_cast<intptr_t>(state.size()), state.data()) != 1) {
        std::fputs("the module refused the state\n", stderr);
        return 1;
    }
    host.dispatch(effMainsChanged, 0, 1);

    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> allLeft;
    std::vector<float> allRight;
    auto next = events.begin();
    for (int64_t start = 0; start < frames; start += kBlock) {
        const auto length = static_cast<int32_t>(std::min<int64_t>(kBlock, frames - start));
        MidiEventList list;
        bool any = false;
        for (; next != events.end() && next->frame < start + length; ++next) {
            list.add(next->bytes, static_cast<int32_t>(next->frame - start));
            any = true;
        }
        if (any) {
            host.dispatch(effProcessEvents, 0, 0, list.events());
        }
        left.assign(static_cast<size_t>(length), 0.0F);
        right.assign(static_cast<size_t>(length), 0.0F);
        host.process(left, right, length);
        allLeft.insert(allLeft.end(), left.begin(), left.end());
        allRight.insert(allRight.end(), right.begin(), right.end());
    }
    std::FILE* out = std::fopen(argv[5], "wb");
    if (out == nullptr) {
        return 1;
    }
    std::fwrite(allLeft.data(), sizeof(float), allLeft.size(), out);
    std::fwrite(allRight.data(), sizeof(float), allRight.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
