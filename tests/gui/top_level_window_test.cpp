// The kit's top-level window as a window manager sees and drives it: its
// title, its size and the sizes the user may drag it to, the close protocol
// it takes part in, a frame's window inside it, and what it answers when it
// is closed, destroyed or has no display; the editor base opened in one; and
// the desktop's scale as its settings give it. Needs an X server in DISPLAY (run under Xvfb).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "desktop_scale.h"
#include "frame.h"
#include "gui_editor.h"
#include "platform_window.h"

namespace {

// Sizes expected further down follow from these 360 by 290 units: 1440 by 1160 is scale 4, and 540
// by 435 is scale 1.5. Changing this rectangle means working those numbers out again.
const CRect kSize{0, 0, 360, 290};

// The least an editor does: build its frame inside the window it is given.
class FrameOnlyEditor : public CGuiEditor {
public:
    FrameOnlyEditor() : CGuiEditor(kSize) {}
    bool open(void* parentWindow) override {
        CGuiEditor::open(parentWindow);
        // The tests read getFrame() straight after openTopLevel, so the frame has to exist by the
        // time the opening returns.
        frame = new CFrame(size, parentWindow, this);
        return true;
    }
};

// What a window manager would be: a second connection to the same display.
class Observer : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        // A failed assertion here skips the test's body but not TearDown, which is why TearDown
        // checks the pointer before closing.
        ASSERT_NE(display, nullptr) << "no X server in DISPLAY";
    }
    void TearDown() override {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    // The pointer-sized handle carries the X window's number, not an address, so it is converted
    // through uintptr_t and must not be dereferenced.
    static Window handleOf(const PlatformTopLevelWindow& window) {
        return static_cast<Window>(reinterpret_cast<uintptr_t>(window.nativeHandle()));
    }

    [[nodiscard]] std::string utf8Property(Window window, const char* name) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The request names UTF8_STRING as the type, so a property that is absent or stored under
        // another type yields no items and the answer is an empty string. The length is counted in
        // 32-bit units: 1024 of them admit up to 4096 bytes, and a longer text would come back
        // cut.
        XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                           &after, &data);
        std::string text = data != nullptr ? std::string(reinterpret_cast<char*>(data), count) : "";
        XFree(data);
        return text;
    }

    // Asks the server, so the answer is the real window tree and not what the kit believes. The
    // comparisons with the root window hold only where no window manager puts the window inside a
    // frame of its own, as under a bare Xvfb.
    [[nodiscard]] Window parentOf(Window window) const {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        XFree(children);
        return parent;
    }

    void sendClientMessage(Window window, const char* type, const char* value) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, type, False);
        // Format 32 makes Xlib read the data as longs, whatever their width on the platform. Atoms
        // belong to the server and not to a connection, so the receiver sees the same numbers.
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, value, False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected. The XSync after it makes sure the server
        // has handled the request before the receiver starts to look.
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }

    // Gives the window's own connection time to receive what was sent.
    static bool becomesClosed(PlatformTopLevelWindow& window, int waits = 200) {
        // The default 200 rounds of 5 ms allow about a second. A true answer returns at once,
        // while a false one costs the whole wait, so a test that expects false passes a smaller
        // count.
        for (int i = 0; i < waits; ++i) {
            window.processEvents();
            if (window.closeRequested()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Display* display = nullptr;
};

}  // namespace

TEST_F(Observer, TopLevelWindowHasItsTitleFixedSizeAndHoldsAFrame) {
    const std::string title = "Kit test \xC3\xA9t\xC3\xA9";  // not Latin-1 only
    auto window = PlatformTopLevelWindow::create(title, kSize);
    ASSERT_NE(window, nullptr);
    const Window handle = handleOf(*window);

    EXPECT_EQ(parentOf(handle), DefaultRootWindow(display));
    EXPECT_EQ(utf8Property(handle, "_NET_WM_NAME"), title);
    XClassHint classHint{};
    ASSERT_NE(XGetClassHint(display, handle, &classHint), 0);
    EXPECT_EQ(std::string(classHint.res_class), title);
    XFree(classHint.res_name);
    XFree(classHint.res_class);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(display, handle, &hints, &supplied), 0);
    // Equal least and greatest sizes are how a client tells the window manager that its window
    // can't be resized. The flags are checked too, since a size without its flag counts for
    // nothing.
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, 360);
    EXPECT_EQ(hints.max_width, 360);
    EXPECT_EQ(hints.min_height, 290);
    EXPECT_EQ(hints.max_height, 290);

    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_NE(XGetWMProtocols(display, handle, &protocols, &count), 0);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool takesPart = false;
    for (int i = 0; i < count; ++i) {
        takesPart = takesPart || protocols[i] == deleteWindow;
    }
    XFree(protocols);
    EXPECT_TRUE(takesPart) << "without WM_DELETE_WINDOW a window manager kills the connection";

    // Declared after the window, the frame is destroyed before it, while the parent of its own X
    // window still exists.
    CFrame frame(kSize, window->nativeHandle(), nullptr);
    ASSERT_TRUE(frame.hasWindow());
    const auto child = static_cast<Window>(reinterpret_cast<uintptr_t>(frame.nativeWindow()));
    EXPECT_EQ(parentOf(child), handle);
    // Ordinary events, such as those of the new child window, must not be taken for a request to
    // close.
    frame.idle();
    window->processEvents();
    EXPECT_FALSE(window->closeRequested());
}

