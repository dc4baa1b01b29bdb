// GraphQL root fields from an introspection answer, and the tools built from them.
#include "TessarontRunner/connectors/GraphQLTools.h"

#include "TessarontRunner/connectors/SDLParser.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/text/TextUnits.h"

#include <algorithm>
#include <utility>

namespace tessaront::GraphQLTools {

// Turns the query and mutation root fields of a GraphQL schema into tool descriptors. There are
// two ways in, the JSON answer to this introspection query and SDL text; both end in RootFields,
// which rootFieldTools makes into one list. Types travel as a TypeRef, a name with its wrappers
// held outermost first, and are written back as GraphQL text for descriptions and argument
// schemas. A schema that cannot be read ends in a SchemaError, never in a shorter list of tools.
const std::string_view introspectionQuery = R"(
    query IntrospectionQuery {
      __schema {
        queryType {
          name
          kind
        }
        mutationType {
          name
          kind
        }
        subscriptionType {
          name
          kind
        }
        types {
          ...FullType
        }
        directives {
          name
          description
          locations
          args {
            ...InputValue
          }
        }
      }
    }

    fragment FullType on __Type {
      kind
      name
      description
      fields(includeDeprecated: true) {
        name
        description
        args {
          ...InputValue
        }
        type {
          ...TypeRef
        }
        isDeprecated
        deprecationReason
      }
      inputFields {
        ...InputValue
      }
      interfaces {
        ...TypeRef
      }
      enumValues(includeDeprecated: true) {
        name
        description
        isDeprecated
        deprecationReason
      }
      possibleTypes {
        ...TypeRef
      }
    }

    fragment InputValue on __InputValue {
      name
      description
      type {
        ...TypeRef
      }
      defaultValue
    }

    fragment TypeRef on __Type {
      kind
      name
      ofType {
        name
        kind
        ofType {
          name
          kind
          ofType {
            name
            kind
            ofType {
              name
              kind
              ofType {
                name
                kind
                ofType {
                  name
                  kind
                  ofType {
                    name
                    kind
                    ofType {
                      name
                      kind
                      ofType {
                        name
                        kind
                      }
                    }
                  }
                }
              }
            }
          }
        }
      }
    })";

TypeRef TypeRef::named(std::string name)
{
    return TypeRef{std::move(name), {}};
}

// The new wrapper goes to the front because wrappers run from the outermost inwards. Wrapping T by
// nonNull, list and nonNull again gives nonNull, list, nonNull, the type "[T!]!".
TypeRef TypeRef::list(TypeRef element)
{
    element.wrappers.insert(element.wrappers.begin(), Wrapper::list);
    return element;
}

TypeRef TypeRef::nonNull(TypeRef wrapped)
{
    wrapped.wrappers.insert(wrapped.wrappers.begin(), Wrapper::nonNull);
    return wrapped;
}

// For nonNull, list, nonNull around T the first loop writes "[", then comes the name, and the
// reverse loop adds "!", "]" and "!", which gives "[T!]!".
std::string typeRefText(const TypeRef& type)
{
    // Every list opens before the name; the closings and the "!" follow it, innermost first.
    std::string text;
    text.reserve(type.name.size() + type.wrappers.size());
    for (auto wrapper : type.wrappers)
        if (wrapper == TypeRef::Wrapper::list)
            text += '[';
    text += type.name;
    for (auto wrapper = type.wrappers.rbegin(); wrapper != type.wrappers.rend(); ++wrapper)
        text += *wrapper == TypeRef::Wrapper::list ? ']' : '!';
    return text;
}

