// Takes the events of one display connection for a window that hosts idle
// many times a second, where an idle with nothing new should cost one cheap
// look at the socket and no request. UI thread, the connection's only user.
#pragma once

#include <X11/Xlib.h>

class X11EventReader {
public:
    explicit X11EventReader(Display* display) : display(display) {}

    // Answers to our own requests may have brought events along, which Xlib
    // keeps where no look at the socket finds them: the next read takes
    // everything.
    void afterRequests() { mayHoldEvents = true; }

    // Hands every event that arrived to handle, in order; until handle
    // answers false.
    template <typename Handle>
    void read(Handle&& handle) {
        if (!mayHoldEvents && XEventsQueued(display, QueuedAlready) == 0 && !socketReadable()) {
            return;
        }
        mayHoldEvents = false;
        while (XEventsQueued(display, QueuedAfterReading) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (!handle(event)) {
                mayHoldEvents = true;
                return;
            }
        }
    }

private:
    // Whether the server sent anything (or hung up) since the last read.
    [[nodiscard]] bool socketReadable() const;

    Display* display;
    bool mayHoldEvents = true;
};
