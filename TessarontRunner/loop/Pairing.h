// Pairing: connecting this computer to the account with a one-time code, which gives the runner
// its id and token.
#pragma once

#include "foundation/Error.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace tessaront {

class CredentialStore;
class HTTPClient;
struct Credentials;

// Why a pairing failed, in words for the person who typed the code.
class PairingError : public Error {
public:
    enum class Kind { http, badCode, refused, tooMany };

    // Any other status outside 200 to 299 (0 when the answer was no HTTP answer).
    static PairingError http(int status);
    // The code is not six characters of the pairing alphabet; nothing was sent.
    static PairingError badCode();
    // HTTP 401.
    static PairingError refused();
    // HTTP 429.
    static PairingError tooMany();

    Kind kind() const noexcept { return m_kind; }
    int status() const noexcept { return m_status; }
    std::string_view typeName() const noexcept override { return "PairingError"; }

    friend bool operator==(const PairingError& a, const PairingError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status;
    }

private:
    PairingError(Kind kind, std::string message, int status);

    Kind m_kind;
    int m_status;
};

// Pairs this computer: checks the code, posts it with the machine name (its first 100 UTF-16
// units) and the platform to "/v1/runner/pair" without any bearer, and saves the answer's runner
// id and token in store. Throws PairingError, HTTPError when no answer came, RecordError when
// the answer does not read, RunnerAPIError::insecureAddress when apiBaseURL is not a URL a
// secret may be sent to, and the store's error. Nothing is saved on any failure.
Credentials pairRunner(std::string_view code, std::string_view apiBaseURL, std::string_view machineName,
                       std::string_view platform, const CredentialStore& store, const HTTPClient& client,
                       std::stop_token stop = {});

}