TEST_F(Observer, OnlyTheWindowManagersDeleteMessageAsksToClose) {
    auto window = PlatformTopLevelWindow::create("Close me", kSize);
    ASSERT_NE(window, nullptr);
    const Window handle = handleOf(*window);

    // Another protocol of the same message type, and the right atom under
    // another message type, are not a close.
    sendClientMessage(handle, "WM_PROTOCOLS", "WM_TAKE_FOCUS");
    sendClientMessage(handle, "_NET_WM_PING", "WM_DELETE_WINDOW");
    // Forty rounds are about 200 ms, all of which pass when the answer is the expected false.
    EXPECT_FALSE(becomesClosed(*window, 40));

    sendClientMessage(handle, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    EXPECT_TRUE(becomesClosed(*window));
    // Closing is the program's decision: the window is still there.
    XWindowAttributes attributes{};
    EXPECT_NE(XGetWindowAttributes(display, handle, &attributes), 0);
}

TEST_F(Observer, AWindowDestroyedByOthersCountsAsClosedAndEndsQuietly) {
    auto window = PlatformTopLevelWindow::create("Destroyed", kSize);
    ASSERT_NE(window, nullptr);
    CFrame frame(kSize, window->nativeHandle(), nullptr);
    // Destroying a window destroys its children on the server, so the frame's window goes as well,
    // without either object having asked for it. The frame is idled after that, and it also
    // outlives the reset below, so its own clean-up runs against a window number that is no longer
    // valid.
    XDestroyWindow(display, handleOf(*window));
    XSync(display, False);
    EXPECT_TRUE(becomesClosed(*window));
    frame.idle();
    window.reset();  // its own destroy request fails and is answered, not fatal
}

TEST_F(Observer, AnEditorOpensInItsOwnTopLevelWindowAndHearsItsClose) {
    FrameOnlyEditor editor;
    ASSERT_TRUE(editor.openTopLevel("Editor alone"));
    ASSERT_TRUE(editor.isOpen());
    const auto child =
        static_cast<Window>(reinterpret_cast<uintptr_t>(editor.getFrame()->nativeWindow()));
    // The editor is not asked for its top-level window. It is found from the server's side, as the
    // parent of the frame's window.
    const Window holder = parentOf(child);
    EXPECT_EQ(parentOf(holder), DefaultRootWindow(display));
    EXPECT_EQ(utf8Property(holder, "_NET_WM_NAME"), "Editor alone");
    editor.idle();
    EXPECT_FALSE(editor.closeRequested());

    // The message goes to the holder, since the frame's child window takes no part in the close
    // protocol. Only editor.idle() runs in the loop, so that call has to read the top-level
    // window's events as well as the frame's.
    sendClientMessage(holder, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    bool heard = false;
    for (int i = 0; i < 200 && !heard; ++i) {
        editor.idle();
        heard = editor.closeRequested();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(heard);
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_FALSE(editor.closeRequested());
    XWindowAttributes attributes{};
    XSync(display, False);
    // Asking about a destroyed window raises an X error, and Xlib's default handler would end the
    // whole test program. This one ignores the error, so the call returns 0. The handler is shared
    // by every connection in the process, so the previous one is put back right after the
    // question.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    EXPECT_EQ(XGetWindowAttributes(display, holder, &attributes), 0)
        << "the top-level window outlived close";
    XSetErrorHandler(previous);

    // Opening into a host's window afterwards has no top-level part.
    FrameOnlyEditor hosted;
    auto host = PlatformTopLevelWindow::create("Host", kSize);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(hosted.open(host->nativeHandle()));
    EXPECT_FALSE(hosted.closeRequested());
}

// The window manager (here the observer) gives the window another size: the
// editor scales to fill as much of it as its aspect allows, and the window
// takes that size.
TEST_F(Observer, AnEditorsWindowTakesTheSizeTheUserDragsInItsAspect) {
    FrameOnlyEditor editor;
    ASSERT_TRUE(editor.openTopLevel("Drag me"));
    const auto child =
        static_cast<Window>(reinterpret_cast<uintptr_t>(editor.getFrame()->nativeWindow()));
    const Window holder = parentOf(child);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(display, holder, &hints, &supplied), 0);
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect), PMinSize | PMaxSize | PAspect);
    EXPECT_EQ(hints.min_width, 360);
    EXPECT_EQ(hints.min_height, 290);
    // The greatest size is four times the least: 4 x 360 = 1440 and 4 x 290 = 1160.
    EXPECT_EQ(hints.max_width, 1440);
    EXPECT_EQ(hints.max_height, 1160);
    // Multiplying crosswise compares the ratios without fixing how they are written: 360/290
    // passes, and so does 36/29, as 36 x 290 and 29 x 360 are both 10440.
    EXPECT_EQ(hints.min_aspect.x * 290, hints.min_aspect.y * 360);
    EXPECT_EQ(hints.max_aspect.x * 290, hints.max_aspect.y * 360);

    const auto sizeOf = [this](Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return std::pair{attributes.width, attributes.height};
    };
    struct Drag {
        int width;
        int height;
        std::pair<int, int> expected;
    };
    // The smaller of the two ratios sets the scale. For 800 by 600 they are 2.22 and 2.07, so the
    // height wins and the width becomes 360 x 600 / 290 = 744.8, rounded to 745. For 720 by 900
    // they are 2 and 3.10, which gives 720 by 580. For 200 by 100 both are under 1, so scale 1
    // stands.
    const Drag drags[] = {
        {800, 600, {745, 600}},  // too wide: the height decides
        {720, 900, {720, 580}},  // too tall: the width decides
        {200, 100, {360, 290}},  // never below scale 1
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.width);
        // Without a window manager nothing enforces the size hints, so the window really does
        // become 200 by 100 before the editor corrects it.
        XResizeWindow(display, holder, drag.width, drag.height);
        XSync(display, False);
        // The wait ends when the child has its size. The holder is then read once, so it must have
        // been resized by that time too.
        for (int i = 0; i < 100 && sizeOf(child) != drag.expected; ++i) {
            editor.idle();
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(sizeOf(child), drag.expected);
        EXPECT_EQ(sizeOf(holder), drag.expected);
    }
    // A scale the program sets is a size the window takes, not a drag.
    editor.setScale(1.5);
    // Several idles let the news of the program's own resize come back from the server. If it were
    // taken for a drag, the scale could be worked out again from whole pixels and drift from 1.5.
    for (int i = 0; i < 10; ++i) {
        editor.idle();
        XSync(display, False);
    }
    EXPECT_EQ(editor.getScale(), 1.5);
    EXPECT_EQ(sizeOf(holder), std::pair(540, 435));
}

