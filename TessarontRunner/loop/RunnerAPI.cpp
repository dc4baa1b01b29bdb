#include "TessarontRunner/loop/RunnerAPI.h"

#include <fmt/format.h>

#include <utility>

namespace tessaront {

RunnerAPIError::RunnerAPIError(Kind kind, std::string message, std::string path, int status)
    : Error(std::move(message)), m_kind(kind), m_path(std::move(path)), m_status(status)
{
}

RunnerAPIError RunnerAPIError::http(std::string path, int status)
{
    auto message = fmt::format("{}: HTTP {}", path, status);
    return RunnerAPIError(Kind::http, std::move(message), std::move(path), status);
}

RunnerAPIError RunnerAPIError::unauthorized()
{
    return RunnerAPIError(Kind::unauthorized,
                          "The cloud refused this runner: it was removed in the app. Connect this computer again.", {}, 401);
}

RunnerAPIError RunnerAPIError::insecureAddress()
{
    return RunnerAPIError(Kind::insecureAddress,
                          "The runner's API address is not an https address (plain http is only for this computer).", {}, 0);
}

RunnerAPIError RunnerAPIError::unusableId(std::string_view id)
{
    return RunnerAPIError(Kind::unusableId, fmt::format("The id \"{}\" cannot name a place in the runner's address.", id),
                          {}, 0);
}

}
