// The new-project sheet's model on a manual queue: the body it creates with (trimmed name, a path
// only when one was typed), one create call per press, an inert form while it runs, the words of
// every failure with the typed name and path kept, the signed-out route, the chosen folder naming
// an empty project, and the webhook address with its id as one encoded segment.
#include "TessarontKit/projects/NewProjectModel.h"
#include "TessarontKit/projects/ProjectFailures.h"
#include "TessarontKit/projects/RepositoryFolder.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/RecordCoding.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaront {
namespace {

// The id is a parameter because the webhook address is built from it, and one test needs an id
// with reserved characters.
CreatedProject createdProject(std::string id = "p-new") {
    CreatedProject created;
    created.id = std::move(id);
    created.name = "Acme App";
    created.createdAt = "2026-12-05T10:00:00Z";
    created.webhookSecret = "whsec_4f1c";
    return created;
}

class NewProjectModelTest : public ::testing::Test, protected test::ModelHarness {
protected:
    // Keeps only the create calls, bodies included, so counts and indexes are not disturbed by
    // other requests. Erasing works on a local copy and leaves the transport's record whole.
    std::vector<test::RouteTransport::Sent> creates() const {
        auto sent = transport->sent();
        std::erase_if(sent, [](const auto& request) { return request.route != "POST /v1/projects"; });
        return sent;
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    // The token callback reads this through the captured this pointer on each call, so a test can
    // sign out and back in on the same model.
    bool signedIn = true;
    int signedOutCalls = 0;
    // The base address ends in a slash on purpose: the webhook address built from it must still
    // have a single slash before "v1". A missing token stands for a signed-out user.
    NewProjectModel model{ProjectRepository(ApiClient("https://api.tessaront.test/", transport,
                                                      [this](TokenRefresh, const CancellationToken&) -> std::optional<std::string> {
                                                          if (!signedIn)
                                                              return std::nullopt;
                                                          return "id-token";
                                                      })),
                          {queue, pool}, [this] { ++signedOutCalls; }};
};

TEST_F(NewProjectModelTest, CreatesOnceWithTheTrimmedNameAndShowsTheSecret) {
    transport->answer("POST /v1/projects", 200, encode(createdProject("p/1?#")));
    model.setName("  Acme App\t");
    model.setRepositoryPath(" ~/code/acme-app ");
    // The return value tells whether a create call was started, not whether it succeeded; the
    // outcome appears in the form after settle().
    EXPECT_TRUE(model.submit());
    EXPECT_TRUE(model.state().form.busy);
    // While the call runs, a second press sends nothing and the form takes no typing.
    EXPECT_FALSE(model.submit());
    model.setName("Other");
    model.setRepositoryPath("/elsewhere");
    model.choseFolder("/home/sam/other");
    // The form keeps the name exactly as typed, spaces and tab included. Trimming happens only
    // when the request body is built, as the body checked below shows.
    EXPECT_EQ(model.state().form.name, "  Acme App\t");
    EXPECT_FALSE(model.state().form.canSubmit());
    settle();

    auto sent = creates();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"name":"Acme App","repositoryPath":"~/code/acme-app"})");
    const auto& form = model.state().form;
    EXPECT_FALSE(form.busy);
    EXPECT_FALSE(form.error);
    ASSERT_TRUE(form.created);
    EXPECT_EQ(form.created->webhookSecret, "whsec_4f1c");
    // In the id "p/1?#" the slash becomes %2F, the question mark %3F and the hash %23. Left as
    // they are, they would split the path or start a query or a fragment.
    EXPECT_EQ(model.webhookAddress(), std::optional<std::string>("https://api.tessaront.test/v1/events/p%2F1%3F%23"));
    // The form is no longer busy, so it is the created project that blocks this press. A second
    // create would make a duplicate.
    EXPECT_FALSE(model.submit()) << "a created project is not created again";
    settle();
    EXPECT_EQ(creates().size(), 1u);
}

