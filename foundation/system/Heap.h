// The process heap, as the C library's allocator keeps it.
#pragma once

namespace tessaront::Heap {

// Gives the system back the pages the allocator holds free, in the middle of the heap as well as
// at its end, for every thread's arena. It keeps freed memory for later allocations otherwise,
// so a process that once held thousands of records keeps their pages long after they are gone.
// Takes a few milliseconds for a heap of a hundred megabytes; any thread.
void giveBackFreePages();

}
