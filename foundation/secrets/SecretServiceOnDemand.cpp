// The libsecret functions the keyring store calls, loading libsecret-1.so.0 on the first call.
// libsecret brings GIO and GObject with it, which the application needs only once it reads the
// keyring, on a worker after its window is up; so it is not linked (GLib itself is, Qt loads it).
#include <libsecret/secret.h>

#include "foundation/LibraryOnDemand.h"

namespace {

constexpr const char* soname = "libsecret-1.so.0";

struct Secret {
    decltype(&::secret_password_lookupv_binary_sync) lookup;
    decltype(&::secret_password_storev_binary_sync) store;
    decltype(&::secret_password_clearv_sync) clear;
    decltype(&::secret_value_new) valueNew;
    decltype(&::secret_value_get) valueGet;
    decltype(&::secret_value_unref) valueUnref;
};

// Opened on the first call from any thread (a function-local static starts once).
const Secret& secret() {
    static const Secret loaded = [] {
        using tessaront::LibraryOnDemand::bind;
        void* library = tessaront::LibraryOnDemand::open(soname);
        Secret s{};
        bind(s.lookup, library, soname, "secret_password_lookupv_binary_sync");
        bind(s.store, library, soname, "secret_password_storev_binary_sync");
        bind(s.clear, library, soname, "secret_password_clearv_sync");
        bind(s.valueNew, library, soname, "secret_value_new");
        bind(s.valueGet, library, soname, "secret_value_get");
        bind(s.valueUnref, library, soname, "secret_value_unref");
        return s;
    }();
    return loaded;
}

}

extern "C" {

SecretValue* secret_password_lookupv_binary_sync(const SecretSchema* schema, GHashTable* attributes,
                                                 GCancellable* cancellable, GError** error) {
    return secret().lookup(schema, attributes, cancellable, error);
}

gboolean secret_password_storev_binary_sync(const SecretSchema* schema, GHashTable* attributes, const gchar* collection,
                                            const gchar* label, SecretValue* value, GCancellable* cancellable,
                                            GError** error) {
    return secret().store(schema, attributes, collection, label, value, cancellable, error);
}

gboolean secret_password_clearv_sync(const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                                     GError** error) {
    return secret().clear(schema, attributes, cancellable, error);
}

SecretValue* secret_value_new(const gchar* text, gssize length, const gchar* contentType) {
    return secret().valueNew(text, length, contentType);
}

const gchar* secret_value_get(SecretValue* value, gsize* length) { return secret().valueGet(value, length); }

void secret_value_unref(gpointer value) { secret().valueUnref(value); }

}
