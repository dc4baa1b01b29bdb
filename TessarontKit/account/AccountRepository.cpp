#include "TessarontKit/account/AccountRepository.h"

namespace tessaront {

AccountSettings AccountRepository::get(const CancellationToken& cancel) const {
    return decode<AccountSettings>(m_api.send("GET", "/v1/account", std::nullopt, cancel));
}

AccountSettings AccountRepository::update(const AccountSettings& settings, const CancellationToken& cancel) const {
    return decode<AccountSettings>(m_api.send("PUT", "/v1/account", encode(settings, KeyOrder::sorted), cancel));
}

std::string AccountRepository::exportData(const CancellationToken& cancel) const {
    return m_api.send("GET", "/v1/account/export", std::nullopt, cancel);
}

void AccountRepository::deleteAccount(const CancellationToken& cancel) const {
    m_api.send("DELETE", "/v1/account", std::nullopt, cancel);
}

}
