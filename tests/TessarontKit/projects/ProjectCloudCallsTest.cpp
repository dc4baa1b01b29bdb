// The project calls over real loopback HTTP against the fake cloud's project routes: a created
// project with its secret and its place in the listing, an update and a run, instructions saved
// with their versions, team messages, an id holding "/", "?" and "#" reaching the service as one
// id, and every error body of the service worded as the project screens word it.
#include "TessarontKit/projects/InstructionCalls.h"
#include "TessarontKit/projects/NewProjectModel.h"
#include "TessarontKit/projects/ProjectFailures.h"
#include "TessarontKit/service/Transport.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeProjectCloud.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::FakeProjectCloud;

// Members are built in declaration order, and that order matters: projects takes a reference to
// cloud, and repository reads cloud.url(), so cloud has to stand first. GoogleTest makes a new
// fixture for each test, so secrets, versions and refusals of one test are not seen by the next.
class ProjectCloudCallsTest : public ::testing::Test {
protected:
    ProjectCloudCallsTest() {
        // This must be the same string that the token function of repository returns below.
        cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
    }
    // Turns whatever the call throws into the text shown to the person. A call that throws nothing
    // yields "succeeded", so a missing failure shows up as a mismatch instead of passing
    // unnoticed.
    std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (...) {
            return ProjectFailures::errorText(std::current_exception());
        }
        return "succeeded";
    }

    test::FakeCloud cloud;
    FakeProjectCloud projects{cloud};
    ProjectRepository repository{ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                           [](TokenRefresh, const CancellationToken&) { return std::string("user-token"); })};
};

TEST_F(ProjectCloudCallsTest, CreateUpdateRunInstructionsAndMessages) {
    ProjectInput input;
    input.name = "Acme App";
    input.repositoryPath = "/home/sam/acme";
    auto created = repository.create(input);
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(projects.snapshot().secrets.size(), 1u);
    EXPECT_EQ(created.webhookSecret, projects.snapshot().secrets[0]);
    ASSERT_EQ(cloud.projects().size(), 1u);
    EXPECT_EQ(cloud.projects()[0].id, created.id);

    auto project = repository.get(created.id);
    EXPECT_EQ(project.repositoryPath, input.repositoryPath);
    EXPECT_EQ(failureOf([&] { repository.run(created.id, std::nullopt); }), "Add a role first.");
    // The update starts from the loaded project, so the fields not touched here go back as they
    // were. roles is dereferenced without a check: projectInput has to supply a list even for a
    // project that has no roles yet.
    auto update = projectInput(project);
    update.roles->push_back(RoleAssignment{"developer"});
    update.paused = true;
    EXPECT_TRUE(repository.update(created.id, update).paused.value_or(false));
    EXPECT_EQ(failureOf([&] { repository.run(created.id, std::nullopt); }), "The project is paused.");
    // Resuming sends no "paused" key, which this service reads as not paused.
    EXPECT_FALSE(repository.update(created.id, inputPaused(repository.get(created.id), false)).paused.value_or(false));
    // Neither refusal applies any more: the project has one role and is resumed, so the run makes
    // one job.
    EXPECT_EQ(repository.run(created.id, std::string("developer")).jobs.size(), 1u);

    InstructionCalls::saveInstruction(repository, created.id, "project", "Be kind.");
    // The second save under the same scope becomes version 2. The current instructions then hold
    // one entry with the newer text, while the version list holds both.
    auto saved = InstructionCalls::saveInstruction(repository, created.id, "project", "Be kind and brief.");
    EXPECT_EQ(saved.version, 2);
    auto current = InstructionCalls::instructions(repository, created.id).instructions;
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].text, "Be kind and brief.");
    EXPECT_EQ(InstructionCalls::instructionVersions(repository, created.id, "project").instructions.size(), 2u);

    auto sent = InstructionCalls::sendMessage(repository, created.id, TeamMessageInput{"developer", "Fix", "2027-01-03"});
    EXPECT_TRUE(sent.active);
    EXPECT_EQ(sent.until, "2027-01-03");
    EXPECT_EQ(InstructionCalls::messages(repository, created.id).messages.front().id, sent.id);
    // Only the two refused runs are recorded, in the order they were made; the run after resuming
    // adds nothing.
    EXPECT_EQ(projects.snapshot().refusals,
              (std::vector<std::string>{"run of a project without roles", "run of a paused project"}));
}

TEST_F(ProjectCloudCallsTest, AnIdWithPathCharactersIsOneId) {
    Project odd;
    // Left unescaped in a URL, "/" would split the id into segments, "?" would start a query and
    // "#" a fragment.
    odd.id = "a/b?c#d..";
    odd.name = "Odd";
    cloud.setProjects({odd});
    EXPECT_EQ(repository.get(odd.id).name, "Odd");
    // Path normalisation would shorten this scope to "y", so the stored scope is compared
    // character by character.
    InstructionCalls::saveInstruction(repository, odd.id, "x/../y", "t");
    EXPECT_EQ(projects.snapshot().instructions.at(odd.id).at(0).scope, "x/../y");
    EXPECT_EQ(failureOf([&] { repository.get("a"); }), "The project is gone.");
}

TEST_F(ProjectCloudCallsTest, EveryErrorBodyIsWordedAsTheScreensWordIt) {
    Project shop;
    shop.id = "p1";
    shop.name = "Shop";
    cloud.setProjects({shop});
    struct Case {
        int status;
        std::string body;
        std::string_view text;
    };
    // Status and body decide together: "invalid" with 400 shows the service's own sentence, but
    // the same body with 422 reads as not answering. For "no_roles" and "not_found" the message
    // sent along ("Add one", "gone") gives way to fixed words.
    const Case cases[] = {
        {409, FakeProjectCloud::errorBody("paused"), "The project is paused."},
        {400, FakeProjectCloud::errorBody("no_repository"), "Set the repository first: Edit goals."},
        {400, FakeProjectCloud::errorBody("no_roles", "Add one"), "Add a role first."},
        {400, FakeProjectCloud::errorBody("too_many_connectors"), "A project has at most 20 connections."},
        {409, FakeProjectCloud::errorBody("already_answered"), "Already answered in another app."},
        {400, FakeProjectCloud::errorBody("invalid", "The name is too long."), "The name is too long."},
        {422, FakeProjectCloud::errorBody("invalid", "The name is too long."), ProjectFailures::notAnswering},
        {400, "", ProjectFailures::checkFields},
        {404, FakeProjectCloud::errorBody("not_found", "gone"), ProjectFailures::gone},
        {503, "", ProjectFailures::notAnswering},
    };
    for (const auto& [status, body, text] : cases) {
        // Armed anew in each pass, right before the update it is meant to fail.
        projects.failNext(FakeProjectCloud::Call::update, status, body);
        EXPECT_EQ(failureOf([&] { repository.update("p1", projectInput(shop)); }), text) << status << " " << body;
    }
    // The create keeps words of its own.
    projects.failNext(FakeProjectCloud::Call::create, 400, FakeProjectCloud::errorBody("no_roles"));
    try {
        repository.create(ProjectInput{"X"});
        // Reached only if create throws nothing. FAIL records the failure and returns from the
        // test, so the handler below does not take it for an error of the call.
        FAIL();
    } catch (...) {
        // The same 400 with "no_roles" that reads "Add a role first." after an update is worded
        // here as a hint about the name and path.
        EXPECT_EQ(NewProjectText::failure(std::current_exception()).text(), NewProjectText::checkNameAndPath);
    }
}

}
}
