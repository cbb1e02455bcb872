// The platform log: formats a record, hands it to the installed sink and/or
// writes it to stderr as one line "P/tag: text".
#include "log.h"

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>

namespace {

// Records longer than this are taken from the heap; when the heap fails they
// are cut to this size and marked, so nothing is dropped silently.
constexpr size_t kCutSize = 1024;

pthread_mutex_t gSinkLock = PTHREAD_MUTEX_INITIALIZER;
// A pipe takes a write whole only up to PIPE_BUF; longer records go out in
// pieces, so writers take turns.
pthread_mutex_t gWriteLock = PTHREAD_MUTEX_INITIALIZER;
quendar_LogSink gSink = nullptr;
void* gSinkUser = nullptr;
quendar_LogSinkMode gSinkMode = QUENDAR_LOG_SINK_ONLY;

char priorityLetter(int prio) {
    static const char kLetters[] = "??VDIWEFS";
    return prio >= 0 && prio <= QUENDAR_LOG_SILENT ? kLetters[prio] : '?';
}

void markCut(char* buf, int fullLength) {
    char marker[64];
    int m = snprintf(marker, sizeof marker, " [record cut: %d bytes in all]", fullLength);
    memcpy(buf + kCutSize - 1 - m, marker, static_cast<size_t>(m) + 1);
}

// One writev per record, under gWriteLock: concurrent records never interleave.
void writeRecord(int prio, const char* tag, const char* text, size_t length) {
    char prefix[3] = {priorityLetter(prio), '/', '\0'};
    char newline[] = "\n";
    bool needNewline = length == 0 || text[length - 1] != '\n';
    iovec parts[] = {
        {prefix, 2},
        {const_cast<char*>(tag), strlen(tag)},
        {const_cast<char*>(": "), 2},
        {const_cast<char*>(text), length},
        {newline, needNewline ? 1u : 0u},
    };
    iovec* next = parts;
    int count = sizeof parts / sizeof parts[0];
    while (count > 0) {
        ssize_t written = writev(2, next, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A short write (a full pipe) resumes where it stopped.
        while (count > 0 && static_cast<size_t>(written) >= next->iov_len) {
            written -= static_cast<ssize_t>(next->iov_len);
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= static_cast<size_t>(written);
        }
    }
}

}  // namespace

extern "C" int __quendar_log_print(int prio, const char* tag, const char* fmt, ...) {
    if (tag == nullptr) tag = "(null)";
    if (fmt == nullptr) fmt = "(null)";

    char small[kCutSize];
    char* heap = nullptr;
    const char* text = small;
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(small, sizeof small, fmt, args);
    if (length < 0) {
        length = snprintf(small, sizeof small, "(unformattable message: %s)", fmt);
        if (length >= static_cast<int>(sizeof small)) length = sizeof small - 1;
    } else if (static_cast<size_t>(length) >= sizeof small) {
        heap = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (heap != nullptr) {
            vsnprintf(heap, static_cast<size_t>(length) + 1, fmt, again);
            text = heap;
        } else {
            markCut(small, length);
            length = static_cast<int>(strlen(small));
        }
    }
    va_end(again);
    va_end(args);

    pthread_mutex_lock(&gSinkLock);
    quendar_LogSink sink = gSink;
    void* user = gSinkUser;
    quendar_LogSinkMode mode = gSinkMode;
    pthread_mutex_unlock(&gSinkLock);

    if (sink != nullptr) sink(prio, tag, text, user);
    if (sink == nullptr || mode == QUENDAR_LOG_SINK_AND_STDERR) {
        pthread_mutex_lock(&gWriteLock);
        writeRecord(prio, tag, text, static_cast<size_t>(length));
        pthread_mutex_unlock(&gWriteLock);
    }

    free(heap);
    return length;
}

extern "C" void quendar_log_set_sink(quendar_LogSink sink, void* user, quendar_LogSinkMode mode) {
    pthread_mutex_lock(&gSinkLock);
    gSink = sink;
    gSinkUser = user;
    gSinkMode = mode;
    pthread_mutex_unlock(&gSinkLock);
}
