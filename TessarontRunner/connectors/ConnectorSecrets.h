// ConnectorSecrets: everything secret about one connection (its key and where it goes, the start
// command allowed on this computer, sign-in tokens), kept as one JSON keyring item per connection.
#pragma once

#include "contracts/RecordCoding.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace tessaront {

class SecretStore;

// The tokens of an MCP sign-in.
struct OAuthTokens {
    // The origin of the MCP server's address at sign-in.
    std::string resource;
    // Origin and path of that address.
    std::optional<std::string> server;
    std::string tokenEndpoint;
    // From dynamic client registration.
    std::string clientId;
    std::optional<std::string> clientSecret;
    std::string accessToken;
    std::optional<std::string> refreshToken;
    // Milliseconds since 1970-01-01 UTC.
    std::optional<double> expiresAt;

    static constexpr auto fields()
    {
        return std::tuple{field("resource", &OAuthTokens::resource), field("server", &OAuthTokens::server),
                          field("tokenEndpoint", &OAuthTokens::tokenEndpoint), field("clientId", &OAuthTokens::clientId),
                          field("clientSecret", &OAuthTokens::clientSecret),
                          field("accessToken", &OAuthTokens::accessToken),
                          field("refreshToken", &OAuthTokens::refreshToken), field("expiresAt", &OAuthTokens::expiresAt)};
    }
};

// One connection's secret record; every field may be absent.
struct ConnectorSecret {
    // The HTTP header that carries value to a connection reached by address.
    std::optional<std::string> header;
    // The environment variable that carries value to a connection started as a command.
    std::optional<std::string> env;
    // The key as sent (the default header's "Bearer " already before it).
    std::optional<std::string> value;
    // The origin the key is bound to, from its first use on.
    std::optional<std::string> origin;
    // Lower-case hex SHA-256 of the start command allowed on this computer.
    std::optional<std::string> allowedCommand;
    std::optional<OAuthTokens> oauth;

    static constexpr auto fields()
    {
        return std::tuple{field("header", &ConnectorSecret::header), field("env", &ConnectorSecret::env),
                          field("value", &ConnectorSecret::value), field("origin", &ConnectorSecret::origin),
                          field("allowedCommand", &ConnectorSecret::allowedCommand),
                          field("oauth", &ConnectorSecret::oauth)};
    }

    // The record for a newly typed key: carried by env when named, else by header when named,
    // else as "Authorization: Bearer <key>". Only allowedCommand is kept from previous; the new
    // key is bound to an origin again on first use, and earlier sign-in tokens are dropped.
    static ConnectorSecret fromKey(std::string key, std::optional<std::string> header, std::optional<std::string> env,
                                   const std::optional<ConnectorSecret>& previous);
};

// Reads and writes the records through a secret store. Every change of a record (write, update,
// allowCommand) holds that connection's lock from its read to its write, so two writers of one
// connection never lose each other's change.
class ConnectorSecrets {
public:
    static constexpr std::string_view service = "org.valdimor.tessaront.connector";

    explicit ConnectorSecrets(SecretStore& secrets) : m_secrets(secrets) {}

    // The stored record; none when there is none or it does not read as one. Store failures throw.
    std::optional<ConnectorSecret> read(std::string_view connectionId) const;
    // Stores the whole record, replacing the item.
    void write(std::string_view connectionId, const ConnectorSecret& secret) const;
    // Reads the record (an empty one when there is none), lets change alter it and writes it
    // back; returns what was written. Writers that change only their own fields use this.
    ConnectorSecret update(std::string_view connectionId, const std::function<void(ConnectorSecret&)>& change) const;
    // Records that this computer allows the command (its SHA-256, trimmed of white space).
    void allowCommand(std::string_view connectionId, std::string_view command) const;
    // Removes the connection's record, under the same lock as every change; true when there was one.
    bool remove(std::string_view connectionId) const;
    // Removes the record of every connection this computer keeps one for, as the store finds
    // them (not only those of a list the caller has); true when there was any.
    bool removeAll() const;

    // Whether command, trimmed the same way, is the one allowed in secret.
    static bool isAllowedCommand(const std::optional<ConnectorSecret>& secret, std::string_view command);

private:
    SecretStore& m_secrets;
};

}
