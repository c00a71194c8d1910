// The Xlib top-level window: a titled window of the desktop, on a display
// connection of its own, that the window manager keeps between the sizes
// allowed and in their aspect, and whose close button it reports through
// WM_DELETE_WINDOW instead of killing the connection. The frame's child
// window goes inside it. UI thread, driven by the program's own loop.
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop_scale.h"
#include "platform_window.h"
#include "x11_error_trap.h"
#include "x11_event_reader.h"

namespace {

class X11TopLevelWindow : public PlatformTopLevelWindow {
public:
    X11TopLevelWindow(Display* display, Window window, Atom protocols, Atom deleteWindow,
                      const CRect& size)
        : display(display),
          window(window),
          protocols(protocols),
          deleteWindow(deleteWindow),
          smallest(size),
          largest(size),
          given(size) {}

    ~X11TopLevelWindow() override {
        {
            const XErrorTrap trap(display);
            if (!gone) {
                XDestroyWindow(display, window);
            }
        }
        XCloseDisplay(display);
    }

    X11TopLevelWindow(const X11TopLevelWindow&) = delete;
    X11TopLevelWindow& operator=(const X11TopLevelWindow&) = delete;

    void processEvents() override {
        // The window makes no requests after its creation: the idle calls
        // that drive this flush nothing and wait for nothing.
        if (gone) {
            return;
        }
        events.read([this](const XEvent& event) {
            handle(event);
            return !gone;
        });
    }

    void resize(const CRect& size) override;
    void allowSizes(const CRect& smallestSize, const CRect& largestSize) override;
    std::optional<CRect> takeUserSize() override {
        std::optional<CRect> taken = userSize;
        userSize.reset();
        return taken;
    }

    [[nodiscard]] bool closeRequested() const override { return asked || gone; }

    [[nodiscard]] void* nativeHandle() const override {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is the window's XID
        return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    }

private:
    void handle(const XEvent& event) {
        if (event.type == ClientMessage && event.xclient.window == window &&
            event.xclient.message_type == protocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            asked = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            gone = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            const CRect now{0, 0, event.xconfigure.width, event.xconfigure.height};
            if (now.width() != given.width() || now.height() != given.height()) {
                userSize = now;
            } else {
                userSize.reset();  // back at what it was given, as asked
            }
        }
    }
    void setHints() const;

    Display* display;
    Window window;
    Atom protocols;
    Atom deleteWindow;
    X11EventReader events{display};
    bool asked = false;  // the user asked to close
    bool gone = false;   // destroyed by someone else
    CRect smallest;
    CRect largest;
    CRect given;  // the size last asked of the window system
    std::optional<CRect> userSize;
};

void setTitle(Display* display, Window window, const std::string& title) {
    // The legacy name in Latin-1 for old window managers, the UTF-8 one for
    // the rest.
    XStoreName(display, window, title.c_str());
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    std::string className = title;
    XClassHint classHint{};
    classHint.res_name = className.data();
    classHint.res_class = className.data();
    XSetClassHint(display, window, &classHint);
}

// What the window manager may offer: sizes from smallest to largest, in
// smallest's aspect.
void setSizeHints(Display* display, Window window, const CRect& smallest, const CRect& largest) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    hints->flags = PMinSize | PMaxSize | PAspect;
    hints->min_width = smallest.width();
    hints->min_height = smallest.height();
    hints->max_width = largest.width();
    hints->max_height = largest.height();
    hints->min_aspect.x = hints->max_aspect.x = smallest.width();
    hints->min_aspect.y = hints->max_aspect.y = smallest.height();
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

void X11TopLevelWindow::setHints() const { setSizeHints(display, window, smallest, largest); }

void X11TopLevelWindow::resize(const CRect& size) {
    if (gone || size.isEmpty()) {
        return;
    }
    given = size;
    userSize.reset();
    const XErrorTrap trap(display);
    if (size.width() < smallest.width() || size.height() < smallest.height() ||
        size.width() > largest.width() || size.height() > largest.height()) {
        smallest = largest = size;  // a size outside the bounds is the only one
        setHints();
    }
    XResizeWindow(display, window, static_cast<unsigned>(size.width()),
                  static_cast<unsigned>(size.height()));
    XFlush(display);
}

void X11TopLevelWindow::allowSizes(const CRect& smallestSize, const CRect& largestSize) {
    if (gone || smallestSize.isEmpty() || largestSize.isEmpty()) {
        return;
    }
    smallest = smallestSize;
    largest = largestSize;
    const XErrorTrap trap(display);
    setHints();
    XFlush(display);
}

}  // namespace

std::unique_ptr<PlatformTopLevelWindow> PlatformTopLevelWindow::create(const std::string& title,
                                                                       const CRect& size) {
    if (size.isEmpty()) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    Window window = 0;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    bool failed = false;
    {
        const XErrorTrap trap(display);
        XSetWindowAttributes attributes{};
        attributes.event_mask = StructureNotifyMask;
        attributes.background_pixel = BlackPixel(display, screen);
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                               static_cast<unsigned>(size.width()),
                               static_cast<unsigned>(size.height()), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask | CWBackPixel, &attributes);
        if (window != 0) {
            setTitle(display, window, title);
            setSizeHints(display, window, size, size);
            protocols = XInternAtom(display, "WM_PROTOCOLS", False);
            deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
            XSetWMProtocols(display, window, &deleteWindow, 1);
            XMapWindow(display, window);
        }
        failed = trap.failed() || window == 0;
    }
    if (failed) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11TopLevelWindow>(display, window, protocols, deleteWindow, size);
}

double PlatformTopLevelWindow::desktopScale() {
    if (const std::optional<double> scale = scaleOfGdkScale(std::getenv("GDK_SCALE"))) {
        return *scale;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return kMinScale;
    }
    double scale = kMinScale;
    // The resource database as the desktop set it on the root window.
    if (const char* resources = XResourceManagerString(display); resources != nullptr) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources); database != nullptr) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True &&
                value.addr != nullptr) {
                scale = scaleOfDpi(std::string(value.addr, value.size)).value_or(kMinScale);
            }
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return scale;
}
