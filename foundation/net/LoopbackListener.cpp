#include "foundation/net/LoopbackListener.h"

#include "foundation/Error.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace tessaront {

namespace {

constexpr std::string_view page =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tessaront</title></head>"
    "<body><p>You can close this window and go back to Tessaront.</p></body></html>";

void sendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        text.remove_prefix(std::size_t(sent));
    }
}

void answer(int fd, int status, std::string_view reason, std::string_view body) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                       "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                       "Content-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    sendAll(fd, head);
    sendAll(fd, body);
}

struct Peer {
    int fd;
    std::string head;
    std::chrono::steady_clock::time_point deadline;
};

}

LoopbackListener::LoopbackListener(std::string path) : m_path(std::move(path)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        throw LoopbackListenerError("The sign-in listener could not be started.");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        throw LoopbackListenerError("The sign-in listener could not be started.");
    }
    m_port = ntohs(address.sin_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        ::close(m_listener);
        throw LoopbackListenerError("The sign-in listener could not be started.");
    }
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackListener::~LoopbackListener() {
    m_thread.request_stop();
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
    ::close(m_wake);
}

std::string LoopbackListener::redirectURI() const { return "http://127.0.0.1:" + std::to_string(m_port) + m_path; }

std::optional<std::string> LoopbackListener::waitForCallback(MonotonicClock& clock, MonotonicClock::TimePoint deadline,
                                                             std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // MonotonicClock waits take a std::mutex lock and a condition_variable_any.
    clock.waitUntil(lock, m_arrived, stop, deadline, [this] { return m_query.has_value(); });
    return m_query;
}

void LoopbackListener::serve(std::stop_token stop) {
    std::vector<Peer> peers;
    while (!stop.stop_requested()) {
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {m_wake, POLLIN, 0}};
        auto now = std::chrono::steady_clock::now();
        int timeout = 1000;
        for (const auto& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(peer.deadline - now).count();
            timeout = int(std::max<long long>(0, std::min<long long>(timeout, left)));
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
            break;
        if (watched[1].revents)
            break;
        now = std::chrono::steady_clock::now();
        // Peers first: watched[2 + i] belongs to peers[i] as they were before any accept.
        std::vector<Peer> kept;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            auto& peer = peers[i];
            bool done = false;
            if (watched[2 + i].revents) {
                char buffer[4096];
                auto got = ::recv(peer.fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    done = true;
                } else {
                    peer.head.append(buffer, std::size_t(got));
                    auto end = peer.head.find("\r\n\r\n");
                    if (end != std::string::npos) {
                        // "GET /callback?code=...&state=... HTTP/1.1"
                        auto line = std::string_view(peer.head).substr(0, peer.head.find("\r\n"));
                        auto firstSpace = line.find(' ');
                        auto secondSpace = line.find(' ', firstSpace + 1);
                        std::string_view method = line.substr(0, firstSpace);
                        std::string_view target = firstSpace == std::string_view::npos
                                                      ? std::string_view()
                                                      : line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
                        auto question = target.find('?');
                        auto path = target.substr(0, question);
                        if (method == "GET" && path == m_path) {
                            answer(peer.fd, 200, "OK", page);
                            std::lock_guard lock(m_mutex);
                            if (!m_query)
                                m_query = question == std::string_view::npos ? std::string()
                                                                             : std::string(target.substr(question + 1));
                            m_arrived.notify_all();
                        } else {
                            answer(peer.fd, 404, "Not Found", "");
                        }
                        done = true;
                    } else if (peer.head.size() > maxHead) {
                        answer(peer.fd, 431, "Request Header Fields Too Large", "");
                        done = true;
                    }
                }
            }
            if (!done && now >= peer.deadline)
                done = true;
            if (done)
                ::close(peer.fd);
            else
                kept.push_back(std::move(peer));
        }
        peers = std::move(kept);
        if (watched[0].revents) {
            for (;;) {
                int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                if (int(peers.size()) >= maxConnections) {
                    ::close(fd);
                    continue;
                }
                peers.push_back({fd, {}, std::chrono::steady_clock::now() + idleLimit});
            }
        }
    }
    for (auto& peer : peers)
        ::close(peer.fd);
}

}