TEST_F(NewProjectModelTest, ABlankNameSendsNothingAndABlankPathIsLeftOut) {
    model.setName(" \t ");
    EXPECT_FALSE(model.state().form.canSubmit());
    EXPECT_FALSE(model.submit());
    // Lets anything queued by mistake run, so that the empty record below proves no request was
    // made.
    settle();
    EXPECT_TRUE(transport->sent().empty());

    // A name of line breaks is not blank here: only spaces and tabs are trimmed.
    transport->answer("POST /v1/projects", 200, encode(createdProject()));
    model.setName("Shop");
    model.setRepositoryPath("  \t");
    ASSERT_TRUE(model.submit());
    settle();
    ASSERT_EQ(creates().size(), 1u);
    // A path of only spaces and tabs is treated as not given: the key is missing from the body,
    // not sent as an empty string.
    EXPECT_EQ(creates()[0].body, R"({"name":"Shop"})");
}

TEST_F(NewProjectModelTest, FailuresKeepWhatWasTypedAndAreWordedPerCase) {
    struct Case {
        const char* name;
        long status;
        std::string body;
        std::string_view message;
    };
    // These words differ from those used for other project calls: a 400 ignores the service's own
    // "Name taken", and a 500 coded "paused" is worded as the service not answering. The last case
    // is a 200 whose body lacks most of a created project, so it fails in decoding and reads as no
    // connection.
    const Case cases[] = {
        {"a refused create", 400, R"({"error":"no_roles","message":"Name taken"})", NewProjectText::checkNameAndPath},
        {"the service failing", 500, R"({"error":"paused"})", ProjectFailures::notAnswering},
        {"a conflict", 409, "", ProjectFailures::notAnswering},
        {"a success that is no created project", 200, R"({"id":"p1"})", ProjectFailures::noConnection},
    };
    model.setName("Acme App");
    model.setRepositoryPath("/home/sam/acme");
    std::size_t calls = 0;
    for (const auto& [name, status, body, message] : cases) {
        SCOPED_TRACE(name);
        transport->answer("POST /v1/projects", status, body);
        ASSERT_TRUE(model.submit());
        // Checked before settle(), while the new call is still waiting, so the old message is
        // removed by submit() itself and not by the answer.
        EXPECT_FALSE(model.state().form.error) << "a new attempt clears the last message";
        settle();
        // One more create per round shows that an earlier failure neither blocks the next attempt
        // nor repeats itself.
        EXPECT_EQ(creates().size(), ++calls);
        const auto& form = model.state().form;
        EXPECT_EQ(form.error, std::optional<std::string>(message));
        EXPECT_FALSE(form.busy);
        EXPECT_FALSE(form.created);
        EXPECT_EQ(form.name, "Acme App");
        EXPECT_EQ(form.repositoryPath, "/home/sam/acme");
        EXPECT_TRUE(form.canSubmit());
    }
    EXPECT_EQ(signedOutCalls, 0);

    // Signed out: the sign-out action runs and the sheet shows no message.
    signedIn = false;
    ASSERT_TRUE(model.submit());
    settle();
    // The count was 0 after all the service failures above, so only the missing token leads to the
    // sign-out action.
    EXPECT_EQ(signedOutCalls, 1);
    EXPECT_FALSE(model.state().form.error);
    EXPECT_FALSE(model.state().form.busy);

    // A success after failures shows no message.
    signedIn = true;
    // Uses 201 where the other tests answer 200; both count as success.
    transport->answer("POST /v1/projects", 201, encode(createdProject()));
    ASSERT_TRUE(model.submit());
    settle();
    EXPECT_FALSE(model.state().form.error);
    EXPECT_TRUE(model.state().form.created);
}

TEST(NewProjectTextTest, FailureWordsPerCase) {
    EXPECT_EQ(NewProjectText::failure(std::make_exception_ptr(std::runtime_error("reset"))).text(),
              ProjectFailures::noConnection);
    EXPECT_EQ(NewProjectText::failure(std::make_exception_ptr(ApiError::badPath("/v1/projects"))).text(),
              ProjectFailures::noConnection);
    EXPECT_EQ(NewProjectText::failure(std::make_exception_ptr(ApiError::signedOut())).route(), Failure::Route::signedOut);
    // An empty body gives the same words as the coded 400 in the table above, so the status alone
    // decides here.
    EXPECT_EQ(NewProjectText::failure(std::make_exception_ptr(ApiError::http(400, ""))).text(),
              NewProjectText::checkNameAndPath);
}

