// The factory presets as VST3 hosts find them: the root unit's program list
// (IUnitInfo) and the program-change parameter after every other, chosen on
// the controller or at a frame in process; what a program sets is the
// preset's whole state, and the program itself is no part of the state.
#include <gtest/gtest.h>

#include <travesty/unit.h>

#include <cmath>
#include <string>

#include "factory_presets.h"
#include "instrument_state.h"
#include "vst3_render.h"

namespace {

std::string text(const int16_t* units) {
    std::string out;
    for (; *units != 0; ++units) {
        out.push_back(static_cast<char>(*units));
    }
    return out;
}

std::vector<uint8_t> encoded(const InstrumentState& state) {
    std::vector<uint8_t> bytes(state_format::kMaxEncodedSize);
    bytes.resize(state_format::encode(state, bytes));
    return bytes;
}

// The program-change parameter: the last one listed.
v3_param_info programParameter(const Vst3Host& host) {
    return host.parameterInfo(host.parameterCount() - 1);
}

double valueOfProgram(size_t program) {
    return static_cast<double>(program) / static_cast<double>(factoryPresets().size() - 1);
}

class Vst3Programs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()) << host.error(); }
    Vst3Host host{LUMIVOX_VST3_BUNDLE_DIR};
};

TEST_F(Vst3Programs, TheRootUnitListsTheFactoryPresetsThroughAProgramChangeAfterEveryParameter) {
    const auto presets = factoryPresets();
    ASSERT_EQ(presets.size(), 6U);

    const v3_param_info program = programParameter(host);
    EXPECT_EQ(program.flags, V3_PARAM_PROGRAM_CHANGE | V3_PARAM_IS_LIST)
        << "a program change is neither automated nor hidden";
    EXPECT_EQ(program.step_count, static_cast<int32_t>(presets.size()) - 1);
    EXPECT_EQ(program.unit_id, 0);
    for (int32_t i = 0; i + 1 < host.parameterCount(); ++i) {
        EXPECT_GT(program.param_id, host.parameterInfo(i).param_id) << "its ID follows every other";
    }

    void* found = nullptr;
    auto** component = reinterpret_cast<v3_funknown**>(host.component());
    ASSERT_EQ((*component)->query_interface(component, v3_unit_information_iid, &found), V3_OK);
    auto** units = static_cast<v3_unit_information_cpp**>(found);
    v3_unit_information& calls = (*units)->unit;
    ASSERT_EQ(calls.get_unit_count(units), 1);
    v3_unit_info unit{};
    ASSERT_EQ(calls.get_unit_info(units, 0, &unit), V3_OK);
    EXPECT_EQ(unit.id, program.unit_id);
    EXPECT_EQ(unit.parent_unit_id, -1);
    ASSERT_EQ(calls.get_program_list_count(units), 1);
    v3_program_list_info list{};
    ASSERT_EQ(calls.get_program_list_info(units, 0, &list), V3_OK);
    EXPECT_EQ(list.id, unit.program_list_id);
    ASSERT_EQ(list.programCount, static_cast<int32_t>(presets.size()));

    v3_edit_controller** controller = host.controller();
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(presets[i].label);
        v3_str_128 name{};
        ASSERT_EQ(calls.get_program_name(units, list.id, static_cast<int32_t>(i), name), V3_OK);
        EXPECT_EQ(text(name), presets[i].label);
        // The parameter's texts name the same programs, and read back.
        EXPECT_EQ(host.valueText(program.param_id, valueOfProgram(i)), presets[i].label);
        double value = -1.0;
        ASSERT_EQ(v3_cpp_obj(controller)
                      ->get_parameter_value_for_string(controller, program.param_id, name, &value),
                  V3_OK);
        EXPECT_EQ(value, valueOfProgram(i));
    }
    v3_str_128 name{};
    EXPECT_NE(calls.get_program_name(units, list.id, list.programCount, name), V3_OK);
    EXPECT_NE(calls.get_program_name(units, list.id + 1, 0, name), V3_OK);
    (*units)->unref(units);
}

TEST_F(Vst3Programs, AProgramChosenOnTheControllerOrInProcessIsThePresetsWholeState) {
    const uint32_t id = programParameter(host).param_id;
    const auto presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(presets[i].label);
        const std::vector<uint8_t> expected = encoded(presets[i].state);

        Vst3Host onController(LUMIVOX_VST3_BUNDLE_DIR);
        ASSERT_EQ(onController.setNormalized(id, valueOfProgram(i)), V3_OK);
        EXPECT_EQ(onController.saveState(), expected);
        EXPECT_EQ(onController.normalized(id), valueOfProgram(i));
        // The host hears of the values as edits, not as a restart, which
        // would call back into the host inside its own call.
        bool volumeEditedOnController = false;
        for (const Vst3HandlerCall& call : onController.handlerCalls()) {
            EXPECT_NE(call.kind, Vst3HandlerCall::kRestart);
            volumeEditedOnController |=
                call.kind == Vst3HandlerCall::kPerform && call.id == kParamVolume;
        }
        EXPECT_TRUE(volumeEditedOnController);

        Vst3Host inProcess(LUMIVOX_VST3_BUNDLE_DIR);
        inProcess.start(kRate, 256);
        std::vector<float> left;
        std::vector<float> right;
        ASSERT_EQ(inProcess.process(256, left, right, {{id, 100, valueOfProgram(i)}}), V3_OK);
        EXPECT_EQ(inProcess.saveState(), expected);
        // The host's own controls hear of the values as edits.
        inProcess.clearHandlerCalls();
        EXPECT_EQ(inProcess.normalized(kParamVolume), onController.normalized(kParamVolume));
        bool volumeEdited = false;
        for (const Vst3HandlerCall& call : inProcess.handlerCalls()) {
            volumeEdited |= call.kind == Vst3HandlerCall::kPerform && call.id == kParamVolume;
        }
        EXPECT_TRUE(volumeEdited);
    }
}

TEST_F(Vst3Programs, ARepeatInProcessKeepsTheUsersChangesAndTheControllerChoosesAgain) {
    // Hosts choose on the controller and send the same value through process.
    const uint32_t id = programParameter(host).param_id;
    const InstrumentState& bells = factoryPresets()[4].state;
    ASSERT_EQ(host.setNormalized(id, valueOfProgram(4)), V3_OK);
    ASSERT_EQ(host.setNormalized(kParamNote, 0.6), V3_OK);
    const double tuned = host.normalized(kParamNote);
    ASSERT_NE(tuned, host.parameterInfo(kParamNote).default_normalised_value);
    host.start(kRate, 256);
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_EQ(host.process(256, left, right, {{id, 0, valueOfProgram(4)}}), V3_OK);
    EXPECT_EQ(host.normalized(kParamNote), tuned);
    ASSERT_EQ(host.setNormalized(id, valueOfProgram(4)), V3_OK);
    EXPECT_EQ(host.saveState(), encoded(bells));
    // A value that is no number chooses nothing.
    host.setNormalized(kParamNote, 0.6);
    EXPECT_EQ(host.setNormalized(id, std::nan("")), V3_FALSE);
    ASSERT_EQ(host.process(256, left, right, {{id, 0, std::nan("")}}), V3_OK);
    EXPECT_EQ(host.normalized(kParamNote), tuned);
}

}  // namespace
