// What the kit's X11 windows send to the server while they are idled: an idle
// call with nothing to draw sends no request at all (so nothing is flushed,
// synced or drawn), while a change, or an expose from the server, is on the
// screen after the next one. Counts the requests on the kit's own display
// connections, which the test learns by watching XOpenDisplay. Needs an X
// server in DISPLAY (run under Xvfb). One thread.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "draw/draw_context.h"
#include "frame.h"
#include "gui_editor.h"
#include "platform_window.h"

namespace {

std::vector<Display*> openedDisplays;

}  // namespace

// The kit's calls bind to this definition in the test program, which hands
// them on to Xlib's and keeps the connection made.
extern "C" Display* XOpenDisplay(const char* name) {
    using Open = Display* (*)(const char*);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display* display = real(name);
    if (display != nullptr) {
        openedDisplays.push_back(display);
    }
    return display;
}

namespace {

const CRect kSize{0, 0, 120, 80};
const CRect kSwatch{10, 10, 60, 40};
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};

// A view of one colour, which the test changes as a host's change would.
class Swatch : public CView {
public:
    explicit Swatch(const CRect& size) : CView(size) {}
    void draw(CDrawContext& context) override { context.fillRect(size, color); }
    void setColor(CColor newColor) {
        color = newColor;
        setDirty();
    }

private:
    CColor color = kRed;
};

class SwatchEditor : public CGuiEditor {
public:
    SwatchEditor() : CGuiEditor(kSize) {}
    bool open(void* parentWindow) override {
        CGuiEditor::open(parentWindow);
        frame = new CFrame(size, parentWindow, this);
        frame->setTransparency(false);
        swatch = new Swatch(kSwatch);
        frame->addView(swatch);
        return true;
    }
    Swatch* swatch = nullptr;
};

// The test's own connection, opened before the kit's; what the kit opens
// after it is the kit's.
class IdleWindow : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
        openedDisplays.clear();
    }
    void TearDown() override {
        editor.close();
        if (parent != 0) {
            XDestroyWindow(display, parent);
        }
        XCloseDisplay(display);
        openedDisplays.clear();
    }

    // A host's window to embed in.
    void* makeParent() {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 120, 80, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        return reinterpret_cast<void*>(static_cast<uintptr_t>(parent));
    }

    // Idles as a host does, with time between the calls for the server's
    // events to arrive.
    void idle(int calls) {
        for (int i = 0; i < calls; ++i) {
            editor.idle();
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The next request number of each of the kit's connections.
    static std::vector<unsigned long> requestsSent() {
        std::vector<unsigned long> numbers;
        for (Display* kit : openedDisplays) {
            numbers.push_back(XNextRequest(kit));
        }
        return numbers;
    }

    [[nodiscard]] Window child() const {
        return static_cast<Window>(reinterpret_cast<uintptr_t>(editor.getFrame()->nativeWindow()));
    }

    // The colour on the screen at the middle of the swatch.
    [[nodiscard]] uint32_t swatchPixel() const {
        XImage* image = XGetImage(display, child(), 35, 25, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0xDEADBEEF;
        }
        const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFU;
        XDestroyImage(image);
        return pixel;
    }

    Display* display = nullptr;
    Window parent = 0;
    SwatchEditor editor;
};

struct Opening {
    const char* name;
    size_t connections;  // the kit's display connections
    std::function<bool()> open;
};

}  // namespace

TEST_F(IdleWindow, IdleCallsWithNothingToDrawSendNoRequest) {
    const std::vector<Opening> openings{
        {"embedded in a host's window", 1, [this] { return editor.open(makeParent()); }},
        {"in a top-level window of its own", 2, [this] { return editor.openTopLevel("Idle"); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        openedDisplays.clear();
        ASSERT_TRUE(opening.open());
        ASSERT_EQ(openedDisplays.size(), opening.connections);
        idle(10);  // the first paint and the expose of the mapped window
        ASSERT_EQ(swatchPixel(), 0xFF0000U);

        const std::vector<unsigned long> before = requestsSent();
        idle(50);
        EXPECT_EQ(requestsSent(), before);
        editor.close();
    }
}

TEST_F(IdleWindow, AChangeIsOnTheScreenAfterTheNextIdleAndThenAllIsQuietAgain) {
    ASSERT_TRUE(editor.open(makeParent()));
    idle(10);
    ASSERT_EQ(swatchPixel(), 0xFF0000U);

    const std::vector<unsigned long> quiet = requestsSent();
    editor.swatch->setColor(kBlue);
    idle(1);
    EXPECT_EQ(swatchPixel(), 0x0000FFU);
    const std::vector<unsigned long> drawn = requestsSent();
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_GT(drawn[0], quiet[0]);
    idle(20);
    EXPECT_EQ(requestsSent(), drawn);
}

TEST_F(IdleWindow, WhatTheServerExposesIsPaintedAgainAtAnIdle) {
    ASSERT_TRUE(editor.open(makeParent()));
    idle(10);
    ASSERT_EQ(swatchPixel(), 0xFF0000U);

    // The server clears the window to its black background and asks for the
    // contents, as after another window covered it.
    XClearArea(display, child(), 0, 0, 0, 0, True);
    XSync(display, False);
    ASSERT_EQ(swatchPixel(), 0x000000U);
    bool repainted = false;
    for (int i = 0; i < 100 && !repainted; ++i) {
        idle(1);
        repainted = swatchPixel() == 0xFF0000U;
    }
    EXPECT_TRUE(repainted);
}
