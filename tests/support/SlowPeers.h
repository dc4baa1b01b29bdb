// SlowPeers: hostile local peers of a loopback server for the tests that measure what they do to a
// correct client. Each peer connects, sends its opening bytes, then one byte of its dribble at
// every tick, and connects again as soon as the server drops it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace tessaront::test {

class SlowPeers {
public:
    struct Behaviour {
        // Sent once the connection is made (a head, a head and the start of a body, or nothing).
        std::string opening;
        // Sent one byte at a time, a byte per tick, over and over; empty: the peer sends nothing more.
        std::string dribble;
        std::chrono::milliseconds tick = std::chrono::seconds(1);
    };

    // Starts count peers of the server at port on a thread of their own.
    SlowPeers(int port, std::size_t count, Behaviour behaviour);
    // Closes every connection.
    ~SlowPeers();
    SlowPeers(const SlowPeers&) = delete;
    SlowPeers& operator=(const SlowPeers&) = delete;

    // Waits (at most limit) until every peer has been connected at least once.
    bool waitAllConnected(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // Connections the server has dropped so far.
    std::size_t drops() const;

private:
    void run(std::stop_token stop);
    void tally(std::size_t& counter);

    const int m_port;
    const std::size_t m_count;
    const Behaviour m_behaviour;
    int m_wake = -1;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::size_t m_connectedOnce = 0;
    std::size_t m_drops = 0;
    std::jthread m_thread;
};

}
