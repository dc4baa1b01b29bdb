/*
 * Forwards each request to the HTTP client with redirects refused, whatever the caller's request
 * asked for.
 */
#include "TessarontKit/service/Transport.h"

namespace tessaront {

HTTPResponse HTTPClientTransport::send(const HTTPRequest& request, std::stop_token stop) {
    HTTPRequest copy = request;
    copy.redirects = Redirects::refuse;
    return m_client.send(copy, std::move(stop));
}

}
