// The loopback server: an accept loop that waits for a free slot and pauses after a failed
// accept, and connection threads that read one request within a deadline, answer it and close.
#include "TessarontRunner/guard/LocalHTTPServer.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/net/UnblockAccept.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tessaront {

namespace {

// After the answer, input still arriving is read away for at most this long, so that closing
// does not reset the connection before the peer has read the answer.
constexpr auto drainTime = std::chrono::milliseconds(250);
constexpr std::size_t mostDrainBytes = 2 * HTTPRequestParser::mostBodyBytes;

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

int millisecondsUntil(const MonotonicClock& clock, MonotonicClock::TimePoint deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000 * 60 * 60));
}

// Waits until fd is ready for events or the deadline has passed on clock.
bool waitFor(int fd, short events, const MonotonicClock& clock, MonotonicClock::TimePoint deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, millisecondsUntil(clock, deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// One request from the peer, its head by headDeadline and the rest by deadline; none when it
// closed, failed, was too slow or sent something that is no request. onHead is called once the
// head is in.
std::optional<LocalHTTPRequest> readRequest(int fd, const MonotonicClock& clock, MonotonicClock::TimePoint headDeadline,
                                            MonotonicClock::TimePoint deadline, const std::function<void()>& onHead) {
    HTTPRequestParser parser;
    std::array<char, LocalHTTPServer::receiveBufferBytes> buffer;
    bool headSeen = false;
    while (parser.state() == HTTPRequestParser::State::needMore) {
        if (!waitFor(fd, POLLIN, clock, headSeen ? deadline : std::min(headDeadline, deadline)))
            return std::nullopt;
        ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return std::nullopt;
        parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        if (!headSeen && parser.headDone()) {
            headSeen = true;
            onHead();
        }
    }
    if (parser.state() != HTTPRequestParser::State::complete)
        return std::nullopt;
    return parser.request();
}

// Sends everything, or gives up at the first failure or once the peer has taken nothing for
// idleTime.
void sendAll(int fd, std::string_view bytes, const MonotonicClock& clock, std::chrono::milliseconds idleTime) {
    while (!bytes.empty()) {
        if (!waitFor(fd, POLLOUT, clock, deadlineAfter(clock, idleTime)))
            return;
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void closeAfterAnswer(int fd, bool refused, const MonotonicClock& clock) {
    int pending = 0;
    if (refused || (::ioctl(fd, FIONREAD, &pending) == 0 && pending > 0)) {
        ::shutdown(fd, SHUT_WR);
        auto until = deadlineAfter(clock, drainTime);
        std::array<char, 16384> buffer;
        std::size_t drained = 0;
        while (drained < mostDrainBytes && waitFor(fd, POLLIN, clock, until)) {
            ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                break;
            drained += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
}

}

std::string httpResponseText(const LocalHTTPResponse& response) {
    std::map<std::string, std::string> headers = response.headers;
    headers.insert_or_assign("Content-Length", std::to_string(response.body.size()));
    headers.insert_or_assign("Connection", "close");
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reasonPhrase(response.status)) + "\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    text += "\r\n";
    text += response.body;
    return text;
}

LocalHTTPServer::LocalHTTPServer(Handler handler, Limits limits, MonotonicClock& clock, AcceptCall accept)
    : m_handler(std::move(handler)), m_limits(limits), m_clock(clock), m_accept(std::move(accept)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw SchemaError("The guard could not open a socket.");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, backlog) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        throw SchemaError("The guard could not listen on 127.0.0.1.");
    }
    m_port = ntohs(address.sin_port);
}

LocalHTTPServer::~LocalHTTPServer() {
    stop();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    else
        ::close(m_listener);
    // The connections end by themselves, bounded by the request time and the handler.
    std::list<Connection> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    connections.clear();
}

std::size_t LocalHTTPServer::activeConnections() const {
    std::lock_guard lock(m_mutex);
    return m_serving;
}

void LocalHTTPServer::start() {
    std::lock_guard lock(m_mutex);
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_acceptThread = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
}

void LocalHTTPServer::stop() {
    bool accepting = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        accepting = m_started;
    }
    m_changed.notify_all();
    if (accepting)
        unblockAccept(m_port);
}

void LocalHTTPServer::reapFinished() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->done)
            it = m_connections.erase(it);  // joins a thread that has nothing left to do
        else
            ++it;
    }
}

