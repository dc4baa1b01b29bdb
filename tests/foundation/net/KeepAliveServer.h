// A keep-alive HTTP server for connection-reuse tests that counts the connections it accepted. It
// answers each request head and skips what follows it, so a request body must hold no empty line
// (compact JSON holds none).
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tessaront::test {

// Answers every request with one body (by default "ok") and keeps the connection open; counts the
// connections it accepted.
class KeepAliveServer {
public:
    // Setup failures are reported through EXPECT, which marks the test as failed but lets the
    // constructor go on. The thread starts last, once the listener and port are set.
    explicit KeepAliveServer(std::string body = "ok") : m_answer(answerWith(body)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(m_listener, 16), 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~KeepAliveServer() {
        // serve notices the stop when its poll returns, at most about 50 ms later. The listener is
        // closed only after the join, when no thread polls it.
        m_thread.request_stop();
        m_thread.join();
        ::close(m_listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    int accepted() const { return m_accepted; }

private:
    static std::string answerWith(const std::string& body) {
        // HTTP/1.1 keeps a connection open unless told otherwise, and the length lets the client
        // find the end of the body without a close.
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // One thread serves all connections, so the lists need no lock. peers and buffers run in
    // parallel, and watched is shifted by one because the listener sits at index 0.
    void serve(std::stop_token stop) {
        std::vector<int> peers;
        std::vector<std::string> buffers;
        while (!stop.stop_requested()) {
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            for (int fd : peers)
                watched.push_back({fd, POLLIN, 0});
            // The timeout, like an error, leads back to the stop check.
            if (::poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                char chunk[4096];
                auto got = ::recv(peers[i - 1], chunk, sizeof chunk, 0);
                if (got <= 0) {
                    ::close(peers[i - 1]);
                    // Only marked here: erasing now would break the match between watched[i] and
                    // peers[i - 1] for the rest of the loop.
                    peers[i - 1] = -1;
                    continue;
                }
                auto& buffer = buffers[i - 1];
                buffer.append(chunk, std::size_t(got));
                std::size_t end;
                // One read may bring part of a head or several heads, so each complete one gets an
                // answer and the rest waits. Body bytes left over become the front of the next
                // head, which is never parsed.
                while ((end = buffer.find("\r\n\r\n")) != std::string::npos) {
                    buffer.erase(0, end + 4);
                    ::send(peers[i - 1], m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
                }
            }
            // Goes backwards so that an erase doesn't shift the entries still to be checked.
            for (std::size_t i = peers.size(); i-- > 0;)
                if (peers[i] < 0) {
                    peers.erase(peers.begin() + long(i));
                    buffers.erase(buffers.begin() + long(i));
                }
            if (watched[0].revents) {
                int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    // Counted before the connection's first request is read, so a client that has
                    // its answer finds its connection in accepted().
                    ++m_accepted;
                    peers.push_back(fd);
                    buffers.emplace_back();
                }
            }
        }
        for (int fd : peers)
            ::close(fd);
    }

    const std::string m_answer;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    // Atomic because the test reads it while the server thread is counting.
    std::atomic<int> m_accepted = 0;
    std::jthread m_thread;
};

}
