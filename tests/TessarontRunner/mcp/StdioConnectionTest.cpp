// The stdio transport against small shell servers that answer in scripted ways, and the command
// line, environment and error-text helpers around it.
#include "TessarontRunner/mcp/StdioConnection.h"

#include "foundation/ErrorText.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/system/Environment.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// The pid is passed on as a process group id, so this answers for the whole group: a child left
// running after the shell has ended still counts as running. It relies on the server leading a
// group of its own.
bool processRuns(pid_t pid)
{
    return processGroupAlive(pid);
}

// The script is one argument to sh -c, so it can hold several commands. The clock goes in by
// reference; a test that passes its own declares it before the connection, so that it is destroyed
// after it.
std::shared_ptr<StdioConnection> shellServer(const std::string& script, MonotonicClock& clock = MonotonicClock::steady())
{
    return startStdioServer("sh", {"-c", script}, {}, clock);
}

// Turns a call into comparable text. A call that returns normally gives "(no failure)", which
// matches none of the expected texts, so a missing exception fails the comparison. The text has
// been through shortErrorText, so it is the first line at most.
std::string failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return shortErrorText(error);
    }
    return "(no failure)";
}

// Each case starts a new server, so its request has id 1 and the scripts can write that number
// out.
TEST(StdioConnection, AnswersAreMatchedByIdWhateverElseTheServerWrites)
{
    struct Case {
        const char* name;
        const char* script; // runs after the server has read the request line
        // Both kinds of outcome share this field without being confused: a string answer keeps its
        // JSON quotes, as in "real" with quotes, while a failure text has none.
        const char* result; // canonical text, or the failure text
    };
    // The id has to be the number 1: the string "1" is passed over, yet 1.0 counts as equal. A
    // line holding an array is skipped even when an answer with the right id is inside it, and a
    // line with a method is not taken for an answer. Output that ends without a line feed is never
    // handled as a message, so a complete-looking answer there still ends in "Connection closed".
    const std::vector<Case> cases = {
        {"a banner line first", R"(echo 'server starting'; echo '{"id":1,"jsonrpc":"2.0","result":{"ok":1}}')", R"({"ok":1})"},
        {"a notification first", R"(echo '{"jsonrpc":"2.0","method":"notifications/tools/list_changed"}'; echo '{"id":1,"result":2}')", "2"},
        {"a request of the server with the same id", R"(echo '{"id":1,"method":"ping"}'; echo '{"id":1,"result":"real"}')", R"("real")"},
        {"an id sent as a string", R"(echo '{"id":"1","result":"wrong"}'; echo '{"id":1,"result":"right"}')", R"("right")"},
        {"an answer with neither result nor error", R"(echo '{"id":1,"jsonrpc":"2.0"}')", "{}"},
        {"an answer split over two writes", R"(printf '{"id":1,"res'; printf 'ult":[1,2]}\n')", "[1,2]"},
        {"two answers in one write", R"(printf '{"id":7,"result":0}\n{"id":1,"result":1}\n')", "1"},
        {"an empty line and an array", R"(echo; echo '[{"id":1,"result":"in array"}]'; echo '{"id":1.0,"result":"plain"}')", R"("plain")"},
        {"an error with a code", R"(echo '{"id":1,"error":{"code":-32601,"message":"no such method"}}')", "MCP error -32601"},
        {"an error without a code", R"(echo '{"id":1,"error":{"message":"broken"}}')", "MCP error "},
        {"the server exits", "exit 0", "Connection closed"},
        {"text after the last line feed", R"(printf '{"id":1,"result":1}'; exit 0)", "Connection closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first read holds the answer back until the request has arrived. The last one keeps
        // the shell alive until its input closes, so that its exit cannot be what decides the
        // outcome, except in the cases that exit on purpose.
        auto connection = shellServer(std::string("read request; ") + c.script + "; read rest");
        std::string outcome;
        try {
            outcome = encodeJSON(connection->request("m", JSON::object(), {}));
        } catch (const MCPFailure& failure) {
            outcome = failure.message();
        }
        EXPECT_EQ(outcome, c.result);
        connection->close();
    }
}

// Canonical means sorted keys and no blanks: the parameters are given as z, a and arrive as a, z,
// with the accented letter as plain UTF-8. The notification has no id, and its empty parameters
// are left out. The shell function quote escapes the double quotes, so that each received line
// fits into a JSON string.
TEST(StdioConnection, WritesOneCanonicalLinePerMessage)
{
    // The server reads two lines and sends them back as the texts of two JSON strings.
    auto connection = shellServer(R"(read -r first; read -r second; )"
                                  R"(quote() { printf %s "$1" | sed 's/"/\\"/g'; }; )"
                                  R"sh(printf '{"id":1,"result":["%s","%s"]}\n' "$(quote "$first")" "$(quote "$second")"; read rest)sh");
    std::optional<JSON> answer;
    // The request blocks until the server answers, and the server answers only after a second
    // line. It therefore needs its own thread while this one sends the notification.
    std::jthread asker([&] { answer = connection->request("tools/call", JSON::object({{"z", 1}, {"a", "\xc3\xa9"}}), {}); });
    connection->notify("notifications/initialized", {});
    // The answer is written by the other thread, so it may be read only after the join.
    asker.join();
    ASSERT_TRUE(answer);
    const auto* lines = answer->arrayValue();
    ASSERT_TRUE(lines && lines->size() == 2);
    // Which of the two is written first is up to the threads.
    std::vector<std::string> texts{*(*lines)[0].stringValue(), *(*lines)[1].stringValue()};
    // Sorting gives a fixed order: the request starts with "id" and the notification with
    // "jsonrpc", and i comes before j.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts[0], "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"tools/call\",\"params\":{\"a\":\"\xc3\xa9\",\"z\":1}}");
    EXPECT_EQ(texts[1], R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
}

// The two requests need a thread each because both block until the server's exit fails them. The
// third is made when the server has already gone, and must fail too instead of waiting for an
// answer.
TEST(StdioConnection, AServerThatEndsFailsEveryWaitingAndEveryLaterRequest)
{
    // Answers nothing, and exits once it has read two requests.
    auto connection = shellServer("read one; read two; exit 0");
    std::string first, second;
    std::jthread a([&] { first = failureText([&] { connection->request("a", JSON::object(), {}); }); });
    std::jthread b([&] { second = failureText([&] { connection->request("b", JSON::object(), {}); }); });
    a.join();
    b.join();
    EXPECT_EQ(first, "Connection closed");
    EXPECT_EQ(second, "Connection closed");
    EXPECT_EQ(failureText([&] { connection->request("c", JSON::object(), {}); }), "Connection closed");
}

TEST(StdioConnection, AStoppedRequestEndsAtOnceAndALateAnswerIsIgnored)
{
    // Answers request 1 only after request 2 arrived, then answers request 2.
    auto connection = shellServer(R"(read one; read two; echo '{"id":1,"result":"late"}'; echo '{"id":2,"result":"two"}'; read rest)");
    std::stop_source stopper;
    std::string stopped;
    std::jthread waiting([&] { stopped = failureText([&] { connection->request("one", JSON::object(), stopper.get_token()); }); });
    stopper.request_stop();
    waiting.join();
    EXPECT_EQ(stopped, "Request cancelled");
    // This request takes id 2; the stopped one does not give its number back. The line for id 1
    // arrives first and finds nobody waiting, so the result is "two" and not "late".
    EXPECT_EQ(encodeJSON(connection->request("two", JSON::object(), {})), R"("two")");
}

// 17825792 is 17 times 1048576, one MiB above the cap. The zero bytes are turned into x, so no
// line feed ever ends the message.
TEST(StdioConnection, AMessagePastTheCapFailsTheCallInsteadOfGrowing)
{
    // 17 MiB without a line feed.
    auto connection = shellServer("read request; head -c 17825792 /dev/zero | tr '\\0' x; read rest");
    EXPECT_EQ(failureText([&] { connection->request("big", JSON::object(), {}); }),
              "The MCP server sent a message larger than 16 MiB.");
    // The oversized message ends the connection as well as the call, since the rest of that line
    // could not be told from a new message.
    EXPECT_EQ(failureText([&] { connection->request("next", JSON::object(), {}); }), "Connection closed");
}

TEST(StdioConnection, ClosingStopsAServerThatIgnoresTermAndReapsIt)
{
    struct Case {
        const char* name;
        const char* script;
        bool killed;
    };
    // The first script ends when close shuts its input. In the last one the shell ends the same
    // way, but the background sleep would keep the group alive for 1000 seconds, so close has to
    // end the child too.
    const std::vector<Case> cases = {
        {"ends with its input", "read line", false},
        {"ignores its input", R"(trap '' TERM; read request; echo '{"id":1,"result":1}'; while :; do sleep 1; done)", true},
        {"leaves a child behind", "sleep 1000 & read line", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualClock clock;
        auto connection = shellServer(c.script, clock);
        pid_t pid = connection->pid();
        ASSERT_TRUE(processRuns(pid));
        if (c.killed) // its answer tells that the trap is set
            connection->request("ready", JSON::object(), {});

        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
        // close returns only when the server is gone, which for the stubborn one depends on the
        // clock moving. It runs on its own thread so that this one can advance the clock.
        std::jthread closer([&] {
            connection->close();
            std::lock_guard lock(mutex);
            closed = true;
            changed.notify_all();
        });
        auto waitClosed = [&] {
            std::unique_lock lock(mutex);
            // The ten seconds are real time, not the manual clock's. The flag is tested under the
            // mutex, so a close that finished before the wait began is not missed.
            return changed.wait_for(lock, 10s, [&] { return closed; });
        };
        if (c.killed) {
            // SIGKILL only once the grace has passed to the last nanosecond.
            ASSERT_TRUE(clock.settle(1));
            // This step and the 1ns one below add up to exactly closeGrace, which pins the kill to
            // the boundary: still running just before it, gone at it.
            clock.advance(StdioConnection::closeGrace - 1ns);
            ASSERT_TRUE(clock.settle(1));
            EXPECT_TRUE(processRuns(pid));
            clock.advance(1ns);
        }
        // The others end without the clock moving at all.
        ASSERT_TRUE(waitClosed());
        EXPECT_FALSE(processRuns(pid)) << "a process of the server's group still runs";
        EXPECT_EQ(failureText([&] { connection->request("after", JSON::object(), {}); }), "Connection closed");
    }
}

// The close grace on the real clock, once.
TEST(StdioConnection, TheCloseGraceRunsOnTheRealClock)
{
    auto connection = shellServer(R"(trap '' TERM; read request; echo '{"id":1,"result":1}'; while :; do sleep 1; done)");
    pid_t pid = connection->pid();
    connection->request("ready", JSON::object(), {});
    // Taken after the answer, so the shell's start does not count. Only a lower bound is checked,
    // because a slow machine may take longer.
    auto started = std::chrono::steady_clock::now();
    connection->close();
    EXPECT_GE(std::chrono::steady_clock::now() - started, StdioConnection::closeGrace);
    EXPECT_FALSE(processRuns(pid));
}

// Nothing is written and close is not called, so the script would wait on its first read. Only the
// release of the last reference at the end of the scope can end it; the pid is copied out
// beforehand.
TEST(StdioConnection, ReleasingAConnectionStopsItsServer)
{
    pid_t pid;
    {
        auto connection = shellServer("read line; read line");
        pid = connection->pid();
    }
    EXPECT_FALSE(processRuns(pid));
}

// The failure comes from the start itself, before any request. In the second call sh is a program
// the other tests do start, so only the PATH given for the connection can make it unfindable.
TEST(StdioConnection, AProgramNotOnThePathIsNotStarted)
{
    EXPECT_EQ(failureText([] { startStdioServer("tessaront-no-such-server", {}, {}); }),
              "spawn tessaront-no-such-server ENOENT");
    // The connection's own PATH is the one searched.
    EXPECT_EQ(failureText([] { startStdioServer("sh", {"-c", "true"}, {{"PATH", "/nonexistent"}}); }), "spawn sh ENOENT");
}

TEST(StdioConnection, TheServerGetsOnlyTheReducedEnvironmentAndItsOwnVariables)
{
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"TERM", "LOGNAME", "TESSARONT_NOT_PASSED"})
        saved.push_back({name, processEnvironmentValue(name)});
    // A value that begins like a shell function is left out of the reduced environment, while the
    // plain LOGNAME value is passed on.
    setProcessEnvironmentValue("TERM", "() { :; }");
    setProcessEnvironmentValue("LOGNAME", "someone");
    setProcessEnvironmentValue("TESSARONT_NOT_PASSED", "x");

    Environment reduced = stdioEnvironment();
    EXPECT_FALSE(reduced.contains("TERM"));
    EXPECT_FALSE(reduced.contains("TESSARONT_NOT_PASSED"));
    EXPECT_EQ(reduced["LOGNAME"], "someone");
    // PATH is compared with the process's own state, so the check also holds where no PATH is set.
    EXPECT_EQ(reduced.contains("PATH"), processEnvironmentValue("PATH").has_value());

    // The server prints its whole environment as one JSON string per line.
    auto connection = startStdioServer(
        "sh", {"-c", R"sh(read request; printf '{"id":1,"result":"%s"}\n' "$(env | sort | tr '\n' ' ')"; read rest)sh"},
        {{"MCP_KEY", "k1"}, {"LOGNAME", "connection-wins"}});
    std::string printed = *connection->request("env", JSON::object(), {}).stringValue();
    // The script joins the variables with blanks, so the blank at the end of each expected text
    // marks the end of the value: k1 matches, k12 would not. LOGNAME is in both sources, and the
    // connection's value wins.
    for (std::string_view expected : {"MCP_KEY=k1 ", "LOGNAME=connection-wins "})
        EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    for (std::string_view refused : {"TESSARONT_NOT_PASSED", "TERM=", "LOGNAME=someone"})
        EXPECT_EQ(printed.find(refused), std::string::npos) << printed;

    for (const auto& [name, value] : saved)
        setProcessEnvironmentValue(name, value.value_or(""));
}

TEST(SplitCommandLine, SplitsAtBlanksAndGroupsQuotes)
{
    struct Case {
        const char* name;
        const char* line;
        CommandLine expected;
    };
    // A quote may open in the middle of a word and only groups; it does not end the word, so a"b
    // c"d becomes ab cd. The blank in the non-ASCII case is U+2003. A combining accent after a
    // quote forms one character with it, so nothing is opened. In the last case FF and the cut-off
    // E2 82 each become one U+FFFD.
    const std::vector<Case> cases = {
        {"runs of blanks and tabs", "  npx \t -y   server  \n", {"npx", {"-y", "server"}}},
        {"a single-quoted blank", "run 'two words' x", {"run", {"two words", "x"}}},
        {"an empty pair of quotes", R"(run "" x)", {"run", {"", "x"}}},
        {"quotes joined to their neighbours", R"(run a"b c"d 'e'"f")", {"run", {"ab cd", "ef"}}},
        {"the other quote inside a quote", R"(run "it's" 'say "hi"')", {"run", {"it's", "say \"hi\""}}},
        {"a backslash is an ordinary character", R"(run a\ b)", {"run", {"a\\", "b"}}},
        {"a lone program", "server", {"server", {}}},
        {"non-ASCII words and a blank of another kind", "caf\xc3\xa9\xe2\x80\x83x", {"caf\xc3\xa9", {"x"}}},
        {"a quote under a combining mark is no quote", "run \"\xcc\x81x", {"run", {"\"\xcc\x81x"}}},
        {"a carriage return and line feed between words", "a\r\nb", {"a", {"b"}}},
        {"bytes that are not UTF-8 become U+FFFD", "run \xFF\xE2\x82x", {"run", {"\xEF\xBF\xBD\xEF\xBF\xBDx"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitCommandLine(c.line), c.expected);
    }

    // An apostrophe counts as an opening quote even inside a word, so don't stop runs to the end
    // of the line unclosed.
    const std::vector<std::pair<const char*, const char*>> failures = {
        {" \n\t ", "The command is empty."},
        {"", "The command is empty."},
        {"don't stop", "The command has an unclosed quote."},
        {R"(run "open)", "The command has an unclosed quote."},
    };
    for (const auto& [line, message] : failures) {
        SCOPED_TRACE(line);
        // The init-capture gives the lambda an ordinary reference, as a structured binding cannot
        // be captured directly in every language version or compiler.
        EXPECT_EQ(failureText([&line = line] { splitCommandLine(line); }), message);
        EXPECT_THROW(splitCommandLine(line), SchemaError);
    }
}

// The units are those of UTF-16, where the emoji takes two. After 199 letters the cut at 200 falls
// between its halves, and the half left over becomes U+FFFD. A carriage return with its line feed
// does not end the first line; a line feed alone does, and at the very start it leaves an empty
// text.
TEST(ShortErrorText, KeepsTheFirstLineCutTo200Units)
{
    const std::string letters250(250, 'a');
    const std::string emojiAt199 = std::string(199, 'b') + "\xf0\x9f\x98\x80" + "tail";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"first line\nsecond line", "first line"},
        {"one\r\nstill one\nnot this", "one\r\nstill one"},
        {"\nstarts with a line feed", ""},
        {letters250, std::string(200, 'a')},
        {emojiAt199, std::string(199, 'b') + "\xef\xbf\xbd"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        // The same text has to come out whatever the exception type, and whether it is given as a
        // reference or as an exception_ptr.
        EXPECT_EQ(shortErrorText(MCPFailure(text)), expected);
        EXPECT_EQ(shortErrorText(std::runtime_error(text)), expected);
        EXPECT_EQ(shortErrorText(std::make_exception_ptr(SchemaError(text))), expected);
    }
}

}
}
