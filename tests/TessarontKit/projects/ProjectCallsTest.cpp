// The project calls: their paths (ids as one encoded segment), the update bodies built from a
// loaded project, the words of every failure, and the role library against the installed roles.
#include "TessarontKit/projects/ProjectFailures.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/RecordCoding.h"
#include "foundation/files/Resources.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/RouteTransport.h"
#include "TessarontKit/service/Transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace tessaront {
namespace {

// Wraps the error in an exception pointer, the form the failure functions take, so the tables can
// hold failures without throwing them.
std::exception_ptr httpFailure(std::int64_t status, std::string body) {
    return std::make_exception_ptr(ApiError::http(status, std::move(body)));
}

TEST(ProjectCallsTest, FailureWords) {
    struct Case {
        std::exception_ptr error;
        std::string_view text;
    };
    // A known code decides the words at any status listed, even "paused" on a 500. With an unknown
    // code, the service's message is shown only for a 400: the same body on a 422 reads as not
    // answering, and on a 404 as gone. Codes are case-sensitive, and a message without a code is
    // ignored.
    const Case cases[] = {
        {httpFailure(400, R"({"error":"no_roles","message":"m"})"), "Add a role first."},
        {httpFailure(409, R"({"error":"already_answered"})"), "Already answered in another app."},
        {httpFailure(500, R"({"error":"paused"})"), "The project is paused."},
        {httpFailure(422, R"({"error":"no_repository"})"), "Set the repository first: Edit goals."},
        {httpFailure(400, R"({"error":"too_many_connectors"})"), "A project has at most 20 connections."},
        {httpFailure(400, R"({"error":"other","message":"Name is too long."})"), "Name is too long."},
        {httpFailure(422, R"({"error":"other","message":"Name is too long."})"), ProjectFailures::notAnswering},
        {httpFailure(400, ""), ProjectFailures::checkFields},
        {httpFailure(400, "not json"), ProjectFailures::checkFields},
        {httpFailure(400, R"({"message":"no code"})"), ProjectFailures::checkFields},
        {httpFailure(400, R"({"error":"PAUSED"})"), ProjectFailures::checkFields},
        {httpFailure(404, R"({"error":"other","message":"m"})"), ProjectFailures::gone},
        {httpFailure(503, ""), ProjectFailures::notAnswering},
        {std::make_exception_ptr(ApiError::badPath("/v1/projects/..")), ProjectFailures::noConnection},
        {std::make_exception_ptr(std::runtime_error("reset")), ProjectFailures::noConnection},
        {std::make_exception_ptr(ApiError::signedOut()), ProjectFailures::signedOut},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(ProjectFailures::errorText(error), text);
    // Being signed out has words of its own in the table above but is also marked by its route, so
    // a caller can act on it instead of showing text.
    EXPECT_EQ(ProjectFailures::failure(std::make_exception_ptr(ApiError::signedOut())).route(), Failure::Route::signedOut);
    EXPECT_EQ(ProjectFailures::failure(httpFailure(404, "")).text(), ProjectFailures::gone);
}

// Uses no queue or pool: the repository's calls return their result or throw directly, so nothing
// has to be settled.
class ProjectRepositoryTest : public ::testing::Test {
protected:
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    ProjectRepository repository{ApiClient("http://127.0.0.1:9", transport,
                                           [](TokenRefresh, const CancellationToken&) { return std::string("t"); })};
};

TEST_F(ProjectRepositoryTest, IdsAreOneSegmentAndRunWithoutRoleIsAnEmptyObject) {
    // The route is written as it goes out: "a/b?c#d" must arrive as "a%2Fb%3Fc%23d", otherwise the
    // slash would add a segment and the question mark would cut the path short.
    transport->answer("POST /v1/projects/a%2Fb%3Fc%23d/runs", 200, R"({"jobs":["j1"]})");
    EXPECT_EQ(repository.run("a/b?c#d", std::nullopt).jobs, std::vector<std::string>{"j1"});
    ASSERT_EQ(transport->sent().size(), 1u);
    EXPECT_EQ(transport->sent()[0].body, "{}");
    // None of these can stand as one path segment: an empty id leaves nothing, and dot segments
    // are resolved away. The call throws before sending, which the unchanged count of one request
    // confirms.
    for (const char* id : {"", ".", ".."})
        EXPECT_THROW(repository.get(id), ApiError) << id;
    EXPECT_EQ(transport->sent().size(), 1u);
}

TEST_F(ProjectRepositoryTest, AnAnswerThatDoesNotDecodeIsNoConnection) {
    // The status is a success but the name is a number, so the failure arises while decoding the
    // body.
    transport->answer("GET /v1/projects/p1", 200, R"({"name":1})");
    try {
        repository.get("p1");
        // FAIL() records the failure and returns from the test instead of throwing, so the
        // catch-all below does not swallow it.
        FAIL();
    } catch (...) {
        EXPECT_EQ(ProjectFailures::errorText(std::current_exception()), ProjectFailures::noConnection);
    }
}

// A family's own routes answer over the real loopback service, behind the user's token check.
TEST(ProjectCloudTest, AFamilysRoutesAnswerBehindTheTokenCheck) {
    test::FakeCloud cloud;
    // Accepts exactly one token, so the "stale" client further down is turned away even though it
    // asks for a project that exists.
    cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
    Project stored;
    stored.name = "Shop";
    stored.id = "a/b";
    // The path is compared in its encoded form, which shows that the id "a/b" crossed the
    // connection as one segment. Returning nothing means this handler does not know the route.
    cloud.addUserRoutes([&](const test::ServerRequest& request) -> std::optional<test::ServerResponse> {
        if (request.method == "GET" && request.path == "/v1/projects/a%2Fb")
            return test::ServerResponse::json(200, encode(stored));
        return std::nullopt;
    });
    // Builds a separate repository for each token. The inner callback captures the token by value
    // because it outlives this call and the parameter with it.
    auto client = [&](std::string token) {
        return ProjectRepository(ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                           [token](TokenRefresh, const CancellationToken&) { return token; }));
    };
    EXPECT_EQ(client("user-token").get("a/b").name, "Shop");
    try {
        // The token is accepted but no route matches, so the caller sees the project as gone, not
        // as a sign-in problem.
        client("user-token").get("other");
        FAIL();
    } catch (...) {
        EXPECT_EQ(ProjectFailures::errorText(std::current_exception()), ProjectFailures::gone);
    }
    try {
        client("stale").get("a/b");
        FAIL();
    } catch (...) {
        EXPECT_EQ(ProjectFailures::failure(std::current_exception()).route(), Failure::Route::signedOut);
    }
}

TEST(ProjectInputTest, KeepsEverySettingAndSendsPausedOnlyWhenTrue) {
    Project project;
    project.name = "Shop";
    project.id = "p1";
    project.paused = false;
    // The id is not part of the body, and paused is left out when false. Goals, roles and reserved
    // items are sent as empty lists although the project never set them.
    EXPECT_EQ(encode(projectInput(project)), R"({"name":"Shop","goals":[],"roles":[],"reservedForHuman":[]})");
    project.paused = true;
    EXPECT_EQ(encode(projectInput(project)),
              R"({"name":"Shop","goals":[],"roles":[],"reservedForHuman":[],"paused":true})");
    // Pausing sends true, while resuming leaves the field unset, so an absent value stands for not
    // paused.
    EXPECT_FALSE(inputPaused(project, false).paused.has_value());
    EXPECT_EQ(inputPaused(Project{}, true).paused, true);

    // The role list is optional and must be given a value before anything is added through it.
    project.roles = std::vector<RoleAssignment>{};
    for (const char* role : {"analyst", "developer", "pm", "developer"}) {
        RoleAssignment assignment;
        assignment.role = role;
        project.roles->push_back(assignment);
    }
    std::vector<std::string> kept;
    auto removed = inputRemovingRole(project, "developer");
    for (const auto& assignment : *removed.roles)
        kept.push_back(assignment.role);
    // Both "developer" entries are removed, not just the first, and the others keep their order.
    EXPECT_EQ(kept, (std::vector<std::string>{"analyst", "pm"}));
    // Removing a role that the project does not have leaves all four entries as they were.
    EXPECT_EQ(inputRemovingRole(project, "auditor").roles->size(), 4u);
}

TEST(RoleLibraryTest, LookupsAreExactAndTheLibraryMatchesTheInstalledRoles) {
    EXPECT_EQ(roleTitle("pm"), "PM");
    EXPECT_EQ(roleTitle("content-seo"), "Content and SEO");
    EXPECT_EQ(roleTitle("user-voice"), "User voice");
    // Lookups are case-sensitive, so "Developer" is not the role "developer". An unknown role
    // comes back unchanged as its own title, whereas its summary is absent, as the last check
    // shows.
    EXPECT_EQ(roleTitle("Developer"), "Developer");
    EXPECT_EQ(roleTitle("nobody"), "nobody");
    EXPECT_EQ(roleTitle(""), "");
    EXPECT_EQ(roleSummary("auditor"), "Checks numbers and verdicts");
    EXPECT_FALSE(roleSummary("nobody").has_value());

    // Both sides are collected into sets because directory entries come in no particular order.
    std::set<std::string> library;
    for (const auto& role : roleLibrary)
        library.insert(std::string(role.role));
    std::set<std::string> installed;
    // Only folders holding a ROLE.md count as installed roles; other entries under the roles
    // folder are passed over.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TESSARONT_SOURCE_DIR) / "resources/roles"))
        if (std::filesystem::exists(entry.path() / "ROLE.md"))
            installed.insert(entry.path().filename().string());
    // Equality works in both directions: a role added only to the library or only to the resources
    // fails here, so the two must change together.
    EXPECT_EQ(library, installed);
}

}
}
