// An effect with its real editor, a host that records what the effect
// reports, and helpers that draw the editor into an image as a person would
// see it.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/cairo_draw_context.h"
#include "editor.h"
#include "vst_editor_bridge.h"
#include "vst_template.h"

// Builds an effect with its editor for each test and keeps what the two send outward: host calls
// as HostReport entries, drawn texts as DrawnText entries, and pixels in a Picture. EditorTest
// points a static at the running test so that the plain host function can find it. A test opens
// the frame with openOffscreen, paints it through Picture::paint, and then looks at the texts
// returned and at single pixels or counts of them.
struct HostReport {
    int32_t opcode;
    int32_t index;
    float value;
};

struct DrawnText {
    std::string text;
    CRect box;
    CFont font;
    CColor color;
    CHoriTxtAlign align;
};

// Draws through cairo and keeps a list of every text drawn.
class RecordingDrawContext : public CairoDrawContext {
public:
    using CairoDrawContext::CairoDrawContext;
    void drawText(const char* text, const CRect& box, CFont font, CColor color,
                  CHoriTxtAlign align) override {
        texts.push_back({text, box, font, color, align});
        CairoDrawContext::drawText(text, box, font, color, align);
    }
    std::vector<DrawnText> texts;
};

struct Rgb {
    int r;
    int g;
    int b;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The editor's window content as pixels; at a scale, width and height are
// logical and the picture holds their device pixels.
class Picture {
public:
    Picture(int width, int height, double scale = 1.0)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, toDevice(width, scale),
                                             toDevice(height, scale))),
          scale(scale) {}
    ~Picture() { cairo_surface_destroy(surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Paints the whole frame and answers what it drew as text.
    std::vector<DrawnText> paint(CFrame& frame) {
        cairo_t* cairo = cairo_create(surface);
        std::vector<DrawnText> texts;
        {
            RecordingDrawContext context(cairo, scale);
            frame.draw(context);
            texts = context.texts;
        }
        cairo_destroy(cairo);
        cairo_surface_flush(surface);
        return texts;
    }

    [[nodiscard]] Rgb at(int x, int y) const {
        // Rows are found by the stride, which cairo chooses and which may be more than four bytes
        // times the width. Nothing checks x and y, so they must lie inside the image.
        const auto* row = cairo_image_surface_get_data(surface) +
                          static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<ptrdiff_t>(4) * x, 4);
        // Each pixel is one 32-bit number in the machine's byte order with an unused top byte:
        // 0x007F3800 gives red 127, green 56 and blue 0.
        return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF)};
    }

    // Pixels in the rectangle that match the predicate.
    template <typename Predicate>
    [[nodiscard]] int count(const CRect& r, Predicate matches) const {
        int found = 0;
        // The right and bottom edges are left out: a rectangle from 10,40 to 50,56 holds 40 by 16
        // pixels, 640 in all.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                found += matches(at(x, y)) ? 1 : 0;
            }
        }
        return found;
    }

    void save(const std::string& path) const { cairo_surface_write_to_png(surface, path.c_str()); }
    [[nodiscard]] int width() const { return cairo_image_surface_get_width(surface); }
    [[nodiscard]] int height() const { return cairo_image_surface_get_height(surface); }

private:
    cairo_surface_t* surface;
    double scale;
};

class EditorTest : public testing::Test {
protected:
    static intptr_t VST_CALL host(AEffect* /*effect*/, int32_t opcode, int32_t index,
                                  intptr_t /*value*/, void* /*ptr*/, float opt) {
        // Answered ahead of the recording, so version queries never show up among the reports.
        if (opcode == audioMasterVersion) {
            return kVstVersion;
        }
        if (current != nullptr) {
            current->reports.push_back({opcode, index, opt});
        }
        return 0;
    }

    static AEffEditor* makeEditor(LumivoxVst2* effect) {
        return new VstEditorBridge(effect, std::make_unique<Editor>(effect->instrument()));
    }

    void SetUp() override {
        current = this;
        effect = std::make_unique<LumivoxVst2>(&EditorTest::host, &EditorTest::makeEditor);
        editor =
            &static_cast<Editor&>(static_cast<VstEditorBridge*>(effect->getEditor())->window());
        reports.clear();
    }
    void TearDown() override {
        editor->close();
        effect.reset();
        current = nullptr;
    }

    // Opens the window with no host window: the frame then only draws on demand.
    CFrame& openOffscreen() {
        EXPECT_TRUE(editor->open(nullptr));
        return *editor->getFrame();
    }

    [[nodiscard]] std::vector<HostReport> reportsOf(int32_t opcode) const {
        std::vector<HostReport> found;
        for (const HostReport& r : reports) {
            if (r.opcode == opcode) {
                found.push_back(r);
            }
        }
        return found;
    }

    static inline EditorTest* current = nullptr;
    std::unique_ptr<LumivoxVst2> effect;
    Editor* editor = nullptr;
    std::vector<HostReport> reports;
};

inline bool isYellow(Rgb c) { return c.r > 100 && c.g > 100 && c.b < 60; }
inline bool isWhiteInk(Rgb c) { return c.r > 100 && c.g > 100 && c.b > 100; }
// Asks for three equal channels and has no upper limit, so pure white counts as grey ink too,
// while any tint does not.
inline bool isGreyInk(Rgb c) { return c.r > 40 && c.r == c.g && c.g == c.b; }
// Whole-number division rounds down, so a pixel whose channels add up to 2 still counts as black.
inline int brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }
