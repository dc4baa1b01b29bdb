/*
 * Checks how shell commands and agent stream events turn into a short step: a kind such as
 * "running" and, where one can be shown, a target such as "npm test". Table rows hold the input
 * and the expected result. For stream events the JSON text is parsed, handed to the step reader,
 * and both sides are rendered as text by the two describe overloads before they are compared.
 * Command rows compare the optional label directly. Further tests cover the first use from several
 * threads and inputs of many megabytes, which depend on limits of length and nesting that the rows
 * pin at their edges.
 */
#include "TessarontRunner/agents/Steps.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaront {
namespace {

// The step a row expects. An absent target still means that a step exists; a row that expects no
// step at all uses noStep() instead.
struct Expected {
    const char* kind;
    std::optional<std::string> target;
};

// Keeps "no step" apart from a step without a target: noStep() renders as "no step",
// Expected{"reading", std::nullopt} as "reading (no target)".
std::optional<Expected> noStep() { return std::nullopt; }

// Renders the three outcomes differently, for example "no step", "running (no target)" and
// "running [git push]". A present but empty target would read "running []", so it can't pass for
// an absent one.
std::string describe(const std::optional<JobStep>& step) {
    if (!step)
        return "no step";
    return step->kind.rawValue() + (step->target ? " [" + *step->target + "]" : " (no target)");
}

// Must produce exactly the same wording as the overload for JobStep, since the tests compare the
// two strings; a change to one format has to be made in both.
std::string describe(const std::optional<Expected>& step) {
    if (!step)
        return "no step";
    return std::string(step->kind) + (step->target ? " [" + *step->target + "]" : " (no target)");
}

// A row with malformed JSON is recorded as a failure with its text, and the default JSON value is
// returned so that the remaining rows still run instead of dereferencing an empty optional.
JSON event(const std::string& text) {
    auto value = parseJSON(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(JSON());
}

// The first use of the shared patterns and name sets may come from several stream readers at
// once; every one of them must see them fully built. Kept first so that it makes the first use.
TEST(StepsConcurrency, FirstUseFromManyThreads) {
    // Also the count of the latch: each worker arrives exactly once, so starting fewer workers
    // than this would leave them waiting forever.
    constexpr int threads = 8;
    std::latch start(threads);
    // Both vectors get their full size up front. Each thread then writes only the element at its
    // own index, so no lock is needed and no growth can move the elements.
    std::vector<std::optional<std::string>> labels(threads);
    std::vector<std::optional<JobStep>> steps(threads);
    {
        // The jthreads join when this inner scope ends, so every result is written before the
        // checks below read it. The latch and the vectors are declared outside because the workers
        // hold references to them.
        std::vector<std::jthread> workers;
        // The index is captured by value; by reference, a worker could see a later value of the
        // loop variable and write to another thread's element.
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&, i] {
                // Holds the workers until all eight have arrived, so that their first calls
                // overlap as closely as possible.
                start.arrive_and_wait();
                // The assignment is skipped, the cd command yields no label, and the next command
                // gives "npm test" with its options left out.
                labels[i] = Steps::summarizeCommand("FOO=1 cd /x && npm test -- --watch");
                steps[i] = Steps::claudeStep(JSON::object(
                    {{"type", "assistant"},
                     {"message", JSON::object({{"content", JSON::array({JSON::object(
                                                    {{"type", "tool_use"}, {"name", "Bash"},
                                                     {"input", JSON::object({{"command", "git push"}})}})})}})}}));
            });
    }
    for (int i = 0; i < threads; ++i) {
        EXPECT_EQ(labels[i], "npm test");
        EXPECT_EQ(describe(steps[i]), "running [git push]");
    }
}

