// Fuzzes the event-stream parser. Property: the events do not depend on how the stream is cut
// into chunks as it arrives.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/mcp/HTTPConnection.h"

#include <utility>

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view stream = fuzz::inputText(data, size);
    std::vector<std::string> whole = parseSSE(stream);

    SSEParser parser;
    std::vector<std::string> chunked;
    fuzz::Chunks chunks(stream);
    while (auto chunk = chunks.next())
        for (auto& event : parser.feed(*chunk))
            chunked.push_back(std::move(event));
    for (auto& event : parser.finish())
        chunked.push_back(std::move(event));
    fuzz::require(chunked == whole, "the events of a stream fed in chunks are those of the whole stream");

    // Each event's data is read as a message, as the connection does.
    for (const auto& event : whole)
        (void)parseJSON(event);
    return 0;
}
