// The loopback server: an accept loop that waits for a free slot and pauses after a failed
// accept, and connection threads that read one request head within its deadline, let the head
// check refuse it before its body, read the body within a deadline of its own, answer and close.
#include "TessarontRunner/guard/LocalHTTPServer.h"

#include "TessarontRunner/connectors/SchemaError.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>

namespace tessaront {

namespace {

// After the answer, input still arriving is read away for at most this long, so that closing
// does not reset the connection before the peer has read the answer.
constexpr auto drainTime = std::chrono::milliseconds(250);
constexpr std::size_t mostDrainBytes = 2 * HTTPRequestParser::mostBodyBytes;
// Refused connections read away for drainTime at once; past them a refused one is closed at once,
// so a flood of refused peers costs no more than this many threads waiting.
constexpr std::size_t mostDraining = 32;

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

// Feeds parser from the peer until it has what it waits for: the head when the head is not in
// yet, else the whole request; false when the peer closed, failed or missed the deadline.
bool readInto(HTTPRequestParser& parser, int fd, const MonotonicClock& clock, MonotonicClock::TimePoint deadline) {
    std::array<char, LocalHTTPServer::receiveBufferBytes> buffer;
    const bool headWanted = !parser.headDone();
    while (parser.state() == HTTPRequestParser::State::needMore && !(headWanted && parser.headDone())) {
        if (!waitFor(fd, POLLIN, clock, deadline))
            return false;
        ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    return parser.state() != HTTPRequestParser::State::refused;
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

// Reads away what the peer still sends, so that closing does not reset the connection before
// the peer has read the answer; the socket itself is closed by the caller.
void drainAfterAnswer(int fd, bool refused, const MonotonicClock& clock) {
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

LocalHTTPServer::LocalHTTPServer(HeadCheck checkHead, Handler handler, Limits limits, MonotonicClock& clock,
                                 AcceptCall accept)
    : m_checkHead(std::move(checkHead)), m_handler(std::move(handler)), m_limits(limits), m_clock(clock),
      m_accept(std::move(accept)), m_wake(AcceptWake::open()) {
    if (!m_wake)
        throw SchemaError("The guard could not open a socket.");
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        throw SchemaError("The guard could not open a socket.");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, m_limits.backlog) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        throw SchemaError("The guard could not listen on 127.0.0.1.");
    }
    m_port = ntohs(address.sin_port);
}

LocalHTTPServer::LocalHTTPServer(Handler handler, Limits limits, MonotonicClock& clock, AcceptCall accept)
    : LocalHTTPServer(HeadCheck{}, std::move(handler), limits, clock, std::move(accept)) {}

LocalHTTPServer::~LocalHTTPServer() {
    stop();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    else
        ::close(m_listener);
    std::list<Connection> connections;
    {
        std::unique_lock lock(m_mutex);
        m_ending = true;
        // A connection closes its socket under the lock on its way to done, so each one shut
        // here is still its own.
        auto shutOpen = [this](bool answeringToo) {
            for (auto& connection : m_connections)
                if (connection.phase != Phase::done && (answeringToo || !connection.answering))
                    ::shutdown(connection.fd, SHUT_RDWR);
        };
        shutOpen(false);
        m_changed.notify_all();
        auto noneAnswering = [this] {
            return std::none_of(m_connections.begin(), m_connections.end(),
                                [](const Connection& connection) { return connection.answering; });
        };
        if (!noneAnswering()) {
            // Told to stop by their owner, the handlers end soon; the answers are let go out.
            m_clock.waitUntil(lock, m_changed, {}, deadlineAfter(m_clock, answerGrace), noneAnswering);
            shutOpen(true);
        }
        connections.swap(m_connections);
    }
    m_changed.notify_all();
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
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    m_changed.notify_all();
    m_wake->wake();
}

std::size_t& LocalHTTPServer::countOf(Phase phase) {
    switch (phase) {
    case Phase::heading: return m_heading;
    case Phase::admitted: return m_admitted;
    case Phase::refused: break;
    case Phase::done: assert(false && "done is not counted"); break;
    }
    return m_refused;
}

void LocalHTTPServer::moveTo(Place self, Phase phase) {
    {
        std::lock_guard lock(m_mutex);
        if (self->phase == phase)
            return;
        --countOf(self->phase);
        self->phase = phase;
        if (phase == Phase::done)
            ::close(self->fd);
        else
            ++countOf(phase);
    }
    m_changed.notify_all();
}

void LocalHTTPServer::reapFinished() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->phase == Phase::done)
            it = m_connections.erase(it);  // joins a thread that has nothing left to do
        else
            ++it;
    }
}

void LocalHTTPServer::dropOldestWaitingHead() {
    for (auto& connection : m_connections) {
        if (connection.phase != Phase::heading)
            continue;
        // Its thread wakes, reads the end of the stream and is refused; it closes the socket.
        ::shutdown(connection.fd, SHUT_RDWR);
        --m_heading;
        ++m_refused;
        connection.phase = Phase::refused;
        return;
    }
}

