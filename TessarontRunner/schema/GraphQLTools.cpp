// GraphQL root fields from an introspection answer, and the tools built from them.
#include "TessarontRunner/schema/GraphQLTools.h"

#include "TessarontRunner/schema/SDLParser.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/schema/SchemaTree.h"
#include "foundation/text/TextUnits.h"

#include <algorithm>
#include <utility>

namespace tessaront::GraphQLTools {

// Nine ofType levels under the first link leave room for nine wrappers and the named type. With a
// tenth wrapper the chain would stop before any name, and readTypeRef would give none for it, so
// this depth and that walk belong together.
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

// The new wrapper goes to the front because wrappers run from the outermost inwards:
// list(nonNull(named("User"))) holds {list, nonNull} and is written [User!].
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

std::string typeRefText(const TypeRef& type)
{
    // Every list opens before the name; the closings and the "!" follow it, innermost first.
    std::string text;
    text.reserve(type.name.size() + type.wrappers.size());
    for (auto wrapper : type.wrappers)
        if (wrapper == TypeRef::Wrapper::list)
            text += '[';
    text += type.name;
    // Read backwards, the wrappers come innermost first, the order in which the suffixes stand.
    // For User in {nonNull, list, nonNull} the first loop writes "[", then the name follows, then
    // "!", "]" and "!", giving [User!]!.
    for (auto wrapper = type.wrappers.rbegin(); wrapper != type.wrappers.rend(); ++wrapper)
        text += *wrapper == TypeRef::Wrapper::list ? ']' : '!';
    return text;
}

namespace {

[[noreturn]] void notASchema()
{
    throw SchemaError("The introspection result is not a valid GraphQL schema.");
}

// A string member of an object, copied; none when absent or no string.
template <class Tree>
std::optional<std::string> stringOf(const typename Tree::Object& object, std::string_view key)
{
    auto text = Tree::text(object.find(key));
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Walks the ofType chain without recursion; none when any link is unreadable.
template <class Tree>
std::optional<TypeRef> readTypeRef(typename Tree::Node value)
{
    TypeRef type;
    // Each link is held past the members of the one that named it.
    typename Tree::Held held = Tree::hold(value);
    for (;;) {
        typename Tree::Object link(Tree::node(held));
        if (!link)
            return std::nullopt;
        auto kind = Tree::text(link.find("kind"));
        if (!kind)
            return std::nullopt;
        // The links arrive outermost first, the order TypeRef keeps, so appending is enough:
        // NON_NULL, LIST, OBJECT User becomes {nonNull, list} around User, or [User]!. Any kind
        // other than these two counts as the named centre and ends the walk.
        if (*kind == "NON_NULL") {
            type.wrappers.push_back(TypeRef::Wrapper::nonNull);
        } else if (*kind == "LIST") {
            type.wrappers.push_back(TypeRef::Wrapper::list);
        } else {
            auto name = stringOf<Tree>(link, "name");
            if (!name)
                return std::nullopt;
            type.name = std::move(*name);
            return type;
        }
        // A wrapper that has no readable ofType is caught at the top of the next round, where the
        // link is no object and the result is none.
        held = Tree::hold(link.find("ofType"));
    }
}

// Takes the root's name from the schema's rootKey member, looks that name up among the types and
// reads the fields of the type found. Any malformed field or argument refuses the whole schema
// instead of being left out, so a caller never gets a partial list.
template <class Tree>
std::vector<Field> rootFields(const typename Tree::Object& schema, typename Tree::Node types, std::string_view rootKey)
{
    using Object = typename Tree::Object;
    Object root(schema.find(rootKey));
    auto rootName = root ? Tree::text(root.find("name")) : std::nullopt;
    // A root that is absent or has no name is no fault: a schema without mutations simply gives no
    // mutation fields.
    if (!rootName)
        return {};
    std::optional<Object> found;
    // The callback has no way to end the iteration, so it passes over everything after the first
    // match. If two types share the root's name, the first one counts.
    Tree::forEachElement(types, [&](typename Tree::Node node) {
        if (found)
            return;
        Object type(node);
        auto name = type ? Tree::text(type.find("name")) : std::nullopt;
        if (name && *name == *rootName)
            found = std::move(type);
    });
    // Unlike an absent root, a root that is named but not among the types makes the schema
    // contradict itself, so it is refused.
    if (!found)
        notASchema();
    auto entries = found->find("fields");
    if (!Tree::isArray(entries))
        notASchema();

    std::vector<Field> fields;
    Tree::forEachElement(entries, [&](typename Tree::Node node) {
        Object entry(node);
        // Each step runs only if the one before it succeeded, so an entry that is no object, a
        // missing name and an unreadable type all leave type empty and meet in the one check
        // below. The arguments are read in the same way.
        auto name = entry ? stringOf<Tree>(entry, "name") : std::nullopt;
        auto type = name ? readTypeRef<Tree>(entry.find("type")) : std::nullopt;
        if (!type)
            notASchema();
        Field field{std::move(*name), stringOf<Tree>(entry, "description"), std::move(*type), {}};
        Tree::forEachElement(entry.find("args"), [&](typename Tree::Node argumentNode) {
            Object argument(argumentNode);
            auto argumentName = argument ? stringOf<Tree>(argument, "name") : std::nullopt;
            auto argumentType = argumentName ? readTypeRef<Tree>(argument.find("type")) : std::nullopt;
            if (!argumentType)
                notASchema();
            field.arguments.push_back(
                {std::move(*argumentName), stringOf<Tree>(argument, "description"), std::move(*argumentType)});
        });
        fields.push_back(std::move(field));
    });
    return fields;
}

// Written once for both representations of an answer: Tree supplies the node, object and text
// access, so the JSON value and the reader's view follow the same rules and throw the same errors.
template <class Tree>
RootFields rootFieldsOf(typename Tree::Node answer)
{
    using Object = typename Tree::Object;
    Object top(answer);
    auto data = top ? top.find("data") : nullptr;
    // Without a "data" member the answer itself serves as the body. An answer that is no object
    // passes through as an empty body and a null schema, so the single check below covers each of
    // these cases.
    Object body(data ? data : answer);
    Object schema(body ? body.find("__schema") : nullptr);
    if (!schema)
        throw SchemaError("The answer is not a GraphQL introspection result.");
    auto types = schema.find("types");
    if (!Tree::isArray(types))
        notASchema();
    // Only two roots are read; the subscription root, though the query asks for it, gives no
    // fields.
    return {rootFields<Tree>(schema, types, "queryType"), rootFields<Tree>(schema, types, "mutationType")};
}

}

RootFields toolsFromIntrospection(const JSON& answer)
{
    return rootFieldsOf<SchemaTree::ValueTree>(&answer);
}

RootFields toolsFromIntrospection(const JSONNode& answer)
{
    return rootFieldsOf<SchemaTree::ViewTree>(&answer);
}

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
        // An empty description is treated like an absent one, so the text never ends in a bare
        // blank line.
        if (field.description && !field.description->empty())
            description.append("\n\n").append(*field.description);

