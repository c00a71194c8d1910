// An instance's whole state through its chunk, as hosts save and restore it:
// what comes back sounds the same, and a chunk that fails its checks changes
// nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "module_host.h"
#include "param_ids.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes chunkOf(const ModuleHost& host, int32_t index = 0) {
    void* data = nullptr;
    const intptr_t size = host.dispatch(effGetChunk, index, 0, static_cast<void*>(&data));
    if (size <= 0 || data == nullptr) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

intptr_t setChunk(const ModuleHost& host, Bytes bytes) {
    return host.dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data());
}

// What a user did before saving: First at 20 %, then Third at 90 % and 50 %.
void setUsersRegistration(const ModuleHost& host) {
    host.setParameter(kParamSelect, 1.0F);
    host.setParameter(kParamHarm1, 0.2F);
    host.setParameter(kParamSelect, 3.0F);
    host.setParameter(kParamHarm1, 0.9F);
    host.setParameter(kParamHarm3, 0.5F);
    host.setParameter(kParamNote, 0.25F);
    host.dispatch(effSetProgramName, 0, 0, std::string("Third bright").data());
}

std::vector<float> render(const ModuleHost& host, int blocks = 8) {
    std::vector<float> all;
    std::vector<float> left;
    std::vector<float> right;
    for (int b = 0; b < blocks; ++b) {
        host.process(left, right, 256);
        all.insert(all.end(), left.begin(), left.end());
        all.insert(all.end(), right.begin(), right.end());
    }
    return all;
}

// Writes a field of the form by hand, as another writer of it would.
void appendField(Bytes& out, const char (&tag)[5], const Bytes& payload) {
    out.insert(out.end(), tag, tag + 4);
    const auto length = static_cast<uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(length >> shift));
    }
    out.insert(out.end(), payload.begin(), payload.end());
}

