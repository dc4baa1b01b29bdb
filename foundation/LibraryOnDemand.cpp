/*
 * Loads shared libraries at run time and looks up their functions; either failure is printed to
 * stderr and aborts the process, so callers never receive null.
 */
#include "foundation/LibraryOnDemand.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace tessaront::LibraryOnDemand {

void* open(const char* soname) {
    // RTLD_NOW resolves undefined symbols here, so a missing one fails now, not at a later call.
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "tessaront: %s could not be loaded: %s\n", soname, ::dlerror());
        std::abort();
    }
    return library;
}

void* function(void* library, const char* soname, const char* name) {
    void* found = ::dlsym(library, name);
    if (!found) {
        std::fprintf(stderr, "tessaront: %s has no function %s\n", soname, name);
        std::abort();
    }
    return found;
}

}
