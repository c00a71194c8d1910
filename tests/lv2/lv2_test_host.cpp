// The lilv test host: world, URID map, one instance's buffers and its runs,
// state through lilv, and a tone detector. One thread.
#include "lv2_test_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include "lv2_uris.h"

namespace {

// Size in bytes of the event input and of the notify output. Both are allocated as 64-bit words,
// because atoms must be aligned to 8 bytes.
constexpr size_t kAtomBufferBytes = 16384;
// What an output holds before a run: a sample the plug-in leaves shows.
constexpr float kUnwritten = 1000.0F;

// The handle is the UridMap that registered this function, so the C callback ends up in the member
// function of the right map.
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<UridMap*>(handle)->map(uri);
}

const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<const UridMap*>(handle)->unmap(urid);
}

// Gives the row in the parameter table, not the plug-in's port number; paramPort translates
// between the two. Symbols of ports that are no parameters give -1.
int32_t portIndexOf(const char* symbol) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (std::strcmp(paramRow(i).symbol, symbol) == 0) {
            return i;
        }
    }
    return -1;
}

// Called by lilv while a state is restored. Unknown symbols and values that are not a 4-byte
// atom:Float are ignored, so such a port keeps its value. What is written here reaches the plug-in
// in its next run.
void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
    auto* instance = static_cast<TestInstance*>(user);
    const int32_t index = portIndexOf(symbol);
    if (index < 0 || size != sizeof(float) ||
        type != instance->world().urids().map(LV2_ATOM__Float)) {
        return;
    }
    float v = 0.0F;
    std::memcpy(&v, value, sizeof(v));
    instance->setPort(index, v);
}

// Called by lilv while a state is saved. A null pointer with size and type 0 says that the symbol
// has no value to store.
const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type) {
    auto* instance = static_cast<TestInstance*>(user);
    const int32_t index = portIndexOf(symbol);
    if (index < 0) {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    // lilv reads the value after this function has returned, so it cannot be a local. With one
    // slot per parameter, asking for a second port does not overwrite the first one's value.
    static thread_local std::array<float, kNumParams> values{};
    values[static_cast<size_t>(index)] = instance->port(index);
    *size = sizeof(float);
    *type = instance->world().urids().map(LV2_ATOM__Float);
    return &values[static_cast<size_t>(index)];
}

}  // namespace

UridMap::UridMap() {
    uris.emplace_back();  // 0 maps nothing
    // The feature structures point at members of this object, and these point back at it. It must
    // therefore stay at its address for as long as a plug-in or lilv uses the features.
    mapData = {this, mapUri};
    unmapData = {this, unmapUrid};
    mapFeat = {LV2_URID__map, &mapData};
    unmapFeat = {LV2_URID__unmap, &unmapData};
}

LV2_URID UridMap::map(const char* uri) {
    // The next number is the current length of the list, so numbers and positions stay in step:
    // the first URI gets 1, the second 2, and the first one asked for again still gets 1.
    const auto [at, added] = ids.try_emplace(uri, static_cast<LV2_URID>(uris.size()));
    if (added) {
        uris.emplace_back(uri);
    }
    return at->second;
}

const char* UridMap::unmap(LV2_URID urid) const {
    // 0 and numbers never handed out give null, the answer the unmap feature defines for an
    // unknown URID.
    return urid > 0 && urid < uris.size() ? uris[urid].c_str() : nullptr;
}

TestWorld::TestWorld() : lilvWorld(lilv_world_new()) {
    // Loads this one bundle and not the plug-ins installed on the machine, so the tests cannot
    // pick up another copy. lilv expects a bundle's URI to end in a slash.
    LilvNode* bundle = lilv_new_file_uri(lilvWorld, nullptr, LUMIVOX_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle(lilvWorld, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(lilvWorld, lv2_uris::kPlugin);
    lumivox = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), uri);
    lilv_node_free(uri);
    if (lumivox == nullptr) {
        // A constructor that throws gets no destructor call, so the world has to be freed here.
        lilv_world_free(lilvWorld);
        throw std::runtime_error("the bundle holds no Lumivox");
    }
}

// The plug-in pointer belongs to the world and dies with it, so instances must be destroyed first.
TestWorld::~TestWorld() { lilv_world_free(lilvWorld); }

std::vector<std::string> TestWorld::presetUris() {
    LilvNode* presetClass = lilv_new_uri(lilvWorld, LV2_PRESETS__Preset);
    LilvNodes* related = lilv_plugin_get_related(lumivox, presetClass);
    std::vector<std::string> found;
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // The bundle's manifest only names the presets. Loading each resource adds its port values
        // and state to the world, from where a caller can build a LilvState.
        lilv_world_load_resource(lilvWorld, preset);
        // Copied, because the nodes are freed before the list is returned.
        found.emplace_back(lilv_node_as_uri(preset));
    }
    lilv_nodes_free(related);
    lilv_node_free(presetClass);
    return found;
}

