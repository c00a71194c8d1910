// Turns X errors into answers around our own requests on one display
// connection, instead of Xlib's default of ending the process. UI thread.
#pragma once

#include <X11/Xlib.h>

// The windows involved may belong to others (a host's parent window that the
// host destroys before it closes the editor, a top-level window that a window
// manager destroys). The handler is process-wide, so it is only installed
// around our own requests and the previous one is put back after them.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request so far failed; waits for the server's answers.
    [[nodiscard]] bool failed() const;

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};
