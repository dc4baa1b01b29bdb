// Fuzzes schema documents into OpenAPI tools, as discovery reads a REST connection's document.
// Properties: only SchemaError is thrown; every tool has a name, a description, an input schema
// and annotations; names are unique, and unique within 128 UTF-16 units once reported; a second
// reading gives the same tools; a REST request built for each tool (every argument "x") stays in
// its API or fails with SchemaError, whatever its path template holds.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/schema/OpenAPITools.h"
#include "TessarontRunner/schema/SchemaDocuments.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/RestCalls.h"
#include "foundation/net/URLRules.h"
#include "foundation/text/TextUnits.h"

#include <set>

using namespace tessaront;

namespace {

std::optional<std::vector<ToolDescriptor>> toolsOf(std::string_view text)
{
    try {
        auto document = readSchemaDocument(text);
        return OpenAPITools::openAPITools(document.value, document.pathOrder);
    } catch (const SchemaError&) {
        return std::nullopt;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto text = repairedUTF8(fuzz::inputText(data, size));
    auto tools = toolsOf(text);
    if (!tools)
        return 0;
    std::set<std::string> names;
    for (const auto& tool : *tools) {
        fuzz::require(!tool.name.empty(), "every tool has a name");
        fuzz::require(tool.description && tool.inputSchema && tool.annotations, "every tool has a description, a schema and annotations");
        names.insert(tool.name);
    }
    fuzz::require(names.size() == tools->size(), "tool names are unique");
    auto reported = reportedToolNames(*tools);
    std::set<std::string> unique(reported.begin(), reported.end());
    fuzz::require(unique.size() == reported.size(), "reported names are unique");
    for (const auto& name : reported)
        fuzz::require(TextUnits::length(name) <= ConnectorDiscoverer::maxNameUnits, "reported names fit in 128 units");
    fuzz::require(toolsOf(text) == tools, "a second reading gives the same tools");
    const std::string base = "https://api.example.test/v1";
    for (std::size_t i = 0; i < tools->size() && i < 64; ++i) {
        const auto& tool = (*tools)[i];
        JSON::Object arguments;
        if (const JSON* properties = tool.inputSchema->find("properties"); properties && properties->objectValue())
            for (const auto& [name, property] : *properties->objectValue())
                arguments.insert_or_assign(name, JSON("x"));
        try {
            auto request = RestCalls::buildRestRequest(base, tool, arguments);
            fuzz::require(URLRules::origin(request.url) == URLRules::origin(base), "a request stays in its API");
        } catch (const SchemaError&) {
        }
    }
    return 0;
}