TEST(DesktopScale, ReadsGdkScaleAndXftDpiAndNothingElse) {
    // Only whole numbers above zero count, with blanks around them allowed. Large values are held
    // to 4, and null stands for a variable that is not set.
    const std::pair<const char*, std::optional<double>> gdk[] = {
        {"1", 1.0},
        {"2", 2.0},
        {" 3\n", 3.0},
        {"9", 4.0},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-2", std::nullopt},
        {"1.5", std::nullopt},
        {"2x", std::nullopt},
    };
    for (const auto& [text, expected] : gdk) {
        EXPECT_EQ(scaleOfGdkScale(text), expected) << (text != nullptr ? text : "null");
    }
    // The scale is the dpi over 96, kept between 1 and 4: 120 / 96 = 1.25, 72 would give 0.75 and
    // is raised to 1, and 1000 would give 10.4 and is lowered to 4. 100 gives exactly 1 and not
    // 1.04. Unlike GDK_SCALE, a decimal point is accepted.
    const std::pair<const char*, std::optional<double>> dpi[] = {
        {"96", 1.0},           {"144", 1.5},          {"192\n", 2.0},
        {"120", 1.25},         {"100", 1.0},          {"72", 1.0},
        {"1000", 4.0},         {"144.0", 1.5},        {"", std::nullopt},
        {"0", std::nullopt},   {"dpi", std::nullopt}, {"144 dpi", std::nullopt},
        {"-96", std::nullopt},
    };
    for (const auto& [text, expected] : dpi) {
        EXPECT_EQ(scaleOfDpi(text), expected) << text;
    }
}

