// HTTPRequestParser: the request framing of the guard's local server, fed with bytes as they
// arrive, with the head and body limits that keep a peer from growing it without end.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// One HTTP request as the local server hands it on.
struct LocalHTTPRequest {
    // The first word of the request line, as sent (any word).
    std::string method;
    // The request target, as sent: query included, not decoded.
    std::string path;
    // Names trimmed and lower-cased, values trimmed; a later line replaces an earlier one.
    std::map<std::string, std::string, std::less<>> headers;
    // Exactly Content-Length bytes.
    std::string body;

    friend bool operator==(const LocalHTTPRequest&, const LocalHTTPRequest&) = default;
};

// Reads one request: a head that ends in CR LF CR LF within 64 KiB (counted per byte received,
// so one large read cannot carry a longer head past the limit), then exactly Content-Length
// bytes (none without it) of at most 1 MiB. Transfer-Encoding is not read, so a request that
// announces one is refused rather than seen with an empty body. Bytes past the body are dropped.
class HTTPRequestParser {
public:
    static constexpr std::size_t mostHeadBytes = 65536;
    static constexpr std::size_t mostBodyBytes = 1048576;

    enum class State { needMore, complete, refused };

    // Takes the next bytes from the peer; returns where parsing stands. After complete or
    // refused, further bytes are ignored.
    State feed(std::string_view bytes);
    State state() const { return m_state; }
    // Whether the whole head has arrived (the body may still be missing).
    bool headDone() const { return m_headDone; }
    // The request once complete.
    const LocalHTTPRequest& request() const { return m_request; }
    // The body bytes still missing while the head is read and the body is not; for sizing reads.
    std::size_t missingBodyBytes() const;

private:
    State parseHead(std::size_t headEnd);

    State m_state = State::needMore;
    std::string m_bytes;
    bool m_headDone = false;
    std::size_t m_bodyLength = 0;
    LocalHTTPRequest m_request;
};

}
