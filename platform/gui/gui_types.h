// Plain value types of the GUI kit: rectangles, points, colours, the standard
// fonts and text alignments. No thread of their own; used on the UI thread.
#pragma once

#include <cstdint>

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Left and top inside, right and bottom just outside.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] int32_t width() const { return right - left; }
    [[nodiscard]] int32_t height() const { return bottom - top; }
    [[nodiscard]] bool isEmpty() const { return right <= left || bottom <= top; }
    [[nodiscard]] bool contains(CPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    [[nodiscard]] bool intersects(const CRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    [[nodiscard]] CRect united(const CRect& other) const;
};

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    friend bool operator==(const CColor&, const CColor&) = default;
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};

// Standard fonts by number; the numbers are part of the kit's interface.
enum CFont : int32_t {
    kNormalFont = 3,       // Arial, 12 px
    kNormalFontSmall = 4,  // Arial, 11 px
};

struct CFontDescription {
    const char* family;
    int32_t pixelHeight;
};

// Any other number falls back to kNormalFont.
CFontDescription fontDescription(CFont font);

enum CHoriTxtAlign : int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};
