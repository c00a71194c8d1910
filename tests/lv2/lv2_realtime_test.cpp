// run() never allocates or locks: a long render through the adapter with
// notes, controllers, port moves (menus, the voice selection, Volume), UI
// messages and block sizes from 1 frame up, counted by the hooks that replace
// malloc and the pthread locks in this binary.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include "audio_thread_hooks.h"
#include "lv2_plugin.h"
#include "lv2_ports.h"
#include "lv2_urid_table.h"
#include "lv2_uris.h"

namespace {

// Longest block of the run. Lengths are drawn as 1 + random() % kMaxBlock, so they lie between 1
// and 4096 and the audio buffers of this size hold them all.
constexpr uint32_t kMaxBlock = 4096;
// Capacity of the event and notify buffers alike. They are vectors of uint64_t, 8192 / 8 = 1024
// words, because atoms must start on an 8-byte boundary.
constexpr size_t kAtomBytes = 8192;

// Does its own allocating first, then plays 3000 blocks. Each cycle builds the events and moves
// the ports before the counted stretch opens, so that only run() lies between beginAudioStretch()
// and endAudioStretch().
TEST(Lv2Realtime, RunNeverAllocatesOrLocks) {
    UridTable urids;
    LumivoxLv2 plugin(48000.0, urids.map());
    std::array<float, kNumParams> controls{};
    std::vector<uint64_t> events(kAtomBytes / 8);
    std::vector<uint64_t> notify(kAtomBytes / 8);
    std::vector<float> in(kMaxBlock), left(kMaxBlock), right(kMaxBlock);
    float volumeInForce = 0.0F;
    for (int32_t i = 0; i < kNumParams; ++i) {
        controls[static_cast<size_t>(i)] = lv2_ports::portRange(i).defaultValue;
        plugin.connectPort(lv2_ports::paramPort(i), &controls[static_cast<size_t>(i)]);
    }
    plugin.connectPort(lv2_ports::kControlIn, events.data());
    plugin.connectPort(lv2_ports::kAudioInLeft, in.data());
    plugin.connectPort(lv2_ports::kAudioInRight, in.data());
    plugin.connectPort(lv2_ports::kAudioOutLeft, left.data());
    plugin.connectPort(lv2_ports::kAudioOutRight, right.data());
    plugin.connectPort(lv2_ports::kNotify, notify.data());
    plugin.connectPort(lv2_ports::kVolumeInForce, &volumeInForce);
    plugin.activate();

    // The UI's two messages, forged once outside the counted stretches.
    std::array<std::vector<uint8_t>, 2> messages{std::vector<uint8_t>(128),
                                                 std::vector<uint8_t>(128)};
    LV2_Atom_Forge forge{};
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&urids.map()));
    lv2_atom_forge_set_buffer(&forge, messages[0].data(), messages[0].size());
    LV2_Atom_Forge_Frame frame{};
    lv2_atom_forge_object(&forge, &frame, 0, urids(lv2_uris::kRequest));
    lv2_atom_forge_pop(&forge, &frame);
    lv2_atom_forge_set_buffer(&forge, messages[1].data(), messages[1].size());
    lv2_atom_forge_object(&forge, &frame, 0, urids(lv2_uris::kSet));
    // Each property is a key followed at once by its value; the forge writes them in call order,
    // so a key and its value must stay together.
    lv2_atom_forge_key(&forge, urids(lv2_uris::kIndex));
    lv2_atom_forge_int(&forge, kParamHarm2);
    lv2_atom_forge_key(&forge, urids(lv2_uris::kValue));
    lv2_atom_forge_float(&forge, 70.0F);
    lv2_atom_forge_pop(&forge, &frame);

    const LV2_URID midi = urids(LV2_MIDI__MidiEvent);
    const LV2_URID sequenceType = urids(LV2_ATOM__Sequence);
    // A fixed seed gives the same blocks and notes in each run of the test, so a failure can be
    // repeated.
    std::minstd_rand random(7);
    // Starts the totals from zero after the set-up above, which allocates freely.
    resetAudioThreadCounts();
    for (int cycle = 0; cycle < 3000; ++cycle) {
        // Cycles 0, 7, 14 and so on take a random length, the others 256 frames.
        const uint32_t frames = cycle % 7 == 0 ? 1 + random() % kMaxBlock : 256;
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events.data());
        // Rewriting the header empties the sequence: its size covers the body's own 8 bytes alone,
        // so the next append lands directly behind them.
        sequence->atom = {sizeof(LV2_Atom_Sequence_Body), sequenceType};
        sequence->body = {0, 0};
        for (int i = 0; i < 4; ++i) {
            // The MIDI bytes must lie straight behind the head, since the append copies the head
            // and the body.size bytes (here 3) that follow it. With padding, such an event takes
            // 24 bytes of the sequence.
            struct {
                LV2_Atom_Event head;
                std::array<uint8_t, 3> bytes;
            } note{
                {{static_cast<int64_t>(random() % frames)}, {3, midi}},
                {static_cast<uint8_t>(random() % 3 == 0 ? 0x80 : 0x90),
                 static_cast<uint8_t>(24 + random() % 96), static_cast<uint8_t>(random() % 128)}};
            lv2_atom_sequence_append_event(sequence, kAtomBytes, &note.head);
        }
        // Ordered events only: a controller and a UI message on the last frame.
        const auto& message = messages[static_cast<size_t>(cycle % 2)];
        // In a block of one frame, frames - 1 is 0, still a valid time.
        struct {
            LV2_Atom_Event head;
            std::array<uint8_t, 3> bytes;
        } controller{{{static_cast<int64_t>(frames - 1)}, {3, midi}}, {0xB0, 123, 0}};
        lv2_atom_sequence_append_event(sequence, kAtomBytes, &controller.head);
        std::array<uint8_t, 160> framed{};
        auto* event = reinterpret_cast<LV2_Atom_Event*>(framed.data());
        const auto* atom = reinterpret_cast<const LV2_Atom*>(message.data());
        event->time.frames = frames - 1;
        // Copies the atom's header and its payload behind the time stamp. A message has at most
        // 128 bytes, so with the 8 of the time it fits the 160 of framed.
        std::memcpy(&event->body, atom, sizeof(LV2_Atom) + atom->size);
        lv2_atom_sequence_append_event(sequence, kAtomBytes, event);

        // The moves have different periods, so their combinations vary: 6 and 5 share no factor,
        // and 30 cycles bring up every pair of kParamSelect and kParamChords values used here.
        controls[kParamSelect] = static_cast<float>(cycle % 6);
        controls[kParamChords] = static_cast<float>(cycle % 5);
        controls[kParamMidi] = cycle % 50 < 25 ? 0.0F : 1.0F;
        controls[kParamVolume] = -static_cast<float>(cycle % 60);
        controls[kParamHarm1] = static_cast<float>(cycle % 101);
        // The host announces the room in an output atom port through its size, here 8192 - 8 =
        // 8184 bytes. The plug-in writes its own output over it, so it has to be set before every
        // run.
        reinterpret_cast<LV2_Atom*>(notify.data())->size = kAtomBytes - sizeof(LV2_Atom);

        beginAudioStretch();
        plugin.run(frames);
        endAudioStretch();
    }
    const AudioThreadCounts counts = audioThreadCounts();
    EXPECT_EQ(counts.heapCalls, 0);
    EXPECT_EQ(counts.lockCalls, 0);
}

}  // namespace
