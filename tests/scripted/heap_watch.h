// The test executable's own malloc, calloc, realloc and free: they hand on to
// glibc and, while a watch is running, count the blocks and can refuse one.
#ifndef ORVIK_HEAP_WATCH_H
#define ORVIK_HEAP_WATCH_H

#include <cstddef>

struct HeapWatch {
    size_t allocations;  // malloc, calloc and realloc calls, refused ones too
    size_t frees;        // free calls with a block
    size_t lastSize;     // of the last allocation asked for
    void* lastBlock;     // the last allocation handed out
    void* lastFreed;
    size_t refusedSize;  // of the refused allocation, 0 if none was refused
};

// Starts counting from zero; refuseCall n > 0 makes the n-th allocation from
// now return null, 0 refuses none.
void heapWatchStart(int refuseCall);
// Stops counting and returns what was seen.
HeapWatch heapWatchStop();

#endif
