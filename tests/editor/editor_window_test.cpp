// The editor in a real X11 window, driven as a host and a user would: the
// host makes a parent window and talks to the module only through its entry
// and dispatcher; xdotool clicks, drags and picks; screenshots of the window
// show what the user sees. Needs an X server in DISPLAY (run under Xvfb).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "module_host.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 290;

enum : int32_t {
    kBypass = 0,
    kNote = 1,
    kHarm1 = 2,
    kVolume = 7,
    kHeadroom = 13,
    kMidi = 9,
    kChords = 10,
    kSelect = 11,
};

struct Rgb {
    int r;
    int g;
    int b;
};

int brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }

// The window's pixels at one moment.
class Screenshot {
public:
    Screenshot(Display* display, Window window) {
        XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return;
        }
        pixels.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                pixels[index(x, y)] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU;
            }
        }
        XDestroyImage(image);
    }

    [[nodiscard]] bool valid() const { return !pixels.empty(); }

    [[nodiscard]] Rgb at(int x, int y) const {
        const uint32_t p = pixels[index(x, y)];
        return {static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }

    // Grey text pixels in a rectangle.
    [[nodiscard]] int greyInk(int left, int top, int right, int bottom) const {
        int found = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const Rgb c = at(x, y);
                found += c.r > 40 && c.r == c.g && c.g == c.b ? 1 : 0;
            }
        }
        return found;
    }

    // The left edge of the handle on a slider row: its first bright pixel.
    [[nodiscard]] int handleLeft(int row) const {
        const int y = 40 + 16 * row + 5;
        for (int x = 60; x < 220; ++x) {
            if (brightness(at(x, y)) > 120) {
                return x;
            }
        }
        return -1;
    }

    void save(const std::string& path) const {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, &pixels[index(0, y)],
                        4 * static_cast<size_t>(kWidth));
        }
        cairo_surface_mark_dirty(surface);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
    }

private:
    static size_t index(int x, int y) {
        return static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
    }

    std::vector<uint32_t> pixels;
};