// Each row gives a command line and the label expected from its first command that has something
// to say; an absent label means that nothing is shown.
TEST(SummarizeCommand, LabelsTheFirstMeaningfulCommand) {
    struct Case {
        const char* name;
        std::optional<std::string> command;
        std::optional<std::string> label;
    };
    // Several rows come in pairs around a limit: a second word of 20 characters is kept and one of
    // 21 is dropped, leaving "npm"; a program name of 60 characters is a label and one of 61 is
    // none. Others fix where the search stops: "A=1; ls" goes on to "ls", but a shell started with
    // -c decides the result alone, so "bash -c 'cd x' ; make" gives nothing although make follows.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"blank", " \t\n", std::nullopt},
        {"cd then npm test", "cd /repo && npm test -- --watch", "npm test"},
        {"assignments and a script path", "FOO=1 BAR=2 ./scripts/build.sh --fast", "build.sh"},
        {"full path to git", "/usr/bin/git push origin main", "git push"},
        {"option after git", "git --no-pager log", "git"},
        {"not a tool with subcommands", "python3 manage.py migrate", "python3"},
        {"docker compose", "docker compose up", "docker compose"},
        {"subcommand of 20 characters", "npm " + std::string(20, 'a'), "npm " + std::string(20, 'a')},
        {"subcommand of 21 characters", "npm " + std::string(21, 'a'), "npm"},
        {"subcommand with a colon", "pnpm run:dev", "pnpm run:dev"},
        {"capital subcommand", "git Push", "git"},
        {"bash -lc", "bash -lc 'git status'", "git status"},
        {"bash -c alone", "bash -c", "bash"},
        {"zsh -c with a path", "/bin/zsh -c \"make test\"", "make test"},
        {"shell with another flag", "sh -x script.sh", "sh"},
        {"shell whose inner command is only cd", "sh -c 'cd x && make'", std::nullopt},
        {"shell result ends the search", "bash -c 'cd x' ; make", std::nullopt},
        {"cd alone", "cd foo", std::nullopt},
        {"only assignments", "A=1 B=2", std::nullopt},
        {"assignments then nothing then a command", "A=1; ls", "ls"},
        {"pipe", "ls | head -5", "ls"},
        {"double bar is one separator", "a || b", "a"},
        {"semicolons with empty pieces", ";; ; cargo build", "cargo build"},
        {"quoted words", "'npm' 'test'", "npm test"},
        {"quotes only", "'\"' \"'\"", std::nullopt},
        {"quoted spaces split words", "\"my tool\" run", "my"},
        {"tabs and line feeds split words", "cd a\n&&\tgo\ttest ./...", "go test"},
        {"first labelled piece ends the search even when it fails", "$(rm -rf x) && npm test", std::nullopt},
        {"program too long for a label", std::string(61, 'p'), std::nullopt},
        {"program of 60 characters", std::string(60, 'p'), std::string(60, 'p')},
        {"program with a capital second word", "make Build", "make"},
        {"non-ASCII program", "caf\xc3\xa9 --x", std::nullopt},
        {"assignment with a path program", "PATH=/x:/y env", "env"},
        {"equals inside a word is no assignment", "1A=2 make", std::nullopt},
    };
    // The trace adds the row's name to a failure message, and EXPECT lets the later rows run after
    // a failed one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Steps::summarizeCommand(c.command), c.label);
    }
}

// Puts "sh -c " in front of the inner command once per level: two levels around "ls" give "sh -c
// sh -c ls". Each level adds six characters, which is what the reservation counts, so millions of
// levels are built without repeated growth.
std::string nestedShells(std::size_t levels, const std::string& inner) {
    std::string command;
    command.reserve(levels * 6 + inner.size());
    for (std::size_t i = 0; i < levels; ++i)
        command += "sh -c ";
    return command + inner;
}

