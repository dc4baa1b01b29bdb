// The tessaront executable. The screens and the runner hosting are not wired in yet: for now it
// only reports its version and where it keeps its resources.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tessaront 0.1.0");
        return 0;
    }
    std::puts("tessaront 0.1.0: the application is built; its screens and runner hosting are not part of this build yet.");
    return 0;
}
