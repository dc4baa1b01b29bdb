// Transport: sends one HTTP request for the service client, so that tests can answer in place of
// the network; HTTPClientTransport is the real one over the foundation's HTTP client.
#pragma once

#include "foundation/net/HTTPClient.h"

#include <memory>
#include <stop_token>

namespace tessaront {

class Transport {
public:
    virtual ~Transport() = default;
    // The answer, whatever its status (0 when it was no HTTP answer). Failures of the HTTP client
    // (no connection, time limit, cancellation) are thrown unchanged.
    virtual HTTPResponse send(const HTTPRequest& request, std::stop_token stop) = 0;
};

// Over the foundation's HTTPClient; redirects are refused (every service request carries a
// token or may), so a redirect answer comes back as it is. Connections to a host are kept open
// and reused, so the application's calls do not each pay a new TLS handshake.
class HTTPClientTransport final : public Transport {
public:
    HTTPClientTransport() : m_client(HTTPClient::Options{Connections::reused, {}}) {}
    explicit HTTPClientTransport(HTTPClient::Options options) : m_client(std::move(options)) {}
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop) override;

private:
    HTTPClient m_client;
};

}
