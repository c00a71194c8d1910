// lumivox with its window on a virtual display (Xvfb, no window manager):
// the top-level window titled "Lumivox" at the editor's size, the editor
// inside it changing the instrument while the audio thread changes it too,
// and the close button (WM_DELETE_WINDOW, as a window manager sends it)
// ending the program with the state saved; the window at --scale and at
// the desktop's scale, and a drag at scaled coordinates.
// A screenshot of the window lands in the build folder. Needs DISPLAY.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "instrument.h"
#include "instrument_state.h"
#include "jack_test_server.h"
#include "lumivox_process.h"
#include "param_ids.h"

namespace {

using namespace std::chrono_literals;

std::string nameOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                       XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                       &data);
    std::string name = data != nullptr ? std::string(reinterpret_cast<char*>(data), count) : "";
    XFree(data);
    return name;
}

std::optional<Window> topLevelNamed(Display* display, const std::string& name,
                                    std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (nameOf(display, children[i]) == name) {
                found = children[i];
            }
        }
        XFree(children);
        if (found) {
            return found;
        }
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

void savePng(Display* display, Window window, int width, int height, const std::string& path) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU;
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    XDestroyImage(image);
}

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

}  // namespace

TEST(StandaloneWindow, ShowsTheEditorAndEndsWithTheStateSavedWhenClosed) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    ScratchFolder folder;
    const std::string statePath = folder.file("window.state");
    // MIDI mode off and full Volume: the instrument sounds from the start and
    // its peak guard lowers Volume on the audio thread while the window shows it.
    LumivoxProcess lumivox({"--fresh", "--no-connect", "--state", statePath, "--set", "MIDI=off",
                            "--chord", "DUR12", "--set", "2Harm=100", "--set", "3Harm=100", "--set",
                            "Volume=0dB", "--set", "Headroom=Guard"},
                           {{"JACK_DEFAULT_SERVER", server.name()}, {"JACK_NO_START_SERVER", "1"}},
                           folder);
    ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << lumivox.err();
    const std::optional<Window> window = topLevelNamed(display, "Lumivox", 2s);
    ASSERT_TRUE(window) << "no top-level window titled Lumivox";
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, *window, &attributes), 0);
    EXPECT_EQ(attributes.width, 360);
    EXPECT_EQ(attributes.height, 290);
    std::this_thread::sleep_for(150ms);  // a few idle calls to paint
    savePng(display, *window, 360, 290, LUMIVOX_TEST_OUTPUT_DIR "/standalone_window.png");

    // Drag the Note handle past the track's right end: Note goes to its top.
    XMoveWindow(display, *window, 0, 0);
    XSync(display, False);
    ASSERT_TRUE(
        xdotool("mousemove 114 64 mousedown 1 mousemove 180 64 mousemove 320 64 mouseup 1"));
    std::this_thread::sleep_for(150ms);

    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = *window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, *window, False, NoEventMask, &close);
    XSync(display, False);
    EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
    EXPECT_TRUE(linesBesidesRealtimeWarning(lumivox.err()).empty()) << lumivox.err();

    const std::string text = textOf(statePath);
    const std::optional<InstrumentState> state = state_format::decode(
        std::vector<uint8_t>(text.begin(), text.end()), Instrument::defaultState());
    ASSERT_TRUE(state) << "no state saved at the window's close";
    EXPECT_EQ(state->plain[kParamNote], 1048.0F);
    EXPECT_EQ(state->plain[kParamMidi], 0.0F);
    EXPECT_LT(state->plain[kParamVolume], 1.0F) << "the peak guard never acted";
    XCloseDisplay(display);
}

// The window's scale from --scale, and else from the desktop: Xft.dpi in the
// resource database on the root window, as desktops set it, or GDK_SCALE
// over it. At --scale 2 a drag at doubled coordinates moves Note.
TEST(StandaloneWindow, TakesTheScaleOfTheCommandLineOrTheDesktop) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
    JackTestServer server;
    ASSERT_TRUE(server.isReady());
    const Window root = DefaultRootWindow(display);
    const std::string resources = "Xft.dpi:\t144\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display, False);
    struct Case {
        std::vector<std::string> arguments;
        std::string gdkScale;  // empty: unset
        int width;
        int height;
    };
    const Case cases[] = {
        {{}, "", 540, 435},                 // Xft.dpi 144
        {{}, "2", 720, 580},                // over Xft.dpi
        {{"--scale", "1"}, "2", 360, 290},  // over both
        {{"--scale", "2"}, "", 720, 580},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ScratchFolder folder;
        std::vector<std::string> arguments{
            "--fresh", "--no-connect", "--state", folder.file("scale.state"), "--set", "MIDI=off"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        LumivoxProcess lumivox(arguments,
                               {{"JACK_DEFAULT_SERVER", server.name()},
                                {"JACK_NO_START_SERVER", "1"},
                                {"GDK_SCALE", c.gdkScale}},
                               folder);
        ASSERT_TRUE(lumivox.waitForLine("JACK client", 3s)) << lumivox.err();
        const std::optional<Window> window = topLevelNamed(display, "Lumivox", 2s);
        ASSERT_TRUE(window) << "no top-level window titled Lumivox";
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(display, *window, &attributes), 0);
        EXPECT_EQ(attributes.width, c.width);
        EXPECT_EQ(attributes.height, c.height);
        if (c.width == 720 && c.arguments.size() == 2) {
            XMoveWindow(display, *window, 0, 0);
            XSync(display, False);
            std::this_thread::sleep_for(150ms);
            savePng(display, *window, 720, 580,
                    LUMIVOX_TEST_OUTPUT_DIR "/standalone_window_at_2.png");
            ASSERT_TRUE(xdotool(
                "mousemove 122 128 mousedown 1 mousemove 360 128 mousemove 680 128 mouseup 1"));
            std::this_thread::sleep_for(150ms);
            // The zoom keys resize the program's own window.
            ASSERT_TRUE(xdotool("key ctrl+minus"));
            std::this_thread::sleep_for(150ms);
            ASSERT_NE(XGetWindowAttributes(display, *window, &attributes), 0);
            EXPECT_EQ(attributes.width, 630);
            EXPECT_EQ(attributes.height, 508);
        }
        lumivox.signal(SIGTERM);
        EXPECT_EQ(lumivox.waitForExit(2s), 0) << lumivox.err();
        if (c.width == 720 && c.arguments.size() == 2) {
            const std::string text = textOf(folder.file("scale.state"));
            const std::optional<InstrumentState> state = state_format::decode(
                std::vector<uint8_t>(text.begin(), text.end()), Instrument::defaultState());
            ASSERT_TRUE(state);
            EXPECT_EQ(state->plain[kParamNote], 1048.0F) << "the drag at 2 missed Note";
        }
        XSync(display, False);
    }
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XCloseDisplay(display);
}
