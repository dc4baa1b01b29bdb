// The runner JSON value on a realistic document of about 1 MB (job results and tool listings):
// our reader, beside simdjson's document parse alone (the reader underneath it), and the
// canonical writer, and the round trip from the text to the value to the canonical text.
//   json_bench [benchmark flags]            runs the benchmarks
//   json_bench --text=<file> [flags]        also reads that file's text (GitHub's GraphQL
//                                           introspection document, say) beside simdjson
//   json_bench --write-document=<file>      writes the document's canonical text and exits
#include "foundation/json/JSON.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tessaront::JSON;

// Builds the same document on every run: a fixed seed, no clock, no locale.
class DocumentMaker {
public:
    // Adds one job and one listing per turn until their encoded sizes reach the target. The last
    // pair may overshoot it, and separators and the outer object are not counted, so the final
    // text is somewhat longer than targetBytes.
    JSON make(std::size_t targetBytes) {
        JSON::Array jobs;
        JSON::Array tools;
        std::size_t bytes = 0;
        while (bytes < targetBytes) {
            JSON job = jobResult(jobs.size());
            JSON tool = toolListing(tools.size());
            bytes += tessaront::encodeJSON(job).size() + tessaront::encodeJSON(tool).size();
            jobs.push_back(std::move(job));
            tools.push_back(std::move(tool));
        }
        return JSON::object({{"jobs", JSON(std::move(jobs))},
                             {"connectors", JSON(std::move(tools))},
                             {"generatedAt", "2026-03-01T12:00:00.000Z"},
                             {"version", "0.1.0"}});
    }

private:
    // Gives 0 to n - 1, so n must not be 0. All draws share one generator: adding, removing or
    // reordering a draw changes everything generated after it.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(m_random() % n); }
    // The standard fixes the numbers of mt19937_64 but not how this distribution maps them, so
    // another standard library may produce a different document.
    double fraction() { return std::uniform_real_distribution<double>(0, 1)(m_random); }

