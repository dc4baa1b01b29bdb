// Fuzzes the sign-in loopback listener's reading of a browser's request. Properties: only the
// first bytes up to the limit count; the answer is framed by its own Content-Length; only the
// callback path decides, 200 exactly when the code is handed back, and a handed-back code is
// never empty and needs the listener's own state.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/net/LoopbackListener.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = fuzz::inputText(data, size);
    constexpr std::string_view state = "fuzz-state";
    auto reply = LoopbackListener::readRequest(bytes, state);

    if (bytes.size() > LoopbackListener::maxRequest) {
        auto cut = LoopbackListener::readRequest(bytes.substr(0, LoopbackListener::maxRequest), state);
        fuzz::require(cut.answer == reply.answer, "bytes past the limit do not change the answer");
    }

    auto end = reply.answer.find("\r\n\r\n");
    fuzz::require(end != std::string::npos, "the answer has a head");
    auto lengthAt = reply.answer.find("Content-Length: ");
    fuzz::require(lengthAt != std::string::npos && lengthAt < end, "the head names the body's length");
    auto length = std::stoul(reply.answer.substr(lengthAt + 16, end));
    fuzz::require(reply.answer.size() - end - 4 == length, "the body follows its head whole");

    bool ok = reply.answer.starts_with("HTTP/1.1 200 OK\r\n");
    bool refused = reply.answer.starts_with("HTTP/1.1 400 Bad Request\r\n");
    bool notFound = reply.answer.starts_with("HTTP/1.1 404 Not Found\r\n");
    fuzz::require(ok + refused + notFound == 1, "one of the three answers");
    fuzz::require(notFound == !reply.result.has_value(), "only the callback decides");
    if (reply.result) {
        bool signedIn = reply.result->outcome == LoopbackListener::Outcome::signedIn;
        fuzz::require(signedIn == ok, "200 exactly when signed in");
        fuzz::require(signedIn != reply.result->code.empty(), "a code is handed back exactly when signed in");
        if (signedIn) {
            auto other = LoopbackListener::readRequest(bytes, "other-state");
            fuzz::require(other.result && other.result->outcome != LoopbackListener::Outcome::signedIn,
                          "a sign-in needs the listener's own state");
        }
    }
    return 0;
}
