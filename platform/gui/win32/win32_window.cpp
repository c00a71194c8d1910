// The Win32 window layer: a child window of the host's HWND, painted from a
// DIB that the frame draws into, with mouse input handed to the frame as the
// host's message loop delivers it and pop-up menus as native menus. All of it
// runs on the UI thread: the thread that opened the window, which runs its
// messages.
#include <windows.h>
#include <windowsx.h>

#include <string>

#include "draw/gdi_draw_context.h"
#include "module_instance.h"
#include "platform_window.h"

namespace {

constexpr const char* kWindowClass = "PluginKitFrameWindow";

// The class is registered while any window of it exists: a module that the
// host unloads and loads again must not leave a class behind that points at
// its old window procedure.
int liveWindows = 0;

class Win32Window;
// The window whose pop-up menu is waiting for the user, if any.
Win32Window* windowWithOpenMenu = nullptr;

class Win32Window : public PlatformWindow {
public:
    Win32Window(const CRect& size, double scale, PlatformWindowClient& client)
        : size(size), scale(scale), client(client) {}

    ~Win32Window() override {
        // A host may close the editor while the menu waits for the user; the
        // menu would stay on the screen, owned by no window, until clicked.
        if (windowWithOpenMenu == this) {
            windowWithOpenMenu = nullptr;
            EndMenu();
        }
        if (window != nullptr) {
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            DestroyWindow(window);
        }
        releaseBacking();
        if (--liveWindows == 0) {
            UnregisterClassA(kWindowClass, moduleInstance());
        }
    }

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool create(HWND parent) {
        if (liveWindows++ == 0) {
            WNDCLASSA windowClass{};
            windowClass.style = CS_DBLCLKS;
            windowClass.lpfnWndProc = windowProc;
            windowClass.hInstance = moduleInstance();
            windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kWindowClass;
            RegisterClassA(&windowClass);
        }
        if (!makeBacking(parent)) {
            return false;
        }
        const CRect device = toDevice(size, scale);
        window = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                 device.left, device.top, device.width(), device.height(), parent,
                                 nullptr, moduleInstance(), this);
        return window != nullptr;
    }

    void setScale(double newScale) override {
        if (newScale == scale || window == nullptr) {
            return;
        }
        scale = newScale;
        releaseBacking();
        if (!makeBacking(GetParent(window))) {
            return;
        }
        const CRect device = toDevice(size, scale);
        SetWindowPos(window, nullptr, 0, 0, device.width(), device.height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        paintedOnce = false;
        InvalidateRect(window, nullptr, FALSE);
    }

    void setKeyboardFocus() override {
        if (window != nullptr && GetFocus() != window) {
            SetFocus(window);
        }
    }

    // A DIB of the window's device size for the frame to draw into.
    bool makeBacking(HWND parent) {
        const CRect device = toDevice(size, scale);
        HDC screen = GetDC(parent);
        memoryDc = CreateCompatibleDC(screen);
        ReleaseDC(parent, screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = device.width();
        info.bmiHeader.biHeight = -device.height();  // top row first, as the kit draws
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (memoryDc == nullptr || dib == nullptr || bits == nullptr) {
            return false;
        }
        pixels = static_cast<uint32_t*>(bits);
        SelectObject(memoryDc, dib);
        return true;
    }

    void releaseBacking() {
        if (memoryDc != nullptr) {
            DeleteDC(memoryDc);
            memoryDc = nullptr;
        }
        if (dib != nullptr) {
            DeleteObject(dib);
            dib = nullptr;
        }
        pixels = nullptr;
    }

    // The host's message loop already brings the input to windowProc.
    void processEvents() override {}

    void update() override {
        // An idle with nothing to draw makes no GDI call: a drawing context
        // alone costs calls into the kernel.
        if (paintedOnce && !client.needsPaint()) {
            return;
        }
        const CRect area = toDevice(paintBacking(), scale);
        if (area.isEmpty()) {
            return;
        }
        HDC dc = GetDC(window);
        BitBlt(dc, area.left, area.top, area.width(), area.height(), memoryDc, area.left, area.top,
               SRCCOPY);
        ReleaseDC(window, dc);
    }

    [[nodiscard]] void* nativeHandle() const override { return window; }

    int32_t popupMenu(const std::vector<std::string>& entries, int32_t current,
                      CPoint where) override {
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr) {
            return -1;
        }
        // Command ids start at 1: 0 is TrackPopupMenu's answer for no pick.
        for (size_t i = 0; i < entries.size(); ++i) {
            const UINT flags = MF_STRING | (static_cast<int32_t>(i) == current ? MF_CHECKED : 0U);
            AppendMenuA(menu, flags, i + 1, entries[i].c_str());
        }
        POINT at{toDevice(where.x, scale), toDevice(where.y, scale)};
        ClientToScreen(window, &at);
        windowWithOpenMenu = this;
        const BOOL picked = TrackPopupMenu(
            menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTBUTTON,
            at.x, at.y, 0, window, nullptr);
        // This object may be gone by now (see the destructor): locals only.
        if (windowWithOpenMenu == this) {
            windowWithOpenMenu = nullptr;
        }
        DestroyMenu(menu);
        return picked > 0 ? picked - 1 : -1;
    }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self == nullptr) {
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        return self->handle(hwnd, message, wParam, lParam);
    }

    LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        const CPoint where = toLogical({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, scale);
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetCapture(hwnd);
            int32_t modifiers = (wParam & MK_SHIFT) != 0 ? kShiftModifier : 0;
            modifiers |= (wParam & MK_CONTROL) != 0 ? kControlModifier : 0;
            client.onPointerDown(where, modifiers, message == WM_LBUTTONDBLCLK);
            return 0;
        }
        case WM_GETDLGCODE:
            // Tab, Enter and the arrows come to us, not to a host's dialog.
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_KEYDOWN: {
            if (const uint32_t zoomKey = zoomCharacterOf(wParam);
                zoomKey != 0 && GetKeyState(VK_CONTROL) < 0) {
                client.onKey(GuiKey::Character, zoomKey, kControlModifier);
                return 0;
            }
            const GuiKey key = keyOf(wParam);
            if (key == GuiKey::Character) {
                return DefWindowProcA(hwnd, message, wParam, lParam);  // WM_CHAR follows
            }
            int32_t modifiers = GetKeyState(VK_SHIFT) < 0 ? kShiftModifier : 0;
            modifiers |= GetKeyState(VK_CONTROL) < 0 ? kControlModifier : 0;
            client.onKey(
                key == GuiKey::Tab && (modifiers & kShiftModifier) != 0 ? GuiKey::BackTab : key, 0,
                modifiers);
            return 0;
        }
        case WM_CHAR:
            // Printable characters only: the keys above already went out.
            if (wParam >= 0x21 && wParam < 0x7F) {
                client.onKey(GuiKey::Character, static_cast<uint32_t>(wParam), 0);
            }
            return 0;
        case WM_MOUSEMOVE:
            client.onPointerMoved(where);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            client.onPointerUp(where);
            return 0;
        case kDpiChangedAfterParent:
            // The host's window moved to a screen of another DPI (only a
            // per-monitor aware host's windows hear this).
            client.onSystemScale(PlatformWindow::systemScaleOf(hwnd));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT: {
            // What the frame draws now must reach the screen with the rest.
            const CRect area = toDevice(paintBacking(), scale);
            if (!area.isEmpty()) {
                const RECT changed{area.left, area.top, area.right, area.bottom};
                InvalidateRect(hwnd, &changed, FALSE);
            }
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(hwnd, &paint);
            const RECT& r = paint.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memoryDc, r.left, r.top,
                   SRCCOPY);
            EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    }

    // Has the frame draw what changed into the DIB; answers that area.
    CRect paintBacking() {
        const CRect device = toDevice(size, scale);
        GdiDrawContext context(memoryDc, pixels, device.width(), device.height(), fonts, scale);
        const CRect area = client.paint(context, !paintedOnce);
        paintedOnce = true;
        return area;
    }

    // WM_DPICHANGED_AFTERPARENT, which older SDK headers lack.
    static constexpr UINT kDpiChangedAfterParent = 0x02E3;

    // The character a zoom key stands for with Ctrl, whatever the layout
    // makes of it with Ctrl held (often no character at all); 0 for others.
    static uint32_t zoomCharacterOf(WPARAM virtualKey) {
        switch (virtualKey) {
        case VK_OEM_PLUS:
        case VK_ADD:
            return U'+';
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
            return U'-';
        case '0':
        case VK_NUMPAD0:
            return U'0';
        default:
            return 0;
        }
    }

    static GuiKey keyOf(WPARAM virtualKey) {
        switch (virtualKey) {
        case VK_TAB:
            return GuiKey::Tab;
        case VK_LEFT:
            return GuiKey::Left;
        case VK_RIGHT:
            return GuiKey::Right;
        case VK_UP:
            return GuiKey::Up;
        case VK_DOWN:
            return GuiKey::Down;
        case VK_HOME:
            return GuiKey::Home;
        case VK_END:
            return GuiKey::End;
        case VK_RETURN:
            return GuiKey::Enter;
        case VK_ESCAPE:
            return GuiKey::Escape;
        case VK_SPACE:
            return GuiKey::Space;
        case VK_BACK:
            return GuiKey::Backspace;
        case VK_DELETE:
            return GuiKey::Delete;
        default:
            return GuiKey::Character;
        }
    }

    CRect size;
    double scale;
    PlatformWindowClient& client;
    HWND window = nullptr;
    HDC memoryDc = nullptr;
    HBITMAP dib = nullptr;
    uint32_t* pixels = nullptr;
    GdiFonts fonts;
    bool paintedOnce = false;
};

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* parent, const CRect& size,
                                                       double scale, PlatformWindowClient& client) {
    auto* parentWindow = static_cast<HWND>(parent);
    if (parentWindow == nullptr || IsWindow(parentWindow) == 0 || size.isEmpty()) {
        return nullptr;
    }
    auto window = std::make_unique<Win32Window>(size, scale, client);
    if (!window->create(parentWindow)) {
        return nullptr;
    }
    return window;
}