namespace {

// Being noreturn, it lets callers use a pointer or optional right after the check that calls it.
[[noreturn]] void notASchema()
{
    throw SchemaError("The introspection result is not a valid GraphQL schema.");
}

// Gives null both for a missing member and for one that is not a string, so callers need a single
// test.
const std::string* stringMember(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member ? member->stringValue() : nullptr;
}

std::optional<std::string> descriptionOf(const JSON& value)
{
    if (const std::string* text = stringMember(value, "description"))
        return *text;
    return std::nullopt;
}

// Walks the ofType chain without recursion; none when any link is unreadable.
std::optional<TypeRef> readTypeRef(const JSON* value)
{
    TypeRef type;
    // The chain runs from the outermost wrapper inwards, so appending gives the same order that
    // TypeRef::list and TypeRef::nonNull build by inserting at the front.
    for (;;) {
        if (!value || !value->objectValue())
            return std::nullopt;
        const std::string* kind = stringMember(*value, "kind");
        if (!kind)
            return std::nullopt;
        if (*kind == "NON_NULL")
            type.wrappers.push_back(TypeRef::Wrapper::nonNull);
        else if (*kind == "LIST")
            type.wrappers.push_back(TypeRef::Wrapper::list);
        else {
            // Any kind other than NON_NULL and LIST counts as the named type and ends the chain,
            // whatever its ofType holds.
            const std::string* name = stringMember(*value, "name");
            if (!name)
                return std::nullopt;
            type.name = *name;
            return type;
        }
        // A wrapper without an ofType makes value null here, and the next round gives none. The
        // query asks for a fixed depth of ofType, so a type wrapped deeper than that ends this way
        // too.
        value = value->find("ofType");
    }
}

// A root that is absent, null or nameless means the schema has no such operation and gives an
// empty list. Once a root is named, its type must be in types with a readable fields array, or the
// whole schema is refused.
std::vector<Field> rootFields(const JSON& schema, const JSON::Array& types, std::string_view rootKey)
{
    const JSON* root = schema.find(rootKey);
    const std::string* rootName = root && root->objectValue() ? stringMember(*root, "name") : nullptr;
    if (!rootName)
        return {};
    // The root entry is used only for its name; the fields stand in the entry of types that bears
    // the same name.
    auto found = std::find_if(types.begin(), types.end(), [&](const JSON& type) {
        const std::string* name = type.objectValue() ? stringMember(type, "name") : nullptr;
        return name && *name == *rootName;
    });
    if (found == types.end())
        notASchema();
    const JSON* entries = found->find("fields");
    if (!entries || !entries->arrayValue())
        notASchema();

    std::vector<Field> fields;
    fields.reserve(entries->arrayValue()->size());
    for (const JSON& entry : *entries->arrayValue()) {
        const std::string* name = entry.objectValue() ? stringMember(entry, "name") : nullptr;
        auto type = name ? readTypeRef(entry.find("type")) : std::nullopt;
        // One unreadable field or argument refuses the whole schema instead of being left out.
        if (!type)
            notASchema();
        Field field{*name, descriptionOf(entry), std::move(*type), {}};
        // Arguments that are missing or not an array count as none, unlike a missing fields array.
        const JSON* arguments = entry.find("args");
        if (arguments && arguments->arrayValue()) {
            field.arguments.reserve(arguments->arrayValue()->size());
            for (const JSON& argument : *arguments->arrayValue()) {
                const std::string* argumentName = argument.objectValue() ? stringMember(argument, "name") : nullptr;
                auto argumentType = argumentName ? readTypeRef(argument.find("type")) : std::nullopt;
                if (!argumentType)
                    notASchema();
                field.arguments.push_back({*argumentName, descriptionOf(argument), std::move(*argumentType)});
            }
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

}

RootFields toolsFromIntrospection(const JSON& answer)
{
    // Takes the full response with its "data" member as well as a bare object that holds
    // "__schema" directly.
    const JSON* data = answer.find("data");
    const JSON& body = data ? *data : answer;
    const JSON* schema = body.find("__schema");
    if (!schema || !schema->objectValue())
        throw SchemaError("The answer is not a GraphQL introspection result.");
    const JSON* types = schema->find("types");
    if (!types || !types->arrayValue())
        notASchema();
    // Subscriptions are asked for by the query but not read here, so they give no tools.
    return {rootFields(*schema, *types->arrayValue(), "queryType"),
            rootFields(*schema, *types->arrayValue(), "mutationType")};
}

// The root word before the name keeps a query and a mutation with the same field name apart:
// "user" becomes "query_user" or "mutation_user". A query field of type User! gets a description
// starting "query user: User!", followed by the schema's own text after a blank line when there is
// one.
std::vector<ToolDescriptor> graphQLFieldTools(const std::vector<Field>& fields, std::string_view rootWord,
                                              ReadOnlyHint readOnly)
{
    std::vector<ToolDescriptor> tools;
    tools.reserve(fields.size());
    for (const Field& field : fields) {
        std::string name;
        name.reserve(rootWord.size() + 1 + field.name.size());
        name.append(rootWord).append("_").append(field.name);

        std::string description;
        description.append(rootWord).append(" ").append(field.name).append(": ").append(typeRefText(field.type));
        if (field.description && !field.description->empty())
            description.append("\n\n").append(*field.description);

        JSON::Object properties;
        JSON::Array required;
        for (const Argument& argument : field.arguments) {
            std::string text = typeRefText(argument.type);
            // The outermost wrapper is written last, so the final character tells whether the
            // argument itself is non-null: "[ID!]!" is required, "[ID!]" is not. This must come
            // before text is moved into the property.
            if (text.ends_with('!'))
                required.emplace_back(argument.name);
            JSON::Object property;
            property.insert_or_assign("x-graphql-type", std::move(text));
            if (argument.description && !argument.description->empty())
                property.insert_or_assign("description", *argument.description);
            properties.insert_or_assign(argument.name, JSON(std::move(property)));
        }
        JSON::Object schema;
        schema.insert_or_assign("type", "object");
        schema.insert_or_assign("properties", JSON(std::move(properties)));
        schema.insert_or_assign("required", JSON(std::move(required)));

        // Only the tool name is cut, to 128 units as TextUnits counts them; the description still
        // begins with the full field name.
        tools.push_back({TextUnits::length(name) > 128 ? TextUnits::prefix(name, 128) : std::move(name),
                         std::move(description), JSON(std::move(schema)),
                         JSON::object({{"readOnlyHint", readOnly == ReadOnlyHint::yes}})});
    }
    return tools;
}

// Queries come first and are marked read-only, mutations follow and are not. The hint rests on the
// root alone, not on anything a field says about itself.
std::vector<ToolDescriptor> rootFieldTools(const RootFields& fields)
{
    auto tools = graphQLFieldTools(fields.query, "query", ReadOnlyHint::yes);
    auto mutations = graphQLFieldTools(fields.mutation, "mutation", ReadOnlyHint::no);
    tools.insert(tools.end(), std::make_move_iterator(mutations.begin()), std::make_move_iterator(mutations.end()));
    return tools;
}

std::vector<ToolDescriptor> toolsFromIntrospectionAnswer(const JSON& answer)
{
    return rootFieldTools(toolsFromIntrospection(answer));
}

// Only the parser's SyntaxError is replaced; any other exception from parseSDL passes through
// unchanged. The tools are built after the try block, outside that translation.
std::vector<ToolDescriptor> toolsFromSDL(std::string_view text)
{
    RootFields fields;
    try {
        fields = parseSDL(text);
    } catch (const SDLParser::SyntaxError&) {
        // Where the text went wrong helps a developer, not the user: the user sees one sentence.
        throw SchemaError("The file is not a valid GraphQL schema (SDL).");
    }
    return rootFieldTools(fields);
}

}