// What the desktop set: the resource database on the root window, and
// GDK_SCALE over it.
TEST_F(Observer, TheDesktopScaleIsGdkScaleOrXftDpiOfTheResourceDatabase) {
    const char* saved = std::getenv("GDK_SCALE");
    unsetenv("GDK_SCALE");
    const Window root = DefaultRootWindow(display);
    // Replaces the whole property on the root window, which all clients of the display share, and
    // waits until the server has it. The text Xlib keeps with a connection dates from when that
    // was opened, so desktopScale() must see the new contents by some fresher route for the checks
    // below to hold.
    const auto setResources = [this, root](const std::string& text) {
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        XSync(display, False);
    };
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    EXPECT_EQ(PlatformTopLevelWindow::desktopScale(), 1.0) << "nothing set";
    setResources("Xft.antialias:\t1\nXft.dpi:\t144\nXcursor.size:\t48\n");
    EXPECT_EQ(PlatformTopLevelWindow::desktopScale(), 1.5);
    setResources("*dpi:\t192\n");
    EXPECT_EQ(PlatformTopLevelWindow::desktopScale(), 2.0) << "a wildcard resource counts";
    setResources("Xft.dpi:\tlarge\n");
    EXPECT_EQ(PlatformTopLevelWindow::desktopScale(), 1.0);
    // The 144 dpi stay set through the next two checks, so the result tells which source was used:
    // 2.0 from the variable, 1.5 from the database.
    setResources("Xft.dpi:\t144\n");
    setenv("GDK_SCALE", "2", 1);
    EXPECT_EQ(PlatformTopLevelWindow::desktopScale(), 2.0) << "GDK_SCALE comes first";
    setenv("GDK_SCALE", "two", 1);
    EXPECT_EQ(PlatformTopLevelWindow::desktopScale(), 1.5) << "a bad GDK_SCALE says nothing";
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    if (saved != nullptr) {
        setenv("GDK_SCALE", saved, 1);
    } else {
        unsetenv("GDK_SCALE");
    }
}

TEST(TopLevelWithoutDisplay, AnswersNull) {
    const char* saved = std::getenv("DISPLAY");
    // Copied before setenv replaces the variable, as the text getenv points to need not survive
    // that. The pointer itself is afterwards only compared with null, to tell an unset variable
    // from an empty one.
    const std::string previous = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":not-a-display", 1);
    EXPECT_EQ(PlatformTopLevelWindow::create("Nowhere", kSize), nullptr);
    FrameOnlyEditor editor;
    EXPECT_FALSE(editor.openTopLevel("Nowhere"));
    EXPECT_FALSE(editor.isOpen());
    if (saved != nullptr) {
        setenv("DISPLAY", previous.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    // Checked after DISPLAY is restored, so that with a working display the null comes from the
    // rectangle and not from a failed connection.
    EXPECT_EQ(PlatformTopLevelWindow::create("Empty", CRect{}), nullptr);
}
