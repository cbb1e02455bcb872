// The platform log: formats a record, hands it to the installed sink and/or
// writes it to stderr as one line "P/tag: text".
#include "log.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>

#include <atomic>

namespace {

// Records longer than this are taken from the heap; when the heap fails they
// are cut to this size and marked, so nothing is dropped silently.
constexpr size_t kCutSize = 1024;

// A pipe takes a write whole only up to PIPE_BUF; longer records go out in
// pieces, so writers take turns.
pthread_mutex_t gWriteLock = PTHREAD_MUTEX_INITIALIZER;

// The sink without a lock on a record's path. The sink of epoch e sits in
// gSlots[e & 1]; a record counts itself in gInFlight[e & 1] while it uses
// that slot. A swap fills the other slot, moves the epoch on and waits until
// the old slot's count drains, so when it returns nothing runs the old sink,
// and the slot it leaves is free for the swap after. Swaps take turns on
// gSwapLock; records never wait.
struct Sink {
    quendar_LogSink sink;
    void* user;
    quendar_LogSinkMode mode;
};
Sink gSlots[2] = {{nullptr, nullptr, QUENDAR_LOG_SINK_ONLY}, {nullptr, nullptr, QUENDAR_LOG_SINK_ONLY}};
std::atomic<unsigned long> gEpoch{0};
std::atomic<unsigned long> gInFlight[2] = {{0}, {0}};
pthread_mutex_t gSwapLock = PTHREAD_MUTEX_INITIALIZER;

// Counts the caller in on the current epoch's slot and returns the epoch.
// The count and both epoch reads are sequentially consistent: a swap stores
// the epoch and then reads the count, a record adds to the count and then
// reads the epoch, and one of the two must see the other. The second read
// drops a record that took the epoch just before a swap: its slot may be
// refilled by the swap after next, and that swap waits only on the count
// of the epoch it ends.
unsigned long enterSink() {
    for (;;) {
        unsigned long epoch = gEpoch.load();
        gInFlight[epoch & 1].fetch_add(1);
        if (gEpoch.load() == epoch) return epoch;
        gInFlight[epoch & 1].fetch_sub(1, std::memory_order_release);
    }
}

// Release: what the sink did happens before the swap that sees the count
// drain, so its owner may free what the sink used.
void leaveSink(unsigned long epoch) { gInFlight[epoch & 1].fetch_sub(1, std::memory_order_release); }

void markCut(char* buf, int fullLength) {
    char marker[64];
    int m = snprintf(marker, sizeof marker, " [record cut: %d bytes in all]", fullLength);
    memcpy(buf + kCutSize - 1 - m, marker, static_cast<size_t>(m) + 1);
}

// One writev per record, under gWriteLock: concurrent records never interleave.
void writeRecord(int prio, const char* tag, const char* text, size_t length) {
    char prefix[3] = {quendar_log_priority_letter(prio), '/', '\0'};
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

    unsigned long epoch = enterSink();
    const Sink current = gSlots[epoch & 1];
    if (current.sink != nullptr) current.sink(prio, tag, text, current.user);
    leaveSink(epoch);
    if (current.sink == nullptr || current.mode == QUENDAR_LOG_SINK_AND_STDERR) {
        pthread_mutex_lock(&gWriteLock);
        writeRecord(prio, tag, text, static_cast<size_t>(length));
        pthread_mutex_unlock(&gWriteLock);
    }

    free(heap);
    return length;
}

extern "C" char quendar_log_priority_letter(int prio) {
    static const char kLetters[] = "??VDIWEFS";
    return prio >= 0 && prio <= QUENDAR_LOG_SILENT ? kLetters[prio] : '?';
}

extern "C" void quendar_log_set_sink(quendar_LogSink sink, void* user, quendar_LogSinkMode mode) {
    pthread_mutex_lock(&gSwapLock);
    unsigned long old = gEpoch.load(std::memory_order_relaxed);
    // No record uses this slot: the previous swap drained it.
    gSlots[(old + 1) & 1] = {sink, user, mode};
    // An exchange, not a store: the count must be read after the new epoch
    // is seen. A store and a load, even both sequentially consistent, are a
    // store-release and a load-acquire on AArch64, which qemu-aarch64 lets
    // pass each other on an x86 host; an exchange is a full barrier on both.
    gEpoch.exchange(old + 1);
    while (gInFlight[old & 1].load() != 0) sched_yield();
    pthread_mutex_unlock(&gSwapLock);
}
