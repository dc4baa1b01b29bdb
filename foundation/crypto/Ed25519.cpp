/*
 * Verifies Ed25519 signatures and decodes base64 through OpenSSL's EVP calls; the verifier takes
 * raw bytes, so a key or signature held as base64 has to be decoded first.
 */
#include "foundation/crypto/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace tessaront {

bool verifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature) {
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                    publicKey.size()),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest type stays null because Ed25519 hashes the message itself; OpenSSL rejects a
    // separate digest here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // The result can be 0 for a mismatch or negative for an error, so it is compared with 1 rather
    // than used as a bool.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string padded(text);
    while (padded.size() % 4 != 0)
        padded += '=';
    std::string out(padded.size() / 4 * 3, '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(padded.data()), int(padded.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t pad = 0;
    // "TWE" is padded to "TWE=", which decodes to 3 bytes; one "=" is counted, leaving the 2 bytes
    // "Ma".
    for (auto it = padded.rbegin(); it != padded.rend() && *it == '=' && pad < 2; ++it)
        ++pad;
    out.resize(std::size_t(written) - pad);
    return out;
}

}
