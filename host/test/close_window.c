/* Asks an X window to close the way a window manager's close button does,
 * with a WM_DELETE_WINDOW message: Xvfb has no window manager to send it.
 * Usage: close_window WINDOW_ID, on the display DISPLAY names. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "close_window: cannot open the display %s\n", XDisplayName(NULL));
        return 1;
    }
    Window window = strtoul(argv[1], NULL, 0);
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event)) {
        fprintf(stderr, "close_window: XSendEvent to 0x%lx failed\n", window);
        return 1;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
