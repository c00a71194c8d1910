// What a host hears from the module.
#include <gtest/gtest.h>

#include <random>

#include "module_host.h"
#include "neutral_settings.h"
#include "signal_measure.h"

namespace {

constexpr double kRate = 44100.0;

std::vector<float> renderSeconds(ModuleHost& host, double seconds,
                                 std::vector<float>* right = nullptr) {
    std::vector<float> left, r;
    host.process(left, r, static_cast<int32_t>(seconds * kRate));
    if (right != nullptr) {
        *right = r;
    }
    return left;
}

TEST(ModuleRender, TonAt440SoundsAt440Hz) {
    ModuleHost host{lumivoxModulePath()};
    setNeutral(host);
    host.setParameter(10, 2.0F);  // TON
    host.setParameter(2, 1.0F);
    std::vector<float> right;
    const std::vector<float> left = renderSeconds(host, 1.0, &right);
    EXPECT_NEAR(zeroCrossingFrequency(left, kRate), 440.0, 0.001);
    EXPECT_EQ(left, right);
}

TEST(ModuleRender, Dur7SoundsItsFourRoots) {
    ModuleHost host{lumivoxModulePath()};
    setNeutral(host);
    host.setParameter(10, 3.0F);
    host.setParameter(2, 1.0F);
    const std::vector<float> out = renderSeconds(host, 1.0);
    for (double hz : {440.0, 554.36536, 659.25531, 783.99121}) {
        EXPECT_GT(toneAmplitude(out, hz, kRate), 0.1) << hz;
    }
    EXPECT_LT(toneAmplitude(out, 880.0, kRate), 0.01) << "no octave in DUR7";
}

TEST(ModuleRender, HostNoteEventsRetuneOrPlay) {
    ModuleHost retune{lumivoxModulePath()};
    setNeutral(retune);
    retune.setParameter(10, 2.0F);
    retune.setParameter(2, 1.0F);
    retune.sendMidi({{0x90, 60, 100}, {0x80, 60, 64}});
    EXPECT_NEAR(zeroCrossingFrequency(renderSeconds(retune, 1.0), kRate), 261.62555, 0.001);
    ASSERT_FALSE(retune.callsOf(audioMasterAutomate).empty());
    EXPECT_EQ(retune.callsOf(audioMasterAutomate).back().index, 1);

    ModuleHost play{lumivoxModulePath()};
    setNeutral(play);
    play.setParameter(2, 1.0F);
    play.setParameter(9, 1.0F);
    play.sendMidi({{0x90, 69, 127}, {0x90, 76, 64}});
    const std::vector<float> out = renderSeconds(play, 1.0);
    EXPECT_NEAR(toneAmplitude(out, 440.0, kRate), 0.36 * 0.585, 0.01);
    EXPECT_NEAR(toneAmplitude(out, 659.25513, kRate), 0.36 * 0.585 * 64 / 127, 0.01);
}

TEST(ModuleRender, TwoInstancesPlayIndependently) {
    ModuleHost a{lumivoxModulePath()};
    setNeutral(a);
    a.setParameter(10, 2.0F);
    a.setParameter(2, 1.0F);
    const std::vector<float> alone = renderSeconds(a, 0.5);

    ModuleHost first{lumivoxModulePath()};
    setNeutral(first);
    first.setParameter(10, 2.0F);
    first.setParameter(2, 1.0F);
    ModuleHost second{lumivoxModulePath()};
    setNeutral(second);
    second.setParameter(1, 1.0F);
    second.setParameter(3, 1.0F);
    std::vector<float> l1, r1, l2, r2, together;
    for (int block = 0; block < 50; ++block) {
        first.process(l1, r1, 441);
        second.process(l2, r2, 441);
        together.insert(together.end(), l1.begin(), l1.end());
    }
    together.resize(alone.size());
    EXPECT_EQ(together, alone);
}

TEST(ModuleRender, RandomBlockLengthsGiveTheSameSound) {
    ModuleHost whole{lumivoxModulePath()};
    setNeutral(whole);
    ModuleHost pieces{lumivoxModulePath()};
    setNeutral(pieces);
    for (ModuleHost* h : {&whole, &pieces}) {
        h->setParameter(10, 4.0F);
        for (int32_t p = 2; p <= 6; ++p) {
            h->setParameter(p, 0.3F);
        }
        h->setParameter(8, 1.0F);
    }
    const std::vector<float> expected = renderSeconds(whole, 0.5);
    std::mt19937 random(7);
    std::vector<float> got, left, right;
    while (got.size() < expected.size()) {
        const auto frames =
            static_cast<int32_t>(std::min<size_t>(random() % 700, expected.size() - got.size()));
        pieces.process(left, right, frames);
        got.insert(got.end(), left.begin(), left.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(ModuleRender, BypassPassesTheInputThrough) {
    ModuleHost host{lumivoxModulePath()};
    setNeutral(host);
    host.setParameter(2, 1.0F);
    host.dispatch(effSetBypass, 0, 1);
    const std::vector<float> inLeft{0.5F, -0.5F, 0.25F}, inRight{0.1F, 0.2F, 0.3F};
    std::vector<float> left, right;
    host.process(left, right, 3, &inLeft, &inRight);
    EXPECT_EQ(left, inLeft);
    EXPECT_EQ(right, inRight);
}

TEST(ModuleRender, PeakGuardReportsTheLoweredVolume) {
    ModuleHost host{lumivoxModulePath()};
    setNeutral(host);
    for (int32_t p = 2; p <= 6; ++p) {
        host.setParameter(p, 1.0F);
    }
    const size_t before = host.callsOf(audioMasterAutomate).size();
    renderSeconds(host, 0.1);
    const std::vector<HostCall> reports = host.callsOf(audioMasterAutomate);
    ASSERT_GT(reports.size(), before);
    EXPECT_EQ(reports[before].index, 7);
    EXPECT_LT(host.getParameter(7), 0.4995F);
}

}  // namespace
