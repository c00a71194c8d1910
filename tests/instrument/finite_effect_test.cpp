// Finite values whose effect is not finite are refused as a NaN is: hosts
// pass normalized values far outside 0 to 1, and the mapping applies them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "instrument_fixture.h"

namespace {

using FiniteEffectTest = InstrumentTest;

constexpr float kLargestVolume = std::numeric_limits<float>::max();

TEST_F(FiniteEffectTest, ValuesThatWouldOverflowTheEngineAreRefused) {
    struct Case {
        int32_t index;
        float value;
        const char* why;
    };
    instrument.setParameter(kParamChords, 4.0F);
    forget();
    for (Case c :
         {Case{kParamHarm1, 1e36F, "level 1e38: five of them at gain 128 overflow the sum"},
          Case{kParamHarm5, -1e36F, "the same, negative"},
          Case{kParamHarm3, 1e31F, "level 1e33: beyond what every mix can carry"},
          Case{kParamNote, 2e35F,
               "a finite Note whose octave overflows to an infinite frequency"}}) {
        const float before = instrument.getParameter(c.index);
        instrument.setParameter(c.index, c.value);
        EXPECT_EQ(instrument.getParameter(c.index), before) << c.why;
    }
    EXPECT_TRUE(changes().empty());
    EXPECT_TRUE(automations().empty());
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_TRUE(std::isfinite(engine().voiceFrequency(v)));
    }
}

TEST_F(FiniteEffectTest, TheLoudestMixAcceptedStaysFinite) {
    instrument.setParameter(kParamPeaking, 1.0F);
    instrument.setParameter(kParamChords, 4.0F);
    instrument.setParameter(kParamVolume, kLargestVolume);
    ASSERT_GT(engine().gain(), 127.0F);
    // Each harmonic at the largest power of ten it still takes, then one it refuses.
    for (int32_t h = kParamHarm1; h <= kParamHarm5; ++h) {
        float accepted = 0.0F;
        for (float x = 1e36F; x > 1.0F && accepted == 0.0F; x /= 10.0F) {
            instrument.setParameter(h, x);
            accepted = instrument.getParameter(h) > 1.0F ? x : 0.0F;
        }
        ASSERT_GT(accepted, 1e28F) << "harmonic " << h - kParamHarm1 + 1;
        instrument.setParameter(h, accepted * 100.0F);
    }
    for (int block = 0; block < 100; ++block) {
        for (float s : renderLeft(441)) {
            ASSERT_TRUE(std::isfinite(s)) << "block " << block;
        }
    }
}

}  // namespace