// Hosts hand an X11 window to the plug-in as its id in a pointer.
void* windowHandle(Window window) {
    return reinterpret_cast<void*>(window);  // NOLINT(performance-no-int-to-ptr)
}

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.effect(), nullptr) << host.error();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // stays at the screen's corner
        attributes.event_mask = StructureNotifyMask;
        attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
        XMapWindow(display, parent);
        XEvent event{};
        do {
            XNextEvent(display, &event);
        } while (event.type != MapNotify);
    }

    void TearDown() override {
        if (display != nullptr) {
            if (parent != 0) {
                XDestroyWindow(display, parent);
            }
            XCloseDisplay(display);
        }
    }

    void openEditor() {
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, windowHandle(parent)), 1);
        idle();
    }

    // What a host does between user actions: idle the editor for a while.
    void idle(int rounds = 8) {
        for (int i = 0; i < rounds; ++i) {
            host.dispatch(effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    [[nodiscard]] unsigned childWindows() const {
        Window root = 0;
        Window parentOfParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, parent, &root, &parentOfParent, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        return count;
    }

    [[nodiscard]] Screenshot shot() const { return {display, parent}; }

    [[nodiscard]] std::vector<HostCall> reportsFor(int32_t opcode, int32_t index) const {
        std::vector<HostCall> found;
        for (const HostCall& c : host.callsOf(opcode)) {
            if (c.index == index) {
                found.push_back(c);
            }
        }
        return found;
    }

    ModuleHost host{lumivoxModulePath()};
    Display* display = nullptr;
    Window parent = 0;
};

}  // namespace

TEST_F(EditorWindowTest, TheUserPlaysEveryKindOfControlAndTheWindowFollowsEveryChange) {
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kWidth);
    EXPECT_EQ(rect->bottom - rect->top, kHeight);

    openEditor();
    EXPECT_EQ(childWindows(), 1U);
    const Screenshot before = shot();
    ASSERT_TRUE(before.valid());
    before.save(LUMIVOX_TEST_OUTPUT_DIR "/window_opened.png");
    EXPECT_GT(brightness(before.at(61, 41)), 200);  // Bypass raised
    EXPECT_EQ(before.handleLeft(kNote), 110);       // 60 + 0.3373 * 147
    const int chordInkBefore = before.greyInk(42, 212, 83, 233);
    const int voiceInkBefore = before.greyInk(202, 212, 298, 233);
    EXPECT_GT(chordInkBefore, 10);
    EXPECT_GT(voiceInkBefore, 20);
    host.calls.clear();

    // Click Bypass; drag the Note handle past the track's right end.
    ASSERT_TRUE(xdotool("mousemove 75 47 click 1"));
    idle();
    ASSERT_TRUE(
        xdotool("mousemove 114 64 mousedown 1 mousemove 180 64 mousemove 320 64 mouseup 1"));
    idle();
    // Open each menu and pick an entry in its list: the chord list opens at
    // the menu's top (y = 210), the voice list ends at the window's bottom.
    ASSERT_TRUE(xdotool("mousemove 62 222 click 1"));
    idle();
    ASSERT_TRUE(xdotool("mousemove 62 266 click 1"));
    idle();
    ASSERT_TRUE(xdotool("mousemove 250 222 click 1"));
    idle();
    ASSERT_TRUE(xdotool("mousemove 250 250 click 1"));
    idle();

    EXPECT_EQ(host.getParameter(kBypass), 1.0F);
    EXPECT_EQ(host.getParameter(kNote), 1.0F);
    EXPECT_EQ(host.getParameter(kChords), 3.0F);
    EXPECT_EQ(host.getParameter(kSelect), 3.0F);
    for (const auto& [index, last] : std::vector<std::pair<int32_t, float>>{
             {kBypass, 1.0F}, {kNote, 1.0F}, {kChords, 3.0F}, {kSelect, 3.0F}}) {
        SCOPED_TRACE(index);
        const std::vector<HostCall> automated = reportsFor(audioMasterAutomate, index);
        ASSERT_FALSE(automated.empty());
        EXPECT_EQ(automated.back().opt, last);
        EXPECT_EQ(reportsFor(audioMasterBeginEdit, index).size(), 1U);
        EXPECT_EQ(reportsFor(audioMasterEndEdit, index).size(), 1U);
    }
    EXPECT_EQ(host.callsOf(audioMasterBeginEdit).size(), host.callsOf(audioMasterEndEdit).size());

    const Screenshot after = shot();
    after.save(LUMIVOX_TEST_OUTPUT_DIR "/window_after_user.png");
    EXPECT_EQ(brightness(after.at(61, 41)), 0);  // Bypass sunken
    EXPECT_GT(brightness(after.at(88, 53)), 200);
    EXPECT_EQ(after.handleLeft(kNote), 207);
    EXPECT_GT(after.greyInk(42, 212, 83, 233), chordInkBefore);  // "DUR7" is wider than "DUR"
    EXPECT_LT(after.greyInk(202, 212, 298, 233),
              voiceInkBefore);  // "Third" narrower than "All the same"
    EXPECT_EQ(after.greyInk(40, 130, 300, 200), before.greyInk(40, 130, 300, 200));  // lists closed

    // The host turns Bypass off again and raises every harmonic and Volume.
    host.setParameter(kBypass, 0.0F);
    for (int32_t h = kHarm1; h < kHarm1 + 5; ++h) {
        host.setParameter(h, 1.0F);
    }
    host.setParameter(kVolume, 1.0F);
    host.setParameter(kHeadroom, 0.0F);  // Guard, which moves Volume
    idle();
    const Screenshot hostChanged = shot();
    EXPECT_GT(brightness(hostChanged.at(61, 41)), 200);
    EXPECT_EQ(hostChanged.handleLeft(kVolume), 207);

    // The audio thread's peak guard lowers Volume; the window shows it only
    // after the UI thread's next idle.
    std::thread audio([this] {
        std::vector<float> left;
        std::vector<float> right;
        for (int block = 0; block < 8; ++block) {
            host.process(left, right, 512);
        }
    });
    audio.join();
    const float lowered = host.getParameter(kVolume);
    ASSERT_LT(lowered, 1.0F);
    EXPECT_EQ(shot().handleLeft(kVolume), 207);
    idle(1);
    const Screenshot peaked = shot();
    peaked.save(LUMIVOX_TEST_OUTPUT_DIR "/window_after_peak.png");
    EXPECT_EQ(peaked.handleLeft(kVolume), 60 + static_cast<int>(std::lround(lowered * 147.0F)));

    // A note on the audio thread retunes Note, and the next idle shows it.
    std::thread player([this] {
        std::vector<float> left;
        std::vector<float> right;
        host.sendMidi({{0x90, 60, 100}});
        host.process(left, right, 512);
    });
    player.join();
    const float retuned = host.getParameter(kNote);
    ASSERT_LT(retuned, 0.5F);
    EXPECT_EQ(shot().handleLeft(kNote), 207);
    idle(1);
    EXPECT_EQ(shot().handleLeft(kNote), 60 + static_cast<int>(std::lround(retuned * 147.0F)));

    // MIDI on from the host sends the voice selection back to "All the same".
    host.setParameter(kMidi, 1.0F);
    idle(1);
    const Screenshot midi = shot();
    EXPECT_EQ(brightness(midi.at(61, 185)), 0);
    EXPECT_EQ(midi.greyInk(202, 212, 298, 233), voiceInkBefore);

    host.dispatch(effEditClose);
    XSync(display, False);
    EXPECT_EQ(childWindows(), 0U);
}

