// Fuzzes the guard's JSON-RPC handling: a whole request body in, a response out. Properties: only
// the statuses of the endpoint come back; a JSON answer is one JSON-RPC object; nothing throws.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/guard/LocalGuardProxy.h"

#include <memory>

using namespace tessaront;

namespace {

// Builds and starts the guard on the first call and hands back that same one afterwards, so what
// one input leaves in it is still there for the next.
LocalGuardProxy& guard()
{
    static std::shared_ptr<LocalGuardProxy> shared = [] {
        JobConnector connector;
        connector.id = "c1";
        connector.name = "Fuzz";
        connector.kind = ConnectorKind::mcp;
        connector.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
        auto made = LocalGuardProxy::make({connector}, {}, nullptr, [](const JobConnector&) {
            Upstream upstream;
            // One tool carries readOnlyHint and the other has no annotations, so an input can name
            // a tool of either kind.
            upstream.tools = {{"read", std::string("Reads."), std::nullopt, JSON::object({{"readOnlyHint", true}})},
                              {"delete_all", std::nullopt, std::nullopt, std::nullopt}};
            upstream.call = [](const ToolDescriptor&, const JSON& arguments, std::stop_token) {
                // The call echoes its arguments as text, so strings from the input travel back
                // through the writing of the response, which is parsed again below.
                return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", arguments.text()}})})}});
            };
            upstream.close = [] {};
            return upstream;
        });
        made->start();
        return made;
    }();
    return *shared;
}

}

// There is no try block here: an exception from handle escapes and ends the process, which the
// fuzzer reports like a broken property.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LocalHTTPRequest request;
    request.method = "POST";
    request.path = "/mcp";
    // The guard's own token goes with each request, so the input varies the body alone.
    request.headers = {{"authorization", "Bearer " + guard().token()}};
    request.body = std::string(fuzz::inputText(data, size));
    LocalHTTPResponse response = guard().handle(request);
    fuzz::require(response.status == 200 || response.status == 202 || response.status == 400, "an endpoint status");
    // This has to return before the parsing below, because an empty body is not JSON. Statuses 200
    // and 400 both go on and must carry an object.
    if (response.status == 202) {
        fuzz::require(response.body.empty(), "a notification gets no body");
        return 0;
    }
    auto answer = parseJSON(response.body);
    fuzz::require(answer && answer->objectValue(), "the answer is a JSON object");
    fuzz::require(answer->member("jsonrpc") == JSON("2.0"), "the answer is JSON-RPC 2.0");
    fuzz::require(answer->find("result") || answer->find("error"), "the answer has a result or an error");
    return 0;
}
