// The one writer of the service's paths: ids as one encoded segment each, query items encoded
// under the same rule, and the ids that could change the path refused before anything is sent.
#include "TessarontKit/service/ApiError.h"
#include "TessarontKit/service/ApiPath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessaront {
namespace {

// The comparison is on the exact text, so it fixes the order of query items, the upper-case hex
// digits and the set of characters that are escaped. The id "a/b?c#d" has to come out as
// a%2Fb%3Fc%23d, or its slash would add a segment and its question mark would start the query. The
// percent sign is escaped as well, so "%2F" becomes %252F: callers pass raw ids, not encoded ones.
TEST(ApiPathTest, IdsAreOneSegmentAndQueriesAreEncodedUnderOneRule) {
    struct Case {
        const char* name;
        // A builder and not a finished path: the chain of calls runs when the loop reaches the
        // case.
        std::function<ApiPath()> build;
        std::string expected;
    } cases[] = {
        {"fixed only", [] { return ApiPath("/v1/account"); }, "/v1/account"},
        {"fixed, id, fixed", [] { return ApiPath("/v1/projects").id("p1").fixed("runs"); }, "/v1/projects/p1/runs"},
        {"two ids", [] { return ApiPath("/v1/projects").id("p").fixed("connectors").id("c").fixed("refresh"); },
         "/v1/projects/p/connectors/c/refresh"},
        {"an id with a slash, a query and a fragment stays one segment",
         [] { return ApiPath("/v1/escalations").id("a/b?c#d").fixed("answer"); }, "/v1/escalations/a%2Fb%3Fc%23d/answer"},
        {"dots inside an id are kept", [] { return ApiPath("/v1/runners").id("..a"); }, "/v1/runners/..a"},
        {"a space and UTF-8", [] { return ApiPath("/v1/projects").id("caf\u00E9 1"); }, "/v1/projects/caf%C3%A9%201"},
        {"an encoded id is encoded again", [] { return ApiPath("/v1/devices").id("%2F"); }, "/v1/devices/%252F"},
        {"query items in order", [] { return ApiPath("/v1/summary").query("from", "2024-05-12T22:00:00Z").query("to", "x"); },
         "/v1/summary?from=2024-05-12T22%3A00%3A00Z&to=x"},
        {"query delimiters in a value", [] { return ApiPath("/v1/journal").query("projectId", "a&b=c+d?e/f#g"); },
         "/v1/journal?projectId=a%26b%3Dc%2Bd%3Fe%2Ff%23g"},
        {"unreserved characters stay, sub-delimiters go",
         [] { return ApiPath("/v1/journal").query("role", "-._~!$'()*,;@"); },
         "/v1/journal?role=-._~%21%24%27%28%29%2A%2C%3B%40"},
        {"an unset item is left out, an empty one keeps its name",
         [] { return ApiPath("/v1/journal").queryWhenSet("projectId", std::nullopt).queryWhenSet("before", ""); },
         "/v1/journal?before="},
        {"a name is encoded too", [] { return ApiPath("/v1/x").query("a b", "1"); }, "/v1/x?a%20b=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.build().text(), c.expected);
    }
}

// A dot is an unreserved character, so escaping cannot protect these ids: URL normalisation would
// turn /v1/projects/../runs into /v1/runs. Only a whole "." or ".." is a path step, which is why
// "..a" is accepted in the table above.
TEST(ApiPathTest, AnIdThatIsNoSegmentIsRefusedWithThePathSoFar) {
    for (const char* id : {"", ".", ".."}) {
        SCOPED_TRACE(std::string("[") + id + "]");
        try {
            ApiPath("/v1/projects").id(id).fixed("runs");
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.kind(), ApiError::Kind::badPath);
            // The refused id ends the reported path and "runs" is absent: for ".." it reads
            // /v1/projects/.. exactly.
            EXPECT_EQ(error.path(), std::string("/v1/projects/") + id);
        }
    }
}

}
}