bool LocalHTTPServer::takeServingSlot(Place self) {
    std::unique_lock lock(m_mutex);
    m_clock.waitUntil(lock, m_changed, {}, MonotonicClock::never,
                      [this] { return m_ending || m_serving < m_limits.connections; });
    if (m_ending)
        return false;
    ++m_serving;
    self->answering = true;
    return true;
}

void LocalHTTPServer::leaveServingSlot() {
    {
        std::lock_guard lock(m_mutex);
        --m_serving;
    }
    m_changed.notify_all();
}

void LocalHTTPServer::answered(Place self) {
    {
        std::lock_guard lock(m_mutex);
        self->answering = false;
    }
    m_changed.notify_all();
}

bool LocalHTTPServer::waitForRoom(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // Room to serve, and room for one more head: a free place, or a waiting connection old
    // enough to be dropped (clients that send at once are never dropped for it).
    auto oldestWaiting = [this]() -> std::optional<MonotonicClock::TimePoint> {
        for (const auto& connection : m_connections)
            if (connection.phase == Phase::heading)
                return connection.acceptedAt;
        return std::nullopt;
    };
    const std::size_t heads = std::max<std::size_t>(m_limits.waitingHeads, 1);
    auto ready = [&] {
        if (m_stopped)
            return true;
        if (m_admitted >= m_limits.connections)
            return false;
        if (m_heading < heads)
            return true;
        auto oldest = oldestWaiting();
        return !oldest || *oldest + m_limits.waitingHeadGrace <= m_clock.now();
    };
    while (!ready() && !stop.stop_requested()) {
        auto oldest = oldestWaiting();
        auto wake = oldest && m_admitted < m_limits.connections ? *oldest + m_limits.waitingHeadGrace
                                                                 : MonotonicClock::never;
        m_clock.waitUntil(lock, m_changed, stop, wake, ready);
    }
    return !m_stopped && !stop.stop_requested();
}

void LocalHTTPServer::acceptLoop(std::stop_token stop) {
    while (waitForRoom(stop)) {
        // The wake of stop ends this wait however full the backlog is.
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake->descriptor(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[1].revents != 0)
            break;
        if (watched[0].revents == 0)
            continue;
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
            if (failure == EINTR || failure == ECONNABORTED || failure == EAGAIN || failure == EWOULDBLOCK)
                continue;
            // Too many open files and the like: the pending connection stays pending, so accepting
            // again at once would fail again at once.
            ++m_acceptFailures;
            m_clock.waitUntil(lock, m_changed, stop, deadlineAfter(m_clock, m_limits.acceptPause),
                              [this] { return m_stopped; });
            continue;
        }
        reapFinished();
        if (m_heading >= std::max<std::size_t>(m_limits.waitingHeads, 1))
            dropOldestWaitingHead();
        m_connections.emplace_back();
        auto self = std::prev(m_connections.end());
        self->fd = fd;
        self->acceptedAt = m_clock.now();
        ++m_heading;
        self->thread = std::jthread([this, fd, self] { serve(fd, self); });
    }
    ::close(m_listener);
}

void LocalHTTPServer::serve(int fd, Place self) {
    auto requestDeadline = deadlineAfter(m_clock, m_limits.requestTime);
    HTTPRequestParser parser;
    bool read = readInto(parser, fd, m_clock, std::min(deadlineAfter(m_clock, m_limits.headTime), requestDeadline));
    std::optional<LocalHTTPResponse> refusal;
    if (!read) {
        refusal = LocalHTTPResponse{400, {}, ""};
    } else {
        try {
            if (m_checkHead) {
                // The body may have come with the head; the check is not to depend on that.
                LocalHTTPRequest head = parser.request();
                head.body.clear();
                refusal = m_checkHead(head);
            }
        } catch (...) {
            refusal = LocalHTTPResponse{};
        }
    }

    LocalHTTPResponse response;
    bool gentle = true;
    bool served = false;
    if (refusal) {
        // Refused from its head: its body is never read and it takes no serving place.
        response = std::move(*refusal);
        moveTo(self, Phase::refused);
        std::lock_guard lock(m_mutex);
        gentle = m_refused <= mostDraining;
    } else {
        moveTo(self, Phase::admitted);
        auto bodyDeadline = std::min(deadlineAfter(m_clock, m_limits.bodyTime), requestDeadline);
        if (!readInto(parser, fd, m_clock, bodyDeadline)) {
            response = LocalHTTPResponse{400, {}, ""};
            refusal = response;
        } else if (takeServingSlot(self)) {
            try {
                response = m_handler(parser.request());
            } catch (...) {
                response = LocalHTTPResponse{};
            }
            leaveServingSlot();
            served = true;
        }
    }
    sendAll(fd, httpResponseText(response), m_clock, m_limits.answerIdleTime);
    if (served)
        answered(self);
    if (gentle)
        drainAfterAnswer(fd, refusal.has_value(), m_clock);
    moveTo(self, Phase::done);
}

}
