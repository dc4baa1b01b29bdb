// AcceptWake: wakes a thread that waits to accept on a listening socket of this process, without
// touching the listener: the waiting thread polls the listener and this wake together.
#pragma once

#include <optional>

namespace tessaront {

// A connect to the listener's own port could wake such a thread too, but it blocks once peers
// fill the backlog; this never blocks, whatever peers do.
class AcceptWake {
public:
    // None when the system gives no descriptor for it.
    static std::optional<AcceptWake> open();

    ~AcceptWake();
    AcceptWake(AcceptWake&& other) noexcept;
    AcceptWake& operator=(AcceptWake&& other) noexcept;
    AcceptWake(const AcceptWake&) = delete;
    AcceptWake& operator=(const AcceptWake&) = delete;

    // Makes every wait on descriptor() return, now and from then on. Any thread, any number of
    // times; never blocks, never fails.
    void wake() noexcept;
    // Whether wake() was called.
    bool woken() const noexcept;
    // To poll for reading beside the listener: readable once woken.
    int descriptor() const noexcept { return m_fd; }

private:
    explicit AcceptWake(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

}
