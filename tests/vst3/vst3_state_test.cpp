// The processor's state: the core's form out and in, into a new instance that
// then sounds the same, with the per-voice levels whichever order the host
// restores parameters and state in; a damaged state refused with nothing
// changed.
#include <gtest/gtest.h>

#include "instrument_state.h"
#include "vst3_render.h"

namespace {

// Five voices of a DUR12 chord, each with levels of its own, the third chosen.
void shapeVoices(Vst3Host& host) {
    // The last of the five chord entries, so all five voices exist before their levels are set.
    host.setNormalized(kParamChords, 1.0);
    host.setNormalized(kParamVolume, 0.2);
    for (int32_t voice = 1; voice <= 5; ++voice) {
        // The harmonic parameters act on the chosen voice, so the choice has to come before the
        // five levels. Moving it after them would give each voice its neighbour's levels.
        host.setNormalized(kParamSelect, voice / 5.0);
        for (int32_t h = 0; h < 5; ++h) {
            // Voice 3 gets 0.06, 0.12, 0.18, 0.24 and 0.30. Single levels recur between voices
            // (voice 4's first equals voice 1's second, 0.08), but no two voices have the same
            // set, so mixed-up voices are noticed.
            host.setNormalized(static_cast<uint32_t>(kParamHarm1 + h), 0.02 * (voice + 3 * h));
        }
    }
    host.setNormalized(kParamSelect, 3.0 / 5.0);
}

// Relies on the parameter ids running from 0 to kNumParams - 1 without gaps.
std::vector<double> values(const Vst3Host& host) {
    std::vector<double> out;
    for (int32_t i = 0; i < kNumParams; ++i) {
        out.push_back(host.normalized(static_cast<uint32_t>(i)));
    }
    return out;
}

// Sends no settings of its own, so what is heard comes from what the host already holds. It starts
// and runs the instance, so states and values to compare are taken before it is called.
Stereo sound(Vst3Host& host) {
    host.start(kRate, 512);
    return renderVst3(host, {}, 8192, 512, {});
}

// A project file may hold both the plug-in's state and the host's own copy of the parameters, and
// hosts differ in which they apply last.
enum class Order { kStateOnly, kParametersThenState, kStateThenParameters };

TEST(Vst3State, ANewInstanceSoundsTheSameWhicheverOrderTheHostRestoresIn) {
    Vst3Host original(LUMIVOX_VST3_BUNDLE_DIR);
    ASSERT_TRUE(original.ok()) << original.error();
    shapeVoices(original);
    const std::vector<uint8_t> saved = original.saveState();
    ASSERT_FALSE(saved.empty());
    const std::vector<double> savedValues = values(original);
    const Stereo reference = sound(original);
    ASSERT_GT(energy(reference.left), 1.0);

    for (const Order order :
         {Order::kStateOnly, Order::kParametersThenState, Order::kStateThenParameters}) {
        SCOPED_TRACE(static_cast<int>(order));
        Vst3Host restored(LUMIVOX_VST3_BUNDLE_DIR);
        // The parameters carry the levels of the chosen voice only; those of the other four live
        // in the state alone. Replayed after the state, they must leave those four as they were;
        // replayed before it, they must be overridden.
        auto setValues = [&] {
            for (int32_t i = 0; i < kNumParams; ++i) {
                restored.setNormalized(static_cast<uint32_t>(i),
                                       savedValues[static_cast<size_t>(i)]);
            }
        };
        if (order == Order::kParametersThenState) {
            setValues();
        }
        // The same bytes go in twice, once for the processor and once for the controller, which
        // has its own entry for them.
        ASSERT_EQ(restored.restoreState(saved), V3_OK);
        ASSERT_EQ(restored.restoreControllerState(saved), V3_OK);
        if (order == Order::kStateThenParameters) {
            setValues();
        }
        EXPECT_EQ(values(restored), savedValues);
        // Equal bytes also cover what no parameter shows, such as the levels of the voices that
        // are not chosen.
        EXPECT_EQ(restored.saveState(), saved);
        const Stereo again = sound(restored);
        EXPECT_TRUE(sameBits(again.left, reference.left))
            << "differs from sample " << firstDifference(again.left, reference.left);
        EXPECT_TRUE(sameBits(again.right, reference.right));
    }
}

TEST(Vst3State, ARestoreTellsTheHostToRereadEveryValue) {
    Vst3Host original(LUMIVOX_VST3_BUNDLE_DIR);
    shapeVoices(original);
    Vst3Host restored(LUMIVOX_VST3_BUNDLE_DIR);
    // Forgets what creating the instance may have reported, so a restart seen below belongs to the
    // restore.
    restored.clearHandlerCalls();
    ASSERT_EQ(restored.restoreState(original.saveState()), V3_OK);
    bool reread = false;
    for (const Vst3HandlerCall& call : restored.handlerCalls()) {
        // The value carries a set of flags, so one bit is tested and others may be set beside it.
        reread = reread || (call.kind == Vst3HandlerCall::kRestart &&
                            (static_cast<int32_t>(call.value) & V3_RESTART_PARAM_VALUES_CHANGED));
    }
    EXPECT_TRUE(reread);
}

TEST(Vst3State, ADamagedStateIsRefusedAndChangesNothing) {
    Vst3Host source(LUMIVOX_VST3_BUNDLE_DIR);
    shapeVoices(source);
    const std::vector<uint8_t> good = source.saveState();
    std::vector<uint8_t> longer(good);
    // One byte past the largest encoding, padded with zeros. Its beginning is still a good state,
    // so only the length can give it away.
    longer.resize(state_format::kMaxEncodedSize + 1, 0);
    std::vector<uint8_t> badMagic(good);
    // Flipping all eight bits is sure to change the byte, whatever it was.
    badMagic[0] ^= 0xFF;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged{
        {"empty", {}},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"first byte wrong", badMagic},
        {"longer than any state", longer},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        Vst3Host target(LUMIVOX_VST3_BUNDLE_DIR);
        // Moves one parameter first, so a refused state that reset the instance to its defaults
        // would be noticed.
        target.setNormalized(kParamNote, 0.9);
        const std::vector<uint8_t> before = target.saveState();
        EXPECT_NE(target.restoreState(bytes), V3_OK);
        EXPECT_NE(target.restoreControllerState(bytes), V3_OK);
        EXPECT_EQ(target.saveState(), before);
        // The value is kept as a float, so 0.9 reads back as 0.9F widened, about 0.89999998, and
        // not as the double 0.9.
        EXPECT_EQ(target.normalized(kParamNote), static_cast<double>(0.9F));
    }
}

}  // namespace
