// The X error handler that the trap installs around our requests; UI thread.
#include "x11_error_trap.h"

namespace {

bool sawXError = false;

int recordXError(Display* /*display*/, XErrorEvent* /*event*/) {
    sawXError = true;
    return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display)
    : display(display), previous(XSetErrorHandler(recordXError)) {
    sawXError = false;
}

XErrorTrap::~XErrorTrap() {
    // After failed() the server has answered everything already: a second
    // round trip would only wait again.
    if (NextRequest(display) - 1 != LastKnownRequestProcessed(display)) {
        XSync(display, False);
    }
    XSetErrorHandler(previous);
}

bool XErrorTrap::failed() const {
    XSync(display, False);
    return sawXError;
}
