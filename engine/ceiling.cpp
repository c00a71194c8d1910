// The ceiling: the layout's weights scaled so that no sample can reach it.
// Each cosine state moves on an ellipse that the recursion keeps, so the
// largest magnitude it can reach is known before a sample is rendered, and
// so is the largest the sum can reach: the sum of each weight's magnitude
// times its cosine's. Audio thread, while a layout is built.
#include <algorithm>
#include <cmath>

#include "chord_engine.h"

namespace {

// The bound is held this fraction below the ceiling: room for the float
// rounding of the sums and for the states' slow creep between two layouts.
constexpr double kMargin = 1.0e-3;

}  // namespace

double ChordEngine::cosineBound(int32_t i) const {
    const int slot = renderState.slot[i];
    const OscillatorStates& states = voices[slot / kNumHarmonics].oscillators;
    const int h = slot % kNumHarmonics;
    // The recursion keeps c^2 + s^2 - eps c s, whose ellipse reaches
    // |c| = sqrt(that / (1 - eps^2 / 4)). A retune keeps the invariant
    // (keepAmplitude), so it is taken with the coefficient the states last
    // ran with; a pitch that glides passes every coefficient between that
    // one and the new one, and the ellipse is widest at one of the two.
    double bound = 0.0;
    for (int32_t channel = 0; channel < kNumChannels; ++channel) {
        const double c = states.cosState[h][channel];
        const double s = states.sinState[h][channel];
        const double last = states.lastEpsilon[h][channel];
        const double invariant = c * c + s * s - last * c * s;
        const double widest = std::max(std::fabs(last), std::fabs(renderState.block.epsilon[i]));
        bound = std::max(bound, std::sqrt(invariant / (1.0 - widest * widest / 4.0)));
    }
    return bound;
}

void ChordEngine::holdBelowCeiling(float ceilingLevel, const double* unscaled) {
    lumivox::kernel::KernelBlock& block = renderState.block;
    double bound = 0.0;
    for (int32_t i = 0; i < block.count; ++i) {
        bound += std::fabs(renderState.targetWeight[i]) * cosineBound(i);
    }
    const double allowed = static_cast<double>(ceilingLevel) * (1.0 - kMargin);
    if (!(bound > allowed)) {
        return;
    }
    block.gain *= allowed / bound;
    for (int32_t i = 0; i < block.count; ++i) {
        renderState.targetWeight[i] = unscaled[i] * block.gain;
    }
}
