// The escalation draft of a call the guard held: it asks the person to allow exactly that call
// once, and carries the call so that an approval can name it by its arguments' hash.
#include "TessarontRunner/guard/GuardProxy.h"

#include "TessarontRunner/runner/TextUnits.h"

#include <openssl/evp.h>

#include <array>

namespace tessaront {

namespace {

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0x0F];
    }
    return out;
}

// The first limit code units of text.
std::string cut(std::string_view text, std::size_t limit) { return TextUnits::prefix(text, limit); }

// The arguments as canonical text; past 2000 units, the first 1999 and "…".
std::string argumentsText(const std::string& canonical) {
    if (TextUnits::length(canonical) <= 2000)
        return canonical;
    return TextUnits::prefix(canonical, 1999) + "\u2026";
}

}

JSON GuardProxy::Held::escalation(std::string_view role) const {
    std::string canonical = encodeJSON(arguments);
    std::string shown = argumentsText(canonical);
    return JSON::object({
        {"verdict", cut("The " + std::string(role) + " role wants to call " + tool + " on " + connectorName, 300)},
        {"whatWasDone", cut("The guard held the call: " + holdReason + ". Arguments: " + shown, 2000)},
        {"question", cut("Allow " + tool + " on " + connectorName + " once, with these arguments?", 1000)},
        {"options", JSON::array({
            JSON::object({{"label", "Allow once"}, {"consequences", "The role makes exactly this call in its next run."}, {"reversible", false}}),
            JSON::object({{"label", "Do not allow"}, {"consequences", "The call is not made; the role goes on without it."}, {"reversible", true}}),
        })},
        {"ifNoAnswer", "The call is not made."},
        {"urgent", false},
        {"toolCall", JSON::object({
            {"connectorId", connectorId},
            {"connectorName", cut(connectorName, 100)},
            {"tool", cut(tool, 128)},
            {"arguments", shown},
            {"argumentsHash", sha256Hex(canonical)},
        })},
    });
}

}
