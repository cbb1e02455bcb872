// Where libwayland finds the compositor, and what to say when it is not there.
#ifndef ORVIK_HOST_WAYLAND_SOCKET_H
#define ORVIK_HOST_WAYLAND_SOCKET_H

#include <string>

// The socket libwayland connects to: WAYLAND_DISPLAY, else its default.
std::string waylandSocketName();

// What keeps libwayland from reaching a compositor, said as one line, or ""
// when its socket is there; path gets the socket's path.
std::string missingCompositor(std::string* path);

#endif