    // Mixes plain ASCII, two- to four-byte UTF-8 and characters that JSON must escape (quotes,
    // backslash, newline, tab), so reader and writer are measured on more than their simplest
    // path. A count of 0 gives an empty string.
    std::string words(std::size_t count) {
        static const char* vocabulary[] = {
            "the", "agent", "updated", "tests", "for", "parser", "café", "naïve", "Straße", "über",
            "déjà", "vu", "résumé", "日本語", "テスト", "ошибка", "данные", "γράφημα", "✓", "→",
            "😀", "🚀", "worktree", "branch", "commit", "metric", "goal", "\"quoted\"", "path/to/file.ts",
            "line\nbreak", "tab\there", "C:\\temp", "∑", "µs", "€",
        };
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                text.push_back(' ');
            text += vocabulary[pick(std::size(vocabulary))];
        }
        return text;
    }

    std::string id(const char* prefix, std::size_t n) {
        char text[64];
        // The multiplication spreads neighbouring numbers apart: n = 0 gives 00000000 and n = 1
        // gives 9e3779b1. Four more hex digits are drawn at random, so the same n yields different
        // ids on different calls.
        std::snprintf(text, sizeof text, "%s_%08zx%04zx", prefix, n * 2654435761u % 0xFFFFFFFF, pick(0xFFFF));
        return text;
    }

    JSON jobResult(std::size_t n) {
        static const char* statuses[] = {"succeeded", "failed", "escalated", "refused"};
        static const char* kinds[] = {"reading", "editing", "running", "searching", "calling", "planning", "reporting"};
        JSON::Array steps;
        // The count, 3 to 12, is drawn once in the loop's initializer; in the condition it would
        // be drawn again on every turn. Times rise strictly, because the random part is at most
        // 998 ms and steps are 1000 ms apart.
        for (std::size_t i = 0, count = 3 + pick(10); i < count; ++i)
            steps.push_back(JSON::object({{"kind", kinds[pick(std::size(kinds))]},
                                          {"target", "src/" + words(1) + "/" + std::to_string(pick(500)) + ".ts"},
                                          {"at", 1772366400000.0 + static_cast<double>(i * 1000 + pick(999))}}));
        JSON::Array escalations;
        // Zero, one or two, so some jobs carry an empty array.
        for (std::size_t i = 0, count = pick(3); i < count; ++i)
            escalations.push_back(JSON::object({
                {"verdict", words(6)},
                {"whatWasDone", words(20)},
                {"question", words(12) + "?"},
                {"options", JSON::array({"Approve", "Reject", words(3)})},
                {"ifNoAnswer", words(8)},
                {"urgent", pick(2) == 0},
                {"toolCall", JSON::object({{"connectionId", id("conn", n + i)},
                                           {"tool", "create_issue"},
                                           {"arguments", JSON::object({{"title", words(5)}, {"labels", JSON::array({"bug", "p1"})}, {"count", static_cast<double>(pick(100))}})},
                                           {"argumentsHash", id("h", i) + id("x", n)}})},
            }));
        return JSON::object({
            {"jobId", id("job", n)},
            {"status", statuses[pick(std::size(statuses))]},
            {"startedAt", "2026-03-01T10:00:00.000Z"},
            {"finishedAt", "2026-03-01T10:14:31.250Z"},
            {"summary", words(40 + pick(60))},
            {"guardRefusals", static_cast<double>(pick(4))},
            {"exitCode", static_cast<double>(pick(3))},
            {"costUsd", fraction() * 3},
            {"durationSeconds", 30 + fraction() * 1800},
            {"usage", JSON::object({{"inputTokens", static_cast<double>(pick(2000000))},
                                    {"outputTokens", static_cast<double>(pick(100000))},
                                    {"cacheRatio", fraction()}})},
            {"steps", JSON(std::move(steps))},
            {"escalations", JSON(std::move(escalations))},
            {"worktree", JSON::object({{"commits", static_cast<double>(pick(6))}, {"dirty", pick(2) == 0}, {"kept", false}, {"branchKept", true}})},
        });
    }

    // Recursion ends at depth 0, where every property is a plain typed one. Called with 2, it
    // nests objects at most two levels below the root, and about one property in three becomes an
    // object while depth remains.
    JSON schema(int depth) {
        static const char* types[] = {"string", "number", "integer", "boolean"};
        JSON::Object properties;
        for (std::size_t i = 0, count = 1 + pick(5); i < count; ++i) {
            // The index keeps names distinct when the same word is drawn twice; emplace would
            // otherwise drop the second property.
            std::string name = words(1) + std::to_string(i);
            if (depth > 0 && pick(3) == 0)
                properties.emplace(name, schema(depth - 1));
            else
                properties.emplace(name, JSON::object({{"type", types[pick(std::size(types))]}, {"description", words(6)}}));
        }
        return JSON::object({{"type", "object"}, {"properties", JSON(std::move(properties))}, {"required", JSON::array({"a", "b"})}, {"additionalProperties", false}});
    }

    JSON toolListing(std::size_t n) {
        JSON::Array tools;
        for (std::size_t i = 0, count = 2 + pick(6); i < count; ++i)
            tools.push_back(JSON::object({{"name", "tool_" + std::to_string(n) + "_" + std::to_string(i)},
                                          {"description", words(15 + pick(30))},
                                          {"group", pick(2) ? "read_only" : "write"},
                                          {"inputSchema", schema(2)},
                                          {"annotations", JSON::object({{"readOnlyHint", pick(2) == 0}, {"title", words(3)}})}}));
        return JSON::object({{"connectionId", id("conn", n)}, {"kind", "mcp"}, {"tools", JSON(std::move(tools))}});
    }

    std::mt19937_64 m_random{20260301};
};

const JSON& document() {
    // Built on the first call and then shared by every benchmark, so it must stay unchanged.
    static const JSON value = DocumentMaker().make(1 << 20);
    return value;
}

const std::string& documentText() {
    static const std::string text = tessaront::encodeJSON(document());
    return text;
}

