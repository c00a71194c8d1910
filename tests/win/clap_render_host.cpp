// The CLAP render host: loads Lumivox.clap by path through our CLAP host,
// plays fixed scenarios (a chord retuned by notes, MIDI voices in both note
// dialects, parameter values inside blocks, the peak guard, a state saved and
// loaded into a second instance) and writes the samples (raw little-endian
// 32-bit floats), the parameter texts, the peak guard's reports and the state
// bytes, for a script to compare across builds. On Windows it also opens the
// editor (--editor). One thread.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "clap_host.h"
#include "param_ids.h"
#if defined(_WIN32)
#include "clap_editor_check.h"
#endif

namespace {

constexpr double kSampleRate = 44100.0;

struct Change {
    uint32_t frame;
    enum Kind { kNoteOn, kNoteOff, kMidi, kParam } kind;
    int32_t a;  // key, MIDI status or parameter
    int32_t b;  // velocity, MIDI data
    double value;
};

struct Scenario {
    const char* name;
    std::vector<std::pair<clap_id, double>> settings;
    std::vector<Change> changes;
    uint32_t block;
    uint32_t frames;
};

struct Results {
    std::vector<float> samples;
    std::string texts;
    std::vector<std::string> failures;
};

void appendText(std::string& texts, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendText(std::string& texts, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    texts += line;
}

void play(ClapInstance& instance, const Scenario& scenario, Results& out) {
    ClapEventList list;
    for (const auto& [id, value] : scenario.settings) {
        list.paramValue(0, id, value);
    }
    instance.flush(list);
    if (!instance.activate(kSampleRate, scenario.block)) {
        out.failures.push_back(std::string(scenario.name) + ": no activation");
        return;
    }
    std::vector<float> left;
    std::vector<float> right;
    double energy = 0.0;
    size_t next = 0;
    for (uint32_t position = 0; position < scenario.frames; position += scenario.block) {
        const uint32_t frames = std::min(scenario.block, scenario.frames - position);
        list.clear();
        for (; next < scenario.changes.size() && scenario.changes[next].frame < position + frames;
             ++next) {
            const Change& c = scenario.changes[next];
            const uint32_t time = c.frame - position;
            switch (c.kind) {
            case Change::kNoteOn:
                list.noteOn(time, static_cast<int16_t>(c.a), c.value);
                break;
            case Change::kNoteOff:
                list.noteOff(time, static_cast<int16_t>(c.a));
                break;
            case Change::kMidi:
                list.midi(time, static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.b),
                          static_cast<uint8_t>(c.value));
                break;
            case Change::kParam:
                list.paramValue(time, static_cast<clap_id>(c.a), c.value);
                break;
            }
        }
        instance.process(frames, list, left, right);
        out.samples.insert(out.samples.end(), left.begin(), left.end());
        out.samples.insert(out.samples.end(), right.begin(), right.end());
        for (const float x : left) {
            energy += static_cast<double>(x) * x;
        }
    }
    instance.deactivate();
    for (int32_t i = 0; i < kNumParams; ++i) {
        const double value = instance.paramValue(static_cast<clap_id>(i));
        out.samples.push_back(static_cast<float>(value));
        appendText(out.texts, "%s: param %d = %s\n", scenario.name, i,
                   instance.valueText(static_cast<clap_id>(i), value).c_str());
    }
    if (!(energy > 1.0)) {
        out.failures.push_back(std::string(scenario.name) + ": silent");
    }
}

Results renderAll(const ClapModule& module) {
    Results out;
    const std::vector<Scenario> scenarios{
        {"dur7 retuned by notes",
         {{kParamChords, 3.0}, {kParamHarm1, 0.3}, {kParamHarm2, 0.12}, {kParamVolume, 1.0}},
         {{1000, Change::kMidi, 0x90, 60, 100},
          {5000, Change::kNoteOn, 67, 0, 0.7},
          {5000, Change::kMidi, 0x80, 60, 0}},
         256,
         8192},
        {"midi voices",
         {{kParamMidi, 1.0}, {kParamHarm1, 0.8}, {kParamHarm4, 0.3}, {kParamVolume, 1.0}},
         {{300, Change::kNoteOn, 57, 0, 1.0},
          {301, Change::kMidi, 0x90, 61, 64},
          {2049, Change::kNoteOn, 64, 0, 0.1},
          {3000, Change::kNoteOff, 61, 0, 0.0}},
         100,
         6000},
        {"values inside blocks",
         {{kParamHarm1, 0.5}, {kParamVolume, 1.0}},
         {{777, Change::kParam, kParamNote, 0, 0.6},
          {3001, Change::kParam, kParamChords, 0, 2.0},
          {5000, Change::kParam, kParamSelect, 0, 2.0},
          {5000, Change::kParam, kParamHarm2, 0, 0.4}},
         512,
         8192},
        {"peak guard",
         {{kParamHeadroom, 0.0},
          {kParamChords, 4.0},
          {kParamHarm1, 1.0},
          {kParamHarm2, 1.0},
          {kParamHarm3, 1.0},
          {kParamVolume, 1.0}},
         {},
         256,
         16384},
    };
    ClapInstance saved(module);
    for (const Scenario& scenario : scenarios) {
        ClapInstance instance(module);
        if (instance.plugin() == nullptr) {
            out.failures.push_back(instance.error());
            return out;
        }
        play(instance, scenario, out);
        int volumeReports = 0;
        for (const ClapOutputEvent& e : instance.outputEvents) {
            if (e.type == CLAP_EVENT_PARAM_VALUE) {
                appendText(out.texts, "%s: reported %u at %u: %.9g\n", scenario.name, e.paramId,
                           e.time, e.value);
                volumeReports += e.paramId == kParamVolume ? 1 : 0;
            }
        }
        if (std::string(scenario.name) == "peak guard" && volumeReports == 0) {
            out.failures.push_back("the peak guard never acted");
        }
        if (std::string(scenario.name) == "values inside blocks") {
            std::vector<uint8_t> state;
            if (!instance.saveState(state, 5)) {
                out.failures.push_back("no state saved");
            }
            appendText(out.texts, "state of %u bytes:", static_cast<unsigned>(state.size()));
            for (const uint8_t byte : state) {
                appendText(out.texts, " %02x", byte);
            }
            appendText(out.texts, "\n");
            ClapInstance restored(module);
            if (!restored.loadState(state, 3)) {
                out.failures.push_back("the saved state was refused");
            }
            play(restored, {"restored", {}, {}, 512, 4096}, out);
        }
    }
    return out;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int editorMain(const char* modulePath) {
#if defined(_WIN32)
    const ClapModule module(modulePath);
    if (module.factory() == nullptr) {
        std::fprintf(stderr, "%s: %s\n", modulePath, module.error().c_str());
        return 1;
    }
    const std::vector<std::string> failures = checkClapEditor(module);
    for (const std::string& failure : failures) {
        std::fprintf(stderr, "editor check failed: %s\n", failure.c_str());
    }
    std::printf("editor check: %zu failures\n", failures.size());
    return failures.empty() ? 0 : 1;
#else
    std::fprintf(stderr, "%s: the editor check runs on Windows only\n", modulePath);
    return 2;
#endif
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--editor") {
        return editorMain(argv[2]);
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s MODULE.clap SAMPLES.f32 TEXTS.txt\n"
                     "       %s --editor MODULE.clap\n",
                     argv[0], argv[0]);
        return 2;
    }
    const ClapModule module(argv[1]);
    if (module.factory() == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[1], module.error().c_str());
        return 1;
    }
    const Results result = renderAll(module);
    if (!writeFile(argv[2], result.samples.data(), result.samples.size() * sizeof(float)) ||
        !writeFile(argv[3], result.texts.data(), result.texts.size())) {
        std::fprintf(stderr, "cannot write the results\n");
        return 1;
    }
    for (const std::string& failure : result.failures) {
        std::fprintf(stderr, "scenario failed: %s\n", failure.c_str());
    }
    std::printf("%zu values rendered, %zu scenario failures\n", result.samples.size(),
                result.failures.size());
    return result.failures.empty() ? 0 : 1;
}
