// GraphQL tools from an introspection answer's text: GitHub's schema.json (5.8 MB) read through the
// reader's view as discovery reads it now, and through the whole answer's JSON value as it read
// it before.
//   introspection_bench <schema.json> [benchmark flags]
//   introspection_bench <schema.json> --peak-memory [--through-the-value]
//       builds the tools once and prints, as JSON, the tool count and the peak resident memory
#include "TessarontRunner/schema/GraphQLTools.h"
#include "foundation/json/JSON.h"
#include "foundation/json/JSONReader.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace tessaront;

// Filled once in main before anything is measured and only read afterwards, so every route works
// on the same text.
std::string g_text;

std::vector<ToolDescriptor> throughTheView(const std::string& text)
{
    // Required by read, but its details are dropped: a refusal is reported only as the exception
    // below.
    JSONReadFailure failure;
    auto document = JSONDocument::read(text, failure);
    if (!document)
        throw std::runtime_error("not JSON");
    // The root belongs to document, which stays in scope until the tools have been built.
    return GraphQLTools::toolsFromIntrospectionAnswer(document->root());
}

std::vector<ToolDescriptor> throughTheValue(const std::string& text)
{
    auto value = parseJSON(text);
    if (!value)
        throw std::runtime_error("not JSON");
    // By now the whole answer exists as a JSON tree; that tree is the extra cost compared with
    // throughTheView.
    return GraphQLTools::toolsFromIntrospectionAnswer(*value);
}

void viewBench(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(throughTheView(g_text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_text.size()));
}

void valueBench(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(throughTheValue(g_text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_text.size()));
}

// Stops after reading, so viewBench's time minus this one is roughly the cost of building the
// tools.
void readerBench(benchmark::State& state)
{
    for (auto _ : state) {
        JSONReadFailure failure;
        benchmark::DoNotOptimize(JSONDocument::read(g_text, failure));
    }
}

long peakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux this is in KiB and is the highest value since the process started. It never falls,
    // so each route needs a process of its own to be compared.
    return usage.ru_maxrss;
}

}

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: introspection_bench <schema.json> [--peak-memory [--through-the-value] | benchmark flags]\n");
        return 2;
    }
    {
        std::ifstream in(argv[1], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        g_text = text.str();
    }
    // A missing file and an empty one look the same here: both leave no text.
    if (g_text.empty()) {
        std::fprintf(stderr, "introspection_bench: %s could not be read\n", argv[1]);
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[2], "--peak-memory") == 0) {
        bool value = argc > 3 && std::strcmp(argv[3], "--through-the-value") == 0;
        // Loading the file has already raised this mark, with the stream's copy and g_text alive
        // together, so the later figure shows only growth beyond that.
        long before = peakKiB();
        auto tools = value ? throughTheValue(g_text) : throughTheView(g_text);
        long after = peakKiB();
        std::cout << "{\"documentBytes\":" << g_text.size() << ",\"tools\":" << tools.size()
                  << ",\"peakKiBBefore\":" << before << ",\"peakKiB\":" << after << "}\n";
        return 0;
    }
    benchmark::RegisterBenchmark("introspectionToTools", viewBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("introspectionToToolsThroughTheValue", valueBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readerAlone", readerBench)->Unit(benchmark::kMillisecond);
    // Drops the schema path from what the library sees. With "introspection_bench s.json
    // --benchmark_filter=x", argc is 3, rest becomes 2, and argv + 1 holds the program name and
    // the filter.
    int rest = argc - 1;
    argv[1] = argv[0];
    benchmark::Initialize(&rest, argv + 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
