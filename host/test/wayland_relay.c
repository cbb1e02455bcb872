/*
 * A relay between one Wayland client and a compositor that adds what a
 * headless weston never sends on its own: a configure with a size, and a
 * close, as a person's drag or close button would bring.
 *
 *   wayland_relay RUNTIME_DIR LISTEN_SOCKET COMPOSITOR_SOCKET
 *
 * Serves LISTEN_SOCKET in RUNTIME_DIR, relays the first client to connect to
 * COMPOSITOR_SOCKET there (bytes and file descriptors both ways), prints
 * "ready" once it listens, and reads commands on stdin, one a line:
 *   configure W H   the client's xdg_toplevel is configured to W x H
 *   close           the client's xdg_toplevel is asked to close
 * It follows the client's requests to learn its xdg_toplevel and drops the
 * client's acknowledgements of the configures it made up, which the
 * compositor would take for a protocol error. Prints "sent" after each.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

enum { kBufferSize = 1 << 16, kMaxFds = 28, kMaxSerials = 64 };

struct direction {
    int from, to;
    unsigned char bytes[kBufferSize];
    size_t length;
    int fds[kMaxFds * 8];
    int fdCount;
};

static uint32_t registryId, wmBaseId, xdgSurfaceIds[16], toplevelId, toplevelSurfaceId;
static int xdgSurfaceCount;
static uint32_t madeUpSerials[kMaxSerials];
static int madeUpCount;
static uint32_t nextSerial = 0x70000000u;

static uint32_t word(const unsigned char* at) {
    uint32_t value;
    memcpy(&value, at, 4);
    return value;
}

static int connectTo(const char* dir, const char* name) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dir, name);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        fprintf(stderr, "wayland_relay: cannot connect to %s: %s\n", address.sun_path, strerror(errno));
        exit(1);
    }
    return fd;
}

static int listenAt(const char* dir, const char* name) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dir, name);
    unlink(address.sun_path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0 || listen(fd, 1) != 0) {
        fprintf(stderr, "wayland_relay: cannot listen at %s: %s\n", address.sun_path, strerror(errno));
        exit(1);
    }
    return fd;
}

static void sendAll(int to, const unsigned char* bytes, size_t length, int* fds, int fdCount) {
    while (length > 0 || fdCount > 0) {
        struct iovec io = {(void*)bytes, length};
        char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
        struct msghdr message = {.msg_iov = &io, .msg_iovlen = 1};
        int now = fdCount > kMaxFds ? kMaxFds : fdCount;
        if (now > 0) {
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof(int) * now);
            struct cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int) * now);
            memcpy(CMSG_DATA(header), fds, sizeof(int) * now);
        }
        ssize_t sent = sendmsg(to, &message, MSG_NOSIGNAL);
        if (sent < 0) exit(0);  // the other side went away
        for (int i = 0; i < now; i++) close(fds[i]);
        memmove(fds, fds + now, sizeof(int) * (fdCount - now));
        fdCount -= now;
        bytes += sent;
        length -= (size_t)sent;
    }
}

static int isXdgSurface(uint32_t id) {
    for (int i = 0; i < xdgSurfaceCount; i++) {
        if (xdgSurfaceIds[i] == id) return 1;
    }
    return 0;
}

static int madeUp(uint32_t serial) {
    for (int i = 0; i < madeUpCount; i++) {
        if (madeUpSerials[i] == serial) return 1;
    }
    return 0;
}

/* A request of the client's: learnt from, and kept unless it acknowledges a made-up configure. */
static int keepRequest(const unsigned char* m, uint32_t size) {
    uint32_t id = word(m);
    uint32_t opcode = word(m + 4) & 0xffff;
    if (id == 1 && opcode == 1) registryId = word(m + 8);  // wl_display.get_registry
    if (id == registryId && opcode == 0 && size >= 16) {    // wl_registry.bind(name, interface, version, id)
        uint32_t length = word(m + 12);
        const char* interface = (const char*)(m + 16);
        uint32_t padded = (length + 3) & ~3u;
        if (length > 0 && 16 + padded + 8 <= size && strcmp(interface, "xdg_wm_base") == 0) {
            wmBaseId = word(m + 16 + padded + 4);
        }
    }
    if (id == wmBaseId && opcode == 2 && xdgSurfaceCount < 16) xdgSurfaceIds[xdgSurfaceCount++] = word(m + 8);
    if (isXdgSurface(id) && opcode == 1) {  // xdg_surface.get_toplevel
        toplevelId = word(m + 8);
        toplevelSurfaceId = id;
    }
    if (isXdgSurface(id) && opcode == 4 && madeUp(word(m + 8))) return 0;  // xdg_surface.ack_configure
    return 1;
}

