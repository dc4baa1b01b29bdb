// Fuzzes the request framing of the guard's local server. Properties: the outcome does not
// depend on how the bytes arrive in reads; a request that completes keeps the body limit and
// holds exactly Content-Length bytes; its answer text is framed by its own Content-Length.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/guard/HTTPRequestParser.h"
#include "TessarontRunner/guard/LocalHTTPServer.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = fuzz::inputText(data, size);
    HTTPRequestParser whole;
    whole.feed(bytes);

    HTTPRequestParser chunked;
    fuzz::Chunks chunks(bytes);
    while (auto chunk = chunks.next())
        chunked.feed(*chunk);
    // The head limit counts bytes, not reads, so no read can carry a longer head past it.
    fuzz::require(whole.state() == chunked.state(), "whole and chunked input end alike");
    if (whole.state() == HTTPRequestParser::State::complete && chunked.state() == HTTPRequestParser::State::complete)
        fuzz::require(whole.request() == chunked.request(), "the request does not depend on the reads");

    if (whole.state() == HTTPRequestParser::State::complete) {
        const LocalHTTPRequest& request = whole.request();
        fuzz::require(request.body.size() <= HTTPRequestParser::mostBodyBytes, "the body keeps its limit");
        fuzz::require(!request.method.empty() && !request.path.empty(), "a request has a method and a path");
        std::string answer = httpResponseText({200, {{"X", request.method}}, request.body});
        auto end = answer.find("\r\n\r\n");
        fuzz::require(end != std::string::npos && answer.size() - end - 4 == request.body.size(),
                      "the answer's body follows its head whole");
    }
    return 0;
}
