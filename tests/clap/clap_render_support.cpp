// The two renders of a scenario. Test thread.
#include "clap_render_support.h"

#include <algorithm>
#include <bit>

#include "midi_event_list.h"
#include "param_ids.h"
#include "vst_module.h"

std::string clapModulePath() { return LUMIVOX_CLAP_MODULE_PATH; }
std::string vstModulePath() { return LUMIVOX_VST_MODULE_PATH; }

namespace {

void addNote(ClapEventList& list, uint32_t time, const std::array<uint8_t, 3>& bytes,
             NoteDialect dialect) {
    const int kind = bytes[0] & 0xF0;
    const auto channel = static_cast<int16_t>(bytes[0] & 0x0F);
    const bool isNote = kind == 0x80 || (kind == 0x90 && bytes[2] != 0);
    if (dialect == NoteDialect::kMidi || !isNote) {
        list.midi(time, bytes[0], bytes[1], bytes[2]);
        return;
    }
    const double velocity = bytes[2] / 127.0;
    if (kind == 0x90) {
        list.noteOn(time, static_cast<int16_t>(bytes[1]), velocity, channel);
    } else {
        list.noteOff(time, static_cast<int16_t>(bytes[1]), velocity, channel);
    }
}

}  // namespace

StereoSamples renderClap(ClapInstance& instance, const Scenario& scenario, uint32_t block,
                         NoteDialect dialect) {
    ClapEventList list;
    for (const Setting& s : scenario.settings) {
        list.paramValue(0, static_cast<clap_id>(s.index), s.normalized);
    }
    instance.flush(list);
    StereoSamples out;
    if (!instance.activate(kSampleRate, block)) {
        return out;
    }
    std::vector<float> left;
    std::vector<float> right;
    auto next = scenario.changes.cbegin();
    for (int64_t position = 0; position < scenario.frames; position += block) {
        const auto frames =
            static_cast<uint32_t>(std::min<int64_t>(block, scenario.frames - position));
        list.clear();
        for (; next != scenario.changes.cend() && next->frame < position + frames; ++next) {
            const auto time = static_cast<uint32_t>(next->frame - position);
            if (next->isMidi) {
                addNote(list, time, next->bytes, dialect);
            } else {
                list.paramValue(time, static_cast<clap_id>(next->index), next->normalized);
            }
        }
        instance.process(frames, list, left, right);
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    instance.deactivate();
    return out;
}

StereoSamples renderVst(const Scenario& scenario, int32_t maxBlock, int* volumeReports,
                        float* firstVolume, float* lastVolume) {
    VstModule module(vstModulePath());
    const auto kMaxBlock = static_cast<size_t>(maxBlock);
    module.setSampleRate(kSampleRate);
    module.setBlockSize(maxBlock);
    for (const Setting& s : scenario.settings) {
        module.setParameter(s.index, s.normalized);
    }
    module.watchAutomation(kParamVolume);
    module.resume();
    std::vector<float> inLeft(kMaxBlock), inRight(kMaxBlock), left(kMaxBlock), right(kMaxBlock);
    float* inputs[2]{inLeft.data(), inRight.data()};
    float* outputs[2]{left.data(), right.data()};
    StereoSamples out;
    MidiEventList list;
    auto next = scenario.changes.cbegin();
    int64_t position = 0;
    while (position < scenario.frames) {
        list.clear();
        for (; next != scenario.changes.cend() && next->frame <= position; ++next) {
            if (next->isMidi) {
                list.add(next->bytes);
            } else {
                module.setParameter(next->index, next->normalized);
            }
        }
        if (list.size() > 0) {
            module.processEvents(list.events());
        }
        int64_t end = std::min<int64_t>(scenario.frames, position + maxBlock);
        if (next != scenario.changes.cend()) {
            end = std::min(end, next->frame);
        }
        const auto frames = static_cast<int32_t>(end - position);
        std::fill(left.begin(), left.end(), 0.0F);
        std::fill(right.begin(), right.end(), 0.0F);
        module.processReplacing(inputs, outputs, frames);
        out.left.insert(out.left.end(), left.begin(), left.begin() + frames);
        out.right.insert(out.right.end(), right.begin(), right.begin() + frames);
        position = end;
    }
    module.suspend();
    if (volumeReports != nullptr) {
        *volumeReports = module.automation().reports;
    }
    if (firstVolume != nullptr) {
        *firstVolume = module.automation().firstValue;
    }
    if (lastVolume != nullptr) {
        *lastVolume = module.automation().lastValue;
    }
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && firstDifference(a, b) == a.size();
}

size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) {
            return i;
        }
    }
    return common;
}

double energy(const std::vector<float>& samples) {
    double sum = 0.0;
    for (const float x : samples) {
        sum += static_cast<double>(x) * x;
    }
    return sum;
}
