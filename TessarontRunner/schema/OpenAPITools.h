// OpenAPITools: one tool per operation of an OpenAPI 3 document, named, described and given an
// input schema the same way on every run, so that discovery and the tool guard agree on them.
#pragma once

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/json/JSON.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront::OpenAPITools {

// The methods looked for under each path, in this order.
inline constexpr std::string_view methods[] = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

// The tools of document, in path order (the keys of pathOrder that the document has, then the
// others sorted by UTF-16 code units) and method order within a path. Throws SchemaError when the
// document has no "openapi" string or its version is not 3.x (without quoting the version);
// every other irregular piece is skipped. A stop ends a long build between paths with
// SchemaError "Reading the tools was stopped.".
std::vector<ToolDescriptor> openAPITools(const JSON& document, const std::optional<std::vector<std::string>>& pathOrder,
                                         std::stop_token stop = {});

// What tools and calls take from a REST schema's text.
struct OpenAPIReading {
    std::vector<ToolDescriptor> tools;
    // The document's "servers" member as it stands; null when it has none.
    JSON servers;
};

// The tools of a schema text, equal to openAPITools of readSchemaDocument's value and path order,
// and its servers. A JSON text is read through the reader's read-only view, and only what tools
// take (names, descriptions, parameters, request body schemas) and the servers become JSON values,
// never the document's components, responses or webhooks. A text with room for the reader's
// padding (reserveJSONPadding) is read without a copy. Throws as readSchemaDocument and
// openAPITools do.
OpenAPIReading readOpenAPI(const std::string& text, std::stop_token stop = {});

// The base name of one operation: its operationId when that is a string with more than white
// space, else method, "_" and the path with "{x}" written "by_x"; runs of other characters than
// ASCII letters, digits, "_" and "-" become "_", runs of "_" one "_", one leading and one
// trailing "_" go; empty gives the method; cut to 128 UTF-16 code units.
std::string openAPIToolName(std::string_view method, std::string_view path, const JSON* operationId);

// {"type":"object","properties":…,"required":[…]} from the path item's and the operation's
// parameters (each with its "x-in") and the operation's application/json request body as "body".
JSON openAPIInputSchema(const JSON::Array& pathParameters, const JSON& operation);

}
