// The GUI probe of the whole-application benchmarks: a library loaded into the program measured
// (LD_PRELOAD) that writes, to the file named by TESSARONT_PROBE, what the program's main thread
// does and when, on the monotonic clock (nanoseconds, as Python's time.monotonic_ns reads it):
//   busy START END FRAMES PIXELS
//                           a stretch of the main thread between two waits of the event loop
//                           (its poll or ppoll), written when it lasted 1 ms or more or put
//                           something on screen: FRAMES images with PIXELS pixels in all
//   frame AT PIXELS         an image put on screen (an image, shared-memory image or pixmap
//                           copy sent to the X server) and its size
//   connect AT PORT         a TCP connection to 127.0.0.1 begun by any thread
//   page AT                 a stacked widget of the program turned to another page (the main
//                           window's first is its background, until it knows the user)
// A stretch is what the person waits for: input that arrives during one is only read once it
// ends. The calls are passed on unchanged.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int probeFile = -1;
static pid_t mainThread;
static int64_t stretchStart; // when the main thread last came back from a wait; 0 before
static int framesInStretch;
static long long pixelsInStretch;

static int64_t nowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static int onMainThread(void) { return (pid_t)syscall(SYS_gettid) == mainThread; }

static void note(const char* line, int length) {
    if (probeFile >= 0 && length > 0)
        (void)!write(probeFile, line, (size_t)length);
}

// The first stretch is the start-up, up to the event loop's first wait.
__attribute__((constructor)) static void openProbe(void) {
    mainThread = getpid();
    stretchStart = nowNs();
    const char* path = getenv("TESSARONT_PROBE");
    if (path && *path)
        probeFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

static void stretchEnds(void) {
    int64_t end = nowNs();
    if (stretchStart > 0 && (end - stretchStart >= 1000000 || framesInStretch > 0)) {
        char line[112];
        note(line, snprintf(line, sizeof line, "busy %lld %lld %d %lld\n", (long long)stretchStart, (long long)end,
                            framesInStretch, pixelsInStretch));
    }
    framesInStretch = 0;
    pixelsInStretch = 0;
}

static void stretchStarts(void) { stretchStart = nowNs(); }

static void frame(int width, int height) {
    if (!onMainThread())
        return;
    ++framesInStretch;
    pixelsInStretch += (long long)width * height;
    char line[64];
    note(line, snprintf(line, sizeof line, "frame %lld %lld\n", (long long)nowNs(), (long long)width * height));
}

#define NEXT(name) static __typeof__(name)* next; if (!next) next = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

// Whether a wait is the event loop's own (GLib's, or Qt's when it runs without GLib) rather than
// one inside a stretch, such as a round trip to the X server or a blocking D-Bus call, which
// blocks the GUI as much as any work. Told by the library the call comes from, kept per caller.
static int loopWait(void* caller) {
    static void* known[16];
    static int isLoop[16];
    static int count;
    for (int i = 0; i < count; ++i)
        if (known[i] == caller)
            return isLoop[i];
    Dl_info info;
    int loop = dladdr(caller, &info) && info.dli_fname &&
               (strstr(info.dli_fname, "libglib-2.0") || strstr(info.dli_fname, "libQt6Core"));
    if (count < 16) {
        known[count] = caller;
        isLoop[count++] = loop;
    }
    return loop;
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
    NEXT(poll);
    int loop = onMainThread() && loopWait(__builtin_return_address(0));
    if (loop)
        stretchEnds();
    int result = next(fds, count, timeout);
    if (loop)
        stretchStarts();
    return result;
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    NEXT(ppoll);
    int loop = onMainThread() && loopWait(__builtin_return_address(0));
    if (loop)
        stretchEnds();
    int result = next(fds, count, timeout, mask);
    if (loop)
        stretchStarts();
    return result;
}

int connect(int socket, const struct sockaddr* address, socklen_t length) {
    NEXT(connect);
    if (address && address->sa_family == AF_INET && length >= (socklen_t)sizeof(struct sockaddr_in)) {
        const struct sockaddr_in* inet = (const struct sockaddr_in*)address;
        if (inet->sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
            char line[64];
            note(line, snprintf(line, sizeof line, "connect %lld %d\n", (long long)nowNs(), ntohs(inet->sin_port)));
        }
    }
    return next(socket, address, length);
}

// The X calls that put pixels on screen, as the xcb platform plugin sends them. Their cookies are
// plain structs of one unsigned int; the arguments are passed on as they came.
typedef struct {
    unsigned int sequence;
} Cookie;
typedef struct Connection Connection;

// The platform plugin is opened with its libraries kept to itself, where RTLD_NEXT does not look:
// those are asked by name.
static void* xcbFunction(const char* name, const char* library) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) {
        void* opened = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (opened)
            found = dlsym(opened, name);
    }
    return found;
}

