// AccountServiceConfig: how this build reaches the account service, from the resource
// share/tessaront/account-service.json. Without the file sign-in is not set up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

struct AccountServiceConfig {
    std::string apiKey;
    std::string projectId;
    // The OAuth client of an installed application for Google sign-in; empty when not set.
    std::string googleClientId;
    std::string googleClientSecret;
    // The REST bases: the service's own, or both under a local emulator.
    std::string identityToolkitBase; // ".../identitytoolkit.googleapis.com/v1" or the service's
    std::string secureTokenBase;     // ".../securetoken.googleapis.com/v1" or the service's
    // Google's authorization and token endpoints (a local stand-in may replace them, loopback only).
    std::string googleAuthorizeEndpoint;
    std::string googleTokenEndpoint;
    // The REST bases point at a local emulator (which takes no ID token of Apple's).
    bool emulated = false;

    // The file's settings; none when it is missing or unreadable, is no JSON object, lacks the
    // API key or project id, or names an emulator or stand-in that is not on a loopback host
    // (passwords and tokens travel to those in clear).
    static std::optional<AccountServiceConfig> load(const std::filesystem::path& file);
    // The resource of the running program (share/tessaront/account-service.json).
    static std::optional<AccountServiceConfig> fromResources();
    static std::optional<AccountServiceConfig> fromText(std::string_view text);
};

}