// An agent's line may hold 16 MiB: nested shells must neither exhaust the stack nor take
// quadratic time, and a word cut at the scanned length must not become a label.
TEST(SummarizeCommand, StaysBoundedOnDeepShellsAndHugeLines) {
    // The length up to which a command is expected to be examined, 16384 characters. It has to
    // agree with the limit in the code under test, because the rows below are built around it.
    constexpr std::size_t scanned = 16 * 1024;
    // A line whose first simple command is empty up to the limit, where a long program name
    // begins: cut in two it would read as "gitl".
    std::string cutWord = "cd " + std::string(scanned - 10, 'a') + " ; ";
    // The prefix takes 3 + 16374 + 3 = 16380 characters, so exactly four characters of this word
    // fall inside the limit. Changing the prefix without redoing this sum would move the cut and
    // the row would no longer test it.
    cutWord += "gitlongname status";
    struct Case {
        const char* name;
        std::string command;
        std::optional<std::string> label;
    };
    // Eight levels of shells still reach "git status" and the ninth gives no label, not a label of
    // "sh". In the last row the separators fill all 16384 scanned characters, so make begins just
    // past them.
    const Case cases[] = {
        {"eight nested shells are followed", nestedShells(8, "git status"), "git status"},
        {"a ninth is not", nestedShells(9, "git status"), std::nullopt},
        {"a million nested shells", nestedShells(1'000'000, "git status"), std::nullopt},
        {"a label at the start of a huge line", "npm test " + std::string(16 * 1024 * 1024, 'x'), "npm test"},
        {"a huge single word", std::string(16 * 1024 * 1024, 'x'), std::nullopt},
        {"a word cut at the scanned length is dropped", cutWord, std::nullopt},
        {"commands past the scanned length are not looked at",
         std::string(scanned, ';') + " make", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Steps::summarizeCommand(c.command), c.label);
    }

    // The same through a stream event of 16 MiB, as the stream readers hand it over.
    auto huge = JSON::object(
        {{"type", "assistant"},
         {"message", JSON::object({{"content", JSON::array({JSON::object(
                                       {{"type", "tool_use"}, {"name", "Bash"},
                                        {"input", JSON::object({{"command", nestedShells(2'700'000, "ls")}})}})})}})}});
    // 2,700,000 levels of six characters make about 16.2 million, just under 16 MiB. The step
    // survives with its kind, because the tool is known to be Bash; only the target is lost, as
    // the nesting goes far beyond eight levels.
    EXPECT_EQ(describe(Steps::claudeStep(huge)), "running (no target)");
}

