/*
 * Turns the account-service settings from JSON text into an AccountServiceConfig, or into nothing
 * when a rule fails. fromResources picks the path, load reads the bytes, and fromText makes the
 * decisions, so the same checks hold whichever way the text comes in. There is no partly valid
 * result: one refused value discards the whole configuration.
 */
#include "TessarontKit/account/AccountServiceConfig.h"

#include "foundation/files/Resources.h"
#include "foundation/json/JSON.h"
#include "foundation/net/PlainURL.h"

#include <fstream>
#include <iterator>

namespace tessaront {

namespace {

// An absent key and a value that is not a string both come back empty, so callers need only test
// for empty.
std::string member(const JSON& json, std::string_view key) {
    auto value = json.member(key);
    return value && value->stringValue() ? *value->stringValue() : std::string();
}

// host:port of a loopback host only: passwords travel to an emulator in clear. Read without
// libcurl, as the settings are read on the way to the first screen.
bool isLoopbackHostPort(const std::string& hostPort) {
    auto parts = PlainURL::read("http://" + hostPort);
    return parts && parts->path.empty() && !parts->query && PlainURL::secretSafe("http://" + hostPort);
}

}

std::optional<AccountServiceConfig> AccountServiceConfig::fromText(std::string_view text) {
    auto json = parseJSON(text);
    if (!json || !json->objectValue())
        return std::nullopt;
    AccountServiceConfig config;
    config.apiKey = member(*json, "apiKey");
    config.projectId = member(*json, "projectId");
    config.googleClientId = member(*json, "googleClientId");
    config.googleClientSecret = member(*json, "googleClientSecret");
    if (config.apiKey.empty() || config.projectId.empty())
        return std::nullopt;
    auto emulator = member(*json, "emulatorHost");
    if (emulator.empty()) {
        config.identityToolkitBase = "https://identitytoolkit.googleapis.com/v1";
        config.secureTokenBase = "https://securetoken.googleapis.com/v1";
    } else {
        if (!isLoopbackHostPort(emulator))
            return std::nullopt;
        config.identityToolkitBase = "http://" + emulator + "/identitytoolkit.googleapis.com/v1";
        config.secureTokenBase = "http://" + emulator + "/securetoken.googleapis.com/v1";
        config.emulated = true;
    }
    config.googleAuthorizeEndpoint = member(*json, "googleAuthorizeEndpoint");
    config.googleTokenEndpoint = member(*json, "googleTokenEndpoint");
    // Each endpoint falls back on its own, and does so before the check below, which therefore
    // sees the addresses that will really be used.
    if (config.googleAuthorizeEndpoint.empty())
        config.googleAuthorizeEndpoint = "https://accounts.google.com/o/oauth2/v2/auth";
    if (config.googleTokenEndpoint.empty())
        config.googleTokenEndpoint = "https://oauth2.googleapis.com/token";
    if (!PlainURL::secretSafe(config.googleAuthorizeEndpoint) || !PlainURL::secretSafe(config.googleTokenEndpoint))
        return std::nullopt;
    return config;
}

std::optional<AccountServiceConfig> AccountServiceConfig::fromResources() {
    auto folder = Resources::folder();
    return folder ? load(*folder / "account-service.json") : std::nullopt;
}

std::optional<AccountServiceConfig> AccountServiceConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromText(text);
}

}
