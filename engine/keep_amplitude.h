// Keeping an oscillator's amplitude across a change of its coefficient:
// used where a layout retunes it and where a glide moves it. Audio thread.
#pragma once

#include <cmath>

namespace lumivox {

// The recursion holds c^2 + s^2 - eps*c*s constant, so after a retune the same
// state stands for another amplitude; over many retunes that change compounds
// until the oscillator overflows. Rescaling the state to the constant it had
// keeps the amplitude; an unchanged coefficient leaves the state untouched.
inline void keepAmplitude(float& c, float& s, double oldEpsilon, double newEpsilon) {
    if (oldEpsilon == newEpsilon) {
        return;
    }
    const double cw = c;
    const double sw = s;
    const double before = cw * cw + sw * sw - oldEpsilon * cw * sw;
    const double after = cw * cw + sw * sw - newEpsilon * cw * sw;
    if (before > 0.0 && after > 0.0 && before != after && std::isfinite(before / after)) {
        const double scale = std::sqrt(before / after);
        c = static_cast<float>(cw * scale);
        s = static_cast<float>(sw * scale);
    }
}

}  // namespace lumivox
