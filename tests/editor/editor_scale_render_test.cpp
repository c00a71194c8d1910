// The editor drawn offscreen at 1, 1.5 and 2, as a screen of that density
// shows it: the pictures land in the build folder (docs/ keeps copies of
// them), and each larger one, brought back to 1x, is the 1x picture: its
// every region in place and of the same colours, only the text's edges
// differing, and every edge of the controls on whole device pixels.
#include <cmath>
#include <string>

#include "editor_fixture.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 290;

int difference(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The average colour of the device pixels that cover logical pixel (x, y)
// wholly at scale, or, where none does (1.5), of the one under its centre.
Rgb logicalPixel(const Picture& picture, double scale, int x, int y) {
    const int left = toDevice(x, scale);
    const int top = toDevice(y, scale);
    const int right = std::max(toDevice(x + 1, scale), left + 1);
    const int bottom = std::max(toDevice(y + 1, scale), top + 1);
    Rgb sum{0, 0, 0};
    const int count = (right - left) * (bottom - top);
    for (int v = top; v < bottom; ++v) {
        for (int u = left; u < right; ++u) {
            const Rgb c = picture.at(u, v);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    }
    return {sum.r / count, sum.g / count, sum.b / count};
}

}  // namespace

class EditorScaleRender : public EditorTest {
protected:
    void paintAt(Picture& picture, double scale) {
        editor->close();
        editor->setScale(scale);
        CFrame& frame = openOffscreen();
        picture.paint(frame);
    }
};

TEST_F(EditorScaleRender, AtOneAndAHalfAndTwoThePictureIsTheOneAtOneScaled) {
    // Something in every kind of control: a lit button, handles off their
    // ends, dimmed Note and chord menu (MIDI mode).
    effect->setParameter(kParamBypass, 1.0F);
    effect->setParameter(kParamHarm2, 0.6F);
    effect->setParameter(kParamMidi, 1.0F);
    Picture one(kWidth, kHeight, 1.0);
    paintAt(one, 1.0);
    one.save(LUMIVOX_TEST_OUTPUT_DIR "/editor_at_1x.png");
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        Picture scaled(kWidth, kHeight, scale);
        paintAt(scaled, scale);
        EXPECT_EQ(scaled.width(), toDevice(kWidth, scale));
        EXPECT_EQ(scaled.height(), toDevice(kHeight, scale));
        scaled.save(std::string(LUMIVOX_TEST_OUTPUT_DIR) + "/editor_at_" +
                    (scale == 2.0 ? "2x" : "1.5x") + ".png");

        // Brought back to 1x: text strokes land a little apart at another
        // size, so a pixel may differ where text is; everything else is
        // the same colour within what averaging blurs. (Measured: a mean of
        // 3.7 at 1.5 and 2.5 at 2, about 1 % of the pixels far apart; the
        // same picture one logical pixel off gives 9 and 8, and 4 %.)
        int far = 0;
        long total = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int d = difference(logicalPixel(scaled, scale, x, y), one.at(x, y));
                far += d > 96 ? 1 : 0;
                total += d;
            }
        }
        const double mean = static_cast<double>(total) / (kWidth * kHeight);
        EXPECT_LT(mean, 6.0);
        EXPECT_LT(far, kWidth * kHeight / 50) << "more than 2 % of the pixels far apart";

        // The numeric displays' grey frames (dimmed where the row waits):
        // crisp lines of whole device pixels at their scaled places, of the
        // 1x colour, with no blend at their sides.
        for (int row = 0; row < 10; ++row) {
            const int frameTop = 40 + 16 * row;
            const int top = toDevice(frameTop, scale);
            const int left = toDevice(230, scale);
            const int grey = one.at(230, frameTop).r;
            EXPECT_EQ(scaled.at(left, top).r, grey) << row;
            EXPECT_EQ(scaled.at(toDevice(231, scale) - 1, top + 2).r, grey) << row;
            EXPECT_EQ(scaled.at(left - 1, top + 2), one.at(229, frameTop + 2)) << row;
            EXPECT_NE(scaled.at(toDevice(231, scale), top + toDevice(4, scale)).r, grey)
                << "the frame bled into the display, row " << row;
        }
    }
}
