// REST documents to tools: GitHub's REST OpenAPI document (13 MB) read from its text as discovery
// reads a downloaded document (UTF-8 repair, the reader's view, path order, one tool per
// operation), bypassing the download cap; also through the whole document's JSON value, with
// each of its steps on its own.
//   schema_bench <document> [benchmark flags]   runs the benchmarks
//   schema_bench <document> --peak-memory       builds the tools once and prints, as JSON, the
//                                               tool count and the peak resident memory
//   schema_bench <document> --peak-memory --through-the-value
//                                               the same through the whole document's value
#include "TessarontRunner/schema/OpenAPITools.h"
#include "TessarontRunner/schema/SchemaDocuments.h"
#include "foundation/json/JSONReader.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace tessaront;

std::string g_bytes;

// bytes stands for the download's buffer, which discovery repairs in place.
std::vector<ToolDescriptor> documentToTools(std::string bytes)
{
    repairUTF8(bytes);
    return OpenAPITools::readOpenAPI(bytes).tools;
}

// The same through the whole document's JSON value, as discovery read it before.
std::vector<ToolDescriptor> documentToToolsThroughTheValue(std::string_view bytes)
{
    std::string text = repairedUTF8(bytes);
    auto document = readSchemaDocument(text);
    return OpenAPITools::openAPITools(document.value, document.pathOrder);
}

void documentToToolsBench(benchmark::State& state)
{
    std::size_t tools = 0;
    for (auto _ : state) {
        std::string bytes;
        bytes.reserve(g_bytes.size() + jsonReadPadding);
        bytes.assign(g_bytes);
        auto built = documentToTools(std::move(bytes));
        tools = built.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["tools"] = static_cast<double>(tools);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes.size()));
}

void throughTheValueBench(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(documentToToolsThroughTheValue(g_bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes.size()));
}

void parseBench(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseSchemaDocument(g_bytes));
}

void readBench(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readSchemaDocument(g_bytes));
}

void toolsBench(benchmark::State& state)
{
    auto document = readSchemaDocument(g_bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenAPITools::openAPITools(document.value, document.pathOrder));
}

long peakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: schema_bench <document> [--peak-memory | benchmark flags]\n");
        return 2;
    }
    {
        // Straight into one buffer of the file's size, so the memory before a run holds the
        // document once; with room for the JSON reader's padding, as discovery's file reading
        // and downloads leave it.
        std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
        std::size_t size = in ? static_cast<std::size_t>(in.tellg()) : 0;
        g_bytes.reserve(size + jsonReadPadding);
        g_bytes.resize(size);
        in.seekg(0);
        in.read(g_bytes.data(), static_cast<std::streamsize>(g_bytes.size()));
    }
    if (g_bytes.empty()) {
        std::fprintf(stderr, "schema_bench: %s could not be read\n", argv[1]);
        return 1;
    }
    bool throughTheValue = argc > 3 && std::strcmp(argv[3], "--through-the-value") == 0;
    if (argc > 2 && std::strcmp(argv[2], "--peak-memory") == 0) {
        long before = peakKiB(); // the document's bytes are in memory already
        const std::size_t documentBytes = g_bytes.size();
        // The document's bytes are the download's buffer, handed over as discovery hands it.
        auto tools = throughTheValue ? documentToToolsThroughTheValue(g_bytes) : documentToTools(std::move(g_bytes));
        long after = peakKiB();
        std::cout << "{\"documentBytes\":" << documentBytes << ",\"tools\":" << tools.size()
                  << ",\"peakKiBBefore\":" << before << ",\"peakKiB\":" << after << "}\n";
        return 0;
    }
    benchmark::RegisterBenchmark("documentToTools", documentToToolsBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("documentToToolsThroughTheValue", throughTheValueBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parseSchemaDocument", parseBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readSchemaDocument", readBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("openAPITools", toolsBench)->Unit(benchmark::kMillisecond);
    int rest = argc - 1;
    argv[1] = argv[0];
    benchmark::Initialize(&rest, argv + 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