namespace {

// GetDpiForWindow exists from Windows 10 1607 on; looked up at run time so
// that the module loads on older systems and imports only what every
// Windows has.
using DpiForWindow = UINT(WINAPI*)(HWND);

DpiForWindow dpiForWindowCall() {
    static const DpiForWindow call = [] {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        return user32 != nullptr ? reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
                                       GetProcAddress(user32, "GetDpiForWindow")))
                                 : nullptr;
    }();
    return call;
}

}  // namespace

double PlatformWindow::systemScaleOf(void* parent) {
    auto* window = static_cast<HWND>(parent);
    UINT dpi = 0;
    if (window != nullptr && IsWindow(window) != 0) {
        if (const DpiForWindow call = dpiForWindowCall(); call != nullptr) {
            dpi = call(window);
        }
    }
    if (dpi == 0) {
        // The system's DPI, as a DPI-unaware process sees it: 96 unless the
        // process declared itself aware.
        HDC screen = GetDC(nullptr);
        dpi = screen != nullptr ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX)) : 96;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
    }
    return clampScale(dpi > 0 ? dpi / 96.0 : 1.0);
}

// Windows front ends all live inside a host's window so far: no top-level
// window here yet, which a program takes as "no window system".
std::unique_ptr<PlatformTopLevelWindow> PlatformTopLevelWindow::create(const std::string& /*title*/,
                                                                       const CRect& /*size*/) {
    return nullptr;
}

// The standalone program, the one caller, has no Windows build.
double PlatformTopLevelWindow::desktopScale() { return kMinScale; }
