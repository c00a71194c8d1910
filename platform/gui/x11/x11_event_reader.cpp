// The look at a display connection's socket; UI thread.
#include "x11_event_reader.h"

#include <poll.h>

bool X11EventReader::socketReadable() const {
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    return poll(&socket, 1, 0) != 0;
}
