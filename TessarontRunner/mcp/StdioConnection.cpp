// The stdio transport: a reader thread settles waiting requests by id as lines arrive; closing
// stops and reaps the server.
#include "TessarontRunner/mcp/StdioConnection.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/StdioFraming.h"
#include "TessarontRunner/process/ChildProcess.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "foundation/text/Graphemes.h"
#include "foundation/text/TextUnits.h"
#include "foundation/text/UTF8.h"

#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <span>
#include <system_error>

namespace tessaront {

namespace {

constexpr std::array passedVariables = {"HOME", "LOGNAME", "PATH", "SHELL", "TERM", "USER"};

std::exception_ptr closedFailure()
{
    return std::make_exception_ptr(MCPFailure("Connection closed"));
}

}

Environment stdioEnvironment()
{
    Environment environment;
    for (const char* name : passedVariables)
        if (auto value = processEnvironmentValue(name); value && !value->starts_with("()"))
            environment[name] = *value;
    return environment;
}

std::shared_ptr<StdioConnection> startStdioServer(const std::string& program, const std::vector<std::string>& arguments,
                                                  const Environment& environment, MonotonicClock& clock)
{
    Environment merged = stdioEnvironment();
    for (const auto& [name, value] : environment)
        merged[name] = value;

    std::optional<std::string_view> searchPath;
    if (auto path = merged.find("PATH"); path != merged.end())
        searchPath = path->second;
    auto executable = resolveExecutable(program, searchPath);
    if (!executable)
        throw MCPFailure("spawn " + program + " ENOENT");

    std::shared_ptr<StdioConnection> connection(new StdioConnection());
    connection->m_clock = &clock;
    ChildSpec spec;
    spec.executable = *executable;
    spec.arguments = arguments;
    spec.workingDirectory = homeFolder();
    spec.environment = std::move(merged);
    spec.errorStream = ChildSpec::ErrorStream::discard;
    // The child is a member of the connection and is reaped before the connection's state dies,
    // so the raw pointer outlives every call.
    StdioConnection* self = connection.get();
    spec.onExit = [self](const ExitStatus&) { self->end(closedFailure()); };
    connection->m_child = ChildProcess::spawn(spec);
    connection->m_reader = std::jthread([self] { self->readLoop(); });
    return connection;
}

StdioConnection::~StdioConnection()
{
    close();
}

pid_t StdioConnection::pid() const
{
    return m_child->pid();
}

void StdioConnection::close() noexcept
{
    std::lock_guard closing(m_closeMutex);
    if (!m_child)
        return;
    m_child->closeInput();
    // Also when the child itself has ended: what it started in its group must not outlive it.
    m_child->terminate(closeGrace, *m_clock);
    // A grandchild may still hold the output pipe open; the reader must not wait for it.
    m_child->interruptRead(ChildProcess::Stream::output);
    end(closedFailure());
}

JSON StdioConnection::request(const std::string& method, const JSON& params, std::stop_token stop)
{
    auto completion = std::make_shared<Completion>();
    std::int64_t id;
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            throw MCPFailure("Connection closed");
        id = m_nextId++;
        m_waiting.emplace(id, completion);
    }
    JSON message = JSON::object({{"id", JSON(static_cast<double>(id))}, {"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    if (std::error_code error = m_child->writeInput(encodeJSON(message) + "\n")) {
        std::lock_guard lock(m_mutex);
        // An answer or the end of the connection may have come first; then that outcome stands.
        if (m_waiting.erase(id))
            throw MCPFailure(error.message());
    }
    std::unique_lock lock(m_mutex);
    // No limit of its own: the session's time limits stop the token.
    m_settled.wait(lock, stop, [&] { return completion->settled; });
    if (!completion->settled) {
        m_waiting.erase(id);
        throw MCPFailure(std::string(MCPTools::cancelledText));
    }
    if (completion->failure)
        std::rethrow_exception(completion->failure);
    return std::move(*completion->value);
}

void StdioConnection::notify(const std::string& method, std::stop_token)
{
    JSON message = JSON::object({{"jsonrpc", "2.0"}, {"method", method}});
    if (std::error_code error = m_child->writeInput(encodeJSON(message) + "\n"))
        throw MCPFailure(error.message());
}

void StdioConnection::readLoop()
{
    StdioFraming framing(messageCap);
    std::array<char, 65536> chunk;
    for (;;) {
        auto got = m_child->read(ChildProcess::Stream::output, std::span<char>(chunk));
        if (!got)
            return;
        if (*got == 0)
            break;
        bool readable = framing.feed(std::string_view(chunk.data(), *got), [this](std::string_view line) {
            // A line that is not JSON (a log line, an empty line) is no message.
            if (auto message = parseJSON(line))
                handle(*message);
        });
        if (!readable) {
            // The answer it belongs to cannot be known, so every waiting request fails.
            end(std::make_exception_ptr(MCPFailure("The MCP server sent a message larger than 16 MiB.")));
            return;
        }
    }
    end(closedFailure());
}

void StdioConnection::handle(const JSON& message)
{
    const auto* object = message.objectValue();
    if (!object || object->empty())
        return;
    const JSON* idValue = message.find("id");
    if (!idValue || !idValue->numberValue() || message.find("method"))
        return;
    double number = std::trunc(*idValue->numberValue());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return;
    auto id = static_cast<std::int64_t>(number);

    std::optional<JSON> value;
    std::exception_ptr failure;
    try {
        value = mcpResult(message, id);
        if (!value)
            value = JSON::object();
    } catch (...) {
        failure = std::current_exception();
    }

    std::lock_guard lock(m_mutex);
    auto waiting = m_waiting.find(id);
    if (waiting == m_waiting.end())
        return;
    auto completion = waiting->second;
    m_waiting.erase(waiting);
    completion->settled = true;
    completion->value = std::move(value);
    completion->failure = failure;
    m_settled.notify_all();
}

void StdioConnection::end(const std::exception_ptr& failure)
{
    std::lock_guard lock(m_mutex);
    m_ended = true;
    for (auto& [id, completion] : m_waiting) {
        completion->settled = true;
        completion->failure = failure;
    }
    m_waiting.clear();
    m_settled.notify_all();
}

CommandLine splitCommandLine(std::string_view commandLine)
{
    // Bytes that are not UTF-8 become U+FFFD, so every word passed on is text.
    std::string text = UTF8::sanitized(TextUnits::trimmed(commandLine));

    std::vector<std::string> words;
    std::string word;
    bool started = false;
    std::optional<char32_t> quote;
    // Walks user-perceived characters: a quote with a combining mark on it is no quote.
    Graphemes::each(text, [&](std::string_view character) {
        std::size_t length;
        char32_t first = UTF8::decodeScalar(character, 0, length);
        std::optional<char32_t> single;
        if (length == character.size())
            single = first;
        if (quote) {
            if (single == quote)
                quote.reset();
            else
                word += character;
            return;
        }
        if (single == U'"' || single == U'\'') {
            quote = single;
            started = true;
        } else if (u_isUWhiteSpace(UChar32(first))) {
            if (started)
                words.push_back(word);
            word.clear();
            started = false;
        } else {
            word += character;
            started = true;
        }
    });
    if (quote)
        throw SchemaError("The command has an unclosed quote.");
    if (started)
        words.push_back(word);
    if (words.empty())
        throw SchemaError("The command is empty.");
    CommandLine split;
    split.program = words.front();
    split.arguments.assign(words.begin() + 1, words.end());
    return split;
}

}
