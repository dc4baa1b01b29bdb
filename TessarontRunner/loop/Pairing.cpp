#include "TessarontRunner/loop/Pairing.h"

#include "foundation/net/HTTPClient.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "foundation/json/JSON.h"
#include "TessarontRunner/jobs/ReportContracts.h"
#include "foundation/text/TextUnits.h"
#include "contracts/Records.h"

#include <fmt/format.h>

#include <utility>

namespace tessaront {

namespace {

constexpr std::size_t machineNameLimit = 100;

bool isPairingCode(std::string_view code)
{
    if (code.size() != Contracts::pairingCodeLength)
        return false;
    for (char c : code)
        if (Contracts::pairingCodeAlphabet.find(c) == std::string_view::npos)
            return false;
    return true;
}

}

PairingError::PairingError(Kind kind, std::string message, int status)
    : Error(std::move(message)), m_kind(kind), m_status(status)
{
}

PairingError PairingError::http(int status)
{
    return PairingError(Kind::http, fmt::format("Pairing failed: HTTP {}", status), status);
}

PairingError PairingError::badCode()
{
    return PairingError(Kind::badCode, "A pairing code has six letters and digits, like Q6K-3WP.", 0);
}

PairingError PairingError::refused()
{
    return PairingError(Kind::refused, "The code is wrong, used or expired. Get a new one in the app.", 401);
}

PairingError PairingError::tooMany()
{
    return PairingError(Kind::tooMany, "Too many wrong codes. Wait a minute and try again.", 429);
}

Credentials pairRunner(std::string_view code, std::string_view apiBaseURL, std::string_view machineName,
                       std::string_view platform, const CredentialStore& store, const HTTPClient& client,
                       std::stop_token stop)
{
    auto normalized = Contracts::normalizePairingCode(code);
    if (!isPairingCode(normalized))
        throw PairingError::badCode();
    // The body names the code: the request is never redirected.
    auto request = HTTPRunnerAPI::request(HTTPRunnerAPI::apiOrigin(apiBaseURL), "/v1/runner/pair",
                                          encodeJSON(JSON::object({
                                              {"code", normalized},
                                              {"machineName", TextUnits::prefix(machineName, machineNameLimit)},
                                              {"platform", std::string(platform)},
                                          })));

    auto response = client.send(request, stop);
    if (response.status == 429)
        throw PairingError::tooMany();
    if (response.status == 401)
        throw PairingError::refused();
    if (response.status < 200 || response.status > 299)
        throw PairingError::http(static_cast<int>(response.status));

    auto answer = decode<PairRunnerResponse>(response.body);
    Credentials credentials{std::string(apiBaseURL), std::move(answer.runnerId), std::move(answer.token)};
    store.save(credentials);
    return credentials;
}

}
