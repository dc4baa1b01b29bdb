// OpenAPI operations to tools. References are never resolved: schemas are copied as they stand.
// One reading serves the JSON value and the reader's view of a JSON text (SchemaTree).
#include "TessarontRunner/connectors/OpenAPITools.h"

#include "TessarontRunner/connectors/SchemaDocuments.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/connectors/SchemaTree.h"
#include "TessarontRunner/connectors/UniqueNames.h"
#include "foundation/json/JSONReader.h"
#include "foundation/text/ICUText.h"
#include "foundation/text/UTF8.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <set>
#include <utility>

namespace tessaront::OpenAPITools {

namespace {

// Turns an OpenAPI 3.x document into one tool per operation, each with a name, a description, an
// input schema and a read-only hint. The text is read either into a JSON value or into a lighter
// view, and the templates take the tree type as a parameter so both go through the same rules.
// Paths are visited in the document's order where it is known, and names are made unique across
// the whole document in that order. The tools hold their own copies, so they outlive the tree they
// were read from.
constexpr std::size_t maxNameUnits = 128;

bool isReadOnly(std::string_view method)
{
    // The comparison is with lower-case names, the form in which the method serves as a key of a
    // path item.
    return method == "get" || method == "head" || method == "options";
}

std::string upperCased(std::string_view method)
{
    // Changes only ASCII letters, so the result does not depend on the locale.
    std::string upper(method);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Whether text holds only Unicode white space (newlines included), as a trimmed copy would be
// empty. Texts nearly always stop at their first byte.
bool isBlank(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (!((byte >= 0x09 && byte <= 0x0D) || byte == 0x20))
                return false;
            ++at;
            continue;
        }
        std::size_t length = 0;
        // Reached only for a non-ASCII lead byte; length receives the number of bytes to step
        // over, so a three-byte space such as U+3000 moves at by 3.
        char32_t c = UTF8::decodeScalar(text, at, length);
        bool space = c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
                     c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        if (!space)
            return false;
        at += length;
    }
    return true;
}

// A string member that holds more than white space, untrimmed.
template <class Tree>
std::optional<std::string_view> meaningfulText(const typename Tree::Object& object, std::string_view key)
{
    // The view points into the tree, so it must not be kept longer than the tree.
    auto text = Tree::text(object.find(key));
    if (!text || isBlank(*text))
        return std::nullopt;
    return text;
}

// Builds the method and path line, then the summary and description as paragraphs of their own.
// For get on /pets with the summary "List pets" and a blank description, the result is "GET
// /pets", an empty line and "List pets".
template <class Tree>
std::string description(std::string_view method, std::string_view path, const typename Tree::Object& operation)
{
    std::string text = upperCased(method);
    text += ' ';
    text += path;
    std::string extra;
    for (std::string_view key : {"summary", "description"}) {
        if (auto part = meaningfulText<Tree>(operation, key)) {
            // The separator depends on what was already added, so a missing summary leaves no
            // stray empty lines before the description.
            if (!extra.empty())
                extra += "\n\n";
            extra += *part;
        }
    }
    if (!extra.empty()) {
        text += "\n\n";
        text += extra;
    }
    return text;
}

// Keys compared by UTF-16 code units, as the canonical writer orders them.
bool utf16Less(const std::string& a, const std::string& b)
{
    // UTF-8 byte order equals code point order; it differs from UTF-16 order only where a
    // character above U+FFFF meets one in U+E000…U+FFFF.
    auto ua = ICUText::unicode(a), ub = ICUText::unicode(b);
    return ua.compare(ub) < 0;
}

bool isASCII(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Gives the paths in the order tools are made: first those named in pathOrder, then the remaining
// ones in a fixed order. With pathOrder "/b", "/gone" and paths "/a", "/b", "/c", the result is
// "/b", "/a", "/c".
template <class Tree>
std::vector<std::string> visitOrder(const typename Tree::Object& paths, const std::optional<std::vector<std::string>>& pathOrder)
{
    std::vector<std::string> order;
    std::set<std::string, std::less<>> listed;
    if (pathOrder) {
        for (const auto& key : *pathOrder) {
            // A key that is no longer among the paths is dropped here, so the caller can look up
            // each result.
            if (paths.find(key))
                order.push_back(key);
            listed.insert(key);
        }
    }
    std::vector<std::string> rest;
    bool ascii = true;
    paths.forEach([&](std::string_view key, typename Tree::Node) {
        if (!listed.contains(key)) {
            rest.emplace_back(key);
            // Tested only on the unlisted keys, since the listed ones are not sorted; one
            // non-ASCII key is enough to require the sort.
            ascii = ascii && isASCII(rest.back());
        }
    });
    // The object's own order is byte order, which is UTF-16 order for ASCII keys.
    if (!ascii)
        std::stable_sort(rest.begin(), rest.end(), utf16Less);
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

bool isNameCharacter(char c)
{
    // The underscore is left out on purpose of the logic in cleanedName: there it counts as a
    // separator, so "a__b" and "a_/b" both become "a_b".
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The name rules in one pass over the bytes: "{x}" becomes "by_x" (only in a path), every run of
// characters other than ASCII letters, digits and "-" (underscores and every byte of a non-ASCII
// character included) becomes one "_", and one "_" at each end goes.
std::string cleanedName(std::string_view text, bool pathParameters)
{
    std::string name;
    name.reserve(text.size() + 8);
    bool inRun = false;
    // Every character passes through here, the inserted "by_" included, so runs merge across its
    // edges: "{_id}" gives "by_id", not "by__id".
    auto add = [&](char c) {
        if (isNameCharacter(c)) {
            name += c;
            inRun = false;
        } else if (!inRun) {
            name += '_';
            inRun = true;
        }
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (pathParameters && text[at] == '{') {
            auto close = text.find('}', at + 1);
            // Empty braces do not count as a parameter; "{}" and an unclosed "{" fall through to
            // add and become part of a run.
            if (close != std::string_view::npos && close > at + 1) {
                for (char c : std::string_view("by_"))
                    add(c);
                for (char c : text.substr(at + 1, close - at - 1))
                    add(c);
                // Stands on the closing brace, which the loop's own step then passes.
                at = close;
                continue;
            }
        }
        add(text[at]);
    }
    // Runs are already merged, so at most one underscore can stand at each end and removing one is
    // enough. Text made only of separators ends up empty, which the second test handles.
    if (name.starts_with('_'))
        name.erase(0, 1);
    if (name.ends_with('_'))
        name.pop_back();
    return name;
}

// Prefers the operationId and falls back to method and path. For get on /users/{id} without an
// operationId, "get_/users/{id}" is cleaned to "get_users_by_id".
std::string toolName(std::string_view method, std::string_view path, std::optional<std::string_view> operationId)
{
    std::string name;
    if (operationId && !isBlank(*operationId)) {
        name = cleanedName(*operationId, false);
    } else {
        std::string whole(method);
        whole += '_';
        whole += path;
        name = cleanedName(whole, true);
    }
    // An operationId such as "///" is not blank but leaves nothing after cleaning, so the method
    // alone becomes the name.
    if (name.empty())
        return std::string(method);
    // Only ASCII is left, so code units are bytes.
    if (name.size() > maxNameUnits)
        name.resize(maxNameUnits);
    return name;
}

// Builds one object schema in which each parameter is a property and a JSON request body is the
// property "body". Where a parameter came from is kept in "x-in", so the caller of the tool can
// tell a query value from a path value.
template <class Tree>
JSON inputSchema(typename Tree::Node pathParameters, const typename Tree::Object& operation)
{
    using Object = typename Tree::Object;
    JSON::Object properties;
    JSON::Array required;
    auto take = [&](typename Tree::Node node) {
        Object parameter(node);
        if (!parameter)
            return;
        auto name = Tree::text(parameter.find("name"));
        if (!name)
            return;
        auto schemaNode = parameter.find("schema");
        // A missing schema, or one that is not an object, becomes an empty object, so the
        // parameter is still offered without a type.
        JSON property = Object(schemaNode) ? Tree::value(schemaNode) : JSON::object();
        // Written after the schema was copied, so the parameter's description replaces one inside
        // its schema.
        if (auto text = parameter.find("description"); Tree::text(text))
            property.set("description", Tree::value(text));
        auto in = parameter.find("in");
        if (in)
            property.set("x-in", Tree::value(in));
        properties.insert_or_assign(std::string(*name), std::move(property));
        auto inText = Tree::text(in);
        // A path parameter is required even when the document does not say so: name "id" with in
        // "path" and no required field still puts "id" in the list.
        if (Tree::isTrue(parameter.find("required")) || (inText && *inText == "path"))
            required.emplace_back(*name);
    };
    // The path's parameters go first, so an operation's parameter of the same name replaces the
    // shared property.
    Tree::forEachElement(pathParameters, take);
    Tree::forEachElement(operation.find("parameters"), take);

    if (Object body(operation.find("requestBody")); body && !body.empty()) {
        Object content(body.find("content"));
        // Only the application/json body is read; an operation offering other media types alone
        // gets no "body" property.
        Object media(content ? content.find("application/json") : nullptr);
        auto schemaNode = media ? media.find("schema") : nullptr;
        if (Object(schemaNode)) {
            properties.insert_or_assign("body", Tree::value(schemaNode));
            if (Tree::isTrue(body.find("required")))
                required.emplace_back("body");
        }
    }

    JSON result = JSON::object({{"type", "object"}, {"properties", JSON(std::move(properties))}});
    // The key is left out when nothing is required, instead of holding an empty array.
    if (!required.empty())
        result.set("required", JSON(std::move(required)));
    return result;
}

template <class Tree>
std::vector<ToolDescriptor> toolsOf(typename Tree::Node root, const std::optional<std::vector<std::string>>& pathOrder,
                                    std::stop_token stop)
{
    using Object = typename Tree::Object;
    Object document(root);
    auto version = document ? Tree::text(document.find("openapi")) : std::nullopt;
    if (!version)
        throw SchemaError("This is not an OpenAPI schema: it has no \"openapi\" field.");
    if (!version->starts_with("3."))
        // The text goes to the cloud: it names the problem, never the document's own value.
        throw SchemaError("The schema's \"openapi\" version is not supported: only 3.x.");

    std::vector<ToolDescriptor> tools;
    Object paths(document.find("paths"));
    if (!paths)
        return tools;

    UniqueNames taken;
    for (const std::string& path : visitOrder<Tree>(paths, pathOrder)) {
        // Checked once per path; a stop throws, so a partial list is never returned.
        if (stop.stop_requested())
            throw SchemaError("Reading the tools was stopped.");
        Object item(paths.find(path));
        if (!item)
            continue;
        auto shared = item.find("parameters");
        for (std::string_view method : methods) {
            Object operation(item.find(method));
            if (!operation)
                continue;
            ToolDescriptor tool;
            // The cleaned and shortened name is what goes through taken, because different paths
            // can clean to the same text: "/a-b/c" stays apart from "/a/b/c", but "/a.b" and
            // "/a/b" do not.
            tool.name = taken.take(toolName(method, path, Tree::text(operation.find("operationId"))));
            tool.description = description<Tree>(method, path, operation);
            tool.inputSchema = inputSchema<Tree>(shared, operation);
            tool.annotations = JSON::object({{"readOnlyHint", isReadOnly(method)}});
            tools.push_back(std::move(tool));
        }
    }
    return tools;
}

}

std::string openAPIToolName(std::string_view method, std::string_view path, const JSON* operationId)
{
    return toolName(method, path, SchemaTree::ValueTree::text(operationId));
}

JSON openAPIInputSchema(const JSON::Array& pathParameters, const JSON& operation)
{
    // Wraps the array as a JSON value because the template reads nodes; the local lives until the
    // finished schema has been returned.
    const JSON shared(pathParameters);
    return inputSchema<SchemaTree::ValueTree>(&shared, SchemaTree::ValueTree::Object(&operation));
}

std::vector<ToolDescriptor> openAPITools(const JSON& document, const std::optional<std::vector<std::string>>& pathOrder,
                                         std::stop_token stop)
{
    return toolsOf<SchemaTree::ValueTree>(&document, pathOrder, stop);
}

// Text that opens with a brace is read as JSON through the view, and other text goes through the
// general document reader. Both ways also return the servers value, or a default JSON when there
// is none.
OpenAPIReading readOpenAPI(const std::string& text, std::stop_token stop)
{
    if (!beginsWithBrace(text)) {
        SchemaDocument document = readSchemaDocument(text);
        const JSON* servers = document.value.find("servers");
        return {toolsOf<SchemaTree::ValueTree>(&document.value, document.pathOrder, stop), servers ? *servers : JSON()};
    }
    JSONReadFailure failure;
    auto read = JSONDocument::read(text, failure, paddingOf(text));
    if (!read)
        throw SchemaError("The schema is neither valid JSON nor valid YAML.");
    // The key order of "paths", which the view (sorted like our objects) does not keep.
    auto pathOrder = jsonPathOrder(text);
    const JSONNode root = read->root();
    SchemaTree::ViewTree::Object document(&root);
    auto servers = document ? document.find("servers") : nullptr;
    // The servers node is turned into a JSON value here because the document behind the view ends
    // with this function.
    return {toolsOf<SchemaTree::ViewTree>(&root, pathOrder, stop), servers ? SchemaTree::jsonValue(*servers) : JSON()};
}

}
