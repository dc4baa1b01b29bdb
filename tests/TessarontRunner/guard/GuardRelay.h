// A relay in front of a guard for tests with outside MCP clients: it forwards every request to
// the guard unchanged (or with the guard's token added, for clients that cannot send one), hands
// the answer back, and keeps each exchange.
#pragma once

#include "foundation/json/JSON.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

// What a client sent and what the guard answered.
struct Exchange {
    std::string method;
    std::optional<std::string> authorization;
    JSON request;
    long status = 0;
    std::string answer;
};

class GuardRelay {
public:
    // guardURL: the address the guard's start returned. addToken: sent as the bearer token of
    // requests that carry no Authorization header.
    GuardRelay(std::string guardURL, std::optional<std::string> addToken = std::nullopt)
        : m_guardURL(std::move(guardURL)), m_addToken(std::move(addToken)),
          m_server([this](const ServerRequest& request) { return relay(request); }) {}

    std::string url() const { return m_server.url() + "/mcp"; }

    std::vector<Exchange> exchanges() const {
        std::lock_guard lock(m_mutex);
        return m_exchanges;
    }
    // The first exchange of that JSON-RPC method that carried the given Authorization value.
    std::optional<Exchange> first(const std::string& method, const std::string& authorization) const {
        for (const auto& exchange : exchanges())
            if (exchange.method == method && exchange.authorization == authorization)
                return exchange;
        return std::nullopt;
    }
    bool waitForMethod(const std::string& method, std::chrono::milliseconds limit) const {
        return m_server.waitFor([&](const std::vector<ServerRequest>& requests) {
            return std::any_of(requests.begin(), requests.end(),
                               [&](const auto& r) { return r.body.find("\"" + method + "\"") != std::string::npos; });
        }, limit);
    }

private:
    ServerResponse relay(const ServerRequest& incoming) {
        HTTPRequest forwarded;
        forwarded.method = incoming.method;
        // The guard's address ends in "/mcp"; whatever the client put after it goes along.
        std::string_view rest = incoming.target;
        if (rest.starts_with("/mcp"))
            rest.remove_prefix(4);
        forwarded.url = m_guardURL + std::string(rest);
        for (const auto& [name, value] : incoming.headers.fields()) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower != "host" && lower != "content-length" && lower != "connection")
                forwarded.headers.add(name, value);
        }
        if (m_addToken && !incoming.header("Authorization"))
            forwarded.headers.add("Authorization", "Bearer " + *m_addToken);
        forwarded.body = incoming.body;
        HTTPResponse answer = HTTPClient().send(forwarded);

        Exchange exchange;
        auto message = parseJSON(incoming.body);
        if (message && message->find("method") && message->find("method")->stringValue())
            exchange.method = *message->find("method")->stringValue();
        exchange.authorization = incoming.header("Authorization");
        exchange.request = message.value_or(JSON());
        exchange.status = answer.status;
        exchange.answer = answer.body;
        {
            std::lock_guard lock(m_mutex);
            m_exchanges.push_back(exchange);
        }
        ServerResponse response;
        response.status = static_cast<int>(answer.status);
        for (const auto& [name, value] : answer.headers.fields())
            if (name != "Content-Length" && name != "Connection")
                response.headers.add(name, value);
        response.body = answer.body;
        return response;
    }

    const std::string m_guardURL;
    const std::optional<std::string> m_addToken;
    mutable std::mutex m_mutex;
    std::vector<Exchange> m_exchanges;
    LoopbackHTTPServer m_server;
};

}
