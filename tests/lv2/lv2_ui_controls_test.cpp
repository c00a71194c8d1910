// The UI's mirror of the plug-in, without a window: what the editor reads
// after the host's port values and the plug-in's reports arrive in either
// order, and what a user's change sends. UI thread.
#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "identity.h"
#include "lv2_ports.h"
#include "lv2_urid_table.h"
#include "lv2_uris.h"
#include "param_table.h"
#include "param_text.h"
#include "ui_controls.h"

namespace {

struct Written {
    uint32_t port;
    uint32_t protocol;
    std::vector<uint8_t> bytes;
};

void record(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
            const void* buffer) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    static_cast<std::vector<Written>*>(controller)
        ->push_back({port, protocol, {bytes, bytes + size}});
}

class Lv2UiControlsTest : public ::testing::Test {
protected:
    // The plug-in's report of its plain values, as the notify port carries it.
    std::vector<uint8_t> valuesMessage(const std::array<float, kNumParams>& plain) {
        std::vector<uint8_t> buffer(256);
        LV2_Atom_Forge forge{};
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&urids.map()));
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame frame{};
        lv2_atom_forge_object(&forge, &frame, 0, urids(lv2_uris::kValues));
        lv2_atom_forge_key(&forge, urids(lv2_uris::kPlain));
        lv2_atom_forge_vector(&forge, sizeof(float), urids(LV2_ATOM__Float), kNumParams,
                              plain.data());
        lv2_atom_forge_pop(&forge, &frame);
        buffer.resize(sizeof(LV2_Atom) + reinterpret_cast<LV2_Atom*>(buffer.data())->size);
        return buffer;
    }
    void portValue(uint32_t port, float value) {
        controls.portEvent(port, sizeof(float), 0, &value);
    }
    void notify(const std::vector<uint8_t>& atom) {
        controls.portEvent(lv2_ports::kNotify, static_cast<uint32_t>(atom.size()),
                           urids(LV2_ATOM__eventTransfer), atom.data());
    }
    static std::array<float, kNumParams> defaults() {
        std::array<float, kNumParams> plain{};
        for (int32_t i = 0; i < kNumParams; ++i) {
            plain[static_cast<size_t>(i)] = kParamDefaults[i].defaultValue;
        }
        return plain;
    }

    UridTable urids;
    std::vector<Written> written;
    Lv2UiControls controls{urids.map(), record, &written, nullptr};
};

TEST_F(Lv2UiControlsTest, ThePluginsReportRulesOverStaleHarmonicPorts) {
    // Before any report the host's port values show (Volume in dB).
    portValue(kParamHarm1, 40.0F);
    portValue(kParamVolume, 0.0F);
    EXPECT_EQ(controls.plainValue(kParamHarm1), 40.0F);
    EXPECT_EQ(controls.plainValue(kParamVolume), 1.0F);

    std::array<float, kNumParams> plain = defaults();
    plain[kParamSelect] = 2.0F;
    plain[kParamHarm1] = 75.0F;  // voice 2's level, which no port holds
    notify(valuesMessage(plain));
    EXPECT_EQ(controls.plainValue(kParamHarm1), 75.0F);
    EXPECT_EQ(controls.plainValue(kParamSelect), 2.0F);

    // The host's port, still at the other voice's level, changes nothing now.
    portValue(kParamHarm1, 40.0F);
    EXPECT_EQ(controls.plainValue(kParamHarm1), 75.0F);
    EXPECT_FLOAT_EQ(controls.getParameter(kParamHarm1), 0.75F);

    // A malformed report (too few values) is ignored whole.
    plain[kParamHarm1] = 10.0F;
    std::vector<uint8_t> shortReport = valuesMessage(plain);
    auto* vector = reinterpret_cast<LV2_Atom*>(shortReport.data() + sizeof(LV2_Atom_Object) + 8);
    ASSERT_EQ(vector->type, urids(LV2_ATOM__Vector));
    vector->size -= sizeof(float);
    notify(shortReport);
    EXPECT_EQ(controls.plainValue(kParamHarm1), 75.0F);
}

