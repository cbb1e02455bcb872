#include "wayland_socket.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string waylandSocketName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// libwayland writes its own line to stderr for a runtime folder it lacks,
// then fails in words that do not say what to do: the socket is looked for
// first, so that one line says what is missing and how to have it.
std::string missingCompositor(std::string* path) {
    const std::string start = "; start a compositor, e.g. `weston --backend=headless-backend.so`, or set ";
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string name = waylandSocketName();
    *path = name;
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            return "no Wayland compositor: XDG_RUNTIME_DIR is not set, so its socket " + name +
                   " cannot be found" + start + "XDG_RUNTIME_DIR to the folder of a running one's socket";
        }
        if (*runtime != '/') {
            return "no Wayland compositor: XDG_RUNTIME_DIR is " + std::string(runtime) +
                   ", not an absolute path" + start + "it to the folder of a running one's socket";
        }
        *path = std::string(runtime) + "/" + name;
    }
    std::string named = display != nullptr && *display != '\0' ? "WAYLAND_DISPLAY=" + std::string(display)
                                                                : "WAYLAND_DISPLAY is not set: " + name;
    struct stat st {};
    if (stat(path->c_str(), &st) != 0) {
        return "no Wayland compositor: " +
               (errno == ENOENT ? "no socket " + *path : "cannot reach " + *path + ": " + std::strerror(errno)) +
               " (" + named + ")" + start + "WAYLAND_DISPLAY to a running one's socket";
    }
    if (!S_ISSOCK(st.st_mode)) {
        return "no Wayland compositor: " + *path + " is not a socket (" + named + ")" + start +
               "WAYLAND_DISPLAY to a running one's socket";
    }
    return "";
}