#define FORWARD(name, library, parameters, arguments, width, height)                                                  \
    Cookie name parameters {                                                                                          \
        static Cookie(*next) parameters;                                                                              \
        if (!next)                                                                                                    \
            next = (Cookie(*) parameters)xcbFunction(#name, library);                                                 \
        frame(width, height);                                                                                         \
        return next arguments;                                                                                        \
    }

#define PUT_IMAGE_PARAMETERS                                                                                          \
    (Connection * c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width, uint16_t height, int16_t x,       \
     int16_t y, uint8_t pad, uint8_t depth, uint32_t length, const uint8_t* data)
#define PUT_IMAGE_ARGUMENTS (c, format, drawable, gc, width, height, x, y, pad, depth, length, data)
FORWARD(xcb_put_image, "libxcb.so.1", PUT_IMAGE_PARAMETERS, PUT_IMAGE_ARGUMENTS, width, height)
FORWARD(xcb_put_image_checked, "libxcb.so.1", PUT_IMAGE_PARAMETERS, PUT_IMAGE_ARGUMENTS, width, height)

#define SHM_PUT_IMAGE_PARAMETERS                                                                                      \
    (Connection * c, uint32_t drawable, uint32_t gc, uint16_t totalWidth, uint16_t totalHeight, uint16_t srcX,         \
     uint16_t srcY, uint16_t srcWidth, uint16_t srcHeight, int16_t dstX, int16_t dstY, uint8_t depth, uint8_t format,  \
     uint8_t sendEvent, uint32_t segment, uint32_t offset)
#define SHM_PUT_IMAGE_ARGUMENTS                                                                                       \
    (c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth, format, sendEvent,  \
     segment, offset)
FORWARD(xcb_shm_put_image, "libxcb-shm.so.0", SHM_PUT_IMAGE_PARAMETERS, SHM_PUT_IMAGE_ARGUMENTS, srcWidth, srcHeight)
FORWARD(xcb_shm_put_image_checked, "libxcb-shm.so.0", SHM_PUT_IMAGE_PARAMETERS, SHM_PUT_IMAGE_ARGUMENTS, srcWidth, srcHeight)

#define COPY_AREA_PARAMETERS                                                                                          \
    (Connection * c, uint32_t source, uint32_t target, uint32_t gc, int16_t srcX, int16_t srcY, int16_t dstX,          \
     int16_t dstY, uint16_t width, uint16_t height)
#define COPY_AREA_ARGUMENTS (c, source, target, gc, srcX, srcY, dstX, dstY, width, height)
FORWARD(xcb_copy_area, "libxcb.so.1", COPY_AREA_PARAMETERS, COPY_AREA_ARGUMENTS, width, height)
FORWARD(xcb_copy_area_checked, "libxcb.so.1", COPY_AREA_PARAMETERS, COPY_AREA_ARGUMENTS, width, height)

// QStackedWidget::setCurrentWidget(QWidget*), as the program calls it through its own table of
// imports: a page it shows, noted before the page is laid out or painted.
void _ZN14QStackedWidget16setCurrentWidgetEP7QWidget(void* stack, void* page) {
    static void (*next)(void*, void*);
    if (!next)
        next = (void (*)(void*, void*))dlvsym(RTLD_NEXT, "_ZN14QStackedWidget16setCurrentWidgetEP7QWidget", "Qt_6");
    if (onMainThread()) {
        char line[48];
        note(line, snprintf(line, sizeof line, "page %lld\n", (long long)nowNs()));
    }
    next(stack, page);
}
