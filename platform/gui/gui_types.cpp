// Helpers of the kit's value types; pure functions, any thread.
#include "gui_types.h"

#include <algorithm>
#include <cmath>

// Joins rectangles, holds scales in range and converts between logical and device pixels, each
// function working from its arguments alone. The conversions use the scale as given, so callers
// first pass it through clampScale.
CRect CRect::united(const CRect& other) const {
    if (other.isEmpty()) {
        return *this;
    }
    if (isEmpty()) {
        return other;
    }
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

double clampScale(double scale) {
    // std::clamp would let a NaN through, and infinity would end up as kMaxScale.
    if (!std::isfinite(scale)) {
        return kMinScale;
    }
    return std::clamp(scale, kMinScale, kMaxScale);
}

int32_t toDevice(int32_t logical, double scale) {
    return static_cast<int32_t>(std::lround(static_cast<double>(logical) * scale));
}

// Rounds edges, not widths: at 1.5 logical 0..1 becomes 0..2 and 1..2 becomes 2..3, so the widths
// differ but the shared edge agrees.
CRect toDevice(const CRect& logical, double scale) {
    return {toDevice(logical.left, scale), toDevice(logical.top, scale),
            toDevice(logical.right, scale), toDevice(logical.bottom, scale)};
}

CPoint toLogical(CPoint device, double scale) {
    const auto logical = [scale](int32_t d) {
        // floor keeps positions left of the window negative, where a plain cast would give 0:
        // device -1 at scale 2 is -0.25, so -1.
        return static_cast<int32_t>(std::floor((static_cast<double>(d) + 0.5) / scale));
    };
    return {logical(device.x), logical(device.y)};
}

// Rounds outward: device 1..4 at 1.5 becomes logical 0..3.
CRect coveringLogical(const CRect& device, double scale) {
    const auto down = [scale](int32_t d) {
        return static_cast<int32_t>(std::floor(static_cast<double>(d) / scale));
    };
    const auto up = [scale](int32_t d) {
        return static_cast<int32_t>(std::ceil(static_cast<double>(d) / scale));
    };
    return {down(device.left), down(device.top), up(device.right), up(device.bottom)};
}

CFontDescription fontDescription(CFont font) {
    // Fontconfig maps Arial to a metric-compatible face where Arial is missing.
    if (font == kNormalFontSmall) {
        return {"Arial", 11};
    }
    return {"Arial", 12};
}
