// HTTPClient: the one HTTP client of the runner, over libcurl. Every request goes through it, so
// time limits, redirects, body caps and readable, secret-free errors live in one place.
#pragma once

#include "foundation/Error.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

// A transport failure: no answer came (connection, TLS, time limit, cancellation, a body past its
// cap, a refused URL, a malformed header). An answer with any status is not an HTTPError. The message names the host
// and curl's reason, never a header or a body.
class HTTPError : public Error {
public:
    enum class Kind { transport, timedOut, cancelled, bodyTooLarge, refusedURL, invalidRequest };

    HTTPError(Kind kind, std::string message) : Error(std::move(message)), m_kind(kind) {}

    Kind kind() const noexcept { return m_kind; }
    std::string_view typeName() const noexcept override { return "HTTPError"; }

private:
    Kind m_kind;
};

// Header fields in arrival order; names compare without regard to ASCII case.
class HTTPHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HTTPHeaders() = default;
    HTTPHeaders(std::initializer_list<Field> fields) : m_fields(fields) {}

    // Appends a field (a repeated name keeps every value).
    void add(std::string name, std::string value) { m_fields.emplace_back(std::move(name), std::move(value)); }
    // Replaces every field of that name with one.
    void set(std::string name, std::string value);
    // The first value of the name; none when absent.
    std::optional<std::string> find(std::string_view name) const;
    // Every value of the name, in order.
    std::vector<std::string> findAll(std::string_view name) const;

    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }

private:
    std::vector<Field> m_fields;
};

// Whether a 3xx answer is followed. A request carrying a secret must keep the default.
enum class Redirects { refuse, follow };

// What a streaming body callback wants next.
enum class BodyAction { more, stop };

struct HTTPResponse;

struct HTTPRequest {
    // Answer head (status and headers, body empty) and the next chunk of the body as it arrives.
    // Returning BodyAction::stop ends the transfer early without an error.
    using BodyCallback = std::function<BodyAction(const HTTPResponse& head, std::string_view chunk)>;

    static constexpr std::size_t defaultBodyCap = 16 * 1024 * 1024;

    std::string method = "GET";
    // http or https only; anything else fails with HTTPError::Kind::refusedURL.
    std::string url;
    HTTPHeaders headers;
    std::string body;
    // The whole exchange, connection included; none for no limit.
    std::optional<std::chrono::milliseconds> timeLimit = std::chrono::seconds(60);
    // Time without data (either way) that ends the call with timedOut, in whole seconds (at
    // least one); none for no such limit.
    std::optional<std::chrono::seconds> idleLimit;
    Redirects redirects = Redirects::refuse;
    // Most body bytes accepted (streamed or not); past it the call fails with bodyTooLarge.
    std::size_t bodyCap = defaultBodyCap;
    // When set, body bytes go to it as they arrive and HTTPResponse::body stays empty.
    BodyCallback onBody;
};

struct HTTPResponse {
    long status = 0;
    // The headers of the last answer (the final one when redirects were followed).
    HTTPHeaders headers;
    std::string body;
};

// Whether requests of one client may go over a connection an earlier request left open.
enum class Connections { fresh, reused };

// Sends requests, one libcurl easy handle each; safe to use from several threads at once. Copies
// share the pool of the client they were copied from.
class HTTPClient {
public:
    struct Options {
        // reused: finished requests leave their connections (and TLS sessions) in a small pool
        // of handles that later requests of this client take up, so calls to one host do not
        // each pay a new handshake. A handle is used by one request at a time, which keeps the
        // reuse safe across threads. libcurl may repeat a request once on a fresh connection
        // when a reused one turns out closed before any answer.
        Connections connections = Connections::fresh;
        // A certificate bundle to trust instead of the system's; empty for the system's.
        std::string caFile;
    };

    HTTPClient();
    explicit HTTPClient(Options options);

    // Sends request and waits for its whole answer. A stop request ends the transfer promptly
    // with HTTPError::Kind::cancelled. Throws HTTPError when no complete answer came; an
    // exception thrown by onBody ends the transfer and passes through unchanged.
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop = {}) const;

    const Options& options() const { return m_options; }
    // A client that reuses connections and otherwise sends as this one does: this one itself
    // (its pool shared) when it reuses them already, else one with a pool of its own.
    HTTPClient reusingConnections() const;

    struct Pool;

private:
    Options m_options;
    std::shared_ptr<Pool> m_pool; // none for fresh connections
};

}
