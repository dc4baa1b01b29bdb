// HTTPClient over libcurl: one easy handle per request, driven by a multi handle so that a stop
// request wakes the transfer at once instead of at the next progress tick.
#include "foundation/net/HTTPClient.h"

#include "foundation/net/CurlOnDemand.h"
#include "foundation/net/URLReader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

namespace tessaront {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// libcurl's option and information calls, each argument passed on as the caller gave it.
template <typename Value>
CURLcode setOption(CURL* easy, CURLoption option, Value value)
{
    return CurlOnDemand::easySetopt()(easy, option, value);
}

template <typename Value>
CURLcode getInfo(CURL* easy, CURLINFO info, Value* into)
{
    return CurlOnDemand::easyGetinfo()(easy, info, into);
}

void initializeCurlOnce()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw HTTPError(HTTPError::Kind::transport,
                        std::string("The HTTP library could not start: ") + curl_easy_strerror(result) + ".");
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

constexpr std::string_view onlyHTTPText = "Only http and https addresses can be fetched.";

// The scheme and host of url, for error texts: the path and query may hold a secret.
struct URLParts {
    std::string scheme;
    std::string host;
};

std::optional<URLParts> parseURL(const std::string& url)
{
    auto read = readURL(url);
    if (!read || !read->host)
        return std::nullopt;
    return URLParts{std::move(read->scheme), std::move(*read->host)};
}

// State shared with libcurl's callbacks. No exception leaves a callback: failures are kept here.
struct Transfer {
    CURL* easy = nullptr;
    const HTTPRequest* request = nullptr;
    std::stop_token stop;
    HTTPResponse response;
    std::size_t received = 0;
    bool headPublished = false;
    // Whether an HTTP status line arrived at all.
    bool statusLineSeen = false;
    bool overCap = false;
    bool stoppedByCallback = false;
    std::exception_ptr callbackFailure;
    // When bytes last moved either way; the idle limit counts from it.
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
    curl_off_t lastSent = 0;
};

size_t onHeader(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    std::string_view line(data, size * count);
    transfer.lastData = std::chrono::steady_clock::now();
    try {
        if (line.starts_with("HTTP/")) {
            // A new answer begins (an interim 1xx or a followed redirect): keep only the last one's.
            transfer.response.headers = HTTPHeaders();
            transfer.statusLineSeen = true;
            return size * count;
        }
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return size * count;
        transfer.response.headers.add(std::string(trimmed(line.substr(0, colon))),
                                      std::string(trimmed(line.substr(colon + 1))));
    } catch (...) {
        transfer.callbackFailure = std::current_exception();
        return 0;
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
    if (length > transfer.request->bodyCap - std::min(transfer.received, transfer.request->bodyCap)) {
        transfer.overCap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.received += length;
    transfer.lastData = std::chrono::steady_clock::now();
    try {
        if (!transfer.request->onBody) {
            // A body whose length is told is held at once, not copied at each doubling as it grows.
            curl_off_t told = -1;
            if (transfer.response.body.empty() && getInfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &told) == CURLE_OK &&
                told > 0)
                transfer.response.body.reserve(std::min(static_cast<std::size_t>(told), transfer.request->bodyCap));
            transfer.response.body.append(data, length);
            return length;
        }
        if (!transfer.headPublished) {
            long status = 0;
            getInfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            transfer.response.status = status;
            transfer.headPublished = true;
        }
        if (transfer.request->onBody(transfer.response, std::string_view(data, length)) == BodyAction::stop) {
            transfer.stoppedByCallback = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } catch (...) {
        transfer.callbackFailure = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (sent != transfer.lastSent) {
        transfer.lastSent = sent;
        transfer.lastData = std::chrono::steady_clock::now();
    }
    return transfer.stop.stop_requested() ? 1 : 0;
}

void check(CURLcode code, const char* what)
{
    if (code != CURLE_OK)
        throw HTTPError(HTTPError::Kind::transport,
                        std::string("The HTTP request could not be prepared (") + what + "): " + curl_easy_strerror(code) + ".");
}

std::string reasonText(CURLcode code, const char* errorBuffer)
{
    std::string reason = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

std::string durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000) + (duration.count() == 1000 ? " second" : " seconds");
    return std::to_string(duration.count()) + " ms";
}

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t mebibyte = 1024 * 1024;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}

void HTTPHeaders::set(std::string name, std::string value)
{
    std::erase_if(m_fields, [&](const Field& field) { return equalIgnoringCase(field.first, name); });
    add(std::move(name), std::move(value));
}

std::optional<std::string> HTTPHeaders::find(std::string_view name) const
{
    for (const auto& [fieldName, value] : m_fields)
        if (equalIgnoringCase(fieldName, name))
            return value;
    return std::nullopt;
}

std::vector<std::string> HTTPHeaders::findAll(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto& [fieldName, value] : m_fields)
        if (equalIgnoringCase(fieldName, name))
            values.push_back(value);
    return values;
}

// Idle pairs of an easy handle and the multi handle that drives it; the multi handle keeps the
// connections its transfers left open, the easy handle the TLS sessions.
struct HTTPClient::Pool {
    static constexpr std::size_t maxIdle = 8;
    struct Pair {
        std::unique_ptr<CURL, EasyDeleter> easy;
        std::unique_ptr<CURLM, MultiDeleter> multi;
    };
    std::mutex mutex;
    std::vector<Pair> idle;

