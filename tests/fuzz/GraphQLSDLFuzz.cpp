// Fuzzes the SDL tokeniser and parser into tools. Properties: a text either gives tools or the
// one schema message, never another failure; the tools are the root fields' tools, query tools
// first, each name within 128 UTF-16 units.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/schema/GraphQLTools.h"
#include "TessarontRunner/schema/SDLParser.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/text/TextUnits.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text = fuzz::inputText(data, size);
    std::optional<GraphQLTools::RootFields> roots;
    try {
        roots = parseSDL(text);
    } catch (const SDLParser::SyntaxError& error) {
        fuzz::require(error.line() >= 1 && error.column() >= 1, "a syntax error has a position");
    }
    std::vector<ToolDescriptor> tools;
    bool refused = false;
    try {
        tools = GraphQLTools::toolsFromSDL(text);
    } catch (const SchemaError& error) {
        fuzz::require(error.message() == "The file is not a valid GraphQL schema (SDL).", "the one SDL message");
        refused = true;
    }
    fuzz::require(refused == !roots.has_value(), "toolsFromSDL refuses exactly what the parser refuses");
    if (!roots)
        return 0;
    fuzz::require(tools == GraphQLTools::rootFieldTools(*roots), "the tools are the root fields' tools");
    fuzz::require(tools.size() == roots->query.size() + roots->mutation.size(), "one tool per root field");
    for (const auto& tool : tools) {
        fuzz::require(TextUnits::length(tool.name) <= 128, "a tool name has at most 128 units");
        fuzz::require(tool.fingerprint().size() == 64, "every tool has a fingerprint");
    }
    return 0;
}