TestInstance::TestInstance(TestWorld& world)
    : owner(world),
      controlIn(kAtomBufferBytes / sizeof(uint64_t)),
      notify(kAtomBufferBytes / sizeof(uint64_t)) {
    // Carries this object's address into the plug-in. Unlike the feature array below, which serves
    // only the instantiation, the schedule must last as long as the instance, so it is a member.
    schedule = {this, &TestInstance::scheduleWork};
    scheduleFeature = {LV2_WORKER__schedule, &schedule};
    const std::array<const LV2_Feature*, 4> features{
        world.urids().mapFeature(), world.urids().unmapFeature(), &scheduleFeature, nullptr};
    lilvInstance = lilv_plugin_instantiate(world.plugin(), kSampleRate, features.data());
    if (lilvInstance == nullptr) {
        throw std::runtime_error("Lumivox did not instantiate");
    }
    // Null if the plug-in offers no worker interface; scheduleWork tests for that.
    worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(lilvInstance, LV2_WORKER__interface));
    midiEvent = world.urids().map(LV2_MIDI__MidiEvent);
    atomSequence = world.urids().map(LV2_ATOM__Sequence);
    atomChunk = world.urids().map(LV2_ATOM__Chunk);
    for (int32_t i = 0; i < kNumParams; ++i) {
        // Each control port is connected once to its own float, set to the port's default. Later
        // changes need only write that float; no port is connected again.
        controls[static_cast<size_t>(i)] = lv2_ports::portRange(i).defaultValue;
        lilv_instance_connect_port(lilvInstance, lv2_ports::paramPort(i),
                                   &controls[static_cast<size_t>(i)]);
    }
    for (size_t c = 0; c < 2; ++c) {
        // The buffers hold kMaxBlock samples, so no run may ask for more frames than that.
        audioIn[c].assign(kMaxBlock, 0.0F);
        audioOut[c].assign(kMaxBlock, 0.0F);
        lilv_instance_connect_port(lilvInstance, lv2_ports::kAudioInLeft + c, audioIn[c].data());
        lilv_instance_connect_port(lilvInstance, lv2_ports::kAudioOutLeft + c, audioOut[c].data());
    }
    lilv_instance_connect_port(lilvInstance, lv2_ports::kControlIn, controlIn.data());
    lilv_instance_connect_port(lilvInstance, lv2_ports::kNotify, notify.data());
    lilv_instance_connect_port(lilvInstance, lv2_ports::kVolumeInForce, &volumeOut);
    // Comes after the ports are connected. An instance is therefore active from construction to
    // destruction, and even a restore before the first run meets an activated plug-in.
    lilv_instance_activate(lilvInstance);
}

TestInstance::~TestInstance() {
    // LV2 requires an activated instance to be deactivated before its cleanup.
    lilv_instance_deactivate(lilvInstance);
    lilv_instance_free(lilvInstance);
}

void TestInstance::fillInputs(float left, float right) {
    std::fill(audioIn[0].begin(), audioIn[0].end(), left);
    std::fill(audioIn[1].begin(), audioIn[1].end(), right);
}

void TestInstance::clearInput() {
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(controlIn.data());
    sequence->atom.type = atomSequence;
    // A sequence whose size covers only its body header holds no events. Bytes of earlier events
    // may stay behind it, but they lie outside the size and are not read.
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body.unit = 0;
    sequence->body.pad = 0;
}

void TestInstance::appendEvent(uint32_t frame, uint32_t type, uint32_t size, const void* body) {
    // Header and body must lie in one piece, as the append call copies them together. A 3-byte
    // MIDI message takes 16 + 3 = 19 bytes.
    std::vector<uint8_t> storage(sizeof(LV2_Atom_Event) + size);
    auto* event = reinterpret_cast<LV2_Atom_Event*>(storage.data());
    event->time.frames = frame;
    event->body.type = type;
    event->body.size = size;
    std::memcpy(event + 1, body, size);
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(controlIn.data());
    // Adds after the last event already there, so clearInput must have come first and frames must
    // not go backwards within a block. A full buffer throws, so no event is lost unnoticed.
    if (lv2_atom_sequence_append_event(sequence, kAtomBufferBytes, event) == nullptr) {
        throw std::runtime_error("the test's event buffer is full");
    }
}

void TestInstance::runBlock(uint32_t frames) {
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
    // An output atom port tells the plug-in its room by holding a chunk of that size, here 16384 -
    // 8 = 16376 bytes. The plug-in overwrites this header with its sequence, so it must be set
    // again before each run.
    out->atom.type = atomChunk;
    out->atom.size = kAtomBufferBytes - sizeof(LV2_Atom);
    for (auto& channel : audioOut) {
        std::fill_n(channel.begin(), frames, kUnwritten);
    }
    lilv_instance_run(lilvInstance, frames);
}

