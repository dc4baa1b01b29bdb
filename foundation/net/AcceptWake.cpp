// An eventfd that stays readable once written, so a wake that comes before the wait is not lost.
#include "foundation/net/AcceptWake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace tessaront {

std::optional<AcceptWake> AcceptWake::open() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    return AcceptWake(fd);
}

AcceptWake::~AcceptWake() {
    if (m_fd >= 0)
        ::close(m_fd);
}

AcceptWake::AcceptWake(AcceptWake&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

AcceptWake& AcceptWake::operator=(AcceptWake&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void AcceptWake::wake() noexcept {
    std::uint64_t one = 1;
    // Only a counter at its maximum refuses the write, and that is readable already.
    [[maybe_unused]] auto written = ::write(m_fd, &one, sizeof one);
}

bool AcceptWake::woken() const noexcept {
    pollfd entry{m_fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

}
