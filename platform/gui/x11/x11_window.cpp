// The Xlib window layer: a child window of the host's X11 window on a
// display connection of its own, painted from a backing image so that an
// expose needs no repaint of the controls. All of it runs on the UI thread
// inside the host's idle calls.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdint>

#include "draw/cairo_draw_context.h"
#include "platform_window.h"
#include "x11_error_trap.h"
#include "x11_event_reader.h"

namespace {

class X11Window : public PlatformWindow {
public:
    X11Window(Display* display, Window window, const CRect& size, PlatformWindowClient& client,
              Visual* visual)
        : display(display), window(window), size(size), client(client) {
        backing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width(), size.height());
        onScreen = cairo_xlib_surface_create(display, window, visual, size.width(), size.height());
    }

    ~X11Window() override {
        cairo_surface_destroy(onScreen);
        cairo_surface_destroy(backing);
        {
            const XErrorTrap trap(display);
            if (!lost) {
                XDestroyWindow(display, window);
            }
        }
        XCloseDisplay(display);
    }

    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    void processEvents() override {
        if (lost) {
            return;
        }
        // Nothing is flushed or waited for: every request of ours went out
        // with its drawing.
        events.read([this](const XEvent& event) {
            handle(event);
            return !lost;
        });
    }

    void update() override {
        if (lost) {
            return;
        }
        // Hosts idle the editor many times a second: one with nothing to draw
        // sends no request and waits for no answer, so that neither this
        // process nor the server wakes up for it.
        if (paintedOnce && !exposed && !client.needsPaint()) {
            return;
        }
        CRect area = paintBacking();
        if (exposed) {
            area = size;
            exposed = false;
        }
        if (area.isEmpty()) {
            return;
        }
        const XErrorTrap trap(display);
        cairo_surface_flush(backing);
        cairo_t* cairo = cairo_create(onScreen);
        cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
        cairo_clip(cairo);
        cairo_set_source_surface(cairo, backing, 0, 0);
        cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        cairo_surface_flush(onScreen);
        // A window that the server no longer knows is never drawn again.
        lost = trap.failed();
        events.afterRequests();
    }

    [[nodiscard]] void* nativeHandle() const override {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is the window's XID
        return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    }

    // The window's own connection: readable when the server sent it events.
    [[nodiscard]] int eventSource() const override { return ConnectionNumber(display); }

private:
    // Paints what changed into the backing image, which involves no request
    // to the server; answers the area to put on the screen.
    CRect paintBacking() {
        cairo_t* cairo = cairo_create(backing);
        CRect area{};
        {
            CairoDrawContext context(cairo);
            area = client.paint(context, !paintedOnce);
        }
        cairo_destroy(cairo);
        paintedOnce = true;
        return area;
    }

    void handle(const XEvent& event) {
        switch (event.type) {
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                client.onPointerDown({event.xbutton.x, event.xbutton.y});
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                client.onPointerUp({event.xbutton.x, event.xbutton.y});
            }
            break;
        case MotionNotify:
            client.onPointerMoved({event.xmotion.x, event.xmotion.y});
            break;
        case Expose:
            exposed = true;
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window) {
                lost = true;
            }
            break;
        default:
            break;
        }
    }

    Display* display;
    Window window;
    CRect size;
    PlatformWindowClient& client;
    cairo_surface_t* backing = nullptr;
    cairo_surface_t* onScreen = nullptr;
    X11EventReader events{display};
    bool paintedOnce = false;
    bool exposed = false;
    bool lost = false;  // destroyed with the host's window
};

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* parent, const CRect& size,
                                                       PlatformWindowClient& client) {
    if (parent == nullptr || size.isEmpty()) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    const auto parentWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    XWindowAttributes parentAttributes{};
    Window window = 0;
    bool failed = false;
    {
        const XErrorTrap trap(display);
        const Status known = XGetWindowAttributes(display, parentWindow, &parentAttributes);
        failed = known == 0 || trap.failed();
        if (!failed) {
            XSetWindowAttributes attributes{};
            attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                    ExposureMask | StructureNotifyMask;
            attributes.colormap = parentAttributes.colormap;
            attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
            attributes.border_pixel = 0;
            window = XCreateWindow(
                display, parentWindow, size.left, size.top, static_cast<unsigned>(size.width()),
                static_cast<unsigned>(size.height()), 0, parentAttributes.depth, InputOutput,
                parentAttributes.visual, CWEventMask | CWColormap | CWBackPixel | CWBorderPixel,
                &attributes);
            XMapWindow(display, window);
            failed = trap.failed() || window == 0;
        }
    }
    if (failed) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11Window>(display, window, size, client, parentAttributes.visual);
}
