// Connection secret records over the secret store, with one lock per connection.
#include "TessarontRunner/connectors/ConnectorSecrets.h"

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/secrets/SecretStore.h"
#include "foundation/text/TextUnits.h"

#include <map>
#include <memory>
#include <mutex>

namespace tessaront {

namespace {

// One lock per connection id for the whole process: the discoverer, the guards and the
// connection screens each make their own ConnectorSecrets over the one keyring, so the lock
// cannot live in an instance. Entries are never removed; a project has few connections.
std::mutex& connectionLock(std::string_view connectionId)
{
    static std::mutex tableMutex;
    static std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> locks;
    std::lock_guard lock(tableMutex);
    auto found = locks.find(connectionId);
    if (found == locks.end())
        found = locks.emplace(std::string(connectionId), std::make_unique<std::mutex>()).first;
    return *found->second;
}

std::optional<ConnectorSecret> readRecord(SecretStore& secrets, std::string_view connectionId)
{
    auto text = secrets.read(ConnectorSecrets::service, connectionId);
    if (!text)
        return std::nullopt;
    try {
        return decode<ConnectorSecret>(*text);
    } catch (const RecordError&) {
        // Not a record (damaged, or written by something else): the next write replaces it.
        return std::nullopt;
    }
}

void writeRecord(SecretStore& secrets, std::string_view connectionId, const ConnectorSecret& secret)
{
    secrets.write(ConnectorSecrets::service, connectionId, encode(secret));
}

}

ConnectorSecret ConnectorSecret::fromKey(std::string key, std::optional<std::string> header,
                                         std::optional<std::string> env, const std::optional<ConnectorSecret>& previous)
{
    ConnectorSecret secret;
    if (env) {
        secret.env = std::move(env);
        secret.value = std::move(key);
    } else if (header) {
        secret.header = std::move(header);
        secret.value = std::move(key);
    } else {
        secret.header = "Authorization";
        secret.value = "Bearer " + key;
    }
    if (previous)
        secret.allowedCommand = previous->allowedCommand;
    return secret;
}

std::optional<ConnectorSecret> ConnectorSecrets::read(std::string_view connectionId) const
{
    return readRecord(m_secrets, connectionId);
}

void ConnectorSecrets::write(std::string_view connectionId, const ConnectorSecret& secret) const
{
    std::lock_guard lock(connectionLock(connectionId));
    writeRecord(m_secrets, connectionId, secret);
}

ConnectorSecret ConnectorSecrets::update(std::string_view connectionId,
                                         const std::function<void(ConnectorSecret&)>& change) const
{
    // Held across the keyring calls on purpose: the read and the write must not be split.
    std::lock_guard lock(connectionLock(connectionId));
    ConnectorSecret secret = readRecord(m_secrets, connectionId).value_or(ConnectorSecret{});
    change(secret);
    writeRecord(m_secrets, connectionId, secret);
    return secret;
}

void ConnectorSecrets::allowCommand(std::string_view connectionId, std::string_view command) const
{
    std::string hash = sha256Hex(TextUnits::trimmed(command));
    update(connectionId, [&](ConnectorSecret& secret) { secret.allowedCommand = hash; });
}

bool ConnectorSecrets::remove(std::string_view connectionId) const
{
    std::lock_guard lock(connectionLock(connectionId));
    return m_secrets.remove(service, connectionId);
}

bool ConnectorSecrets::removeAll() const { return m_secrets.removeAll(service); }

bool ConnectorSecrets::isAllowedCommand(const std::optional<ConnectorSecret>& secret, std::string_view command)
{
    return secret && secret->allowedCommand && *secret->allowedCommand == sha256Hex(TextUnits::trimmed(command));
}

}