// Covers the path from a whole assistant event to a step: events of another shape give none, and a
// known tool gives its kind even when its input offers no usable target.
TEST(ClaudeStep, ReadsTheLastToolUse) {
    // Builds an assistant event with a text block before the tool use. The name is pasted between
    // quotes and the input as raw JSON, so the input must itself be valid JSON: "{}" is an empty
    // object, and a quoted string makes an input that is not an object.
    const auto toolUse = [](const std::string& name, const std::string& input) {
        return R"({"type":"assistant","message":{"content":[{"type":"text","text":"hi"},{"type":"tool_use","name":")" +
               name + R"(","input":)" + input + "}]}}";
    };
    struct Case {
        const char* name;
        std::string event;
        std::optional<Expected> step;
    };
    // The last tool use decides even when it is unusable: one without a name gives no step rather
    // than falling back to the Read before it. In the same way a file_path that is present but
    // null keeps notebook_path from being used. Reading and searching steps carry no target
    // although their input holds a path, pattern or query. For MCP tools the name is what follows
    // the server part, so "mcp__srv__a__b" gives "a__b".
    const Case cases[] = {
        {"not an object", R"(["assistant"])", noStep()},
        {"user event", R"({"type":"user","message":{"content":[{"type":"tool_use","name":"Read"}]}})", noStep()},
        {"system event", R"({"type":"system"})", noStep()},
        {"result event", R"({"type":"result","subtype":"success"})", noStep()},
        {"type not a string", R"({"type":1})", noStep()},
        {"no message", R"({"type":"assistant"})", noStep()},
        {"content not an array", R"({"type":"assistant","message":{"content":"text"}})", noStep()},
        {"only text", R"({"type":"assistant","message":{"content":[{"type":"text","text":"Read"}]}})", noStep()},
        {"name not a string", R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":7}]}})", noStep()},
        {"the last tool use wins",
         R"({"type":"assistant","message":{"content":[{"type":"text"},{"type":"tool_use","name":"Read"},)"
         R"({"type":"tool_use","name":"WebFetch"},{"type":"text"}]}})",
         Expected{"searching", std::nullopt}},
        {"a tool use without a name hides earlier ones",
         R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read"},{"type":"tool_use"}]}})",
         noStep()},
        {"Read never names its file", toolUse("Read", R"({"file_path":"/a/secret.txt"})"), Expected{"reading", std::nullopt}},
        {"Grep", toolUse("Grep", R"({"pattern":"password"})"), Expected{"reading", std::nullopt}},
        {"Glob", toolUse("Glob", "{}"), Expected{"reading", std::nullopt}},
        {"LS", toolUse("LS", "{}"), Expected{"reading", std::nullopt}},
        {"Edit names its file", toolUse("Edit", R"({"file_path":"/Users/me/app/src/main.c"})"), Expected{"editing", "main.c"}},
        {"Write with a backslash path", toolUse("Write", R"({"file_path":"C:\\src\\b.txt"})"), Expected{"editing", "b.txt"}},
        {"Edit of a folder", toolUse("Edit", R"({"file_path":"src/"})"), Expected{"editing", std::nullopt}},
        {"NotebookEdit by notebook path", toolUse("NotebookEdit", R"({"notebook_path":"nb/analysis.ipynb"})"),
         Expected{"editing", "analysis.ipynb"}},
        {"null file path hides the notebook path",
         toolUse("NotebookEdit", R"({"file_path":null,"notebook_path":"nb/a.ipynb"})"), Expected{"editing", std::nullopt}},
        {"file name of 61 units", toolUse("MultiEdit", R"({"file_path":"/x/)" + std::string(61, 'f') + R"("})"),
         Expected{"editing", std::nullopt}},
        {"file name with a space and a capital word", toolUse("Edit", R"({"file_path":"/x/My File.txt"})"),
         Expected{"editing", std::nullopt}},
        {"file name with a space and a lower-case word", toolUse("Edit", R"({"file_path":"/x/notes draft"})"),
         Expected{"editing", "notes draft"}},
        {"file name with a trailing line feed", toolUse("Edit", R"({"file_path":"/x/a.txt\n"})"), Expected{"editing", "a.txt"}},
        {"input not an object", toolUse("Edit", R"("main.c")"), Expected{"editing", std::nullopt}},
        {"Bash", toolUse("Bash", R"({"command":"cd /repo && npm test -- --watch"})"), Expected{"running", "npm test"}},
        {"Bash without a command", toolUse("Bash", "{}"), Expected{"running", std::nullopt}},
        {"Bash with a number", toolUse("Bash", R"({"command":5})"), Expected{"running", std::nullopt}},
        {"WebSearch keeps its query", toolUse("WebSearch", R"({"query":"competitors"})"), Expected{"searching", std::nullopt}},
        {"TodoWrite", toolUse("TodoWrite", "{}"), Expected{"planning", std::nullopt}},
        {"StructuredOutput", toolUse("StructuredOutput", "{}"), Expected{"reporting", std::nullopt}},
        {"MCP tool", toolUse("mcp__github__create_issue", "{}"), Expected{"calling", "create_issue"}},
        {"MCP tool with double underscores", toolUse("mcp__srv__a__b", "{}"), Expected{"calling", "a__b"}},
        {"MCP server only", toolUse("mcp__srv", "{}"), Expected{"calling", std::nullopt}},
        {"MCP tool name that fails the label", toolUse("mcp__srv__Create Issue", "{}"), Expected{"calling", std::nullopt}},
        {"names are case-sensitive", toolUse("read", "{}"), noStep()},
        {"unknown tool", toolUse("Task", "{}"), noStep()},
    };
    // Parsing happens here and not in the table, so a malformed event is reported under the name
    // of its row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Steps::claudeStep(event(c.event))), describe(c.step));
    }
}