void parseJSON(benchmark::State& state) {
    // Fetched before the loop, so that building and encoding the document can never fall into the
    // timed part. The other benchmarks on this text do the same.
    const auto& text = documentText();
    for (auto _ : state) {
        // The qualification is needed: inside this namespace the plain name parseJSON means the
        // benchmark itself.
        auto value = tessaront::parseJSON(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseJSON)->Unit(benchmark::kMillisecond);

// simdjson's own work inside parseJSON, with one parser kept across runs as parseJSON keeps one
// per thread for texts up to a few MiB: what is left of our time is building the runner's values.
// use takes each run's root.
template <class Use>
void eachSimdjsonParse(benchmark::State& state, const std::string& text, Use use) {
    // Owns the memory that each root points into. The next parse overwrites it, so use must be
    // done with a root before it returns.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // The text needs no padding of its own, since this overload copies it into a padded buffer
        // when necessary.
        if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) {
            // Marking the run as failed does not leave the function, hence the return, which also
            // skips the throughput figure.
            state.SkipWithError("simdjson refused the document");
            return;
        }
        use(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void simdjsonParse(benchmark::State& state, const std::string& text) {
    eachSimdjsonParse(state, text, [](simdjson::dom::element root) { benchmark::DoNotOptimize(root); });
}

void simdjsonDOMParse(benchmark::State& state) {
    simdjsonParse(state, documentText());
}
BENCHMARK(simdjsonDOMParse)->Unit(benchmark::kMillisecond);

// A reference, not the runner's reader: the least a tree copied out of simdjson's document can
// cost. Nodes of 16 bytes, members of 32, keys sorted, every string copied, all of it in one
// arena per document that is dropped as a whole. No value with the runner's JSON interface
// (std::string strings, a std::vector array, copies independent of their document) can be built
// for less; it tells how near simdjson any node layout could bring parseJSON.
class ArenaTree {
public:
    explicit ArenaTree(simdjson::dom::element root) { place(root, m_root); }

private:
    struct Member;
    struct Node {
        std::uint8_t kind = 0;
        // Bytes for a string, without the closing zero; the number of entries for an array or
        // object.
        std::uint32_t size = 0;
        union {
            double number;
            bool boolean;
            const char* text;
            Node* elements;
            Member* members;
        };
    };
    struct Member {
        const char* key;
        std::size_t keySize;
        Node value;
    };

    void* take(std::size_t bytes) {
        // Rounds up to a multiple of 8, so that whatever is placed next is aligned for pointers
        // and doubles: 13 bytes take 16, and 16 stay 16.
        bytes = (bytes + 7) & ~std::size_t{7};
        // Before the first block both pointers are null and the room is 0, so any non-empty
        // request opens one. An empty request may get a null pointer back, which is harmless
        // because its size of 0 means it is not read.
        if (static_cast<std::size_t>(m_end - m_at) < bytes) {
            // A request larger than the planned block gets a block of exactly its own size. What
            // was left in the previous block stays unused.
            std::size_t size = std::max(m_nextBlock, bytes);
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_at = m_blocks.back().get();
            m_end = m_at + size;
            // Blocks grow from 64 KiB by doubling to a ceiling of 4 MiB, so small documents stay
            // small and large ones need few allocations.
            m_nextBlock = std::min<std::size_t>(m_nextBlock * 2, std::size_t{4} << 20);
        }
        void* at = m_at;
        m_at += bytes;
        return at;
    }
    const char* copy(std::string_view text) {
        // The extra byte holds the closing zero. The length is kept by the caller as well, since
        // JSON strings may contain zero bytes themselves.
        auto* to = static_cast<char*>(take(text.size() + 1));
        std::memcpy(to, text.data(), text.size());
        to[text.size()] = 0;
        return to;
    }
    // Fills a node whose storage the caller has already set aside, recursing into children. The
    // unchecked value_unsafe calls are valid because each case has just established the element's
    // type. Recursion depth is bounded by the nesting that simdjson accepts.
    void place(simdjson::dom::element element, Node& node) {
        namespace dom = simdjson::dom;
        switch (element.type()) {
        case dom::element_type::ARRAY: {
            dom::array array = element.get_array().value_unsafe();
            node.kind = 3;
            node.size = static_cast<std::uint32_t>(array.size());
            // The whole run of children is reserved before any of them is placed. Their own
            // strings and arrays then land behind it, and the elements stay contiguous.
            node.elements = static_cast<Node*>(take(node.size * sizeof(Node)));
            std::size_t i = 0;
            for (dom::element child : array)
                place(child, *new (&node.elements[i++]) Node);
            return;
        }
        case dom::element_type::OBJECT: {
            dom::object object = element.get_object().value_unsafe();
            node.kind = 4;
            node.size = static_cast<std::uint32_t>(object.size());
            node.members = static_cast<Member*>(take(node.size * sizeof(Member)));
            std::size_t i = 0;
            for (dom::key_value_pair child : object) {
                // The key is copied out because the parser reuses its memory on the next parse, as
                // noted above for the root.
                Member& member = *new (&node.members[i++]) Member{copy(child.key), child.key.size(), {}};
                place(child.value, member.value);
            }
            // Runs after all members are placed and moves only the 32-byte entries; their keys and
            // children stay where they are. Order is by unsigned bytes, so "Z" comes before "a"
            // and "é" after both. Repeated keys are all kept.
            std::sort(node.members, node.members + node.size, [](const Member& a, const Member& b) {
                return std::string_view(a.key, a.keySize) < std::string_view(b.key, b.keySize);
            });
            return;
        }
        case dom::element_type::STRING: {
            std::string_view text = element.get_string().value_unsafe();
            node.kind = 2;
            node.size = static_cast<std::uint32_t>(text.size());
            node.text = copy(text);
            return;
        }
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE:
            node.kind = 1;
            // Integers become doubles too, so beyond 2^53 they may be rounded: 9007199254740993 is
            // stored as 9007199254740992.
            node.number = element.get_double().value_unsafe();
            return;
        case dom::element_type::BOOL:
            node.boolean = element.get_bool().value_unsafe();
            return;
        case dom::element_type::NULL_VALUE:
            node.kind = 5;
            return;
        }
    }

    // Owns all the nodes and strings. When this vector grows only the owning pointers move, not
    // the blocks, so addresses already handed out remain valid.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_at = nullptr;
    char* m_end = nullptr;
    std::size_t m_nextBlock = std::size_t{64} << 10;
    Node m_root;
};

void arenaTree(benchmark::State& state, const std::string& text) {
    eachSimdjsonParse(state, text, [](simdjson::dom::element root) {
        // Built and dropped inside the timed loop, so the figure covers parsing, copying and
        // freeing the blocks.
        ArenaTree tree(root);
        benchmark::DoNotOptimize(tree);
    });
}

void arenaTreeReference(benchmark::State& state) {
    arenaTree(state, documentText());
}
BENCHMARK(arenaTreeReference)->Unit(benchmark::kMillisecond);

void parseText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto value = tessaront::parseJSON(text);
        // Checked here, unlike in the benchmarks on the generated document, because this text
        // comes from a file the user names.
        if (!value) {
            state.SkipWithError("parseJSON refused the text");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The text to the value to the canonical text, as a body read, changed and sent on.
void roundTrip(benchmark::State& state) {
    const auto& text = documentText();
    for (auto _ : state) {
        // Dereferenced without a check because the text was written by encodeJSON. The parsed
        // value is a temporary that lives until the encoding is finished.
        auto back = tessaront::encodeJSON(*tessaront::parseJSON(text));
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(roundTrip)->Unit(benchmark::kMillisecond);

// One line of an agent's event stream: the small texts the runner reads most often, where the
// parser kept per thread saves setting one up for each line.
void parseJSONEventLine(benchmark::State& state) {
    // Adjacent raw strings join with nothing between them, so this is one line of JSON without a
    // newline.
    const std::string line =
        R"({"type":"assistant","message":{"id":"msg_01","type":"message","role":"assistant","content":[)"
        R"({"type":"tool_use","id":"toolu_01","name":"Bash","input":{"command":"git status --short",)"
        R"("description":"Show the changed files"}}],"usage":{"input_tokens":1520,"output_tokens":48}},)"
        R"("session_id":"5b1c7c4e-0000-4000-8000-000000000001"})";
    for (auto _ : state) {
        auto value = tessaront::parseJSON(line);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(parseJSONEventLine);

void measureEncode(benchmark::State& state, const tessaront::JSON& value) {
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = tessaront::encodeJSON(value);
        // Throughput is counted in bytes written. Every run encodes the same value, so the last
        // size stands for all of them.
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void encodeJSON(benchmark::State& state) {
    measureEncode(state, document());
}
BENCHMARK(encodeJSON)->Unit(benchmark::kMillisecond);

// The same document as it comes out of the parser, laid out in memory in reading order.
void encodeParsedJSON(benchmark::State& state) {
    // Parsed once, before the timed loop; the temporary stays alive until measureEncode returns.
    measureEncode(state, *tessaront::parseJSON(documentText()));
}
BENCHMARK(encodeParsedJSON)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) {
    constexpr const char* writeFlag = "--write-document=";
    constexpr const char* textFlag = "--text=";
    // Static, so the captureless lambdas below can use it, and still alive when the benchmarks
    // run, long after this loop has registered them.
    static std::string fileText;
    // Counts the arguments left for the benchmark library, starting with the program name. With
    // "json_bench --text=a.json --benchmark_filter=x" the filter moves to argv[1] and kept ends at
    // 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], writeFlag, std::strlen(writeFlag)) == 0) {
            std::ofstream file(argv[i] + std::strlen(writeFlag), std::ios::binary);
            file << documentText();
            // A path that cannot be opened leaves the stream failed, which gives exit code 1.
            // Either way no benchmark runs.
            return file ? 0 : 1;
        }
        if (std::strncmp(argv[i], textFlag, std::strlen(textFlag)) == 0) {
            std::ifstream file(argv[i] + std::strlen(textFlag), std::ios::binary);
            fileText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            // An absent file and an empty one both end here, before anything is registered for
            // them.
            if (fileText.empty()) {
                std::fprintf(stderr, "json_bench: %s could not be read\n", argv[i] + std::strlen(textFlag));
                return 1;
            }
            benchmark::RegisterBenchmark("parseJSONText", [](benchmark::State& state) { parseText(state, fileText); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("simdjsonDOMParseText", [](benchmark::State& state) { simdjsonParse(state, fileText); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("arenaTreeReferenceText", [](benchmark::State& state) { arenaTree(state, fileText); })
                ->Unit(benchmark::kMillisecond);
            continue;
        }
        // Never overwrites an argument still to be read, since kept is at most i.
        argv[kept++] = argv[i];
    }
    // The library must see only the flags left over; it would report --text as unrecognized and
    // the program would stop.
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Besides reporting the size, this builds the shared document and its text before the first
    // benchmark starts.
    std::fprintf(stderr, "document: %zu bytes of canonical text\n", documentText().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
