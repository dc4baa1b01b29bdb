// Fuzzes the stdio transport's line framing, with a small cap so that long lines are common.
// Property: however the output is cut into chunks, the lines handed on are the complete lines
// before the first one longer than the cap, and the stream stays readable only if there is none.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/mcp/StdioFraming.h"
#include "foundation/json/JSON.h"

#include <vector>

using namespace tessaront;

namespace {

struct Framed {
    std::vector<std::string> lines;
    bool readable = true;
};

// The framing's rule stated plainly over the whole output.
Framed expected(std::string_view output, std::size_t cap)
{
    Framed framed;
    for (;;) {
        auto end = output.find('\n');
        if (end == std::string_view::npos) {
            framed.readable = output.size() <= cap;
            return framed;
        }
        if (end > cap) {
            framed.readable = false;
            return framed;
        }
        framed.lines.emplace_back(output.substr(0, end));
        output.remove_prefix(end + 1);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view output = fuzz::inputText(data, size);
    // The cap comes from the input's length, so lines on both sides of it are tried.
    const std::size_t cap = 8 + size % 120;

    StdioFraming framing(cap);
    Framed got;
    fuzz::Chunks chunks(output);
    while (auto chunk = chunks.next()) {
        got.readable = framing.feed(*chunk, [&](std::string_view line) {
            got.lines.emplace_back(line);
            // Each line is read as a message, as the connection does.
            (void)parseJSON(line);
        });
        if (!got.readable)
            break;
    }
    Framed want = expected(output, cap);
    fuzz::require(got.lines == want.lines, "the lines handed on are the complete lines up to the first one too long");
    fuzz::require(got.readable == want.readable, "the stream stays readable exactly when no line is too long");
    return 0;
}
