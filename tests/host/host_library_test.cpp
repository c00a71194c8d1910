// The host-side library as a plug-in meets it: the event list laid out as
// the interface says, and a callback that answers and records from the first
// call on, the ones made inside the entry included.
#include <gtest/gtest.h>

#include "midi_event_list.h"
#include "recording_host.h"

namespace {

TEST(MidiEventList, HoldsEveryEventBeyondTheDeclaredTwoInOrder) {
    MidiEventList list;
    for (uint8_t i = 0; i < 7; ++i) {
        list.add({static_cast<uint8_t>(0x90 | i), static_cast<uint8_t>(60 + i), 100}, 10 * i);
    }
    const VstEvents* events = list.events();
    ASSERT_EQ(events->numEvents, 7);
    VstEvent* const* entries = events->events;
    for (int i = 0; i < 7; ++i) {
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(entries[i]);
        EXPECT_EQ(midi->type, kVstMidiType) << i;
        EXPECT_EQ(midi->byteSize, static_cast<int32_t>(sizeof(VstMidiEvent))) << i;
        EXPECT_EQ(midi->deltaFrames, 10 * i) << i;
        EXPECT_EQ(static_cast<uint8_t>(midi->midiData[0]), 0x90 | i) << i;
        EXPECT_EQ(static_cast<uint8_t>(midi->midiData[1]), 60 + i) << i;
        EXPECT_EQ(midi->midiData[2], 100) << i;
        EXPECT_EQ(midi->midiData[3], 0) << i;
    }
}

TEST(MidiEventList, ClearedAndRefilledItListsOnlyTheNewEvents) {
    MidiEventList list;
    list.add({0x90, 60, 100});
    list.add({0x90, 64, 100});
    list.events();
    list.clear();
    EXPECT_EQ(list.events()->numEvents, 0);
    list.add({0x80, 67, 0}, 5);
    const VstEvents* events = list.events();
    ASSERT_EQ(events->numEvents, 1);
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[0]);
    EXPECT_EQ(static_cast<uint8_t>(midi->midiData[0]), 0x80);
    EXPECT_EQ(midi->deltaFrames, 5);
}

// A plug-in entry that asks the host's version before it has a record, as
// real entries do, and keeps the callback for later calls through its record.
AEffect madeEffect{};
audioMasterCallback keptCallback = nullptr;
AEffect* VST_CALL entryThatAsksFirst(audioMasterCallback host) {
    keptCallback = host;
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0F) == 0) {
        return nullptr;
    }
    madeEffect = AEffect{};
    madeEffect.magic = kEffectMagic;
    return &madeEffect;
}

TEST(RecordingHost, RecordsAndAnswersFromInsideTheEntryOn) {
    RecordingHost host;
    host.sampleRate = 48000.0;
    AEffect* effect = host.create(&entryThatAsksFirst);
    ASSERT_EQ(effect, &madeEffect);
    EXPECT_EQ(effect->user, &host);
    ASSERT_EQ(host.calls.size(), 1U);
    EXPECT_EQ(host.calls[0].opcode, audioMasterVersion);

    // Later calls, on any thread, find the host through the record.
    EXPECT_EQ(keptCallback(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0F), 48000);
    EXPECT_EQ(keptCallback(effect, audioMasterAutomate, 7, 0, nullptr, 0.25F), 1);
    const std::vector<HostCall> automated = host.callsOf(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1U);
    EXPECT_EQ(automated[0].index, 7);
    EXPECT_EQ(automated[0].opt, 0.25F);
    EXPECT_EQ(host.calls.size(), 3U);
}

TEST(RecordingHost, AHostThatAnswersNoVersionGetsNoEffect) {
    RecordingHost host;
    host.versionAnswer = 0;
    EXPECT_EQ(host.create(&entryThatAsksFirst), nullptr);
    EXPECT_EQ(host.callsOf(audioMasterVersion).size(), 1U);
}

TEST(RecordingHost, LeavesARecordWithoutTheMagicUntouched) {
    static AEffect notAnEffect{};
    notAnEffect.magic = 0;
    RecordingHost host;
    AEffect* effect = host.createWith([](audioMasterCallback) { return &notAnEffect; });
    EXPECT_EQ(effect, &notAnEffect);
    EXPECT_EQ(effect->user, nullptr);
}

}  // namespace
