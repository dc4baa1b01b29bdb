// Connection reuse of the HTTP client: a client that reuses connections sends sequential
// requests to one host over one connection, also from several threads in turn; one that does
// not opens a connection per request.
#include "foundation/net/HTTPClient.h"

#include "tests/foundation/net/KeepAliveServer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tessaront {
namespace {

using test::KeepAliveServer;

TEST(HTTPConnectionReuse, AReusingClientKeepsOneConnectionPerHost) {
    KeepAliveServer server;
    HTTPClient client(HTTPClient::Options{Connections::reused, {}});
    HTTPRequest request;
    request.url = server.url();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client.send(request).body, "ok");
    for (int i = 0; i < 3; ++i)
        std::jthread([&] { EXPECT_EQ(client.send(request).body, "ok"); }).join();
    EXPECT_EQ(server.accepted(), 1);
}

TEST(HTTPConnectionReuse, TheDefaultClientOpensAConnectionPerRequest) {
    KeepAliveServer server;
    HTTPClient client;
    HTTPRequest request;
    request.url = server.url();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.send(request).body, "ok");
    EXPECT_EQ(server.accepted(), 3);
}

TEST(HTTPConnectionReuse, AReusingCopySharesThePoolOfAReusingClientAndKeepsTheOptions) {
    KeepAliveServer server;
    HTTPClient client(HTTPClient::Options{Connections::reused, {}});
    HTTPClient copy = client.reusingConnections();
    HTTPRequest request;
    request.url = server.url();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client.send(request).body, "ok");
        EXPECT_EQ(copy.send(request).body, "ok");
    }
    EXPECT_EQ(server.accepted(), 1);

    HTTPClient trusting(HTTPClient::Options{Connections::fresh, "/etc/ssl/certs/test-ca.pem"});
    auto reusing = trusting.reusingConnections();
    EXPECT_EQ(reusing.options().connections, Connections::reused);
    EXPECT_EQ(reusing.options().caFile, "/etc/ssl/certs/test-ca.pem");
}

TEST(HTTPConnectionReuse, ConcurrentRequestsEachGetAConnectionOfTheirOwn) {
    KeepAliveServer server;
    HTTPClient client(HTTPClient::Options{Connections::reused, {}});
    HTTPRequest request;
    request.url = server.url();
    std::vector<std::jthread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 20; ++j)
                EXPECT_EQ(client.send(request).body, "ok");
        });
    threads.clear();
    // A handle serves one request at a time, so there are never more connections than requests
    // under way at once.
    EXPECT_LE(server.accepted(), 6);
}

}
}