StereoRender TestInstance::render(int64_t frames, uint32_t blockSize,
                                  const std::vector<TestMidi>& events) {
    StereoRender result;
    auto next = events.begin();
    for (int64_t start = 0; start < frames; start += blockSize) {
        // The last block may be shorter: 600 frames in blocks of 256 run as 256, 256 and 88.
        const auto count = static_cast<uint32_t>(std::min<int64_t>(blockSize, frames - start));
        clearInput();
        // Events must be sorted by frame, since the iterator only moves forward. Those at or after
        // the end of the render are never sent.
        for (; next != events.end() && next->frame < start + count; ++next) {
            // Frames are counted from the start of the block: an event at 300 lands at 44 in the
            // block that begins at 256. One that lies before the block is sent at its first frame.
            appendEvent(static_cast<uint32_t>(std::max<int64_t>(0, next->frame - start)), midiEvent,
                        3, next->bytes.data());
        }
        runBlock(count);
        // Only the frames just run are taken; the rest of the buffer is left from earlier blocks.
        result.left.insert(result.left.end(), audioOut[0].begin(), audioOut[0].begin() + count);
        result.right.insert(result.right.end(), audioOut[1].begin(), audioOut[1].begin() + count);
    }
    return result;
}

// Does the work at once, on the calling thread. A request made during a run is therefore finished,
// and its response delivered, before the schedule call returns, which makes the tests repeatable
// without waiting.
LV2_Worker_Status TestInstance::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                             const void* data) {
    auto* self = static_cast<TestInstance*>(handle);
    if (self->worker == nullptr) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    // Captures nothing, since it has to convert to a C function pointer. The instance comes back
    // through the handle, which is the self passed to work below.
    const auto respond = [](LV2_Worker_Respond_Handle owner, uint32_t bytes, const void* body) {
        auto* instance = static_cast<TestInstance*>(owner);
        return instance->worker->work_response(lilv_instance_get_handle(instance->lilvInstance),
                                               bytes, body);
    };
    return self->worker->work(lilv_instance_get_handle(self->lilvInstance), respond, self, size,
                              data);
}

// Delivers all objects at frame 0, in the order given, and makes exactly one run, so
// notifications() then holds the answers to these objects alone.
void TestInstance::runWithAtoms(uint32_t frames, const std::vector<std::vector<uint8_t>>& objects) {
    clearInput();
    for (const auto& object : objects) {
        const auto* atom = reinterpret_cast<const LV2_Atom*>(object.data());
        appendEvent(0, atom->type, atom->size, atom + 1);
    }
    runBlock(frames);
}

// Covers the last run only; after a render of several blocks, that is the last block. The atoms
// are copied with their headers but without their time stamps, so they stay valid when the next
// run reuses the buffer.
std::vector<std::vector<uint8_t>> TestInstance::notifications() const {
    std::vector<std::vector<uint8_t>> atoms;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&event->body);
        atoms.emplace_back(bytes, bytes + sizeof(LV2_Atom) + event->body.size);
    }
    return atoms;
}

void TestInstance::restore(const LilvState* state) {
    const std::array<const LV2_Feature*, 3> features{owner.urids().mapFeature(),
                                                     owner.urids().unmapFeature(), nullptr};
    // One call restores both the plug-in's own properties and, through setPortValue, the port
    // values. The feature list must end in a null pointer.
    lilv_state_restore(state, lilvInstance, setPortValue, this, 0, features.data());
}

// The caller owns the result and frees it with lilv_state_free. Port values are read through
// portValue, so they are the values the host has set, even those no run has processed yet.
LilvState* TestInstance::save() {
    const std::array<const LV2_Feature*, 3> features{owner.urids().mapFeature(),
                                                     owner.urids().unmapFeature(), nullptr};
    auto* map = static_cast<LV2_URID_Map*>(owner.urids().mapFeature()->data);
    return lilv_state_new_from_instance(owner.plugin(), lilvInstance, map, nullptr, nullptr,
                                        nullptr, nullptr, portValue, this,
                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}

// The Goertzel algorithm: a two-term recurrence tuned to one frequency, cheaper than a whole
// spectrum when few tones are wanted. The signal must not be empty, as the result is divided by
// its length.
double toneMagnitude(const std::vector<float>& signal, double hz, double sampleRate) {
    const double omega = 2.0 * std::numbers::pi * hz / sampleRate;
    const double coefficient = 2.0 * std::cos(omega);
    double s1 = 0.0;
    double s2 = 0.0;
    for (const float x : signal) {
        const double s0 = static_cast<double>(x) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude comes straight from the last two terms, without complex numbers.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Rounding can push a power near zero slightly below it, which would make the root NaN. The
    // factor 2 / N turns the sum into an amplitude: a sine of amplitude 0.5 over whole periods
    // reads about 0.5.
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(signal.size());
}
