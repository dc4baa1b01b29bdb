// GraphQLTools: the tools of a GraphQL connection, one per root field (query fields read-only,
// mutation fields write), read from an introspection answer or from a schema file in the schema
// language. Both roads end in the same field records and the same builder, so one schema gives
// the same tools whichever way it was read.
#pragma once

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/json/JSON.h"
#include "foundation/json/JSONReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront::GraphQLTools {

// A type reference: a named type inside any number of list and non-null wrappers. Held flat
// (the wrappers outermost first), so copying, comparing and writing it never recurses however
// deep the nesting.
struct TypeRef {
    enum class Wrapper : std::uint8_t { list, nonNull };

    // The named type at the centre.
    std::string name;
    // The wrappers around it, the outermost first.
    std::vector<Wrapper> wrappers;

    static TypeRef named(std::string name);
    // [element]
    static TypeRef list(TypeRef element);
    // wrapped!
    static TypeRef nonNull(TypeRef wrapped);

    friend bool operator==(const TypeRef&, const TypeRef&) = default;
};

// The type as GraphQL writes it: [User!]! for a non-null list of non-null User.
std::string typeRefText(const TypeRef& type);

struct Argument {
    std::string name;
    std::optional<std::string> description;
    TypeRef type;

    friend bool operator==(const Argument&, const Argument&) = default;
};

struct Field {
    std::string name;
    std::optional<std::string> description;
    TypeRef type;
    // In schema order.
    std::vector<Argument> arguments;

    friend bool operator==(const Field&, const Field&) = default;
};

// The fields of the query root and of the mutation root; a root the schema lacks has none.
struct RootFields {
    std::vector<Field> query;
    std::vector<Field> mutation;

    friend bool operator==(const RootFields&, const RootFields&) = default;
};

// Whether the tools built from a list of fields only read.
enum class ReadOnlyHint : bool { no = false, yes = true };

// The query text that discovery sends to a GraphQL endpoint: the schema's roots, every type with
// its fields (deprecated ones included) and arguments, type references nine levels deep.
extern const std::string_view introspectionQuery;

// The root fields of an introspection answer: {"data": {"__schema": …}} or a bare {"__schema": …}.
// Throws SchemaError "The answer is not a GraphQL introspection result." or "The introspection
// result is not a valid GraphQL schema.".
RootFields toolsFromIntrospection(const JSON& answer);
// The same from the reader's view of an answer's text: only the root types' fields are read, the
// rest of the schema is never turned into JSON values.
RootFields toolsFromIntrospection(const JSONNode& answer);

// One tool per field, in field order: named rootWord_field (at most 128 UTF-16 units), described
// by "rootWord field: Type" and the field's description, arguments as properties carrying their
// GraphQL type in "x-graphql-type", annotations {"readOnlyHint": readOnly}. Never throws.
std::vector<ToolDescriptor> graphQLFieldTools(const std::vector<Field>& fields, std::string_view rootWord,
                                              ReadOnlyHint readOnly);

// The tools of root fields: the query tools (read-only), then the mutation tools (write).
std::vector<ToolDescriptor> rootFieldTools(const RootFields& fields);

// Entry point for an introspection answer (a parsed JSON value): the tools of its root fields.
// Throws SchemaError as toolsFromIntrospection does.
std::vector<ToolDescriptor> toolsFromIntrospectionAnswer(const JSON& answer);
std::vector<ToolDescriptor> toolsFromIntrospectionAnswer(const JSONNode& answer);

// Entry point for a schema file's text in the schema language: the tools of its root fields, as
// for an introspection answer. Any fault in the text throws SchemaError "The file is not a valid
// GraphQL schema (SDL).".
std::vector<ToolDescriptor> toolsFromSDL(std::string_view text);

}
