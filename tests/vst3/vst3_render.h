// What the VST3 tests share: settings in the core's normalized values, as the
// VST 2.4 module takes them, turned into the VST3 values of the same
// setting; a whole render through the test host in blocks of a size, and the
// same render through the VST 2.4 module.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "param_ids.h"
#include "scheduler.h"
#include "vst3_host.h"

struct CoreSetting {
    int32_t index;
    float value;  // as the VST 2.4 module takes it: the entry position for a menu
};

struct TimedMidi {
    int64_t frame;
    std::array<uint8_t, 3> bytes;
};

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

inline constexpr double kRate = 48000.0;

inline double vst3Value(const CoreSetting& s) {
    if (s.index == kParamChords) {
        return s.value / 4.0;
    }
    if (s.index == kParamSelect) {
        return s.value / 5.0;
    }
    return s.value;
}

inline std::vector<Vst3Point> vst3Changes(const std::vector<CoreSetting>& settings) {
    std::vector<Vst3Point> points;
    for (const CoreSetting& s : settings) {
        points.push_back({static_cast<uint32_t>(s.index), 0, vst3Value(s)});
    }
    return points;
}

// Renders frames in blocks of block frames; the settings arrive with the
// first block, the MIDI at their frames (note-on and note-off as note
// events, controllers through their mapped parameters).
inline Stereo renderVst3(Vst3Host& host, const std::vector<CoreSetting>& settings, int64_t frames,
                         int32_t block, const std::vector<TimedMidi>& midi) {
    Stereo out;
    std::vector<float> left;
    std::vector<float> right;
    for (int64_t start = 0; start < frames; start += block) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(block, frames - start));
        std::vector<Vst3Point> changes =
            start == 0 ? vst3Changes(settings) : std::vector<Vst3Point>{};
        std::vector<Vst3Note> notes;
        for (const TimedMidi& m : midi) {
            if (m.frame < start || m.frame >= start + count) {
                continue;
            }
            const auto offset = static_cast<int32_t>(m.frame - start);
            const uint8_t kind = m.bytes[0] & 0xF0;
            const auto channel = static_cast<int16_t>(m.bytes[0] & 0x0F);
            if (kind == 0x90 || kind == 0x80) {
                notes.push_back({offset, kind == 0x90, static_cast<int16_t>(m.bytes[1]),
                                 static_cast<float>(m.bytes[2]) / 127.0F, channel});
            } else if (kind == 0xB0) {
                v3_param_id id = 0;
                v3_midi_mapping** map = host.midiMapping();
                if (v3_cpp_obj(map)->get_midi_controller_assignment(map, 0, channel, m.bytes[1],
                                                                    &id) == V3_OK) {
                    changes.push_back({id, offset, m.bytes[2] / 127.0});
                }
            }
        }
        host.process(count, left, right, changes, notes);
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    return out;
}

inline Stereo renderVst3(const std::vector<CoreSetting>& settings, int64_t frames, int32_t block,
                         const std::vector<TimedMidi>& midi) {
    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    host.start(kRate, block);
    return renderVst3(host, settings, frames, block, midi);
}

class CollectingSink : public BlockSink {
public:
    void consume(const float* left, const float* right, int32_t frames) override {
        rendered.left.insert(rendered.left.end(), left, left + frames);
        rendered.right.insert(rendered.right.end(), right, right + frames);
    }
    Stereo rendered;
};

inline Stereo renderVst2(const std::vector<CoreSetting>& settings, int64_t frames, int32_t block,
                         const std::vector<TimedMidi>& midi) {
    VstModule module(LUMIVOX_VST_MODULE_PATH);
    module.setSampleRate(kRate);
    module.setBlockSize(block);
    module.resume();
    for (const CoreSetting& s : settings) {
        module.setParameter(s.index, s.value);
    }
    RenderPlan plan;
    plan.totalFrames = frames;
    plan.blockSize = block;
    for (const TimedMidi& m : midi) {
        plan.events.push_back({m.frame, m.bytes});
    }
    CollectingSink sink;
    renderModule(module, plan, {&sink});
    module.suspend();
    return sink.rendered;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

inline size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) {
            return i;
        }
    }
    return std::min(a.size(), b.size());
}

inline double energy(const std::vector<float>& samples) {
    double sum = 0.0;
    for (const float x : samples) {
        sum += static_cast<double>(x) * x;
    }
    return sum;
}
