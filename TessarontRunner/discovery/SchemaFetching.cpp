// Schema downloads and schema files of discovery: fetched or read within the size limit, their
// bytes repaired to UTF-8.
#include "TessarontRunner/discovery/ConnectorDiscoverer.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/schema/SchemaDocuments.h"
#include "foundation/json/JSONReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace tessaront {

namespace {

constexpr std::string_view acceptedTypes = "application/json, application/yaml;q=0.9, */*;q=0.5";
constexpr std::string_view tooLarge = "The schema is larger than 10 MB.";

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