// These events wrap one item, and whether a step results depends on both the event type and the
// item type.
TEST(CodexStep, ReadsItemEvents) {
    // Pastes the event type between quotes and the body as raw JSON, which lets rows pass items
    // with missing members or members of the wrong type.
    const auto item = [](const char* type, const std::string& body) {
        return std::string(R"({"type":")") + type + R"(","item":)" + body + "}";
    };
    struct Case {
        const char* name;
        std::string event;
        std::optional<Expected> step;
    };
    const Case cases[] = {
        {"other event type", R"({"type":"turn.completed","item":{"type":"todo_list"}})", noStep()},
        {"not an object", R"("item.started")", noStep()},
        {"item not an object", R"({"type":"item.started","item":[]})", noStep()},
        {"item type not a string", item("item.started", R"({"type":null})"), noStep()},
        {"command started", item("item.started", R"({"type":"command_execution","command":"bash -lc 'cargo test'"})"),
         Expected{"running", "cargo test"}},
        {"command without text", item("item.started", R"({"type":"command_execution"})"), Expected{"running", std::nullopt}},
        {"command completed", item("item.completed", R"({"type":"command_execution","command":"ls"})"), noStep()},
        {"command updated", item("item.updated", R"({"type":"command_execution","command":"ls"})"), noStep()},
        {"tool call started", item("item.started", R"({"type":"mcp_tool_call","tool":"create_issue"})"),
         Expected{"calling", "create_issue"}},
        {"tool call with an unsafe name", item("item.started", R"({"type":"mcp_tool_call","tool":"rm -rf /"})"),
         Expected{"calling", std::nullopt}},
        {"tool call completed", item("item.completed", R"({"type":"mcp_tool_call","tool":"x"})"), noStep()},
        {"web search started", item("item.started", R"({"type":"web_search","query":"q"})"), Expected{"searching", std::nullopt}},
        {"web search completed", item("item.completed", R"({"type":"web_search"})"), noStep()},
        {"file change started", item("item.started", R"({"type":"file_change","changes":[{"path":"src/a.rs"},{"path":"b.rs"}]})"),
         Expected{"editing", "a.rs"}},
        {"file change updated", item("item.updated", R"({"type":"file_change","changes":[{"path":"a.rs"}]})"),
         Expected{"editing", "a.rs"}},
        {"file change completed", item("item.completed", R"({"type":"file_change","changes":[{"path":"a.rs"}]})"),
         Expected{"editing", "a.rs"}},
        {"no changes", item("item.completed", R"({"type":"file_change","changes":[]})"), Expected{"editing", std::nullopt}},
        {"changes not an array", item("item.completed", R"({"type":"file_change","changes":{"path":"a"}})"),
         Expected{"editing", std::nullopt}},
        {"first change not an object", item("item.completed", R"({"type":"file_change","changes":["a.rs",{"path":"b.rs"}]})"),
         Expected{"editing", std::nullopt}},
        {"path not a string", item("item.completed", R"({"type":"file_change","changes":[{"path":1}]})"),
         Expected{"editing", std::nullopt}},
        {"todo list started", item("item.started", R"({"type":"todo_list"})"), Expected{"planning", std::nullopt}},
        {"todo list updated", item("item.updated", R"({"type":"todo_list"})"), Expected{"planning", std::nullopt}},
        {"todo list completed", item("item.completed", R"({"type":"todo_list"})"), Expected{"planning", std::nullopt}},
        {"agent message", item("item.completed", R"({"type":"agent_message","text":"done"})"), noStep()},
    };
    // Comparing the rendered text makes a mismatch readable, such as "editing [a.rs]" against
    // "editing (no target)".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Steps::codexStep(event(c.event))), describe(c.step));
    }
}

}
}
