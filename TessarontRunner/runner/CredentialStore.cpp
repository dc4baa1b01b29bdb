// The runner credentials as one JSON item in the secret store.
#include "TessarontRunner/runner/CredentialStore.h"

#include "TessarontRunner/runner/JSON.h"
#include "TessarontRunner/runner/SecretStore.h"

namespace tessaront {

namespace {

// A required string member; none when it is missing or not a string.
const std::string* requiredString(const JSON& object, std::string_view key) {
    // The result points into object, so it must not outlive it.
    const JSON* member = object.find(key);
    return member ? member->stringValue() : nullptr;
}

std::optional<Credentials> decodeCredentials(std::string_view text) {
    auto json = parseJSON(text);
    if (!json || !json->objectValue())
        return std::nullopt;
    auto apiUrl = requiredString(*json, "apiUrl");
    auto runnerId = requiredString(*json, "runnerId");
    auto token = requiredString(*json, "token");
    // An empty string passes; a missing member or a non-string such as "token": 5 rejects the
    // whole item. Members with other names are ignored.
    if (!apiUrl || !runnerId || !token)
        return std::nullopt;
    return Credentials{*apiUrl, *runnerId, *token};
}

std::string encodeCredentials(const Credentials& credentials) {
    // These names must match the ones decodeCredentials reads, or a saved item would load as
    // nullopt. Their order here is free, since JSONObject sorts by key.
    return encodeJSON(JSON::object({
        {"apiUrl", credentials.apiUrl},
        {"runnerId", credentials.runnerId},
        {"token", credentials.token},
    }));
}

}

std::optional<Credentials> CredentialStore::load() const {
    auto text = m_secrets->read(service, account);
    if (!text)
        return std::nullopt;
    // Text that does not decode gives the same nullopt as an absent item, so callers cannot tell
    // the two apart.
    return decodeCredentials(*text);
}

void CredentialStore::save(const Credentials& credentials) const {
    m_secrets->write(service, account, encodeCredentials(credentials));
}

void CredentialStore::clear() const {
    m_secrets->remove(service, account);
}

}
