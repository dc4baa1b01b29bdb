// StdioFraming: splits a stdio server's output into its lines, one message each, with a cap on
// how long a line may grow.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tessaront {

// Fed a server's output in chunks as they arrive; hands on every complete line, without its
// line feed, in order.
class StdioFraming {
public:
    // cap: the longest line, in bytes, that is handed on.
    explicit StdioFraming(std::size_t cap) : m_cap(cap) {}

    // Adds bytes and calls onLine for each line they complete. False once a line longer than the
    // cap has been seen (complete or still open): what follows it cannot be told apart, so the
    // stream is not to be fed again.
    bool feed(std::string_view bytes, const std::function<void(std::string_view line)>& onLine);

private:
    std::size_t m_cap;
    // The open line after the last line feed.
    std::string m_buffer;
};

}
