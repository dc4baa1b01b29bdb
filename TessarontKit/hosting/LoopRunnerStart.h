// LoopRunnerStart: one runner start of the application, built from the runner's real pieces:
// the runner API client with the stored token, the job executor with both agents, the roles
// folder, the work root, the tool guard with one usage counter per start, and the runner loop
// whose heartbeats report the host's cached agent-tool checks; and the pairing and the work root
// the application's runner host is built with.
#pragma once

#include "TessarontKit/hosting/RunnerHost.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tessaront {

class CachedExecutorChecks;
class HTTPClient;
class SecretStore;

namespace RunnerComposition {
// The folder the worktrees are made in: ~/.tessaront/work.
std::filesystem::path workRoot();

struct StartPieces {
    const HTTPClient& client;
    CachedExecutorChecks& checks; // shared by every start of the host
    RunnerLog& log;
    SecretStore& secrets; // the connections' keys that the jobs' guards open them with
    std::string version;
    std::filesystem::path rolesDir;
    std::filesystem::path workRoot;
};
// Builds each start from the stored credentials; the pieces must outlive every start.
std::function<std::unique_ptr<RunnerStart>(const Credentials&)> loopStarts(StartPieces pieces);
// Pairs this computer through client against apiURL as a "linux" runner.
std::function<void(const std::string&, const std::string&, const CredentialStore&)> pairing(std::string apiURL,
                                                                                           const HTTPClient& client);

}

}