        JSON::Object properties;
        JSON::Array required;
        for (const Argument& argument : field.arguments) {
            std::string text = typeRefText(argument.type);
            // The text ends in "!" exactly when the outermost wrapper is non-null: [ID!]! is
            // required, [ID!] is not. The test has to come before text is moved into the property
            // below.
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
        // The list is written even when it is empty, so every tool's schema has the same three
        // members.
        schema.insert_or_assign("required", JSON(std::move(required)));

        // The length is tested before either branch runs, and name is moved only when it fits. A
        // name of exactly 128 units is kept whole.
        tools.push_back({TextUnits::length(name) > 128 ? TextUnits::prefix(name, 128) : std::move(name),
                         std::move(description), JSON(std::move(schema)),
                         JSON::object({{"readOnlyHint", readOnly == ReadOnlyHint::yes}})});
    }
    return tools;
}

std::vector<ToolDescriptor> rootFieldTools(const RootFields& fields)
{
    auto tools = graphQLFieldTools(fields.query, "query", ReadOnlyHint::yes);
    auto mutations = graphQLFieldTools(fields.mutation, "mutation", ReadOnlyHint::no);
    // The root word keeps equal field names apart: a field user in both roots gives query_user and
    // mutation_user. The mutation tools are moved, not copied, and their list is not used again.
    tools.insert(tools.end(), std::make_move_iterator(mutations.begin()), std::make_move_iterator(mutations.end()));
    return tools;
}

std::vector<ToolDescriptor> toolsFromIntrospectionAnswer(const JSON& answer)
{
    return rootFieldTools(toolsFromIntrospection(answer));
}

std::vector<ToolDescriptor> toolsFromIntrospectionAnswer(const JSONNode& answer)
{
    return rootFieldTools(toolsFromIntrospection(answer));
}

// A text that defines neither root type is no error and gives an empty list.
std::vector<ToolDescriptor> toolsFromSDL(std::string_view text)
{
    RootFields fields;
    // Only syntax errors are translated; any other exception passes through unchanged. The scanner
    // reports a text above its size limit as a syntax error too, so that case ends in the same
    // sentence. The tools are built after the try block, outside this translation.
    try {
        fields = parseSDL(text);
    } catch (const SDLParser::SyntaxError&) {
        // Where the text went wrong helps a developer, not the user: the user sees one sentence.
        throw SchemaError("The file is not a valid GraphQL schema (SDL).");
    }
    return rootFieldTools(fields);
}

}