TEST_F(Lv2UiControlsTest, AUsersChangeWritesThePortInItsUnitAndTellsThePlugin) {
    written.clear();
    controls.setParameterAutomated(kParamVolume, 1.0F);  // the top of the slider: 0 dB
    controls.setParameterAutomated(kParamChords, 3.0F);  // DUR7, the menu's fourth entry
    ASSERT_EQ(written.size(), 4U);
    float value = -1.0F;
    EXPECT_EQ(written[0].port, static_cast<uint32_t>(kParamVolume));
    EXPECT_EQ(written[0].protocol, 0U);
    std::memcpy(&value, written[0].bytes.data(), sizeof(value));
    EXPECT_EQ(value, 0.0F);
    // Then the message with the same value, for a port that already holds it.
    EXPECT_EQ(written[1].port, lv2_ports::kControlIn);
    EXPECT_EQ(written[1].protocol, urids(LV2_ATOM__eventTransfer));
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(written[1].bytes.data());
    EXPECT_EQ(object->body.otype, urids(lv2_uris::kSet));
    const LV2_Atom* index = nullptr;
    const LV2_Atom* carried = nullptr;
    lv2_atom_object_get(object, urids(lv2_uris::kIndex), &index, urids(lv2_uris::kValue), &carried,
                        0);
    ASSERT_NE(index, nullptr);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom_Int*>(index)->body, kParamVolume);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom_Float*>(carried)->body, 0.0F);
    std::memcpy(&value, written[2].bytes.data(), sizeof(value));
    EXPECT_EQ(written[2].port, static_cast<uint32_t>(kParamChords));
    EXPECT_EQ(value, 3.0F);
    EXPECT_EQ(controls.plainValue(kParamChords), 3.0F);
    EXPECT_EQ(
        param_text::numberText(paramRow(kParamVolume), controls.plainValue(kParamVolume)).view(),
        "0.000000");

    // Out of range or not a number: nothing sent.
    written.clear();
    controls.setParameterAutomated(kNumParams, 0.5F);
    controls.setParameterAutomated(kParamNote, std::nanf(""));
    EXPECT_TRUE(written.empty());
}

}  // namespace

// Smooth's port comes after every older port: the UI writes it there, takes
// the host's value from there, and port 12 (the events) carries no parameter.
TEST_F(Lv2UiControlsTest, SmoothLivesOnTheFirstPortAfterTheOlderOnes) {
    EXPECT_EQ(lv2_ports::paramPort(kParamSelect), 11U);
    EXPECT_EQ(lv2_ports::paramPort(kParamSmooth),
              static_cast<uint32_t>(lv2_ports::kFirstLaterParamPort));
    EXPECT_EQ(lv2_ports::kFirstLaterParamPort, lv2_ports::kVolumeInForce + 1);
    EXPECT_EQ(lv2_ports::portParam(lv2_ports::kControlIn), -1);
    EXPECT_EQ(lv2_ports::portParam(lv2_ports::kFirstLaterParamPort), kParamSmooth);

    written.clear();
    controls.setParameterAutomated(kParamSmooth, 0.1F);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0].port, static_cast<uint32_t>(lv2_ports::kFirstLaterParamPort));
    float value = -1.0F;
    std::memcpy(&value, written[0].bytes.data(), sizeof(value));
    EXPECT_FLOAT_EQ(value, 5.0F) << "the port's unit is ms";

    portValue(lv2_ports::kFirstLaterParamPort, 125.0F);
    EXPECT_EQ(controls.plainValue(kParamSmooth), 125.0F);
    EXPECT_FLOAT_EQ(controls.getParameter(kParamSmooth), 0.5F);
    portValue(lv2_ports::kControlIn, 7.0F);
    EXPECT_EQ(controls.plainValue(kParamSmooth), 125.0F);
}
// The plug-in announces the scale's file after a load (or when the host
// asks): the editor's description line follows, read from the file; the
// mapping's announcement leaves it alone.
TEST_F(Lv2UiControlsTest, TheScaleFileThePluginAnnouncesGivesTheDescriptionLine) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "lumivox-lv2-ui-scales";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "fifths.scl") << "! a comment first\nPure fifths\n1\n3/2\n";
    std::ofstream(folder / "fifths.kbm") << "0\n0\n127\n60\n60\n300\n0\n";
    const auto fileSet = [&](const char* property, const std::string& path) {
        std::vector<uint8_t> buffer(256 + path.size());
        LV2_Atom_Forge forge{};
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&urids.map()));
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame frame{};
        lv2_atom_forge_object(&forge, &frame, 0, urids(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, urids(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, urids(property));
        lv2_atom_forge_key(&forge, urids(LV2_PATCH__value));
        lv2_atom_forge_path(&forge, path.c_str(), static_cast<uint32_t>(path.size()));
        lv2_atom_forge_pop(&forge, &frame);
        buffer.resize(sizeof(LV2_Atom) + reinterpret_cast<LV2_Atom*>(buffer.data())->size);
        return buffer;
    };
    EXPECT_EQ(controls.scaleDescription(), "");
    const uint32_t before = controls.scaleChanges();
    notify(fileSet(lv2_uris::kScaleFile, (folder / "fifths.scl").string()));
    EXPECT_EQ(controls.scaleDescription(), "Pure fifths");
    EXPECT_NE(controls.scaleChanges(), before);
    const uint32_t loaded = controls.scaleChanges();
    notify(fileSet(lv2_uris::kMappingFile, (folder / "fifths.kbm").string()));
    EXPECT_EQ(controls.scaleChanges(), loaded);
    EXPECT_EQ(controls.scaleDescription(), "Pure fifths");
    EXPECT_TRUE(written.empty()) << "a report is not sent back";
    std::filesystem::remove_all(folder);
}