void appendU32(Bytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

Bytes header(uint16_t major, uint16_t minor) {
    return {'L',
            'M',
            'V',
            'X',
            static_cast<uint8_t>(major),
            static_cast<uint8_t>(major >> 8),
            static_cast<uint8_t>(minor),
            static_cast<uint8_t>(minor >> 8)};
}

// Offset of a field's payload in a form, or 0.
size_t payloadOf(const Bytes& form, const char (&tag)[5]) {
    for (size_t at = 8; at + 8 <= form.size();) {
        uint32_t length = 0;
        std::memcpy(&length, form.data() + at + 4, 4);
        if (std::memcmp(form.data() + at, tag, 4) == 0) {
            return at + 8;
        }
        at += 8 + length;
    }
    return 0;
}

void putFloat(Bytes& form, size_t at, float v) {
    const auto bits = std::bit_cast<uint32_t>(v);
    std::memcpy(form.data() + at, &bits, 4);
}

struct HostOrder {
    const char* name;
    bool setsParametersFirst;
};

class ChunkRestore : public testing::TestWithParam<HostOrder> {};

TEST_P(ChunkRestore, PerVoiceLevelsSurviveIntoANewInstance) {
    ModuleHost saved(lumivoxModulePath());
    ASSERT_NE(saved.effect(), nullptr) << saved.error();
    setUsersRegistration(saved);
    const Bytes chunk = chunkOf(saved);
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunkOf(saved, 1), chunk) << "the program's chunk is the bank's";

    ModuleHost restored(lumivoxModulePath());
    ModuleHost fromParametersOnly(lumivoxModulePath());
    for (int32_t i = 0; i < kNumParams; ++i) {
        fromParametersOnly.setParameter(i, saved.getParameter(i));
        if (GetParam().setsParametersFirst) {
            restored.setParameter(i, saved.getParameter(i));
        }
    }
    restored.dispatch(effMainsChanged, 0, 1);
    restored.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(setChunk(restored, chunk), 1);

    const std::vector<float> expected = render(saved);
    EXPECT_EQ(render(restored), expected) << "the same samples, to the bit";
    EXPECT_NE(render(fromParametersOnly), expected)
        << "the parameters alone lose the voices' levels";
    EXPECT_EQ(restored.text(effGetProgramName), "Third bright");
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(restored.getParameter(i), saved.getParameter(i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ChunkRestore,
                         testing::Values(HostOrder{"ParametersThenChunk", true},
                                         HostOrder{"ChunkAlone", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkTest, ARestoreTellsTheHostEveryValueAndSavesAgainAsItCame) {
    ModuleHost saved(lumivoxModulePath());
    setUsersRegistration(saved);
    const Bytes chunk = chunkOf(saved);

    ModuleHost restored(lumivoxModulePath());
    restored.calls.clear();
    ASSERT_EQ(setChunk(restored, chunk), 1);
    const std::vector<HostCall> reports = restored.callsOf(audioMasterAutomate);
    ASSERT_EQ(reports.size(), static_cast<size_t>(kNumParams));
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(reports[static_cast<size_t>(i)].index, i);
        EXPECT_EQ(reports[static_cast<size_t>(i)].opt, restored.getParameter(i));
    }
    EXPECT_EQ(restored.callsOf(audioMasterUpdateDisplay).size(), 1U);
    EXPECT_EQ(chunkOf(restored), chunk);
}

// Each case damages a valid chunk; the instance must keep all it held.
struct BadChunk {
    const char* name;
    void (*damage)(Bytes& form);
};

const BadChunk kBadChunks[] = {
    {"Empty", [](Bytes& form) { form.clear(); }},
    {"ShorterThanItsHeader", [](Bytes& form) { form.resize(7); }},
    {"CutInsideAField", [](Bytes& form) { form.resize(form.size() - 3); }},
    {"WrongMagic", [](Bytes& form) { form[0] = 'X'; }},
    {"NewerMajorVersion", [](Bytes& form) { form[4] = 2; }},
    {"NaNLevel",
     [](Bytes& form) { putFloat(form, payloadOf(form, "LEVL") + 8 + 4 * size_t{7}, NAN); }},
    {"InfiniteNote",
     [](Bytes& form) {
         putFloat(form, payloadOf(form, "PARP") + 4 + 4 * size_t{kParamNote}, INFINITY);
     }},
    {"VolumeWithNoGain",
     [](Bytes& form) {
         putFloat(form, payloadOf(form, "PARP") + 4 + 4 * size_t{kParamVolume}, -1.0F);
     }},
    {"FieldLongerThanTheChunk", [](Bytes& form) { form[payloadOf(form, "NAME") - 1] = 0x7F; }},
    {"UnknownChordType", [](Bytes& form) { form[payloadOf(form, "CHRD")] = 9; }},
};

class BadChunkTest : public testing::TestWithParam<BadChunk> {};

TEST_P(BadChunkTest, ChangesNothingAndAnswersZero) {
    ModuleHost source(lumivoxModulePath());
    source.setParameter(kParamHarm2, 0.7F);
    source.setParameter(kParamSelect, 2.0F);
    source.setParameter(kParamHarm2, 0.1F);
    Bytes form = chunkOf(source);
    GetParam().damage(form);

    ModuleHost target(lumivoxModulePath());
    target.setParameter(kParamHarm4, 0.4F);
    const Bytes before = chunkOf(target);
    target.calls.clear();
    EXPECT_EQ(setChunk(target, form), 0);
    EXPECT_EQ(chunkOf(target), before);
    EXPECT_TRUE(target.callsOf(audioMasterAutomate).empty());
}

INSTANTIATE_TEST_SUITE_P(Damaged, BadChunkTest, testing::ValuesIn(kBadChunks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkTest, ANullPointerOrAnEmptyChunkChangesNothing) {
    ModuleHost host(lumivoxModulePath());
    host.setParameter(kParamHarm1, 0.3F);
    const Bytes before = chunkOf(host);
    uint8_t byte = 0;
    EXPECT_EQ(host.dispatch(effSetChunk, 0, 100, nullptr), 0);
    EXPECT_EQ(host.dispatch(effSetChunk, 0, 0, &byte), 0) << "an empty chunk attribute";
    EXPECT_EQ(host.dispatch(effSetChunk, 0, -8, &byte), 0);
    EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(chunkOf(host), before);
}

TEST(ChunkTest, AFormWithFewerFieldsRestoresWhatItHolds) {
    // Normalized values and a name only, and a field of a later minor version.
    Bytes form = header(1, 0);
    Bytes values;
    appendU32(values, kNumParams);
    ModuleHost reference(lumivoxModulePath());
    reference.setParameter(kParamNote, 0.5F);
    reference.setParameter(kParamHarm1, 0.3F);
    reference.setParameter(kParamHarm2, 0.6F);
    reference.setParameter(kParamChords, 3.0F);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const float x = reference.getParameter(i);
        values.resize(values.size() + 4);
        putFloat(values, values.size() - 4, x);
    }
    appendField(form, "PARN", values);
    appendField(form, "NAME", Bytes{'O', 'l', 'd'});
    appendField(form, "ZZZZ", Bytes{1, 2, 3});

    ModuleHost restored(lumivoxModulePath());
    ASSERT_EQ(setChunk(restored, form), 1);
    EXPECT_EQ(restored.text(effGetProgramName), "Old");
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_FLOAT_EQ(restored.getParameter(i), reference.getParameter(i)) << i;
    }
    EXPECT_EQ(render(restored), render(reference)) << "every voice took the harmonic parameters";
}

}  // namespace
