// Schema documents: downloading and reading them within the size limit, and reading their text
// as JSON or YAML.
#include "TessarontRunner/connectors/SchemaDocuments.h"

#include "foundation/text/FixedPattern.h"

#include "TessarontRunner/connectors/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/connectors/YAMLReader.h"
#include "foundation/json/JSONReader.h"
#include "foundation/text/ICUText.h"
#include "foundation/text/UTF8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tessaront {

namespace {

constexpr std::string_view acceptedTypes = "application/json, application/yaml;q=0.9, */*;q=0.5";
constexpr std::string_view tooLarge = "The schema is larger than 10 MB.";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}

bool beginsWithBrace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (!isSpace(text[i]))
                break;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t scalar = UTF8::decodeScalar(text, i, length);
        bool space = scalar == 0x85 || scalar == 0xA0 || scalar == 0x1680 || (scalar >= 0x2000 && scalar <= 0x200A) ||
                     scalar == 0x2028 || scalar == 0x2029 || scalar == 0x202F || scalar == 0x205F || scalar == 0x3000;
        if (!space)
            break;
        i += length;
    }
    return i < text.size() && text[i] == '{';
}

namespace {

const icu::RegexPattern& lenientColonPattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = compileFixedPattern("(?<=[^\\s:]):(?=[,}\\]])");
    return *pattern;
}

// The text with the lenient colon fix; none when nothing changed.
std::optional<std::string> withSpacedColons(std::string_view text)
{
    if (text.find(':') == std::string_view::npos)
        return std::nullopt;
    auto unicode = ICUText::unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(lenientColonPattern().matcher(unicode, status));
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString changed = matcher->replaceAll(u": ", status);
    if (U_FAILURE(status) || changed == unicode)
        return std::nullopt;
    return ICUText::utf8(changed);
}

// Reads text with the YAML reader, and once more with the colon fix when it refuses the text.
template <class Read>
auto readLeniently(std::string_view text, Read read)
{
    try {
        return read(text);
    } catch (const YAMLError&) {
        auto changed = withSpacedColons(text);
        if (!changed)
            throw;
        return read(*changed);
    }
}

// A JSON text already known to be valid, walked for the key order of one root member's object.
class JSONKeyScan {
public:
    explicit JSONKeyScan(std::string_view text) : m_text(text) {}

