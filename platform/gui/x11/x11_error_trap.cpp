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
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool XErrorTrap::failed() const {
    XSync(display, False);
    return sawXError;
}