TEST_F(NewProjectModelTest, AChosenFolderNamesOnlyAnUnnamedProject) {
    model.choseFolder("/home/sam/code/acme-app");
    EXPECT_EQ(model.state().form.repositoryPath, "/home/sam/code/acme-app");
    EXPECT_EQ(model.state().form.name, "acme-app");
    model.setName("Acme");
    // "Acme" was typed, so only the path changes. It is kept as chosen, trailing slash included.
    model.choseFolder("/home/sam/code/other/");
    EXPECT_EQ(model.state().form.repositoryPath, "/home/sam/code/other/");
    EXPECT_EQ(model.state().form.name, "Acme");
    // A name of only spaces counts as unnamed, so the folder may fill it in.
    // "/home/sam/code/other/" gives "other", not the empty part after its last slash.
    model.setName("  ");
    model.choseFolder("/home/sam/code/other/");
    EXPECT_EQ(model.state().form.name, "other");
}

TEST(WebhookAddressTest, OneSlashBeforeTheVersionAndTheIdAsOneSegment) {
    struct Case {
        const char* base;
        const char* id;
        std::optional<std::string> address;
    };
    // Trailing slashes of the base are dropped, however many, while a path such as "/api" stays.
    // "../admin" becomes the single segment "..%2Fadmin", but ".." alone has nothing to encode and
    // would step up a level, and an empty id leaves no segment, so both give no address.
    const Case cases[] = {
        {"https://api.tessaront.com", "p1", "https://api.tessaront.com/v1/events/p1"},
        {"https://api.tessaront.com/", "p1", "https://api.tessaront.com/v1/events/p1"},
        {"https://api.tessaront.com//", "p1", "https://api.tessaront.com/v1/events/p1"},
        {"https://example.test/api/", "p1", "https://example.test/api/v1/events/p1"},
        {"https://api.tessaront.com", "a/b", "https://api.tessaront.com/v1/events/a%2Fb"},
        {"https://api.tessaront.com", "p?x=1", "https://api.tessaront.com/v1/events/p%3Fx%3D1"},
        {"https://api.tessaront.com", "p#frag", "https://api.tessaront.com/v1/events/p%23frag"},
        {"https://api.tessaront.com", "../admin", "https://api.tessaront.com/v1/events/..%2Fadmin"},
        {"https://api.tessaront.com", "..", std::nullopt},
        {"https://api.tessaront.com", "", std::nullopt},
    };
    for (const auto& [base, id, address] : cases)
        EXPECT_EQ(webhookAddress(base, id), address) << base << " " << id;
    EXPECT_EQ(NewProjectText::repositoryLabel(std::nullopt), "Repository");
    EXPECT_EQ(NewProjectText::repositoryLabel("studio-desk"), "Repository on studio-desk");
}

TEST(RepositoryFolderTest, TheChooserStartsInATypedFolderOnly) {
    test::TemporaryFolder home;
    std::filesystem::create_directories(home.path() / "code/acme-app");
    // A plain file that exists, to show that existence is not enough: the chooser needs a folder
    // to start in.
    std::ofstream(home.path() / "code/notes.txt") << "x";
    auto root = home.path().string();
    struct Case {
        std::string typed;
        std::optional<std::string> start;
    };
    // The typed text is trimmed, and "~" stands for the given home only when alone or followed by
    // a slash. "~other/code" is not expanded, and a path that is missing or is a file gives no
    // starting folder.
    const Case cases[] = {
        {"  ~/code/acme-app\t", root + "/code/acme-app"},
        {"~", root},
        {root + "/code", root + "/code"},
        {"~/code/notes.txt", std::nullopt},
        {"~/code/missing", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"~other/code", std::nullopt},
    };
    for (const auto& [typed, start] : cases)
        EXPECT_EQ(RepositoryFolder::startingFolder(typed, root), start) << typed;
    EXPECT_EQ(RepositoryFolder::folderName("/home/sam/code/acme-app"), "acme-app");
    // The standard library's filename() is empty for a path that ends in a slash, so the trailing
    // slash needs its own handling.
    EXPECT_EQ(RepositoryFolder::folderName("/home/sam/code/acme-app/"), "acme-app");
}

}
}
