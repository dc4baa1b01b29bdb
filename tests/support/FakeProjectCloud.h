// FakeProjectCloud: the project calls of the cloud service, added to a FakeCloud behind its user
// token check: one project read and updated, runs asked for, a project created with its webhook
// secret (listed from then on), the instructions of a project with their versions, and its team
// messages. Ids and scopes arrive as one encoded path segment each and are decoded here, as the
// service does. Each answer is the service's record; a refused call answers with the service's
// error body, and the next calls of a kind can be told to fail with any status and body.
#pragma once

#include "contracts/Records.h"
#include "tests/support/FakeCloud.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront::test {

class FakeProjectCloud {
public:
    enum class Call { get, update, run, create, instructions, saveInstruction, versions, messages, sendMessage };

    // Attaches the routes to cloud. The routes hold this fake's state, so the fake may end
    // before the cloud does (a call still under way finishes against that state).
    explicit FakeProjectCloud(FakeCloud& cloud);
    ~FakeProjectCloud();
    FakeProjectCloud(const FakeProjectCloud&) = delete;
    FakeProjectCloud& operator=(const FakeProjectCloud&) = delete;

    // Every saved version of a project's instructions; the current one of a scope is its
    // highest version.
    void setInstructions(const std::string& projectId, std::vector<Instruction> versions);
    // A project's messages, newest first.
    void setMessages(const std::string& projectId, std::vector<TeamMessage> messages);
    // Queues the jobs of an accepted run request instead of naming made-up ones: given the
    // project's id and the request, it answers the ids of the jobs it queued. Called on the
    // call's own thread without this fake's lock.
    using RunQueue = std::function<std::vector<std::string>(const std::string& projectId, const RunRequest& run)>;
    void setRunQueue(RunQueue queue);
    // The next count calls of that kind answer status with body instead.
    void failNext(Call call, int status, std::string body, int count = 1);
    // The service's error body: {"error": code, "message": message}.
    static std::string errorBody(std::string_view code, std::optional<std::string_view> message = std::nullopt);

    struct Snapshot {
        std::vector<ProjectInput> creates;                             // each accepted create body
        std::vector<std::string> secrets;                              // the secret handed out by each
        std::vector<std::pair<std::string, ProjectInput>> updates;     // by project id
        std::vector<std::pair<std::string, RunRequest>> runs;          // by project id
        std::map<std::string, std::vector<Instruction>> instructions;  // every version by project id
        std::map<std::string, std::vector<TeamMessage>> messages;      // by project id, newest first
        std::vector<std::pair<std::string, TeamMessageInput>> sent;    // each accepted message by project id
        std::vector<std::string> refusals;                             // why each refused call was refused
    };
    Snapshot snapshot() const;
    // Waits (at most limit) until done(snapshot) holds.
    bool waitUntil(const std::function<bool(const Snapshot&)>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};

}
