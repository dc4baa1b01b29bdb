#include "tests/support/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

namespace tessaront::test {

namespace {

// Checked between reads, so a head can pass this by up to one read of 16 KiB before it is refused.
constexpr std::size_t maxHead = 64 * 1024;

[[noreturn]] void throwErrno(const char* what)
{
    // Takes errno as it stands, so no call that could change it may come between the failure and
    // this.
    throw std::system_error(errno, std::generic_category(), what);
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view reasonPhrase(int status)
{
    // A status not listed still goes out with its number; just the phrase falls back to "Status".
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
        // an error return; without it SIGPIPE could end the whole test process.
        auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Why reading from a peer stopped.
enum class ReadEnd { data, closed, stopped, idle };

// Reads what arrives on a connection into buffer, waiting at most idle for it.
ReadEnd readMore(int fd, int stopEvent, std::chrono::milliseconds idle, std::string& buffer)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopEvent, POLLIN, 0}};
    for (;;) {
        int ready = ::poll(fds, 2, static_cast<int>(idle.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return ReadEnd::closed;
        if (ready == 0)
            return ReadEnd::idle;
        // Looked at before the connection, so a stop wins even when data is waiting.
        if (fds[1].revents != 0)
            return ReadEnd::stopped;
        char chunk[16 * 1024];
        auto got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the peer's orderly close; errors are treated the same way.
        if (got <= 0)
            return ReadEnd::closed;
        buffer.append(chunk, static_cast<std::size_t>(got));
        return ReadEnd::data;
    }
}

struct Head {
    std::string method;
    std::string target;
    std::string version;
    HTTPHeaders headers;
};

std::optional<Head> parseHead(std::string_view text)
{
    Head head;
    auto lineEnd = text.find("\r\n");
    auto requestLine = text.substr(0, lineEnd);
    // The target is all that lies between the first and the last space. "GET /a?x=1 HTTP/1.1"
    // splits into GET, /a?x=1 and HTTP/1.1; a line with fewer than two spaces is rejected.
    auto firstSpace = requestLine.find(' ');
    auto lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return std::nullopt;
    head.method = requestLine.substr(0, firstSpace);
    head.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    head.version = requestLine.substr(lastSpace + 1);
    if (!head.version.starts_with("HTTP/1.") || head.target.empty())
        return std::nullopt;
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 2);
    while (!text.empty()) {
        auto end = text.find("\r\n");
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
        if (line.empty())
            continue;
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        head.headers.add(std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1))));
    }
    return head;
}

// Decodes a complete chunked body from the front of data; none while it is incomplete.
// Sets bad on a malformed body.
std::optional<std::pair<std::string, std::size_t>> decodeChunked(std::string_view data, std::size_t cap, bool& bad)
{
    // Starts from the front on each call and consumes nothing itself; the caller erases the
    // returned count. For "5\r\nhello\r\n0\r\n\r\n", at goes 3, 10, 13, 15, and the result is
    // "hello" with 15 bytes used.
    std::string body;
    std::size_t at = 0;
    for (;;) {
        auto lineEnd = data.find("\r\n", at);
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        auto sizeText = data.substr(at, lineEnd - at);
        // Drops a chunk extension: "5;name=x" is read as 5.
        sizeText = sizeText.substr(0, sizeText.find(';'));
        std::size_t size = 0;
        auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
        // The size must be hexadecimal to its last character. The cap is tested on the announced
        // size, so too large a chunk is refused before its data arrives.
        if (error != std::errc() || end != sizeText.data() + sizeText.size() || body.size() + size > cap) {
            bad = true;
            return std::nullopt;
        }
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer fields, then an empty line.
            for (;;) {
                auto trailerEnd = data.find("\r\n", at);
                if (trailerEnd == std::string_view::npos)
                    return std::nullopt;
                bool empty = trailerEnd == at;
                at = trailerEnd + 2;
                if (empty)
                    return std::pair{std::move(body), at};
            }
        }
        // The 2 is the line end after the chunk's data; until that has arrived too, the body
        // counts as incomplete.
        if (data.size() < at + size + 2)
            return std::nullopt;
        body.append(data.substr(at, size));
        at += size + 2;
    }
}

}

struct LoopbackHTTPServer::Connection {
    int fd = -1;
    std::atomic<bool> finished{false};
    std::jthread thread;

    ~Connection()
    {
        // The thread uses fd, so it is joined before fd is closed. The thread can also need
        // m_mutex, so a Connection with a running thread must not be destroyed while that is held.
        if (thread.joinable())
            thread.join();
        if (fd >= 0)
            ::close(fd);
    }
};

ServerResponse ServerResponse::json(int status, std::string body)
{
    ServerResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.set("Content-Type", "application/json");
    return response;
}