    Pair take()
    {
        std::lock_guard lock(mutex);
        if (idle.empty())
            return {};
        auto pair = std::move(idle.back());
        idle.pop_back();
        return pair;
    }
    void give(Pair pair)
    {
        curl_easy_reset(pair.easy.get()); // keeps live connections and the TLS session cache
        std::lock_guard lock(mutex);
        if (idle.size() < maxIdle)
            idle.push_back(std::move(pair));
    }
};

HTTPClient::HTTPClient() : HTTPClient(Options{}) {}

HTTPClient::HTTPClient(Options options) : m_options(std::move(options))
{
    if (m_options.connections == Connections::reused)
        m_pool = std::make_shared<Pool>();
}

HTTPClient HTTPClient::reusingConnections() const
{
    if (m_pool)
        return *this;
    Options options = m_options;
    options.connections = Connections::reused;
    return HTTPClient(std::move(options));
}

HTTPResponse HTTPClient::send(const HTTPRequest& request, std::stop_token stop) const
{
    // At the first request, not at construction: a client made at start-up loads no library yet.
    initializeCurlOnce();
    auto parts = parseURL(request.url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https"))
        throw HTTPError(HTTPError::Kind::refusedURL, std::string(onlyHTTPText));
    const std::string& host = parts->host;

    Pool::Pair pair;
    if (m_pool)
        pair = m_pool->take();
    if (!pair.easy)
        pair = Pool::Pair{std::unique_ptr<CURL, EasyDeleter>(curl_easy_init()),
                          std::unique_ptr<CURLM, MultiDeleter>(curl_multi_init())};
    auto& easy = pair.easy;
    auto& multi = pair.multi;
    if (!easy || !multi)
        throw HTTPError(HTTPError::Kind::transport, "The HTTP library could not start a request.");
    // Back to the pool once the transfer is over and its handle is out of the multi handle,
    // whether it ended in an answer or an error.
    struct GiveBack {
        Pool* pool;
        Pool::Pair& pair;
        bool added = false;
        ~GiveBack()
        {
            if (added)
                curl_multi_remove_handle(pair.multi.get(), pair.easy.get());
            if (pool)
                pool->give(std::move(pair));
        }
    } giveBack{m_pool.get(), pair};

    Transfer transfer;
    transfer.easy = easy.get();
    transfer.request = &request;
    transfer.stop = stop;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    check(setOption(e, CURLOPT_URL, request.url.c_str()), "address");
    // The path goes out as written: libcurl would otherwise fold "/a/../b" to "/b", and an
    // encoded id must never climb out of the path it was put in.
    check(setOption(e, CURLOPT_PATH_AS_IS, 1L), "address");
    check(setOption(e, CURLOPT_PROTOCOLS_STR, "http,https"), "protocols");
    // A request that began over https is never redirected to plain http.
    bool secure = asciiLowered(request.url.substr(0, 6)) == "https:";
    check(setOption(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"), "protocols");
    check(setOption(e, CURLOPT_NOSIGNAL, 1L), "signals");
    // A proxy from the environment may serve outside hosts, never this computer's own endpoints.
    check(setOption(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"), "proxy");
    check(setOption(e, CURLOPT_ERRORBUFFER, errorBuffer), "errors");
    check(setOption(e, CURLOPT_FOLLOWLOCATION, request.redirects == Redirects::follow ? 1L : 0L), "redirects");
    check(setOption(e, CURLOPT_MAXREDIRS, 10L), "redirects");
    check(setOption(e, CURLOPT_ACCEPT_ENCODING, ""), "encodings");
    if (request.timeLimit)
        check(setOption(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, request.timeLimit->count()))),
              "time limit");
    constexpr auto largestOffset = static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());
    check(setOption(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min(request.bodyCap, largestOffset))),
          "body cap");

    if (request.method == "GET") {
        check(setOption(e, CURLOPT_HTTPGET, 1L), "method");
    } else if (request.method == "HEAD") {
        check(setOption(e, CURLOPT_NOBODY, 1L), "method");
    } else {
        check(setOption(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())), "body");
        check(setOption(e, CURLOPT_POSTFIELDS, request.body.data()), "body");
        if (request.method != "POST")
            check(setOption(e, CURLOPT_CUSTOMREQUEST, request.method.c_str()), "method");
    }

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto appendHeader = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headerList.get(), line.c_str());
        if (!grown)
            throw HTTPError(HTTPError::Kind::transport, "The HTTP request could not be prepared (headers).");
        (void)headerList.release();
        headerList.reset(grown);
    };
    for (const auto& [name, value] : request.headers.fields()) {
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            throw HTTPError(HTTPError::Kind::invalidRequest, "A request header holds a line break or a misplaced colon.");
        // "Name;" is curl's way of sending a header with an empty value.
        appendHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!request.headers.find("Expect"))
        appendHeader("Expect:");
    check(setOption(e, CURLOPT_HTTPHEADER, headerList.get()), "headers");

    check(setOption(e, CURLOPT_HEADERFUNCTION, onHeader), "callbacks");
    check(setOption(e, CURLOPT_HEADERDATA, &transfer), "callbacks");
    check(setOption(e, CURLOPT_WRITEFUNCTION, onBody), "callbacks");
    check(setOption(e, CURLOPT_WRITEDATA, &transfer), "callbacks");
    check(setOption(e, CURLOPT_XFERINFOFUNCTION, onProgress), "callbacks");
    check(setOption(e, CURLOPT_XFERINFODATA, &transfer), "callbacks");
    check(setOption(e, CURLOPT_NOPROGRESS, 0L), "callbacks");

    if (!m_options.caFile.empty())
        check(setOption(e, CURLOPT_CAINFO, m_options.caFile.c_str()), "certificates");

    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
        throw HTTPError(HTTPError::Kind::transport, "The HTTP library could not start a request.");
    giveBack.added = true;

    CURLcode result = CURLE_OK;
    bool idleTimedOut = false;
    {
        std::optional<std::chrono::seconds> idleLimit;
        if (request.idleLimit)
            idleLimit = std::max(*request.idleLimit, std::chrono::seconds(1));
        // Destroyed before the multi handle: its destructor waits for a wakeup in flight.
        std::stop_callback wake(stop, [&] { curl_multi_wakeup(multi.get()); });
        bool finished = false;
        while (!finished) {
            int running = 0;
            CURLMcode code = curl_multi_perform(multi.get(), &running);
            if (code != CURLM_OK) {
                curl_multi_remove_handle(multi.get(), e);
                giveBack.added = false;
                throw HTTPError(HTTPError::Kind::transport,
                                "The request to " + host + " failed: " + curl_multi_strerror(code) + ".");
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    finished = true;
                }
            }
            if (finished)
                break;
            if (stop.stop_requested()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // libcurl's own low-speed check averages over several seconds and notices a stall
            // late, so silence is measured here from the last byte that moved.
            auto wait = std::chrono::milliseconds(1000);
            if (idleLimit) {
                auto left = transfer.lastData + *idleLimit - std::chrono::steady_clock::now();
                if (left <= std::chrono::steady_clock::duration::zero()) {
                    idleTimedOut = true;
                    break;
                }
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(left));
            }
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }
    }
    curl_multi_remove_handle(multi.get(), e);
    giveBack.added = false;

    if (transfer.callbackFailure)
        std::rethrow_exception(transfer.callbackFailure);
    if (transfer.stoppedByCallback)
        result = CURLE_OK;
    if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED)
        throw HTTPError(HTTPError::Kind::bodyTooLarge,
                        "The answer from " + host + " is larger than " + sizeText(request.bodyCap) + ".");
    if (result == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested())
        throw HTTPError(HTTPError::Kind::cancelled, "The request to " + host + " was cancelled.");
    if (idleTimedOut)
        throw HTTPError(HTTPError::Kind::timedOut, "The request to " + host + " timed out: no data for " +
                                                       durationText(std::max(*request.idleLimit, std::chrono::seconds(1))) +
                                                       ".");
    if (result == CURLE_OPERATION_TIMEDOUT)
        throw HTTPError(HTTPError::Kind::timedOut,
                        "The request to " + host + " timed out" +
                            (request.timeLimit ? " after " + durationText(*request.timeLimit) : std::string()) + ".");
    // After an answer, a redirect to another scheme; before any, a server that does not speak
    // HTTP (curl reports both alike), which is a transport failure, not a refused address.
    if (result == CURLE_UNSUPPORTED_PROTOCOL && transfer.statusLineSeen)
        throw HTTPError(HTTPError::Kind::refusedURL, secure ? std::string("A redirect from https to plain http was refused.")
                                                            : std::string(onlyHTTPText));
    if (result != CURLE_OK)
        throw HTTPError(HTTPError::Kind::transport,
                        "The request to " + host + " failed: " + reasonText(result, errorBuffer) + ".");

    long status = 0;
    getInfo(e, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = status;
    return std::move(transfer.response);
}

}
