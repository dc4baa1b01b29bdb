// GraphQL tools from a schema file: GitHub's published SDL (about 1.5 MB) read into tools, timed,
// and the most heap it takes at once, counted by a replaced global allocator.
//   graphql_bench <schema.graphql> [benchmark flags]
#include "TessarontRunner/schema/GraphQLTools.h"
#include "TessarontRunner/schema/SDLParser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

// Live heap bytes and their high-water mark, as malloc sizes them, counted only while measuring
// so that the timed runs pay nothing for it.
std::atomic<bool> counting{false};
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* allocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (!counting.load(std::memory_order_relaxed))
        return block;
    std::size_t live = liveBytes += malloc_usable_size(block);
    for (std::size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);)
        ;
    return block;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    if (counting.load(std::memory_order_relaxed))
        liveBytes -= malloc_usable_size(block);
    std::free(block);
}

std::string schemaText;

void toolsFromSDL(benchmark::State& state)
{
    std::size_t tools = 0;
    for (auto _ : state) {
        auto result = tessaront::GraphQLTools::toolsFromSDL(schemaText);
        tools = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["tools"] = static_cast<double>(tools);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * schemaText.size()));
}
BENCHMARK(toolsFromSDL)->Unit(benchmark::kMillisecond);

void tokenizeSDL(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaront::tokenizeSDL(schemaText));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * schemaText.size()));
}
BENCHMARK(tokenizeSDL)->Unit(benchmark::kMillisecond);

}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: graphql_bench <schema.graphql> [benchmark flags]\n");
        return 2;
    }
    {
        std::ifstream file(argv[1], std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        schemaText = text.str();
    }
    // One untimed run for the high-water mark of what reading allocates (the text aside).
    counting = true;
    std::size_t tools = tessaront::GraphQLTools::toolsFromSDL(schemaText).size();
    counting = false;
    std::size_t peak = peakBytes;
    std::fprintf(stderr, "schema: %zu bytes, %zu tools; peak heap while reading: %zu bytes (%.2f times the text)\n",
                 schemaText.size(), tools, peak, static_cast<double>(peak) / static_cast<double>(schemaText.size()));
    std::printf("{\"schemaBytes\": %zu, \"tools\": %zu, \"peakBytes\": %zu}\n", schemaText.size(), tools, peak);

    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