void LocalHTTPServer::dropOldestWaitingHead() {
    for (auto& connection : m_connections) {
        if (!connection.waitingHead || connection.done)
            continue;
        // Its thread wakes, reads the end of the stream and ends; it closes the socket itself.
        ::shutdown(connection.fd, SHUT_RDWR);
        connection.waitingHead = false;
        --m_waitingHeads;
        return;
    }
}

void LocalHTTPServer::headArrived(std::list<Connection>::iterator self) {
    {
        std::lock_guard lock(m_mutex);
        if (!self->waitingHead)
            return;
        self->waitingHead = false;
        --m_waitingHeads;
    }
    m_changed.notify_all();
}

void LocalHTTPServer::takeServingSlot(std::list<Connection>::iterator self) {
    std::unique_lock lock(m_mutex);
    if (self->waitingHead) {
        self->waitingHead = false;
        --m_waitingHeads;
    }
    m_clock.waitUntil(lock, m_changed, {}, MonotonicClock::never, [this] { return m_serving < m_limits.connections; });
    ++m_serving;
}

void LocalHTTPServer::acceptLoop(std::stop_token stop) {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Room to serve, and room for one more head: a free place, or a waiting connection
            // old enough to be dropped (clients that send at once are never dropped for it).
            auto oldestWaiting = [this]() -> std::optional<MonotonicClock::TimePoint> {
                for (const auto& connection : m_connections)
                    if (connection.waitingHead && !connection.done)
                        return connection.acceptedAt;
                return std::nullopt;
            };
            auto ready = [&] {
                if (m_stopped)
                    return true;
                if (m_active - m_waitingHeads >= m_limits.connections)
                    return false;
                if (m_waitingHeads < std::max<std::size_t>(m_limits.waitingHeads, 1))
                    return true;
                auto oldest = oldestWaiting();
                return !oldest || *oldest + m_limits.waitingHeadGrace <= m_clock.now();
            };
            while (!ready() && !stop.stop_requested()) {
                auto oldest = oldestWaiting();
                auto wake = oldest && m_active - m_waitingHeads < m_limits.connections
                                ? *oldest + m_limits.waitingHeadGrace
                                : MonotonicClock::never;
                m_clock.waitUntil(lock, m_changed, stop, wake, ready);
            }
            if (m_stopped || stop.stop_requested())
                break;
        }
        errno = 0;
        int fd = m_accept ? m_accept(m_listener) : ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        int failure = errno;
        std::unique_lock lock(m_mutex);
        if (m_stopped || stop.stop_requested()) {
            if (fd >= 0)
                ::close(fd);
            break;
        }
        if (fd < 0) {
            if (failure == EINTR || failure == ECONNABORTED)
                continue;
            // Too many open files and the like: the pending connection stays pending, so accepting
            // again at once would fail again at once.
            ++m_acceptFailures;
            m_clock.waitUntil(lock, m_changed, stop, deadlineAfter(m_clock, m_limits.acceptPause),
                              [this] { return m_stopped; });
            continue;
        }
        reapFinished();
        if (m_waitingHeads >= std::max<std::size_t>(m_limits.waitingHeads, 1))
            dropOldestWaitingHead();
        m_connections.emplace_back();
        auto self = std::prev(m_connections.end());
        self->fd = fd;
        self->acceptedAt = m_clock.now();
        ++m_active;
        ++m_waitingHeads;
        self->thread = std::jthread([this, fd, self] { serve(fd, self); });
    }
    ::close(m_listener);
}

void LocalHTTPServer::serve(int fd, std::list<Connection>::iterator self) {
    auto headDeadline = deadlineAfter(m_clock, m_limits.headTime);
    auto deadline = deadlineAfter(m_clock, m_limits.requestTime);
    auto request = readRequest(fd, m_clock, headDeadline, deadline, [&] { headArrived(self); });
    // Whatever came of it, the socket is no longer one the accept loop may drop, and it is
    // answered in one of the serving slots.
    takeServingSlot(self);
    LocalHTTPResponse response;
    if (!request) {
        response.status = 400;
    } else {
        try {
            response = m_handler(*request);
        } catch (...) {
            response = LocalHTTPResponse{};
        }
    }
    sendAll(fd, httpResponseText(response), m_clock, m_limits.answerIdleTime);
    closeAfterAnswer(fd, !request, m_clock);
    std::lock_guard lock(m_mutex);
    self->done = true;
    --m_active;
    --m_serving;
    m_changed.notify_all();
}

}