ServerResponse ServerResponse::stalled()
{
    // No status or body is ever sent for this: serve() holds the connection until it is released,
    // the peer hangs up or the server stops, then closes it.
    ServerResponse response;
    response.delivery = Delivery::stall;
    return response;
}

ServerResponse ServerResponse::hungUp()
{
    ServerResponse response;
    response.delivery = Delivery::hangUp;
    return response;
}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler) : LoopbackHTTPServer(std::move(handler), Options{}) {}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler, Options options)
    : m_handler(std::move(handler)), m_options(options)
{
    // Once written, it stays readable because nobody reads it, so a single write wakes the
    // acceptor and all connection threads.
    m_stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopEvent < 0)
        throwErrno("eventfd");
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        ::close(m_stopEvent);
        throwErrno("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below fetches the number that url()
    // reports.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The close calls may overwrite errno, so it is kept and put back for throwErrno.
        int error = errno;
        ::close(m_listener);
        ::close(m_stopEvent);
        errno = error;
        throwErrno("listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // Started last, as the thread uses the listener and the stop event at once.
    m_acceptor = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
}

LoopbackHTTPServer::~LoopbackHTTPServer()
{
    stop();
}

std::string LoopbackHTTPServer::url() const
{
    return fmt::format("http://127.0.0.1:{}", m_port);
}

std::vector<ServerRequest> LoopbackHTTPServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LoopbackHTTPServer::waitFor(const std::function<bool(const std::vector<ServerRequest>&)>& done,
                                 std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before any waiting, so requests already recorded count. done runs
    // with m_mutex held; it should use the list it is given, since requests() would take the same
    // lock again.
    return m_changed.wait_for(lock, limit, [&] { return done(m_requests); });
}

std::size_t LoopbackHTTPServer::stalledCount() const
{
    std::lock_guard lock(m_mutex);
    return m_stallEvents.size();
}

void LoopbackHTTPServer::releaseStalled()
{
    std::lock_guard lock(m_mutex);
    // Releases just the stalls present now; a later one waits for another call. serve() removes
    // its event under this same lock before closing it, so no closed descriptor is written here.
    for (int event : m_stallEvents) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(event, &one, sizeof one);
    }
}

void LoopbackHTTPServer::stop()
{
    // A second call does nothing, which lets a test stop the server before the destructor does.
    if (m_listener < 0)
        return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(m_stopEvent, &one, sizeof one);
    // Joined first so that no connection can be added after the list is taken below.
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but destroyed outside it: the threads being joined may need
        // m_mutex to finish, and holding it would deadlock.
        connections.swap(m_connections);
    }
    connections.clear(); // joins every connection thread
    ::close(m_listener);
    ::close(m_stopEvent);
    m_listener = -1;
    m_stopEvent = -1;
}

void LoopbackHTTPServer::reapFinished()
{
    // Declared outside the locked block, so the finished connections are joined after the lock is
    // released.
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Fetched before the splice, which moves the node into the other list; stepping on
            // from it afterwards would walk the wrong one.
            auto next = std::next(it);
            if ((*it)->finished)
                done.splice(done.end(), m_connections, it);
            it = next;
        }
    }
}

void LoopbackHTTPServer::acceptLoop(std::stop_token)
{
    pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stopEvent, POLLIN, 0}};
    for (;;) {
        int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[1].revents != 0)
            return;
        int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Called before the lock because it takes m_mutex itself, and before the limit check so
        // that finished connections free their places.
        reapFinished();
        std::lock_guard lock(m_mutex);
        // Over the limit, the peer is hung up on without an HTTP answer.
        if (m_connections.size() >= m_options.maxConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // Refers to the object on the heap, so it stays valid when the pointer moves into the
        // list.
        auto& ref = *connection;
        m_connections.push_back(std::move(connection));
        ref.thread = std::jthread([this, &ref] {
            serve(ref);
            ::close(ref.fd);
            ref.fd = -1;
            // Set last: from here on reapFinished() may take the connection and join this thread.
            ref.finished = true;
        });
    }
}