TEST_F(EditorWindowTest, ClosingAndReopeningGivesTheSameWindowAndLeavesNoChildBehind) {
    openEditor();
    const Screenshot first = shot();
    ASSERT_TRUE(first.valid());
    // A drag cut short by closing still ends its edit.
    ASSERT_TRUE(xdotool("mousemove 62 88 mousedown 1 mousemove 100 88"));
    idle();
    host.dispatch(effEditClose);
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_EQ(host.callsOf(audioMasterBeginEdit).size(), 1U);
    EXPECT_EQ(host.callsOf(audioMasterEndEdit).size(), 1U);
    host.setParameter(3, 0.0F);  // back where the drag started

    for (int round = 0; round < 5; ++round) {
        openEditor();
        EXPECT_EQ(childWindows(), 1U);
        host.dispatch(effEditClose);
        XSync(display, False);
        EXPECT_EQ(childWindows(), 0U);
    }
    openEditor();
    const Screenshot again = shot();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb a = first.at(x, y);
            const Rgb b = again.at(x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    host.dispatch(effEditClose);
}

TEST_F(EditorWindowTest, AHostThatDestroysItsWindowBeforeClosingTheEditorLivesOn) {
    openEditor();
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    host.setParameter(kBypass, 1.0F);  // something to draw
    idle();
    host.dispatch(effEditClose);
    // The editor still works in a new window.
    XCloseDisplay(display);
    display = nullptr;
    SetUp();
    openEditor();
    host.setParameter(kBypass, 0.0F);
    idle();
    EXPECT_GT(brightness(shot().at(61, 41)), 200);
    host.dispatch(effEditClose);
}

TEST_F(EditorWindowTest, AnUnknownParentWindowOpensNoWindowAndDoesNotCrash) {
    const Window bogus = parent + 0x100000;
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, windowHandle(bogus)), 1);
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);
    EXPECT_EQ(childWindows(), 0U);
}

