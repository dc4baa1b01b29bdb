/*
 * Turns a feed address into a checked archive on disk, or into nothing when there is no version to
 * fetch. fetch goes from cheap to costly: the feed, the version comparisons, the refusal checks,
 * and last the download. download streams the body through a hash into a PartialFile, whose
 * destructor removes the file on each way out except a successful keepAs. Problems leave as
 * exceptions, so an empty result means there was nothing to do.
 */
#include "TessarontKit/updates/UpdateSource.h"

#include "TessarontKit/updates/UpdateFeed.h"

#include <fstream>
#include <system_error>

namespace tessaront::UpdateSource {

namespace fs = std::filesystem;

namespace {

HTTPRequest get(const std::string& url, std::size_t cap, std::chrono::milliseconds limit) {
    HTTPRequest request;
    request.url = url;
    request.bodyCap = cap;
    request.timeLimit = limit;
    return request;
}

// A download's file while it arrives; removed unless kept.
class PartialFile {
public:
    explicit PartialFile(fs::path file) : m_file(std::move(file)) {}
    ~PartialFile() {
        // The overload with an error code does not throw, which matters because this destructor
        // also runs while an UpdateError is unwinding.
        std::error_code ignored;
        if (!m_kept)
            fs::remove(m_file, ignored);
    }
    const fs::path& path() const { return m_file; }
    // The final name appears by a rename within one folder, so it does not show a half-written
    // archive. m_kept is set after the rename succeeded; a failed one still leaves the partial
    // file to the destructor.
    void keepAs(const fs::path& file) {
        std::error_code error;
        fs::rename(m_file, file, error);
        if (error)
            throw UpdateError("the archive was not kept: " + error.message());
        m_kept = true;
    }

private:
    fs::path m_file;
    bool m_kept = false;
};

// Streams the archive of feed into a file of downloads while hashing it; its size is cut off at
// the signed one. The kept file, checked.
fs::path download(const UpdateFeed& feed, const fs::path& downloads, Transport& transport, std::stop_token stop) {
    std::error_code error;
    fs::create_directories(downloads, error);
    if (error)
        throw UpdateError("the archive of version " + feed.version + " has no folder to go to: " + error.message());
    // Version 1.5.0 arrives as 1.5.0.tar.gz.part and is kept as 1.5.0.tar.gz. Declared before the
    // stream, so on an exception the stream closes first and the file is removed after.
    PartialFile partial(downloads / (feed.version + ".tar.gz.part"));
    std::ofstream out(partial.path(), std::ios::binary | std::ios::trunc);
    if (!out)
        throw UpdateError("the archive of version " + feed.version + " cannot be written to " + partial.path().string());

    SHA256Stream digest;
    std::int64_t received = 0;
    auto request = get(feed.url, std::size_t(feed.size), std::chrono::minutes(30));
    request.onBody = [&](const HTTPResponse& head, std::string_view chunk) {
        // The body of an error answer must reach neither the file nor the hash; the status test
        // after send reports it.
        if (head.status != 200)
            return BodyAction::stop;
        digest.add(chunk);
        received += std::int64_t(chunk.size());
        if (!out.write(chunk.data(), std::streamsize(chunk.size())))
            throw UpdateError("the archive of version " + feed.version + " cannot be written to " +
                              partial.path().string());
        return BodyAction::more;
    };
    HTTPResponse answer;
    try {
        answer = transport.send(request, std::move(stop));
    } catch (const HTTPError& failure) {
        if (failure.kind() == HTTPError::Kind::bodyTooLarge)
            throw UpdateError("the archive of version " + feed.version + " is larger than the " +
                              std::to_string(feed.size) + " bytes the feed says");
        throw;
    }
    if (answer.status != 200)
        throw UpdateError("the archive of version " + feed.version + " answered HTTP " + std::to_string(answer.status));
    // Closing flushes what the stream still buffers, so a full disk may show up only here.
    out.close();
    if (!out)
        throw UpdateError("the archive of version " + feed.version + " cannot be written to " + partial.path().string());
    // The body cap stops an archive that is too long; one that ends early is caught by the
    // received count and the hash.
    if (auto refusal = UpdateChecks::archiveRefusal(feed, received, digest.finish()))
        throw UpdateError(*refusal);
    auto kept = downloads / (feed.version + ".tar.gz");
    partial.keepAs(kept);
    return kept;
}

}

std::optional<FetchedUpdate> fetch(const UpdateConfig& config, Transport& transport, std::stop_token stop,
                                   const std::optional<std::string>& ready) {
    auto answer = transport.send(get(config.feedURL, feedCap, std::chrono::seconds(60)), stop);
    if (answer.status != 200)
        throw UpdateError("the update feed answered HTTP " + std::to_string(answer.status));
    auto feed = UpdateChecks::readFeed(answer.body);
    if (!feed)
        throw UpdateError("the update feed cannot be read");
    if (UpdateChecks::compareVersions(feed->version, config.runningVersion) == 0)
        return std::nullopt;
    // With 1.5.0 waiting, a feed naming 1.5.0 or 1.4.9 ends here and 1.5.1 goes on.
    if (ready && UpdateChecks::compareVersions(feed->version, *ready) <= 0)
        return std::nullopt;
    // Has to come before download, which takes its address, file name and size cap from the feed.
    if (auto refusal = UpdateChecks::feedRefusal(*feed, config.runningVersion, config.publicKey))
        throw UpdateError(*refusal);
    return FetchedUpdate{feed->version, download(*feed, config.root / "downloads", transport, std::move(stop))};
}

}