void LoopbackHTTPServer::serve(Connection& connection)
{
    int fd = connection.fd;
    // Lives across requests: bytes that arrive beyond one request are the start of the next.
    std::string buffer;
    for (;;) {
        // The head.
        std::size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > maxHead)
                return;
            // The idle limit restarts with every read, so it bounds each pause and not the whole
            // request. Any end but data closes the connection without an answer.
            if (readMore(fd, m_stopEvent, m_options.idleLimit, buffer) != ReadEnd::data)
                return;
        }
        auto head = parseHead(std::string_view(buffer).substr(0, headEnd));
        if (!head) {
            sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        buffer.erase(0, headEnd + 4);

        // Such a client may hold its body back until it gets this interim answer, so it must go
        // out before the body is read.
        if (auto expect = head->headers.find("Expect"); expect && lowered(*expect) == "100-continue")
            sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");

        // The body.
        std::string body;
        auto encoding = head->headers.find("Transfer-Encoding");
        // Chunked encoding takes precedence; Content-Length is then not looked at.
        if (encoding && lowered(*encoding).find("chunked") != std::string::npos) {
            for (;;) {
                bool bad = false;
                auto decoded = decodeChunked(buffer, m_options.maxBody, bad);
                if (bad) {
                    sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    return;
                }
                if (decoded) {
                    body = std::move(decoded->first);
                    buffer.erase(0, decoded->second);
                    break;
                }
                if (readMore(fd, m_stopEvent, m_options.idleLimit, buffer) != ReadEnd::data)
                    return;
            }
        } else {
            // Without a Content-Length the body is empty, as for a plain GET.
            std::size_t length = 0;
            if (auto text = head->headers.find("Content-Length")) {
                auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
                // The whole value must be a number: "12x", "-1" and an empty value all get 400.
                if (error != std::errc() || end != text->data() + text->size()) {
                    sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    return;
                }
            }
            // Refused from the header alone. The connection has to close, since the unread body
            // would otherwise be taken for the next request.
            if (length > m_options.maxBody) {
                sendAll(fd, "HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
            while (buffer.size() < length)
                if (readMore(fd, m_stopEvent, m_options.idleLimit, buffer) != ReadEnd::data)
                    return;
            body = buffer.substr(0, length);
            buffer.erase(0, length);
        }

        ServerRequest request;
        request.method = head->method;
        request.target = head->target;
        // "/a?x=1" gives "/a"; without a question mark the whole target is the path.
        request.path = head->target.substr(0, head->target.find('?'));
        request.headers = head->headers;
        request.body = std::move(body);
        request.received = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the handler runs, so waitFor() can see a request whose answer is
            // still pending.
            m_requests.push_back(request);
        }
        m_changed.notify_all();

        ServerResponse response;
        try {
            // Called without m_mutex, so a handler may block or read requests(). Several
            // connections can be in it at the same time, so state it shares needs its own guard.
            response = m_handler(request);
        } catch (const std::exception& error) {
            response = ServerResponse::json(500, fmt::format("{{\"error\":\"handler failed: {}\"}}", error.what()));
        }

        if (response.delivery == ServerResponse::Delivery::hangUp)
            return;
        if (response.delivery == ServerResponse::Delivery::stall) {
            // Each stall has its own event, and the set of these events is what stalledCount()
            // counts.
            int release = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (release < 0)
                return;
            {
                std::lock_guard lock(m_mutex);
                m_stallEvents.insert(release);
            }
            m_changed.notify_all();
            pollfd fds[3] = {{fd, POLLIN, 0}, {m_stopEvent, POLLIN, 0}, {release, POLLIN, 0}};
            for (;;) {
                int ready = ::poll(fds, 3, -1);
                if (ready < 0 && errno == EINTR)
                    continue;
                // Stop and release both end the stall; the connection then closes with no
                // response.
                if (ready < 0 || fds[1].revents != 0 || fds[2].revents != 0)
                    break;
                // The peer sent more or hung up; more is dropped, a hang-up ends the stall.
                char chunk[4096];
                auto got = ::recv(fd, chunk, sizeof chunk, 0);
                if (got <= 0 && !(got < 0 && errno == EINTR))
                    break;
            }
            {
                std::lock_guard lock(m_mutex);
                m_stallEvents.erase(release);
            }
            m_changed.notify_all();
            ::close(release);
            return;
        }

        auto connectionHeader = head->headers.find("Connection");
        // HTTP/1.1 stays open unless the client sends "Connection: close"; HTTP/1.0 is closed
        // after one response.
        bool keepAlive = head->version == "HTTP/1.1" && !(connectionHeader && lowered(*connectionHeader) == "close");
        std::string out = fmt::format("HTTP/1.1 {} {}\r\n", response.status, reasonPhrase(response.status));
        for (const auto& [name, value] : response.headers.fields()) {
            auto lower = lowered(name);
            // These are written below from the real body and the keep-alive decision; a handler's
            // own values could contradict them and mislead the client about where the response
            // ends.
            if (lower == "content-length" || lower == "connection" || lower == "transfer-encoding")
                continue;
            out += fmt::format("{}: {}\r\n", name, value);
        }
        out += fmt::format("Content-Length: {}\r\nConnection: {}\r\n\r\n", response.body.size(),
                           keepAlive ? "keep-alive" : "close");
        out += response.body;
        if (!sendAll(fd, out) || !keepAlive)
            return;
    }
}

}
