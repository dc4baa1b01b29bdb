/*
 * Asks the user's login shell for its PATH and merges the answer with fixed tool folders and the
 * PATH already in the environment. One snapshot of home folder and environment feeds the whole
 * query: it picks the shell, starts it and supplies the last part of the merge. A shell that
 * cannot be started or prints no usable answer adds nothing, and the other sources still yield a
 * PATH. The result goes back into the process environment, which runProcess reads for requests
 * that carry no environment of their own.
 */
#include "TessarontRunner/process/LoginPath.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace tessaront {

namespace LoginPath {

namespace {

constexpr std::string_view marker = "__TESSARONT__";

std::optional<std::string> passwordDatabaseShell() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A missing entry is reported as success with a null result, so both are checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_shell
        || !*result->pw_shell)
        return std::nullopt;
    // The entry's strings point into the local buffer, so the shell has to be copied out before
    // returning.
    return std::string(result->pw_shell);
}

std::optional<std::string> textBetweenMarkers(std::string_view output) {
    auto first = output.find(marker);
    if (first == std::string_view::npos)
        return std::nullopt;
    // For "hi__TESSARONT__/bin__TESSARONT__" first is 2, start is 15 and second is 19, which
    // leaves "/bin".
    auto start = first + marker.size();
    auto second = output.find(marker, start);
    if (second == std::string_view::npos || second == start)
        return std::nullopt;
    return std::string(output.substr(start, second - start));
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces) {
        if (!text.empty())
            text += ':';
        text += piece;
    }
    return text;
}

}

ShellQuery ShellQuery::current() {
    ShellQuery query;
    query.home = homeFolder();
    query.environment = processEnvironment();
    return query;
}

std::string loginShell(const Environment& environment) {
    if (auto shell = environment.find("SHELL"); shell != environment.end())
        return shell->second;
    return passwordDatabaseShell().value_or("/bin/sh");
}

std::optional<std::string> loginShellPath(const std::string& shell, const ShellQuery& query) {
    ProcessRequest request;
    request.executable = shell;
    // The markers here must stay equal to the marker constant. PATH is passed as an argument to
    // %s, so a percent sign in it is printed literally.
    request.arguments = {"-ilc", "printf \"__TESSARONT__%s__TESSARONT__\" \"$PATH\""};
    request.directory = query.home;
    request.timeLimit = query.timeLimit;
    request.environment = query.environment;
    request.timings = query.timings;
    try {
        // Start-up files may print anything, and a shell stopped at the limit may still have
        // printed both markers: only the text between them counts.
        return textBetweenMarkers(runProcess(request).stdoutText);
    } catch (const ProcessError&) {
        return std::nullopt;
    }
}

std::vector<std::string> extraToolFolders(const std::string& home) {
    return {
        home + "/.local/bin",
        home + "/.claude/local",
        home + "/.npm-global/bin",
        home + "/.volta/bin",
        home + "/.bun/bin",
        "/home/linuxbrew/.linuxbrew/bin",
        "/usr/local/bin",
    };
}

std::string mergePath(const std::vector<std::optional<std::string>>& parts) {
    std::vector<std::string> entries;
    for (const auto& part : parts) {
        if (!part)
            continue;
        std::string_view rest = *part;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            // Without a colon, npos makes this the whole remainder. "/a::/b" followed by "/b:/c"
            // merges to "/a:/b:/c".
            auto piece = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (!piece.empty() && std::find(entries.begin(), entries.end(), piece) == entries.end())
                entries.emplace_back(piece);
        }
    }
    return joined(entries);
}

std::string mergedLoginPath(const ShellQuery& query) {
    std::optional<std::string> ownPath;
    if (auto path = query.environment.find("PATH"); path != query.environment.end())
        ownPath = path->second;
    auto shellPath = loginShellPath(loginShell(query.environment), query);
    return mergePath({shellPath, joined(extraToolFolders(query.home.string())), ownPath});
}

}

void installLoginPath() {
    try {
        // The merged text is complete before the variable is set, so an exception while building
        // it leaves PATH untouched.
        setProcessEnvironmentValue("PATH", LoginPath::mergedLoginPath(LoginPath::ShellQuery::current()));
    } catch (...) {
        // Nothing to report: children keep the PATH they had. Only resource exhaustion gets here.
    }
}

}
