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

// The editor draws in logical pixels and the window shows device pixels,
// scale of them to one logical pixel. Every edge lands on the nearest whole
// device pixel, so that neighbouring rectangles meet without a seam or an
// overlap and lines stay crisp at 1.5 as at 2.
inline constexpr double kMinScale = 1.0;
inline constexpr double kMaxScale = 4.0;
// A scale outside 1 to 4 is brought inside; one that is not a number is 1.
double clampScale(double scale);
int32_t toDevice(int32_t logical, double scale);
CRect toDevice(const CRect& logical, double scale);
// The logical pixel under the centre of a device pixel.
CPoint toLogical(CPoint device, double scale);
// The smallest logical rectangle whose device pixels cover device.
CRect coveringLogical(const CRect& device, double scale);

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

// The keys the kit's controls act on; every other key with a character of
// its own arrives as Character with that character.
enum class GuiKey : int32_t {
    Character,
    Tab,
    BackTab,  // Shift+Tab as the window system names it
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Enter,
    Escape,
    Space,
    Backspace,
    Delete,
};

inline constexpr int32_t kShiftModifier = 1 << 0;
inline constexpr int32_t kControlModifier = 1 << 1;
