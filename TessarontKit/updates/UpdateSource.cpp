#include "TessarontKit/updates/UpdateSource.h"

#include "TessarontKit/updates/UpdateFeed.h"
#include "TessarontKit/updates/UpdateInstall.h"
#include "foundation/files/AtomicFile.h"

namespace tessaront::UpdateSource {

namespace {

HTTPResponse get(Transport& transport, const std::string& url, std::size_t cap, std::chrono::milliseconds limit,
                 std::stop_token stop) {
    HTTPRequest request;
    request.url = url;
    request.bodyCap = cap;
    request.timeLimit = limit;
    return transport.send(request, std::move(stop));
}

}

std::optional<FetchedUpdate> fetch(const UpdateConfig& config, Transport& transport, std::stop_token stop) {
    auto answer = get(transport, config.feedURL, feedCap, std::chrono::seconds(60), stop);
    if (answer.status != 200)
        throw UpdateError("the update feed answered HTTP " + std::to_string(answer.status));
    auto feed = UpdateChecks::readFeed(answer.body);
    if (!feed)
        throw UpdateError("the update feed cannot be read");
    if (UpdateChecks::compareVersions(feed->version, config.runningVersion) == 0)
        return std::nullopt;
    if (auto refusal = UpdateChecks::feedRefusal(*feed, config.runningVersion))
        throw UpdateError(*refusal);
    if (!UpdateInstall::isVersionName(feed->version))
        throw UpdateError("the feed names a version that cannot be a folder");
    auto archive = get(transport, feed->url, std::size_t(feed->size), std::chrono::minutes(30), stop);
    if (archive.status != 200)
        throw UpdateError("the archive of version " + feed->version + " answered HTTP " + std::to_string(archive.status));
    if (auto refusal = UpdateChecks::archiveRefusal(*feed, archive.body, config.publicKey))
        throw UpdateError(*refusal);
    auto file = config.root / "downloads" / (feed->version + ".tar.gz");
    try {
        writeFileAtomically(file, archive.body);
    } catch (const FileError& failure) {
        throw UpdateError("the archive of version " + feed->version + " was not kept: " + std::string(failure.message()));
    }
    return FetchedUpdate{feed->version, file};
}

}
