/*
 * Runs dbusmock's notification daemon as a child process and talks to it through a Python script,
 * started afresh for each query or emission. The constructor returns only once gdbus has seen the
 * bus name taken, so the other methods need no wait of their own. They build an argument list that
 * begins with the script's command word and pass it to helper(), which throws unless the script
 * exits with 0. Nothing is cached here: each call of calls() or closes() parses new output.
 */
#include "tests/support/NotificationServer.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <stdexcept>

namespace tessaront::test {

namespace {

const char* python = "/usr/bin/python3";

// The script is taken from the source tree by a path fixed at build time, so that tree must still
// be in place when the tests run.
std::filesystem::path helperScript() {
    return std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/dbusmock/notifications.py";
}

}

NotificationServer::NotificationServer(Environment environment, const std::string& capabilities,
                                       const std::filesystem::path& folder)
    : m_environment(std::move(environment)), m_folder(folder) {
    ChildSpec spec;
    spec.executable = python;
    // The template's parameters are a JSON object, and dump() does the quoting: "actions body"
    // becomes {"capabilities":"actions body"}.
    spec.arguments = {"-m", "dbusmock", "--template", "notification_daemon", "--parameters",
                      nlohmann::json{{"capabilities", capabilities}}.dump()};
    spec.workingDirectory = folder;
    spec.environment = m_environment;
    // Stored in the member before the wait below, so that report() can add the server's output to
    // the exception. If the constructor throws, the member is still destroyed and the server ends
    // with it.
    m_server = std::make_unique<PeerProcess>(spec, std::chrono::seconds(5));
    ChildSpec wait;
    wait.executable = "/usr/bin/gdbus";
    wait.arguments = {"wait", "--session", "--timeout", "30", "org.freedesktop.Notifications"};
    wait.workingDirectory = folder;
    wait.environment = m_environment;
    PeerProcess waiting(wait, std::chrono::seconds(2));
    // gdbus gives up by itself after 30 seconds. The longer 40 let that show as a nonzero exit
    // code, and still bound the wait should gdbus hang.
    auto status = waiting.child().waitUntil(MonotonicClock::steady().now() + std::chrono::seconds(40));
    if (!status || status->exitCode != 0)
        throw std::runtime_error("the notification server never took its name: " + report());
}

NotificationServer::~NotificationServer() = default;

std::optional<std::string> NotificationServer::missing() {
    if (::access(python, X_OK) != 0 || ::access("/usr/bin/gdbus", X_OK) != 0)
        return std::string("/usr/bin/python3 or /usr/bin/gdbus is missing");
    ChildSpec spec;
    spec.executable = python;
    // Only an import by this very interpreter proves that both modules can be loaded; Python exits
    // with 1 when one cannot.
    spec.arguments = {"-c", "import dbus, dbusmock"};
    spec.workingDirectory = "/";
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    auto check = ChildProcess::spawn(spec);
    if (check->wait().exitCode != 0)
        return std::string("the system's python3 lacks python3-dbusmock");
    return std::nullopt;
}

// The first argument is the script's command and also names the failure in the exception, so the
// list must not be empty.
std::string NotificationServer::helper(std::vector<std::string> arguments) {
    ChildSpec spec;
    spec.executable = python;
    spec.arguments = {helperScript().string()};
    spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
    spec.workingDirectory = m_folder;
    spec.environment = m_environment;
    PeerProcess run(spec, std::chrono::seconds(2));
    auto status = run.child().waitUntil(MonotonicClock::steady().now() + std::chrono::seconds(30));
    if (!status || status->exitCode != 0)
        throw std::runtime_error("notifications.py " + arguments.front() + " failed: " + run.printed());
    // The output is complete once the program has ended and its streams are drained.
    std::string out;
    // The program has ended, but the reader thread may still be draining its pipe, so each call
    // may wait a little. The loop stops when standard output has ended and no full line is left.
    // nextLine() strips the newline, which is put back here.
    while (auto line = run.nextLine(std::chrono::seconds(5)))
        out += *line + "\n";
    return out;
}

std::vector<NotifyCall> NotificationServer::calls() {
    auto list = nlohmann::json::parse(helper({"calls"}));
    std::vector<NotifyCall> calls;
    for (const auto& entry : list) {
        NotifyCall call;
        // at() throws when a key is absent, so a change in the script's output fails the test
        // instead of leaving a default value in the call.
        call.app = entry.at("app");
        call.replaces = entry.at("replaces");
        call.icon = entry.at("icon");
        call.summary = entry.at("summary");
        call.body = entry.at("body");
        call.actions = entry.at("actions").get<std::vector<std::string>>();
        // Each hint must arrive as a JSON string; a number or boolean would make this conversion
        // throw.
        call.hints = entry.at("hints").get<std::map<std::string, std::string>>();
        call.timeout = entry.at("timeout");
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::uint32_t> NotificationServer::closes() {
    return nlohmann::json::parse(helper({"closes"})).get<std::vector<std::uint32_t>>();
}

// stoul stops at the newline that ends the output, so "7\n" gives 7; output that does not start
// with a number throws.
std::uint32_t NotificationServer::notifyOwn() { return std::uint32_t(std::stoul(helper({"notify"}))); }

void NotificationServer::emitAsServer(const std::string& signal, const std::string& signature,
                              const std::vector<std::string>& arguments) {
    // The script receives the command word, the signal, the signature and then the values as text:
    // signature "us" with 7 and "default" ends in two further arguments.
    std::vector<std::string> command = {"emit", signal, signature};
    command.insert(command.end(), arguments.begin(), arguments.end());
    helper(std::move(command));
}

void NotificationServer::emitForeign(const std::string& signal, const std::string& signature,
                                     const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"foreign", signal, signature};
    command.insert(command.end(), arguments.begin(), arguments.end());
    helper(std::move(command));
}

void NotificationServer::stop() {
    if (!m_server)
        return;
    m_server.reset(); // SIGTERM, reaped: its connection, and so its name, are gone
}

// The output goes away with the process object, so after stop() this is empty; read it before
// stopping the server.
std::string NotificationServer::report() const { return m_server ? m_server->printed() : std::string(); }

}
