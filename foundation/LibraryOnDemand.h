// LibraryOnDemand: a system library opened the first time one of its functions is called, so a
// program pays for loading it (and everything it pulls in) only when it needs it, and off the
// path to its first window when that need comes later.
#pragma once

namespace tessaront::LibraryOnDemand {

// The library of that soname, opened once; the process ends with a message when it is missing,
// as it would at start had the program been linked to it.
void* open(const char* soname);
// The function of that name in an opened library; ends the process with a message when absent.
void* function(void* library, const char* soname, const char* name);

// Sets pointer to the function of that name, typed as the pointer is.
template <typename Function>
void bind(Function& pointer, void* library, const char* soname, const char* name) {
    pointer = reinterpret_cast<Function>(function(library, soname, name));
}

}