// A host that resizes plug-in windows: the editor opens at the desktop's
// scale and asks for its size, and the zoom keys step it up and down, each
// step asked of the host and answered by effEditGetRect; a drag at the zoomed
// scale reaches Note. A host that does not resize windows keeps 360 x 290,
// and the zoom keys change nothing there.
TEST_F(EditorWindowTest, TheZoomKeysResizeTheWindowOnlyWhereTheHostResizesWindows) {
    const Window root = DefaultRootWindow(display);
    const std::string resources = "Xft.dpi:\t192\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display, False);
    host.resizesWindows = true;
    const auto askedSizes = [this] {
        std::vector<std::pair<int, int>> sizes;
        for (const HostCall& c : host.callsOf(audioMasterSizeWindow)) {
            sizes.emplace_back(c.index, static_cast<int>(c.value));
        }
        return sizes;
    };
    const auto rectSize = [this] {
        ERect* rect = nullptr;
        host.dispatch(effEditGetRect, 0, 0, &rect);
        return rect != nullptr
                   ? std::pair<int, int>(rect->right - rect->left, rect->bottom - rect->top)
                   : std::pair<int, int>(0, 0);
    };
    // As a host does when asked: its window takes the size.
    const auto follow = [this](std::pair<int, int> size) {
        XResizeWindow(display, parent, size.first, size.second);
        idle();
    };
    EXPECT_EQ(rectSize(), std::pair(360, 290)) << "before the window opens";
    openEditor();
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    ASSERT_EQ(askedSizes(), (std::vector<std::pair<int, int>>{{720, 580}}));
    EXPECT_EQ(rectSize(), std::pair(720, 580));
    follow({720, 580});

    // The keyboard to the window (a click on no control), then the keys.
    ASSERT_TRUE(xdotool("mousemove 40 240 click 1"));
    idle();
    struct Step {
        const char* keys;
        std::pair<int, int> size;
    };
    const Step steps[] = {
        {"ctrl+minus", {630, 508}},  // 1.75
        {"ctrl+0", {360, 290}},
        {"ctrl+plus", {450, 363}},   // 1.25
        {"ctrl+equal", {540, 435}},  // 1.5
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_TRUE(xdotool(std::string("key ") + step.keys));
        idle();
        ASSERT_FALSE(askedSizes().empty());
        EXPECT_EQ(askedSizes().back(), step.size);
        EXPECT_EQ(rectSize(), step.size);
        follow(step.size);
    }
    const size_t asked = askedSizes().size();
    ASSERT_TRUE(xdotool("key ctrl+0 key ctrl+minus"));
    idle();
    EXPECT_EQ(askedSizes().size(), asked + 1) << "below scale 1 there is nothing to ask";
    follow({360, 290});
    ASSERT_TRUE(xdotool("key ctrl+equal"));
    idle();
    follow({450, 363});

    // At 1.25 a drag at scaled coordinates moves Note past its end.
    ASSERT_TRUE(xdotool("mousemove 76 80 mousedown 1 mousemove 200 80 mousemove 440 80 mouseup 1"));
    idle();
    EXPECT_EQ(host.getParameter(kNote), 1.0F);
    host.dispatch(effEditClose);
    // Reopened, the window keeps the user's zoom.
    openEditor();
    EXPECT_EQ(rectSize(), std::pair(450, 363));
    host.dispatch(effEditClose);

    // A host that does not resize windows: 360 x 290, and the keys do nothing.
    host.resizesWindows = false;
    host.calls.clear();
    follow({360, 290});
    openEditor();
    EXPECT_EQ(rectSize(), std::pair(360, 290));
    // Volume's slider has the keyboard: a zoom key typed into it would
    // open its field with a 0 that Return applies.
    ASSERT_TRUE(xdotool("mousemove 120 160 click 1"));
    idle();
    const float volume = host.getParameter(kVolume);
    ASSERT_GT(volume, 0.0F);
    ASSERT_TRUE(xdotool("key ctrl+plus key ctrl+minus key Escape key ctrl+0 key Return"));
    idle();
    EXPECT_TRUE(askedSizes().empty());
    EXPECT_EQ(rectSize(), std::pair(360, 290));
    EXPECT_EQ(host.getParameter(kVolume), volume) << "a zoom key typed into the control";
    host.dispatch(effEditClose);
}
