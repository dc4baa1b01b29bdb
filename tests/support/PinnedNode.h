// The node that runs the tests' JavaScript peers (MCP servers, canonical JSON, the agent tools):
// node 22 pinned in the test peers' lock file, never the system's, whose version differs from
// one machine to the next.
#pragma once

#include <filesystem>
#include <string>

namespace tessaront::test {

// The pinned node executable. Throws std::runtime_error, naming the setup script, when the test
// peers are not installed.
std::filesystem::path nodeExecutable();

// path with the pinned node's folder put first, for children that start node by name (a script
// that begins "#!/usr/bin/env node", such as an agent tool).
std::string pathWithPinnedNode(const std::string& path);

}
