/*
 * Asks glibc to release free heap memory; does nothing elsewhere.
 */
#include "foundation/system/Heap.h"

#include <malloc.h>

namespace tessaront::Heap {

void giveBackFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}
