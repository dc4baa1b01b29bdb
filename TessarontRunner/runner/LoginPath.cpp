/*
 * Apart from ShellQuery::current, which gathers the home folder and the environment, these
 * functions ignore their arguments and give fixed answers: /bin/sh, none or empty;
 * installLoginPath does nothing.
 */
#include "TessarontRunner/runner/LoginPath.h"

namespace tessaront {

namespace LoginPath {

ShellQuery ShellQuery::current() { return {homeFolder(), processEnvironment()}; }
std::string loginShell(const Environment&) { return "/bin/sh"; }
std::optional<std::string> loginShellPath(const std::string&, const ShellQuery&) { return std::nullopt; }
std::vector<std::string> extraToolFolders(const std::string&) { return {}; }
std::string mergePath(const std::vector<std::optional<std::string>>&) { return {}; }
std::string mergedLoginPath(const ShellQuery&) { return {}; }

}

void installLoginPath() {}

}
