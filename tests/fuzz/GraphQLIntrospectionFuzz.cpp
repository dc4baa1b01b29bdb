// Fuzzes reading an introspection answer into tools. Properties: a JSON answer either gives tools
// or one of the two introspection messages, never another failure; query tools come first.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/schema/GraphQLTools.h"
#include "TessarontRunner/connectors/SchemaError.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto answer = parseJSON(fuzz::inputText(data, size));
    if (!answer)
        return 0;
    try {
        auto fields = GraphQLTools::toolsFromIntrospection(*answer);
        auto tools = GraphQLTools::toolsFromIntrospectionAnswer(*answer);
        fuzz::require(tools.size() == fields.query.size() + fields.mutation.size(), "one tool per root field");
        for (std::size_t i = 0; i < tools.size(); ++i)
            fuzz::require(tools[i].name.starts_with(i < fields.query.size() ? "query_" : "mutation_"), "query tools first");
    } catch (const SchemaError& error) {
        fuzz::require(error.message() == "The answer is not a GraphQL introspection result." ||
                          error.message() == "The introspection result is not a valid GraphQL schema.",
                      "one of the two introspection messages");
    }
    return 0;
}
