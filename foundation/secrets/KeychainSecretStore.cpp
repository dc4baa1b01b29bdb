// The keyring store: one Secret Service item per (service, account), through libsecret's
// synchronous calls.
#include "foundation/secrets/KeychainSecretStore.h"

#include "foundation/text/UTF8.h"

#include <libsecret/secret.h>

#include <memory>
#include <new>
#include <utility>

namespace tessaront {

namespace {

// Our own codes, for failures that come without a GError.
constexpr std::int32_t noErrorGiven = -1;
constexpr std::int32_t unusableName = -2;

const SecretSchema* itemSchema() {
    static const SecretSchema schema = {
        "org.valdimor.tessaront.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

struct HashTableFree {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ValueFree {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// The attributes of one item, or of every item of one service. The strings must outlive the
// table, which only borrows them.
class Attributes {
public:
    Attributes(std::string_view service, std::string_view account) : Attributes(service) {
        m_account = account;
        if (!usable(m_account))
            throw KeychainSecretStore::KeychainError(unusableName);
        g_hash_table_insert(m_table.get(), const_cast<char*>("account"), m_account.data());
    }
    explicit Attributes(std::string_view service)
        : m_service(service), m_table(g_hash_table_new(g_str_hash, g_str_equal)) {
        // D-Bus carries attributes as NUL-free UTF-8; anything else would be cut short (and match
        // another item) or abort inside GLib.
        if (!usable(m_service))
            throw KeychainSecretStore::KeychainError(unusableName);
        if (!m_table)
            throw std::bad_alloc();
        g_hash_table_insert(m_table.get(), const_cast<char*>("service"), m_service.data());
    }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* get() const { return m_table.get(); }

private:
    static bool usable(const std::string& name) {
        return name.find('\0') == std::string::npos && UTF8::isValid(name);
    }

    std::string m_service;
    std::string m_account;
    std::unique_ptr<GHashTable, HashTableFree> m_table;
};

[[noreturn]] void fail(GError* raw) {
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!error)
        throw KeychainSecretStore::KeychainError(noErrorGiven);
    throw KeychainSecretStore::KeychainError(error->code, error->message ? error->message : "");
}

// Removes every item that has all of attributes; whether there was any.
bool clearMatching(const Attributes& attributes) {
    GError* error = nullptr;
    gboolean removed = secret_password_clearv_sync(itemSchema(), attributes.get(), nullptr, &error);
    if (error)
        fail(error);
    return removed;
}

}

KeychainSecretStore::KeychainError::KeychainError(std::int32_t status)
    : KeychainError(status, std::string()) {}

KeychainSecretStore::KeychainError::KeychainError(std::int32_t status, std::string detail)
    : Error("The keyring refused the request (error " + std::to_string(status) + ")."), m_status(status), m_detail(std::move(detail)) {}

std::optional<std::string> KeychainSecretStore::read(std::string_view service, std::string_view account) {
    Attributes attributes(service, account);
    GError* error = nullptr;
    std::unique_ptr<SecretValue, ValueFree> value(
        secret_password_lookupv_binary_sync(itemSchema(), attributes.get(), nullptr, &error));
    if (error)
        fail(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The item holds text; bytes that are not UTF-8 become U+FFFD instead of reaching callers.
    return UTF8::sanitized(std::string_view(bytes ? bytes : "", bytes ? length : 0));
}

void KeychainSecretStore::write(std::string_view service, std::string_view account, std::string_view value) {
    Attributes attributes(service, account);
    // Binary storage keeps every byte; a C string would stop at the first NUL.
    std::unique_ptr<SecretValue, ValueFree> secret(
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
    if (!secret)
        throw std::bad_alloc();
    std::string label(service);
    label.append(" (").append(account).append(")");
    GError* error = nullptr;
    // Storing under the same attributes replaces the item's secret instead of adding a second.
    gboolean stored = secret_password_storev_binary_sync(itemSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                         label.c_str(), secret.get(), nullptr, &error);
    if (error || !stored)
        fail(error);
}

bool KeychainSecretStore::remove(std::string_view service, std::string_view account) {
    return clearMatching(Attributes(service, account));
}

bool KeychainSecretStore::removeAll(std::string_view service) {
    // The Secret Service finds the items by their attributes; only "service" is given.
    return clearMatching(Attributes(service));
}

}
