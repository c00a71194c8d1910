// The Xlib window layer: a child window of the host's X11 window on a
// display connection of its own, painted from a backing image so that an
// expose needs no repaint of the controls. All of it runs on the UI thread
// inside the host's idle calls.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "draw/cairo_draw_context.h"
#include "platform_window.h"
#include "x11_error_trap.h"
#include "x11_event_reader.h"

namespace {

class X11Window : public PlatformWindow {
public:
    X11Window(Display* display, Window window, const CRect& size, double scale,
              PlatformWindowClient& client, Visual* visual)
        : display(display), window(window), size(size), scale(scale), client(client) {
        const CRect device = deviceSize();
        backing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, device.width(), device.height());
        onScreen =
            cairo_xlib_surface_create(display, window, visual, device.width(), device.height());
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
        CRect area = toDevice(paintBacking(), scale);
        if (exposed) {
            area = deviceSize();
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

    void setScale(double newScale) override {
        if (lost || newScale == scale) {
            return;
        }
        scale = newScale;
        const CRect device = deviceSize();
        cairo_surface_destroy(backing);
        backing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, device.width(), device.height());
        {
            const XErrorTrap trap(display);
            XResizeWindow(display, window, static_cast<unsigned>(device.width()),
                          static_cast<unsigned>(device.height()));
            cairo_xlib_surface_set_size(onScreen, device.width(), device.height());
            lost = trap.failed();
        }
        events.afterRequests();
        // The next update paints everything anew at the new size.
        paintedOnce = false;
        exposed = true;
    }

    void setKeyboardFocus() override {
        if (lost) {
            return;
        }
        // Inside a host's window the window manager gives the keys to the
        // host's top-level window; ours only gets them when asked for.
        const XErrorTrap trap(display);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XFlush(display);
        events.afterRequests();
    }

private:
    [[nodiscard]] CRect deviceSize() const { return toDevice(size, scale); }

    // Paints what changed into the backing image, which involves no request
    // to the server; answers the area to put on the screen.
    CRect paintBacking() {
        cairo_t* cairo = cairo_create(backing);
        CRect area{};
        {
            CairoDrawContext context(cairo, scale);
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
                client.onPointerDown(toLogical({event.xbutton.x, event.xbutton.y}, scale),
                                     modifiersOf(event.xbutton.state),
                                     isDoubleClick(event.xbutton));
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                client.onPointerUp(toLogical({event.xbutton.x, event.xbutton.y}, scale));
            }
            break;
        case MotionNotify:
            client.onPointerMoved(toLogical({event.xmotion.x, event.xmotion.y}, scale));
            break;
        case KeyPress:
            handleKey(event.xkey);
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

    static int32_t modifiersOf(unsigned state) {
        int32_t modifiers = 0;
        modifiers |= (state & ShiftMask) != 0 ? kShiftModifier : 0;
        modifiers |= (state & ControlMask) != 0 ? kControlModifier : 0;
        return modifiers;
    }

    // Two presses within the double-click time, near each other.
    bool isDoubleClick(const XButtonEvent& press) {
        constexpr Time kDoubleClickMs = 400;
        constexpr int kNear = 4;
        const bool doubled = lastPressTime != 0 && press.time - lastPressTime <= kDoubleClickMs &&
                             std::abs(press.x - lastPressX) <= kNear &&
                             std::abs(press.y - lastPressY) <= kNear;
        // A third press starts a new pair.
        lastPressTime = doubled ? 0 : press.time;
        lastPressX = press.x;
        lastPressY = press.y;
        return doubled;
    }

    void handleKey(const XKeyEvent& event) {
        // XLookupString takes the event by a pointer it does not write through.
        XKeyEvent press = event;
        char text[16]{};
        KeySym symbol = NoSymbol;
        const int length = XLookupString(&press, text, sizeof text - 1, &symbol, nullptr);
        const int32_t modifiers = modifiersOf(press.state);
        const GuiKey key = keyOf(symbol);
        if (key != GuiKey::Character) {
            client.onKey(key, 0, modifiers);
            return;
        }
        // Typed characters of one byte (the values' texts are ASCII).
        for (int i = 0; i < length; ++i) {
            const auto character = static_cast<unsigned char>(text[i]);
            if (character >= 0x20 && character < 0x7F) {
                client.onKey(GuiKey::Character, character, modifiers);
            }
        }
    }

    static GuiKey keyOf(KeySym symbol) {
        switch (symbol) {
        case XK_Tab:
            return GuiKey::Tab;
        case XK_ISO_Left_Tab:
            return GuiKey::BackTab;
        case XK_Left:
        case XK_KP_Left:
            return GuiKey::Left;
        case XK_Right:
        case XK_KP_Right:
            return GuiKey::Right;
        case XK_Up:
        case XK_KP_Up:
            return GuiKey::Up;
        case XK_Down:
        case XK_KP_Down:
            return GuiKey::Down;
        case XK_Home:
        case XK_KP_Home:
            return GuiKey::Home;
        case XK_End:
        case XK_KP_End:
            return GuiKey::End;
        case XK_Return:
        case XK_KP_Enter:
            return GuiKey::Enter;
        case XK_Escape:
            return GuiKey::Escape;
        case XK_BackSpace:
            return GuiKey::Backspace;
        case XK_Delete:
        case XK_KP_Delete:
            return GuiKey::Delete;
        case XK_space:
            return GuiKey::Space;
        default:
            return GuiKey::Character;
        }
    }

    Display* display;
    Window window;
    CRect size;
    double scale;
    PlatformWindowClient& client;
    Time lastPressTime = 0;
    int lastPressX = 0;
    int lastPressY = 0;
    cairo_surface_t* backing = nullptr;
    cairo_surface_t* onScreen = nullptr;
    X11EventReader events{display};
    bool paintedOnce = false;
    bool exposed = false;
    bool lost = false;  // destroyed with the host's window
};

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* parent, const CRect& size,
                                                       double scale, PlatformWindowClient& client) {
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
                                    ExposureMask | StructureNotifyMask | KeyPressMask |
                                    FocusChangeMask;
            attributes.colormap = parentAttributes.colormap;
            attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
            attributes.border_pixel = 0;
            const CRect device = toDevice(size, scale);
            window = XCreateWindow(
                display, parentWindow, device.left, device.top,
                static_cast<unsigned>(device.width()), static_cast<unsigned>(device.height()), 0,
                parentAttributes.depth, InputOutput, parentAttributes.visual,
                CWEventMask | CWColormap | CWBackPixel | CWBorderPixel, &attributes);
            XMapWindow(display, window);
            failed = trap.failed() || window == 0;
        }
    }
    if (failed) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11Window>(display, window, size, scale, client,
                                       parentAttributes.visual);
}

double PlatformWindow::systemScaleOf(void* /*parent*/) {
    return PlatformTopLevelWindow::desktopScale();
}
