#include "foundation/net/LoopbackListener.h"

#include "foundation/net/URLQuery.h"
#include "foundation/text/UTF8.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tessaront {

namespace {

constexpr std::string_view signedInPage =
    "<!doctype html><meta charset=\"utf-8\"><title>Tessaront</title>\n"
    "<body style=\"font:16px system-ui;background:#121217;color:#F5F5F7;display:grid;place-items:center;height:90vh\">\n"
    "<p>Signed in. You can close this tab and go back to Tessaront.</p></body>";

// Polls at least this often, so a stop is seen even if the wake-up connection never arrives.
constexpr int pollTick = 1000;

std::string answerText(std::string_view status, std::string_view contentType, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(contentType) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// Sends the whole text in one go; failures are not noticed, as the outcome does not depend on
// the browser reading it.
void sendAnswer(int fd, std::string_view left) {
    while (!left.empty()) {
        auto sent = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};
            if (::poll(&writable, 1, pollTick) > 0)
                continue;
        }
        if (sent <= 0)
            return;
        left.remove_prefix(std::size_t(sent));
    }
}

// Ends an answered connection. What the browser sent past the part that was read is taken off
// and dropped first, as closing with unread bytes resets the connection and the browser would
// show the reset instead of the answer.
void finish(int fd) {
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (std::size_t dropped = 0; dropped < 64 * 1024;) {
        auto got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        dropped += std::size_t(got);
    }
    ::close(fd);
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A request target that reads as the path and query of an http URL: it starts with "/", holds
// only characters a URL may hold, and each "%" starts an escape.
bool isURLTarget(std::string_view target) {
    if (!target.starts_with('/'))
        return false;
    for (std::size_t i = 0; i < target.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(target[i]);
        if (c == '%') {
            if (i + 2 >= target.size() || !isHex(target[i + 1]) || !isHex(target[i + 2]))
                return false;
            i += 2;
            continue;
        }
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~!$&'()*+,;=:@/?#").find(char(c)) != std::string_view::npos;
        if (!allowed)
            return false;
    }
    return true;
}

// The second of at most three parts of text split at spaces, empty parts skipped; "/" when there
// are fewer than two parts.
std::string_view requestTarget(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < text.size() && parts.size() < 3) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        auto end = parts.size() == 2 ? text.size() : std::min(text.find(' ', at), text.size());
        parts.push_back(text.substr(at, end - at));
        at = end;
    }
    return parts.size() < 2 ? std::string_view("/") : parts[1];
}

// Whether a and b are equal, in a time that does not depend on where they differ.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

struct Peer {
    int fd;
    std::string request;
    std::chrono::steady_clock::time_point openedAt;
    std::chrono::steady_clock::time_point deadline;
};

// Whether the peer has sent nothing that was not read yet.
bool nothingPending(int fd) {
    int pending = 0;
    return ::ioctl(fd, FIONREAD, &pending) == 0 && pending == 0;
}

// The oldest peer that has been open dropGrace and has nothing unread, so no request that could
// still complete; peers.end() when there is none (yet). A peer's request is never complete here:
// a complete one is taken as soon as it is read.
std::vector<Peer>::iterator droppable(std::vector<Peer>& peers, std::chrono::steady_clock::time_point now) {
    auto oldest = peers.end();
    for (auto it = peers.begin(); it != peers.end(); ++it)
        if (now - it->openedAt >= LoopbackListener::dropGrace && (oldest == peers.end() || it->openedAt < oldest->openedAt) &&
            nothingPending(it->fd))
            oldest = it;
    return oldest;
}

}

LoopbackListener::LoopbackListener(std::string state) : m_state(std::move(state)), m_wake(AcceptWake::open()) {
    if (!m_wake)
        throw LoopbackListenerError("The sign-in listener could not be started.");
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        throw LoopbackListenerError("The sign-in listener could not be started.");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, backlog) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_port == 0) {
        ::close(m_listener);
        throw LoopbackListenerError("The sign-in listener could not be started.");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackListener::~LoopbackListener() { close(); }

std::string LoopbackListener::redirectURI() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(callbackPath);
}

LoopbackListener::Result LoopbackListener::waitForCode(MonotonicClock& clock, MonotonicClock::TimePoint deadline,
                                                       std::stop_token stop) {
    {
        std::unique_lock lock(m_mutex);
        clock.waitUntil(lock, m_decided, stop, deadline, [this] { return m_result.has_value(); });
        if (!m_result)
            m_result = Result{stop.stop_requested() ? Outcome::cancelled : Outcome::timedOut, {}};
    }
    close();
    std::lock_guard lock(m_mutex);
    return *m_result;
}

void LoopbackListener::close() noexcept {
    std::lock_guard closing(m_closing);
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        if (!m_result)
            m_result = Result{Outcome::cancelled, {}};
        m_decided.notify_all();
    }
    // The serving thread may be waiting for a connection or a peer: the wake ends its wait.
    m_thread.request_stop();
    m_wake->wake();
    if (m_thread.joinable())
        m_thread.join();
    closeSocket();
}

