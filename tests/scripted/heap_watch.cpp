/*
 * Puts a counting layer in front of the process's heap. An allocating call first goes through
 * countAllocation, which tallies it and decides whether to refuse it; a granted call then passes
 * its block through handedOut, which notes the address. The tallies are plain globals without a
 * lock, so they describe one thread's work between heapWatchStart and heapWatchStop.
 */
#include "heap_watch.h"

#include <cstdlib>

// Under AddressSanitizer the heap is its own: hand the calls on to it.
#ifdef __SANITIZE_ADDRESS__
#define __libc_malloc __interceptor_malloc
#define __libc_calloc __interceptor_calloc
#define __libc_realloc __interceptor_realloc
#define __libc_free __interceptor_free
#endif
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

bool gWatching;
int gUntilRefused;
HeapWatch gSeen;

// False when this allocation is the one to refuse.
bool countAllocation(size_t size) {
    if (!gWatching) return true;
    ++gSeen.allocations;
    gSeen.lastSize = size;
    // Counts down to the refusal: started with 2, the first call leaves 1 and passes, the second
    // reaches 0 and is refused, and the 0 then lets later calls through.
    if (gUntilRefused > 0 && --gUntilRefused == 0) {
        gSeen.refusedSize = size;
        return false;
    }
    return true;
}

void* handedOut(void* block) {
    if (gWatching) gSeen.lastBlock = block;
    return block;
}

}  // namespace

void heapWatchStart(int refuseCall) {
    gSeen = HeapWatch{};
    gUntilRefused = refuseCall;
    gWatching = true;
}

HeapWatch heapWatchStop() {
    gWatching = false;
    return gSeen;
}

extern "C" void* malloc(size_t size) noexcept {
    return countAllocation(size) ? handedOut(__libc_malloc(size)) : nullptr;
}

extern "C" void* calloc(size_t count, size_t size) noexcept {
    return countAllocation(count * size) ? handedOut(__libc_calloc(count, size)) : nullptr;
}

extern "C" void* realloc(void* block, size_t size) noexcept {
    return countAllocation(size) ? handedOut(__libc_realloc(block, size)) : nullptr;
}

extern "C" void free(void* block) noexcept {
    if (gWatching && block != nullptr) {
        ++gSeen.frees;
        gSeen.lastFreed = block;
    }
    __libc_free(block);
}
