// OpenAPI operations to tools. References are never resolved: schemas are copied as they stand.
#include "TessarontRunner/connectors/OpenAPITools.h"

#include "foundation/text/FixedPattern.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/connectors/UniqueNames.h"
#include "foundation/text/TextUnits.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace tessaront::OpenAPITools {

namespace {

constexpr std::size_t maxNameUnits = 128;

// The name rules' patterns, compiled once; a pattern makes matchers for any thread.
struct NamePatterns {
    std::unique_ptr<icu::RegexPattern> pathParameter, disallowed, underscores, edgeUnderscore;

    static const NamePatterns& get()
    {
        static const NamePatterns patterns;
        return patterns;
    }

private:
    NamePatterns()
    {
        pathParameter = compile("\\{([^}]+)\\}");
        disallowed = compile("[^A-Za-z0-9_-]+");
        underscores = compile("_+");
        edgeUnderscore = compile("^_|_$");
    }

    static std::unique_ptr<icu::RegexPattern> compile(const char* pattern) { return compileFixedPattern(pattern); }
};

icu::UnicodeString replaceAll(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                              const icu::UnicodeString& replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result = matcher->replaceAll(replacement, status);
    return U_SUCCESS(status) ? result : text;
}

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isReadOnly(std::string_view method)
{
    return method == "get" || method == "head" || method == "options";
}

std::string upperCased(std::string_view method)
{
    std::string upper(method);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// A string member that holds more than white space, untrimmed.
const std::string* meaningfulText(const JSON& object, std::string_view key)
{
    const JSON* member = object.find(key);
    const std::string* text = member ? member->stringValue() : nullptr;
    if (!text || TextUnits::trimmed(*text).empty())
        return nullptr;
    return text;
}

std::string description(std::string_view method, std::string_view path, const JSON& operation)
{
    std::string text = upperCased(method);
    text += ' ';
    text += path;
    std::string extra;
    for (std::string_view key : {"summary", "description"}) {
        if (const std::string* part = meaningfulText(operation, key)) {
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
    auto ua = unicode(a), ub = unicode(b);
    return ua.compare(ub) < 0;
}

bool isASCII(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string> visitOrder(const JSON::Object& paths, const std::optional<std::vector<std::string>>& pathOrder)
{
    std::vector<std::string> order;
    std::set<std::string, std::less<>> listed;
    if (pathOrder) {
        for (const auto& key : *pathOrder) {
            if (paths.contains(key))
                order.push_back(key);
            listed.insert(key);
        }
    }
    std::vector<std::string> rest;
    bool ascii = true;
    for (const auto& [key, value] : paths) {
        if (!listed.contains(key)) {
            rest.push_back(key);
            ascii = ascii && isASCII(key);
        }
    }
    // The object's own order is byte order, which is UTF-16 order for ASCII keys.
    if (!ascii)
        std::stable_sort(rest.begin(), rest.end(), utf16Less);
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

}

std::string openAPIToolName(std::string_view method, std::string_view path, const JSON* operationId)
{
    const auto& patterns = NamePatterns::get();
    const std::string* id = operationId ? operationId->stringValue() : nullptr;
    icu::UnicodeString name;
    if (id && !TextUnits::trimmed(*id).empty()) {
        name = unicode(*id);
    } else {
        name = unicode(method);
        name += u'_';
        name += replaceAll(*patterns.pathParameter, unicode(path), u"by_$1");
    }
    name = replaceAll(*patterns.disallowed, name, u"_");
    name = replaceAll(*patterns.underscores, name, u"_");
    name = replaceAll(*patterns.edgeUnderscore, name, u"");
    std::string text = name.isEmpty() ? std::string(method) : utf8(name);
    return TextUnits::prefix(text, maxNameUnits);
}

JSON openAPIInputSchema(const JSON::Array& pathParameters, const JSON& operation)
{
    JSON::Object properties;
    JSON::Array required;
    auto take = [&](const JSON& parameter) {
        const JSON* nameValue = parameter.find("name");
        const std::string* name = nameValue ? nameValue->stringValue() : nullptr;
        if (!name)
            return;
        const JSON* schema = parameter.find("schema");
        JSON property = schema && schema->objectValue() ? *schema : JSON::object();
        if (const JSON* text = parameter.find("description"); text && text->stringValue())
            property.set("description", *text);
        const JSON* in = parameter.find("in");
        if (in)
            property.set("x-in", *in);
        properties.insert_or_assign(*name, std::move(property));
        const JSON* isRequired = parameter.find("required");
        bool requiredTrue = isRequired && isRequired->boolValue() && *isRequired->boolValue();
        bool inPath = in && in->stringValue() && *in->stringValue() == "path";
        if (requiredTrue || inPath)
            required.emplace_back(*name);
    };
    for (const JSON& parameter : pathParameters)
        take(parameter);
    if (const JSON* own = operation.find("parameters"); own && own->arrayValue())
        for (const JSON& parameter : *own->arrayValue())
            take(parameter);

    if (const JSON* body = operation.find("requestBody"); body && body->objectValue() && !body->objectValue()->empty()) {
        const JSON* content = body->find("content");
        const JSON* media = content && content->objectValue() ? content->find("application/json") : nullptr;
        const JSON* schema = media && media->objectValue() ? media->find("schema") : nullptr;
        if (schema && schema->objectValue()) {
            properties.insert_or_assign("body", *schema);
            const JSON* isRequired = body->find("required");
            if (isRequired && isRequired->boolValue() && *isRequired->boolValue())
                required.emplace_back("body");
        }
    }

    JSON result = JSON::object({{"type", "object"}, {"properties", JSON(std::move(properties))}});
    if (!required.empty())
        result.set("required", JSON(std::move(required)));
    return result;
}

std::vector<ToolDescriptor> openAPITools(const JSON& document, const std::optional<std::vector<std::string>>& pathOrder,
                                         std::stop_token stop)
{
    const JSON* version = document.find("openapi");
    if (!version || !version->stringValue())
        throw SchemaError("This is not an OpenAPI schema: it has no \"openapi\" field.");
    if (!version->stringValue()->starts_with("3."))
        // The text goes to the cloud: it names the problem, never the document's own value.
        throw SchemaError("The schema's \"openapi\" version is not supported: only 3.x.");

    std::vector<ToolDescriptor> tools;
    const JSON* pathsValue = document.find("paths");
    const JSON::Object* paths = pathsValue ? pathsValue->objectValue() : nullptr;
    if (!paths)
        return tools;

    UniqueNames taken;
    for (const std::string& path : visitOrder(*paths, pathOrder)) {
        if (stop.stop_requested())
            throw SchemaError("Reading the tools was stopped.");
        const JSON& item = paths->at(path);
        if (!item.objectValue())
            continue;
        static const JSON::Array none;
        const JSON* shared = item.find("parameters");
        const JSON::Array& pathParameters = shared && shared->arrayValue() ? *shared->arrayValue() : none;
        for (std::string_view method : methods) {
            const JSON* operation = item.find(method);
            if (!operation || !operation->objectValue())
                continue;
            ToolDescriptor tool;
            tool.name = taken.take(openAPIToolName(method, path, operation->find("operationId")));
            tool.description = description(method, path, *operation);
            tool.inputSchema = openAPIInputSchema(pathParameters, *operation);
            tool.annotations = JSON::object({{"readOnlyHint", isReadOnly(method)}});
            tools.push_back(std::move(tool));
        }
    }
    return tools;
}

}
