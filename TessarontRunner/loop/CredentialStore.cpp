// The runner credentials as one JSON item in the secret store.
#include "TessarontRunner/loop/CredentialStore.h"

#include "foundation/secrets/SecretStore.h"

#include "contracts/RecordError.h"

namespace tessaront {

std::optional<Credentials> CredentialStore::load() const {
    auto text = m_secrets->read(service, account);
    if (!text)
        return std::nullopt;
    try {
        return decode<Credentials>(*text);
    } catch (const RecordError&) {
        return std::nullopt; // not credentials; left in place for whoever wrote it
    }
}

void CredentialStore::save(const Credentials& credentials) const {
    m_secrets->write(service, account, encode(credentials));
}

void CredentialStore::clear() const {
    m_secrets->remove(service, account);
}

}
