// The libcrypto functions this program calls, loading libcrypto.so.3 on the first call. The
// application hashes, verifies and draws random bytes only once it talks to the account service,
// the cloud or an agent, after its window is on screen, and loading OpenSSL at start was a
// millisecond of the way to the first frame; so no target links libcrypto, and these forward to
// the library once it is open.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "foundation/LibraryOnDemand.h"

namespace {

constexpr const char* soname = "libcrypto.so.3";

struct Crypto {
    decltype(&::CRYPTO_memcmp) memcmp;
    decltype(&::EVP_DecodeBlock) decodeBlock;
    decltype(&::EVP_EncodeBlock) encodeBlock;
    decltype(&::EVP_Digest) digest;
    decltype(&::EVP_DigestInit_ex) digestInit;
    decltype(&::EVP_DigestUpdate) digestUpdate;
    decltype(&::EVP_DigestFinal_ex) digestFinal;
    decltype(&::EVP_DigestVerifyInit) digestVerifyInit;
    decltype(&::EVP_DigestVerify) digestVerify;
    decltype(&::EVP_MD_CTX_new) contextNew;
    decltype(&::EVP_MD_CTX_free) contextFree;
    decltype(&::EVP_PKEY_new_raw_public_key) rawPublicKey;
    decltype(&::EVP_PKEY_free) keyFree;
    decltype(&::EVP_sha256) sha256;
    decltype(&::RAND_bytes) randomBytes;
};

// Opened on the first call from any thread (a function-local static starts once).
const Crypto& crypto() {
    static const Crypto loaded = [] {
        using tessaront::LibraryOnDemand::bind;
        void* library = tessaront::LibraryOnDemand::open(soname);
        Crypto c{};
        bind(c.memcmp, library, soname, "CRYPTO_memcmp");
        bind(c.decodeBlock, library, soname, "EVP_DecodeBlock");
        bind(c.encodeBlock, library, soname, "EVP_EncodeBlock");
        bind(c.digest, library, soname, "EVP_Digest");
        bind(c.digestInit, library, soname, "EVP_DigestInit_ex");
        bind(c.digestUpdate, library, soname, "EVP_DigestUpdate");
        bind(c.digestFinal, library, soname, "EVP_DigestFinal_ex");
        bind(c.digestVerifyInit, library, soname, "EVP_DigestVerifyInit");
        bind(c.digestVerify, library, soname, "EVP_DigestVerify");
        bind(c.contextNew, library, soname, "EVP_MD_CTX_new");
        bind(c.contextFree, library, soname, "EVP_MD_CTX_free");
        bind(c.rawPublicKey, library, soname, "EVP_PKEY_new_raw_public_key");
        bind(c.keyFree, library, soname, "EVP_PKEY_free");
        bind(c.sha256, library, soname, "EVP_sha256");
        bind(c.randomBytes, library, soname, "RAND_bytes");
        return c;
    }();
    return loaded;
}

}

extern "C" {

int CRYPTO_memcmp(const void* a, const void* b, size_t length) { return crypto().memcmp(a, b, length); }

int EVP_DecodeBlock(unsigned char* to, const unsigned char* from, int length) {
    return crypto().decodeBlock(to, from, length);
}

int EVP_EncodeBlock(unsigned char* to, const unsigned char* from, int length) {
    return crypto().encodeBlock(to, from, length);
}

int EVP_Digest(const void* data, size_t count, unsigned char* digest, unsigned int* size, const EVP_MD* type,
               ENGINE* engine) {
    return crypto().digest(data, count, digest, size, type, engine);
}

int EVP_DigestInit_ex(EVP_MD_CTX* context, const EVP_MD* type, ENGINE* engine) {
    return crypto().digestInit(context, type, engine);
}

int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data, size_t count) {
    return crypto().digestUpdate(context, data, count);
}

int EVP_DigestFinal_ex(EVP_MD_CTX* context, unsigned char* digest, unsigned int* size) {
    return crypto().digestFinal(context, digest, size);
}

int EVP_DigestVerifyInit(EVP_MD_CTX* context, EVP_PKEY_CTX** keyContext, const EVP_MD* type, ENGINE* engine,
                         EVP_PKEY* key) {
    return crypto().digestVerifyInit(context, keyContext, type, engine, key);
}

int EVP_DigestVerify(EVP_MD_CTX* context, const unsigned char* signature, size_t signatureLength,
                     const unsigned char* data, size_t count) {
    return crypto().digestVerify(context, signature, signatureLength, data, count);
}

EVP_MD_CTX* EVP_MD_CTX_new(void) { return crypto().contextNew(); }

void EVP_MD_CTX_free(EVP_MD_CTX* context) { crypto().contextFree(context); }

EVP_PKEY* EVP_PKEY_new_raw_public_key(int type, ENGINE* engine, const unsigned char* key, size_t length) {
    return crypto().rawPublicKey(type, engine, key, length);
}

void EVP_PKEY_free(EVP_PKEY* key) { crypto().keyFree(key); }

const EVP_MD* EVP_sha256(void) { return crypto().sha256(); }

int RAND_bytes(unsigned char* buffer, int count) { return crypto().randomBytes(buffer, count); }

}