    std::optional<std::vector<std::string>> keysOf(std::string_view member)
    {
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (take('}'))
            return std::nullopt;
        for (;;) {
            skipSpace();
            std::string key = readString();
            skipSpace();
            take(':');
            skipSpace();
            if (key == member) {
                if (!take('{'))
                    return std::nullopt;
                return objectKeys();
            }
            skipValue();
            skipSpace();
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    std::vector<std::string> objectKeys()
    {
        std::vector<std::string> keys;
        skipSpace();
        if (take('}'))
            return keys;
        for (;;) {
            skipSpace();
            keys.push_back(readString());
            skipSpace();
            take(':');
            skipSpace();
            skipValue();
            skipSpace();
            if (!take(','))
                return keys;
        }
    }

    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void skipSpace()
    {
        while (m_at < m_text.size() && isSpace(m_text[m_at]))
            ++m_at;
    }
    // Past a string whose opening quote is at m_at.
    void skipString()
    {
        const char* data = m_text.data();
        std::size_t at = m_at + 1;
        for (;;) {
            const void* quote = at < m_text.size() ? std::memchr(data + at, '"', m_text.size() - at) : nullptr;
            if (!quote) {
                m_at = m_text.size();
                return;
            }
            std::size_t end = static_cast<const char*>(quote) - data;
            // The quote ends the string unless an odd number of backslashes stands before it.
            std::size_t backslashes = 0;
            while (end - backslashes > m_at + 1 && data[end - backslashes - 1] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0) {
                m_at = end + 1;
                return;
            }
            at = end + 1;
        }
    }
    void skipValue()
    {
        if (m_at >= m_text.size())
            return;
        char first = m_text[m_at];
        if (first == '"') {
            skipString();
            return;
        }
        if (first != '{' && first != '[') {
            while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '}' && m_text[m_at] != ']')
                ++m_at;
            return;
        }
        // Only quotes and brackets matter inside a container.
        static constexpr auto interesting = [] {
            std::array<bool, 256> table{};
            for (unsigned char c : std::string_view("\"{}[]"))
                table[c] = true;
            return table;
        }();
        std::size_t depth = 0;
        const char* data = m_text.data();
        const std::size_t size = m_text.size();
        while (m_at < size) {
            while (m_at < size && !interesting[static_cast<unsigned char>(data[m_at])])
                ++m_at;
            if (m_at >= size)
                return;
            char c = data[m_at];
            if (c == '"') {
                skipString();
                continue;
            }
            ++m_at;
            if (c == '{' || c == '[')
                ++depth;
            else if (--depth == 0)
                return;
        }
    }
    // The text of a string at m_at, escapes decoded.
    std::string readString()
    {
        std::size_t start = m_at;
        skipString();
        std::string_view quoted = m_text.substr(start, m_at - start);
        if (quoted.find('\\') == std::string_view::npos)
            return std::string(quoted.substr(1, quoted.size() - 2));
        // Rare: let the JSON reader decode the escapes.
        auto value = parseJSON(quoted);
        const std::string* text = value ? value->stringValue() : nullptr;
        return text ? *text : std::string();
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}

namespace {

// The end of the run of ASCII bytes from i, eight bytes at a time.
std::size_t asciiRunEnd(std::string_view bytes, std::size_t i)
{
    while (i + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// The offset of the first sequence that is not UTF-8; the size when there is none.
std::size_t firstInvalid(std::string_view bytes)
{
    std::size_t i = 0;
    while ((i = asciiRunEnd(bytes, i)) < bytes.size()) {
        std::size_t length = 0;
        char32_t scalar = UTF8::decodeScalar(bytes, i, length);
        if (scalar == UTF8::replacement && bytes.substr(i, 3) != "\xEF\xBF\xBD")
            return i;
        i += length;
    }
    return bytes.size();
}

}

std::string repairedUTF8(std::string_view bytes)
{
    std::size_t i = firstInvalid(bytes);
    std::string text(bytes.substr(0, i));
    if (i == bytes.size())
        return text;
    text.reserve(bytes.size() + 16);
    while (i < bytes.size()) {
        std::size_t run = asciiRunEnd(bytes, i);
        text.append(bytes.substr(i, run - i));
        i = run;
        if (i >= bytes.size())
            break;
        std::size_t length = 0;
        char32_t scalar = UTF8::decodeScalar(bytes, i, length);
        if (scalar == UTF8::replacement && bytes.substr(i, 3) != "\xEF\xBF\xBD")
            text.append("\xEF\xBF\xBD");
        else
            text.append(bytes.substr(i, length));
        i += length;
    }
    return text;
}

void repairUTF8(std::string& text)
{
    // Nearly every text is UTF-8 already, which the vectorised check tells in a small part of
    // the time of the scalar walk.
    if (UTF8::isValid(text))
        return;
    if (firstInvalid(text) < text.size())
        text = repairedUTF8(text);
}

JSON parseSchemaDocument(std::string_view text)
{
    constexpr std::string_view neither = "The schema is neither valid JSON nor valid YAML.";
    if (beginsWithBrace(text)) {
        auto value = parseJSON(text);
        if (!value)
            throw SchemaError(std::string(neither));
        return std::move(*value);
    }
    try {
        return parseYAMLDocument(text).value_or(JSON());
    } catch (const YAMLError&) {
        throw SchemaError(std::string(neither));
    }
}

std::optional<JSON> parseYAMLDocument(std::string_view text)
{
    return readLeniently(text, [](std::string_view input) { return readYAML(input); });
}

std::optional<std::vector<std::string>> yamlPathOrder(std::string_view text)
{
    try {
        return readLeniently(text, [](std::string_view input) { return readYAMLMemberKeys(input, "paths"); });
    } catch (const YAMLError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> jsonPathOrder(std::string_view text)
{
    return JSONKeyScan(text).keysOf("paths");
}

SchemaDocument readSchemaDocument(std::string_view text)
{
    if (beginsWithBrace(text)) {
        SchemaDocument document{parseSchemaDocument(text), std::nullopt};
        // Only a text the JSON reader accepted is scanned, so the scan meets valid JSON alone.
        document.pathOrder = jsonPathOrder(text);
        return document;
    }
    // One reading gives the value and the order of the paths (two with the colon fix).
    try {
        auto read = readLeniently(text, [](std::string_view input) { return readYAMLWithMemberKeys(input, "paths"); });
        return {read.value.value_or(JSON()), std::move(read.memberKeys)};
    } catch (const YAMLError&) {
        throw SchemaError("The schema is neither valid JSON nor valid YAML.");
    }
}

std::string ConnectorDiscoverer::downloadSchema(const WebURL& url, const std::map<std::string, std::string>& keyHeaders,
                                                const std::optional<std::string>& body, std::stop_token stop) const
{
    HTTPRequest request;
    request.url = url.text;
    request.method = body ? "POST" : "GET";
    if (body)
        request.headers.set("Content-Type", "application/json");
    request.headers.set("Accept", std::string(acceptedTypes));
    for (const auto& [name, value] : keyHeaders)
        request.headers.set(name, value);
    if (body)
        request.body = *body;
    request.timeLimit = std::chrono::duration_cast<std::chrono::seconds>(m_timeout);
    // A document may have moved; the fetch follows only while no key goes with the request.
    request.redirects = Redirects::follow;

    // The limit is applied as the body arrives, so an oversized document is never held whole;
    // the body of a refusal is not read at all.
    std::string received;
    request.bodyCap = std::numeric_limits<std::size_t>::max();
    request.onBody = [&](const HTTPResponse& head, std::string_view chunk) {
        if (head.status < 200 || head.status > 299)
            return BodyAction::stop;
        if (chunk.size() > schemaSizeLimit - received.size())
            throw SchemaError(std::string(tooLarge));
        received.append(chunk);
        return BodyAction::more;
    };
    HTTPResponse response = m_fetch(request, stop);
    if (response.status < 200 || response.status > 299)
        throw SchemaError(connectionOrigin(url) + pathOrSlash(url) + " answered HTTP " + std::to_string(response.status) + ".");
    // A fetch that hands the body back whole is held to the same limit.
    if (received.empty() && !response.body.empty())
        received = std::move(response.body);
    if (received.size() > schemaSizeLimit)
        throw SchemaError(std::string(tooLarge));
    repairUTF8(received);
    return received;
}

std::string ConnectorDiscoverer::readSchemaFile(const std::string& path) const
{
    static constexpr std::string_view extensions[] = {"json", "yaml", "yml", "graphql", "graphqls", "gql"};
    auto name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (std::find(std::begin(extensions), std::end(extensions), extension) == std::end(extensions))
        throw SchemaError("A schema file must end in .json, .yaml, .yml, .graphql, .graphqls or .gql.");
    std::string bytes;
    try {
        bytes = m_readFile(path);
    } catch (...) {
        throw SchemaError("The schema file could not be read on this computer.");
    }
    if (bytes.size() > schemaSizeLimit)
        throw SchemaError(std::string(tooLarge));
    repairUTF8(bytes);
    return bytes;
}

std::string ConnectorDiscoverer::readRegularFile(const std::string& path)
{
    // Opened without blocking (a FIFO would wait for a writer) and checked after opening, so the
    // file read is the file checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw SchemaError("The file could not be opened.");
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw SchemaError("The path is not a regular file.");
    }
    std::string bytes;
    const std::size_t most = schemaSizeLimit + 1;
    // One byte more than the file's size tells that it grew; the JSON reader's padding after that
    // lets a document be read without a copy.
    const std::size_t first = std::min<std::size_t>(most, status.st_size > 0 ? static_cast<std::size_t>(status.st_size) + 1 : 65536);
    bytes.reserve(first + jsonReadPadding);
    bytes.resize(first);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= most)
                break;
            bytes.resize(std::min(most, bytes.size() * 2));
        }
        auto got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            throw SchemaError("The file could not be read.");
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

}
