// The peers are non-blocking sockets under one poll loop; a dropped peer connects again at once,
// and one whose connect failed waits a moment first so that a server that is gone is not spun on.
#include "tests/support/SlowPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace tessaront::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto retryPause = std::chrono::milliseconds(10);

// A peer goes from waiting to connecting to connected, and a failure or drop takes it back to
// waiting. While waiting, due is the earliest moment of the next connect; while connected, it is
// the moment of the next dribble byte.
struct Peer {
    enum class State { waiting, connecting, connected };
    State state = State::waiting;
    int fd = -1;
    bool everConnected = false;
    std::size_t sent = 0;
    std::size_t dribbled = 0;
    Clock::time_point due = Clock::now();
};

}

SlowPeers::SlowPeers(int port, std::size_t count, Behaviour behaviour)
    : m_port(port), m_count(count), m_behaviour(std::move(behaviour)) {
    // Created before the thread starts, because run() polls it to notice the destructor.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

SlowPeers::~SlowPeers() {
    // The stop is requested before the write, so the thread that the write wakes finds the request
    // in its loop condition. The eventfd stays open until the join, since run() polls it up to
    // then.
    m_thread.request_stop();
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_wake);
}

bool SlowPeers::waitAllConnected(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    // Counts peers, not connections: with 3 peers, one that reconnects five times still adds only
    // 1, so the other two must connect as well.
    return m_changed.wait_for(lock, limit, [this] { return m_connectedOnce >= m_count; });
}

std::size_t SlowPeers::drops() const {
    std::lock_guard lock(m_mutex);
    return m_drops;
}

// The counter is a member guarded by m_mutex. The lock is taken here, so the caller must not hold
// it.
void SlowPeers::tally(std::size_t& counter) {
    {
        std::lock_guard lock(m_mutex);
        ++counter;
    }
    m_changed.notify_all();
}

void SlowPeers::run(std::stop_token stop) {
    std::vector<Peer> peers(m_count);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto drop = [](Peer& peer, Clock::duration pause) {
        ::close(peer.fd);
        // Clearing both positions makes the next connection start again with the whole opening and
        // the first dribble byte. everConnected is carried over so that the peer is not counted
        // twice in m_connectedOnce.
        peer = Peer{Peer::State::waiting, -1, peer.everConnected, 0, 0, Clock::now() + pause};
    };
    // Returns false only when the connection is lost. A full socket buffer counts as success, and
    // a later pass goes on from peer.sent.
    auto sendDue = [this](Peer& peer) {
        const std::string& opening = m_behaviour.opening;
        while (peer.sent < opening.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the test process.
            auto sent = ::send(peer.fd, opening.data() + peer.sent, opening.size() - peer.sent, MSG_NOSIGNAL);
            if (sent <= 0)
                return sent < 0 && (errno == EAGAIN || errno == EINTR);
            peer.sent += std::size_t(sent);
        }
        if (m_behaviour.dribble.empty() || Clock::now() < peer.due)
            return true;
        // The index wraps round: a dribble of "ab" goes out as a, b, a, b, one byte per tick.
        char byte = m_behaviour.dribble[peer.dribbled++ % m_behaviour.dribble.size()];
        peer.due = Clock::now() + m_behaviour.tick;
        return ::send(peer.fd, &byte, 1, MSG_NOSIGNAL) == 1 || errno == EAGAIN;
    };

    while (!stop.stop_requested()) {
        auto now = Clock::now();
        auto nextDue = now + std::chrono::seconds(1);
        for (auto& peer : peers) {
            if (peer.state == Peer::State::waiting && now >= peer.due) {
                peer.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                int result = ::connect(peer.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                // A connect that succeeds at once takes the same path as a pending one: poll
                // reports the socket writable, and SO_ERROR is then 0.
                if (result == 0 || errno == EINPROGRESS)
                    peer.state = Peer::State::connecting;
                else
                    drop(peer, retryPause);
            }
            if (peer.state == Peer::State::connected && !sendDue(peer)) {
                tally(m_drops);
                drop(peer, Clock::duration::zero());
            }
            nextDue = std::min(nextDue, peer.due);
        }

        // Entry i of watched belongs to owners[i]. Entry 0 is the wake-up eventfd, which has no
        // peer, so the loop over results starts at 1. The pointers stay valid because peers is
        // never resized.
        std::vector<pollfd> watched{{m_wake, POLLIN, 0}};
        std::vector<Peer*> owners{nullptr};
        for (auto& peer : peers) {
            if (peer.state == Peer::State::waiting)
                continue;
            // A non-blocking connect reports its end, good or bad, as writability; a connected
            // peer is watched for answers and for the server's close.
            watched.push_back({peer.fd, short(peer.state == Peer::State::connecting ? POLLOUT : POLLIN), 0});
            owners.push_back(&peer);
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextDue - Clock::now()).count();
        ::poll(watched.data(), watched.size(), int(std::clamp<long long>(wait, 0, 1000)));
        for (std::size_t i = 1; i < watched.size(); ++i) {
            Peer& peer = *owners[i];
            if (watched[i].revents == 0)
                continue;
            if (peer.state == Peer::State::connecting) {
                int failure = 0;
                socklen_t length = sizeof failure;
                ::getsockopt(peer.fd, SOL_SOCKET, SO_ERROR, &failure, &length);
                if (failure != 0) {
                    drop(peer, retryPause);
                    continue;
                }
                peer.state = Peer::State::connected;
                // The first dribble byte is due one tick after the connection is made; the opening
                // goes out on the next pass.
                peer.due = Clock::now() + m_behaviour.tick;
                if (!peer.everConnected) {
                    peer.everConnected = true;
                    tally(m_connectedOnce);
                }
                continue;
            }
            // Whatever the server answers is read away; its close is the drop.
            char buffer[4096];
            auto got = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // A receive of 0 bytes is an orderly close; an error such as a reset counts as a drop
            // too.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                tally(m_drops);
                drop(peer, Clock::duration::zero());
            }
        }
    }
    // Waiting peers have no socket, which their fd of -1 shows.
    for (auto& peer : peers)
        if (peer.fd >= 0)
            ::close(peer.fd);
}

}