void LoopbackListener::closeSocket() {
    std::lock_guard lock(m_mutex);
    if (m_socketClosed)
        return;
    m_socketClosed = true;
    ::close(m_listener);
}

void LoopbackListener::decide(Result result) {
    std::lock_guard lock(m_mutex);
    if (!m_result)
        m_result = std::move(result);
    m_decided.notify_all();
}

LoopbackListener::Reply LoopbackListener::readRequest(std::string_view request, std::string_view state) {
    std::string text = UTF8::sanitized(request.substr(0, maxRequest));
    std::string_view target = requestTarget(text);
    auto question = target.find('?');
    auto hash = target.find('#');
    if (!isURLTarget(target) || URLQuery::percentDecoded(target.substr(0, std::min(question, hash))) != callbackPath)
        return {answerText("404 Not Found", "text/plain", ""), std::nullopt};
    std::string_view query;
    if (question != std::string_view::npos && question < hash)
        query = target.substr(question + 1, hash == std::string_view::npos ? std::string_view::npos : hash - question - 1);
    auto items = URLQuery::queryItems(query);
    auto given = URLQuery::queryItemValue("state", items);
    auto code = URLQuery::queryItemValue("code", items);
    if (given && sameText(*given, state) && code && !code->empty())
        return {answerText("200 OK", "text/html; charset=utf-8", signedInPage), Result{Outcome::signedIn, *code}};
    // The first "error" item, not just any, as the authorization server sends one.
    std::optional<std::string> error;
    for (const auto& [name, value] : items)
        if (name == "error") {
            error = value;
            break;
        }
    return {answerText("400 Bad Request", "text/plain", "Sign-in failed."),
            Result{error == "access_denied" ? Outcome::denied : Outcome::unfinished, {}}};
}

void LoopbackListener::serve(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    std::vector<Peer> peers;
    std::optional<Result> outcome;
    while (!outcome && !stop.stop_requested()) {
        // With every slot taken, a new connection (the browser's callback among them) is taken
        // only in place of a peer that may be dropped; until then it waits in the backlog.
        auto now = Clock::now();
        bool room = int(peers.size()) < maxConnections || droppable(peers, now) != peers.end();
        std::vector<pollfd> watched{{m_wake->descriptor(), POLLIN, 0}, {m_listener, short(room ? POLLIN : 0), 0}};
        int timeout = pollTick;
        auto wakeAt = [&](Clock::time_point at) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count();
            timeout = int(std::clamp<long long>(left + 1, 0, timeout));
        };
        for (const auto& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            wakeAt(peer.deadline);
            if (!room)
                wakeAt(peer.openedAt + dropGrace);
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
            break;
        // The wake-up of close: nothing that waits is a browser any more.
        if (watched[0].revents != 0)
            break;
        now = Clock::now();
        // watched[2 + i] belongs to peers[i] as they were before any accept below.
        std::vector<Peer> kept;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            auto& peer = peers[i];
            bool done = outcome.has_value();
            if (!done && watched[2 + i].revents) {
                char buffer[maxRequest];
                auto got = ::recv(peer.fd, buffer, maxRequest - peer.request.size(), 0);
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    // nothing yet
                } else {
                    if (got > 0)
                        peer.request.append(buffer, std::size_t(got));
                    // The request is taken once its head is complete, its bytes reach the limit,
                    // or the browser stops sending (nothing read gives an empty request).
                    if (got <= 0 || peer.request.size() >= maxRequest ||
                        peer.request.find("\r\n\r\n") != std::string::npos) {
                        auto reply = readRequest(peer.request, m_state);
                        // Decided before the browser is answered, so a close that follows the
                        // answer cannot turn a sign-in the browser saw finish into a cancel.
                        if (reply.result)
                            decide(*reply.result);
                        sendAnswer(peer.fd, reply.answer);
                        outcome = std::move(reply.result);
                        finish(peer.fd);
                        peer.fd = -1;
                        done = true;
                    }
                }
            }
            if (!done && now >= peer.deadline)
                done = true;
            if (!done)
                kept.push_back(std::move(peer));
            else if (peer.fd >= 0)
                ::close(peer.fd);
        }
        peers = std::move(kept);
        if (!outcome && (watched[1].revents & POLLIN)) {
            for (;;) {
                auto drop = droppable(peers, now);
                if (int(peers.size()) >= maxConnections && drop == peers.end())
                    break;
                int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                if (int(peers.size()) >= maxConnections) {
                    ::close(drop->fd);
                    peers.erase(drop);
                }
                peers.push_back({fd, {}, now, now + idleLimit});
            }
        }
    }
    for (auto& peer : peers)
        ::close(peer.fd);
    if (outcome)
        closeSocket(); // one shot: the browser cannot come back twice
}

}
