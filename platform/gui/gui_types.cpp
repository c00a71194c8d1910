// Helpers of the kit's value types; pure functions, any thread.
#include "gui_types.h"

#include <algorithm>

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

CFontDescription fontDescription(CFont font) {
    // Fontconfig maps Arial to a metric-compatible face where Arial is missing.
    if (font == kNormalFontSmall) {
        return {"Arial", 11};
    }
    return {"Arial", 12};
}