/* Reads what came, passes on every whole message (the client's through keepRequest). */
static void relay(struct direction* d, int requests) {
    char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    struct iovec io = {d->bytes + d->length, sizeof d->bytes - d->length};
    struct msghdr message = {.msg_iov = &io, .msg_iovlen = 1, .msg_control = control,
                             .msg_controllen = sizeof control};
    ssize_t got = recvmsg(d->from, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0) exit(0);
    d->length += (size_t)got;
    for (struct cmsghdr* h = CMSG_FIRSTHDR(&message); h != NULL; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
        int count = (int)((h->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        memcpy(d->fds + d->fdCount, CMSG_DATA(h), sizeof(int) * count);
        d->fdCount += count;
    }
    unsigned char out[kBufferSize];
    size_t outLength = 0;
    size_t at = 0;
    while (d->length - at >= 8) {
        uint32_t size = word(d->bytes + at + 4) >> 16;
        if (size < 8 || d->length - at < size) break;
        if (!requests || keepRequest(d->bytes + at, size)) {
            memcpy(out + outLength, d->bytes + at, size);
            outLength += size;
        }
        at += size;
    }
    memmove(d->bytes, d->bytes + at, d->length - at);
    d->length -= at;
    // Descriptors go with bytes: a stream socket passes none on their own.
    if (outLength == 0) return;
    sendAll(d->to, out, outLength, d->fds, d->fdCount);
    d->fdCount = 0;
}

static void putWord(unsigned char* at, uint32_t value) { memcpy(at, &value, 4); }

/* Only between two whole messages of the compositor's: after relay() none is half passed on. */
static void command(const char* line, int client) {
    unsigned char m[64];
    int width, height;
    if (toplevelId == 0) {
        fprintf(stderr, "wayland_relay: the client has no xdg_toplevel yet\n");
        exit(1);
    }
    if (sscanf(line, "configure %d %d", &width, &height) == 2) {
        putWord(m, toplevelId);  // xdg_toplevel.configure(width, height, states: empty array)
        putWord(m + 4, (20u << 16) | 0);
        putWord(m + 8, (uint32_t)width);
        putWord(m + 12, (uint32_t)height);
        putWord(m + 16, 0);
        uint32_t serial = nextSerial++;
        if (madeUpCount < kMaxSerials) madeUpSerials[madeUpCount++] = serial;
        putWord(m + 20, toplevelSurfaceId);  // xdg_surface.configure(serial)
        putWord(m + 24, (12u << 16) | 0);
        putWord(m + 28, serial);
        sendAll(client, m, 32, NULL, 0);
    } else if (strncmp(line, "close", 5) == 0) {
        putWord(m, toplevelId);  // xdg_toplevel.close
        putWord(m + 4, (8u << 16) | 1);
        sendAll(client, m, 8, NULL, 0);
    } else {
        fprintf(stderr, "wayland_relay: unknown command %s", line);
        exit(2);
    }
    printf("sent\n");
    fflush(stdout);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s RUNTIME_DIR LISTEN_SOCKET COMPOSITOR_SOCKET\n", argv[0]);
        return 2;
    }
    int listener = listenAt(argv[1], argv[2]);
    printf("ready\n");
    fflush(stdout);
    int client = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
    if (client < 0) return 1;
    int compositor = connectTo(argv[1], argv[3]);
    static struct direction requests, events;
    requests.from = client;
    requests.to = compositor;
    events.from = compositor;
    events.to = client;
    char line[128];
    size_t lineLength = 0;
    for (;;) {
        struct pollfd fds[3] = {{client, POLLIN, 0}, {compositor, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR) return 1;
        if (fds[0].revents != 0) relay(&requests, 1);
        if (fds[1].revents != 0) relay(&events, 0);
        if (fds[2].revents != 0) {
            ssize_t got = read(STDIN_FILENO, line + lineLength, sizeof line - 1 - lineLength);
            if (got <= 0) return 0;
            lineLength += (size_t)got;
            line[lineLength] = '\0';
            char* end;
            while ((end = strchr(line, '\n')) != NULL) {
                *end = '\0';
                command(line, client);
                lineLength -= (size_t)(end + 1 - line);
                memmove(line, end + 1, lineLength + 1);
            }
        }
    }
}
