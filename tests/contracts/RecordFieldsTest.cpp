// Each record's keys and their presence: a body holding every key survives a round trip whole,
// and taking out one key (or nulling it) fails exactly when that field is required.
#include "contracts/Records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tessaront {
namespace {

// One row of the table the tests below walk: a record's label, its reader and writer, a body
// holding its keys, and the keys it can't do without. The function pointer hides the record's
// type, so rows for unrelated records fit in one plain array and one loop serves them all. The
// views own nothing, which works because the rows are filled from string literals that live as
// long as the program. A row built from a temporary string would leave them dangling.
struct FieldsCase {
    std::string_view name;
    // Points at one instance of the template below. It takes JSON text and gives back JSON text,
    // so the tests never name the record's C++ type. A body that can't be read comes out as a
    // thrown RecordError, not as a special return value.
    std::string (*roundTrip)(std::string_view text);
    // Should hold optional keys as well as required ones. An optional key left out here is never
    // removed or nulled by the tests, so a fault in it would go unnoticed. A required key left out
    // makes the very first read throw.
    std::string_view full;
    // JSON key names, spelled as in the body, and only those of the record's own top level. Keys
    // inside nested objects belong to the row of the nested record. Order has no meaning, and an
    // empty list says that "{}" is a readable body.
    std::vector<std::string_view> required;
};

// Reads the text into a T and writes that T out again. What comes back holds only what T stored,
// so a key that decode ignores or encode forgets is missing from the result. Errors thrown by
// decode pass through untouched, which the tests for missing keys depend on.
template <typename T>
std::string roundTrip(std::string_view text) {
    return encode(decode<T>(text));
}

// A new record needs a row here, and a new key needs adding to its record's body, plus the
// required list if it is required. Several bodies use false, 0, "" or [] on purpose-relevant keys:
// JobToolPolicy has "dailyLimit":0, which is optional and must come back as 0, not vanish as if
// unset. Times are often just "t", so these rows also fail if the reader starts to check the form
// of a time. Similar names can differ in what they need: ConnectorSettingsGroups requires neither
// of its two keys, ConnectorGroups requires both.
const FieldsCase cases[] = {
    // Service basics.
    {"PasswordResetRequest", roundTrip<PasswordResetRequest>, R"({"email":"ada@example.com"})", {"email"}},
    {"ErrorBody", roundTrip<ErrorBody>, R"({"error":"too_many_connectors","message":"At most 20."})", {"error"}},
    {"ConnectRequest", roundTrip<ConnectRequest>,
     R"({"id":"cr1","clientName":"Cursor","clientHost":"localhost","scopes":["tessaront:read","tessaront:admin"],"expiresAt":"2025-05-01T10:00:00Z"})",
     {"id", "clientName", "clientHost", "scopes", "expiresAt"}},
    {"ConnectApproval", roundTrip<ConnectApproval>, R"({"scopes":["tessaront:write"]})", {}},
    {"ConnectRedirect", roundTrip<ConnectRedirect>, R"({"redirectUrl":"http://127.0.0.1:5173/cb?code=x"})", {"redirectUrl"}},
    {"WaitlistRequest", roundTrip<WaitlistRequest>, R"({"email":"a@b.c","product":"windows"})", {"email", "product"}},
    {"Health", roundTrip<Health>, R"({"status":"ok","version":"2025.5.1"})", {"status", "version"}},
    {"ProductEvent", roundTrip<ProductEvent>,
     R"({"type":"signup","occurredAt":"2025-05-01T10:00:00Z","data":{"a":[1,[null,{"b":false}]],"c":null}})", {"type"}},
    {"Accepted", roundTrip<Accepted>, R"({"eventId":"ev1"})", {"eventId"}},

    // Projects and roles.
    {"Goal", roundTrip<Goal>, R"({"text":"More sign-ups","metric":"sign-ups per week","target":120.5,"deadline":"2025-09-30"})",
     {"text"}},
    {"RoleAssignment", roundTrip<RoleAssignment>,
     R"({"role":"developer","every":"weekday","on":["issues.opened","push"],"autonomy":"A2","executor":"codex","instructions":"Small PRs."})",
     {"role"}},
    {"ProjectLimits", roundTrip<ProjectLimits>, R"({"runsPerDay":20,"parallelRuns":1})", {}},
    {"ProjectInput", roundTrip<ProjectInput>,
     R"({"name":"Shop","repositoryPath":"/home/ada/shop","goals":[{"text":"g"}],"roles":[{"role":"pm"}],"reservedForHuman":["pricing"],"paused":false,"limits":{"runsPerDay":5}})",
     {"name"}},
    {"Project", roundTrip<Project>,
     R"({"name":"Shop","repositoryPath":"/r","goals":[],"roles":[],"reservedForHuman":[],"paused":true,"limits":{},"id":"p1","createdAt":"2025-01-01T00:00:00Z","connectors":[]})",
     {"name", "id", "createdAt", "connectors"}},
    {"CreatedProject", roundTrip<CreatedProject>,
     R"({"name":"Shop","repositoryPath":"/r","goals":[],"roles":[],"reservedForHuman":[],"paused":true,"limits":{},"id":"p1","createdAt":"t","connectors":[],"webhookSecret":"whsec_1"})",
     {"name", "id", "createdAt", "connectors", "webhookSecret"}},
    {"RunRequest", roundTrip<RunRequest>, R"({"role":"analyst"})", {}},
    {"RunQueued", roundTrip<RunQueued>, R"({"jobs":["j1","j2"]})", {"jobs"}},

    // Connections.
    {"ConnectorSuggestion", roundTrip<ConnectorSuggestion>,
     R"({"id":"s1","name":"Linear","description":"Issues","kind":"mcp","source":"https://mcp.linear.app/mcp","sourceIsPrefix":false,"sourceHint":"Your workspace","url":"https://linear.app","iconUrl":"https://linear.app/icon.png"})",
     {"id", "name", "description", "kind", "source", "sourceIsPrefix", "url", "iconUrl"}},
    {"ConnectorSuggestionList", roundTrip<ConnectorSuggestionList>, R"({"suggestions":[]})", {"suggestions"}},
    {"ConnectorInput", roundTrip<ConnectorInput>, R"({"name":"Docs","kind":"rest","source":"./openapi.yaml"})",
     {"name", "kind", "source"}},
    {"ToolSettings", roundTrip<ToolSettings>, R"({"name":"t","mode":"blocked","confirm":true,"dailyLimit":3})", {"name"}},
    {"ConnectorSettings", roundTrip<ConnectorSettings>,
     R"({"name":"n","source":"s","groups":{"read_only":"blocked","write":"always_allow"},"tools":[{"name":"t"}]})", {}},
    {"ConnectorSettingsGroups", roundTrip<ConnectorSettingsGroups>, R"({"read_only":"blocked","write":"needs_approval"})", {}},
    {"ConnectorToolPolicy", roundTrip<ConnectorToolPolicy>,
     R"({"name":"refund","description":"Refunds a charge","group":"write","fingerprint":"f1","mode":"needs_approval","confirmedFingerprint":"f0","dailyLimit":5,"effectiveMode":"needs_approval","state":"changed","risk":"payment"})",
     {"name", "group", "fingerprint", "effectiveMode", "state"}},
    {"ConnectorGroups", roundTrip<ConnectorGroups>, R"({"read_only":"always_allow","write":"needs_approval"})",
     {"read_only", "write"}},
    {"Connector", roundTrip<Connector>,
     R"({"id":"c1","name":"GitHub","kind":"mcp","source":"npx -y server","status":"sign_in","message":"Sign in on the computer.","refreshedAt":"2025-05-01T10:00:00Z","groups":{"read_only":"always_allow","write":"blocked"},"tools":[]})",
     {"id", "name", "kind", "source", "status", "groups", "tools"}},
    {"PendingConnector", roundTrip<PendingConnector>, R"({"projectId":"p","id":"c","kind":"mcp","source":"s"})",
     {"projectId", "id", "kind", "source"}},
    {"PendingConnectorList", roundTrip<PendingConnectorList>, R"({"connectors":[]})", {"connectors"}},
    {"DiscoveredTool", roundTrip<DiscoveredTool>, R"({"name":"n","description":"d","group":"read_only","fingerprint":"f"})",
     {"name", "group", "fingerprint"}},
    {"ConnectorDiscovery", roundTrip<ConnectorDiscovery>, R"({"signIn":true,"tools":[],"error":"e"})", {}},

    // Escalations.
    {"EscalationOption", roundTrip<EscalationOption>, R"({"label":"Ship","consequences":"Goes live","reversible":true,"cost":"none"})",
     {"label", "consequences", "reversible"}},
    {"ToolCallRequest", roundTrip<ToolCallRequest>,
     R"({"connectorId":"c","connectorName":"n","tool":"t","arguments":"{\"a\":1}","argumentsHash":"h"})",
     {"connectorId", "connectorName", "tool", "arguments", "argumentsHash"}},
    {"EscalationAnswer", roundTrip<EscalationAnswer>, R"({"kind":"edit","text":"Smaller.","option":1})", {"kind"}},
    {"Escalation", roundTrip<Escalation>,
     R"({"id":"e1","projectId":"p","role":"pm","verdict":"v","whatWasDone":"w","question":"q?","options":[{"label":"a","consequences":"c","reversible":false}],"recommendation":"a","ifNoAnswer":"nothing","evidence":["x"],"status":"open","urgent":true,"createdAt":"t","answer":{"kind":"approve"},"answeredAt":"t2","toolCall":{"connectorId":"c","connectorName":"n","tool":"t","arguments":"{}","argumentsHash":"h"}})",
     {"id", "projectId", "role", "verdict", "question", "options", "status", "urgent", "createdAt"}},
    {"EscalationDraft", roundTrip<EscalationDraft>,
     R"({"verdict":"v","whatWasDone":"w","question":"q","options":[],"recommendation":"r","ifNoAnswer":"i","evidence":[],"urgent":false,"toolCall":{"connectorId":"c","connectorName":"n","tool":"t","arguments":"{}","argumentsHash":"h"}})",
     {"verdict", "question", "options"}},

    // Devices and account.
    {"DeviceRegistration", roundTrip<DeviceRegistration>, R"({"token":"fcm-token","platform":"linux"})", {"token", "platform"}},
    {"Device", roundTrip<Device>, R"({"id":"d1","platform":"ios","registeredAt":"t"})", {"id", "platform", "registeredAt"}},
    {"NotificationSettings", roundTrip<NotificationSettings>, R"({"urgent":true,"weeklySummary":false,"runnerSilent":true})",
     {"urgent", "weeklySummary", "runnerSilent"}},
    {"AccountSettings", roundTrip<AccountSettings>,
     R"({"name":"Ada","timeZone":"Europe/Berlin","notifications":{"urgent":true,"weeklySummary":true,"runnerSilent":false}})",
     {"timeZone", "notifications"}},
    {"AccountExport", roundTrip<AccountExport>,
     R"({"exportedAt":"t","settings":{"timeZone":"UTC","notifications":{"urgent":false,"weeklySummary":false,"runnerSilent":false}},"projects":[],"runners":[],"escalations":[],"journal":[],"hypotheses":[]})",
     {"exportedAt", "settings", "projects", "runners", "escalations", "journal", "hypotheses"}},

    // Instructions, messages and job context.
    {"ExecutorStatus", roundTrip<ExecutorStatus>, R"({"executor":"codex","installed":true,"signedIn":false})",
     {"executor", "installed", "signedIn"}},
    {"PauseState", roundTrip<PauseState>, R"({"paused":false})", {"paused"}},
    {"Instruction", roundTrip<Instruction>, R"({"scope":"project","text":"","version":4,"updatedAt":"t"})",
     {"scope", "text", "version", "updatedAt"}},
    {"InstructionInput", roundTrip<InstructionInput>, R"({"text":"t"})", {"text"}},
    {"InstructionList", roundTrip<InstructionList>, R"({"instructions":[]})", {"instructions"}},
    {"TeamMessageInput", roundTrip<TeamMessageInput>, R"({"to":"pm","text":"Freeze.","until":"2025-05-09"})", {"text"}},
    {"MessageReply", roundTrip<MessageReply>, R"({"role":"pm","text":"Noted.","at":"t"})", {"role", "text", "at"}},
    {"TeamMessage", roundTrip<TeamMessage>,
     R"({"id":"m","to":"pm","text":"x","until":"2025-05-09","active":false,"createdAt":"t","replies":[{"role":"pm","text":"ok","at":"t"}]})",
     {"id", "text", "until", "active", "createdAt", "replies"}},
    {"TeamMessageList", roundTrip<TeamMessageList>, R"({"messages":[]})", {"messages"}},
    {"JobMessage", roundTrip<JobMessage>, R"({"id":"m","text":"x"})", {"id", "text"}},
    {"JobContext", roundTrip<JobContext>, R"({"instructions":[],"messages":[],"hypotheses":[]})", {"instructions", "messages"}},
    {"UsedContext", roundTrip<UsedContext>, R"({"instructions":[{"scope":"project","version":2}],"messages":["m"]})",
     {"instructions", "messages"}},
    {"UsedContextInstructions", roundTrip<UsedContextInstructions>, R"({"scope":"pm","version":1})", {"scope", "version"}},
    {"MessageReplyDraft", roundTrip<MessageReplyDraft>, R"({"messageId":"m","text":"Done."})", {"messageId", "text"}},

    // Runners, pairing and jobs.
    {"Runner", roundTrip<Runner>,
     R"({"id":"r","machineName":"desk","platform":"windows","pairedAt":"t","lastSeenAt":"t2","runnerVersion":"1.0","executors":[]})",
     {"id", "machineName", "platform", "pairedAt"}},
    {"TickResult", roundTrip<TickResult>, R"({"silentRunners":2})", {"silentRunners"}},
    {"PairingCode", roundTrip<PairingCode>, R"({"code":"K7Q2ZP","expiresAt":"t","status":"paired","runnerId":"r"})",
     {"code", "expiresAt", "status"}},
    {"Heartbeat", roundTrip<Heartbeat>, R"({"runnerVersion":"dev","platform":"linux","busy":false,"executors":[]})",
     {"runnerVersion", "platform", "busy"}},
    {"Job", roundTrip<Job>,
     R"({"id":"j","projectId":"p","repositoryPath":"/r","role":"pm","trigger":"manual","executor":"codex","maxTurns":40,"timeoutMinutes":30,"payload":{"k":"v"},"context":{"instructions":[],"messages":[]},"connectors":[],"approvedCalls":[]})",
     {"id", "projectId", "repositoryPath", "role", "trigger", "executor"}},
    {"JobConnector", roundTrip<JobConnector>,
     R"({"id":"c","name":"n","kind":"graphql","source":"s","groups":{"read_only":"always_allow","write":"blocked"},"tools":[]})",
     {"id", "name", "kind", "source", "groups", "tools"}},
    {"JobToolPolicy", roundTrip<JobToolPolicy>, R"({"name":"t","mode":"blocked","confirmedFingerprint":"f","dailyLimit":0})",
     {"name"}},
    {"ApprovedToolCall", roundTrip<ApprovedToolCall>, R"({"connectorId":"c","tool":"t","argumentsHash":"h"})",
     {"connectorId", "tool", "argumentsHash"}},
    {"RunReport", roundTrip<RunReport>,
     R"({"title":"t","findings":"f","expected":"e","next":"n","metrics":[{"name":"m","value":1.5,"unit":"%"}],"evidence":[{"label":"l","url":"u"}]})",
     {"title", "metrics", "evidence"}},
    {"RunMetric", roundTrip<RunMetric>, R"({"name":"m","value":-3,"unit":"ms"})", {"name", "value"}},
    {"Evidence", roundTrip<Evidence>, R"({"label":"l","url":"https://example.com"})", {"label"}},

    // Activity.
    {"JobStep", roundTrip<JobStep>, R"({"kind":"running","target":"npm test"})", {"kind"}},
    {"JobProgress", roundTrip<JobProgress>, R"({"step":{"kind":"planning"}})", {"step"}},
    {"CurrentRun", roundTrip<CurrentRun>,
     R"({"jobId":"j","trigger":"event","startedAt":"t","runnerId":"r","computer":"desk","step":{"kind":"calling"},"stepAt":"t2"})",
     {"jobId", "trigger", "startedAt"}},
    {"QueuedRun", roundTrip<QueuedRun>, R"({"trigger":"schedule","since":"t"})", {"trigger", "since"}},
    {"LastRun", roundTrip<LastRun>, R"({"jobId":"j","finishedAt":"t","status":"done","title":"x"})",
     {"jobId", "finishedAt", "status", "title"}},
    {"RoleActivity", roundTrip<RoleActivity>,
     R"({"projectId":"p","role":"pm","state":"running","current":{"jobId":"j","trigger":"manual","startedAt":"t"},"queued":{"trigger":"message","since":"t"},"lastRun":{"jobId":"j0","finishedAt":"t","status":"failed","title":"x"},"nextRunAt":"t3","waitingForYou":2})",
     {"projectId", "role", "state", "waitingForYou"}},
    {"Activity", roundTrip<Activity>, R"({"roles":[]})", {"roles"}},

    // Journal.
    {"JournalMessage", roundTrip<JournalMessage>, R"({"id":"m","text":"x","createdAt":"t"})", {"id", "text", "createdAt"}},
    {"JournalRunInstructions", roundTrip<JournalRunInstructions>, R"({"scope":"project","version":3})", {"scope", "version"}},
    {"JournalRun", roundTrip<JournalRun>,
     R"({"jobId":"j","trigger":"manual","schedule":"daily","autonomy":"A9","executor":"claude_code","startedAt":"t","finishedAt":"t2","exitCode":0,"guardRefusals":1,"summary":"s","findings":"f","expected":"e","next":"n","instructions":[],"messages":[],"replies":0,"metrics":[],"evidence":[]})",
     {"jobId", "trigger", "executor", "startedAt", "finishedAt", "guardRefusals", "instructions", "messages", "replies",
      "metrics", "evidence"}},
    {"JournalDecision", roundTrip<JournalDecision>,
     R"({"escalationId":"e","verdict":"v","question":"q","recommendation":"r","ifNoAnswer":"i","askedAt":"t","answer":{"kind":"reject"},"options":[]})",
     {"escalationId", "verdict", "question", "askedAt", "answer"}},
    {"JournalEntry", roundTrip<JournalEntry>,
     R"({"id":"je","kind":"decision","projectId":"p","projectName":"Shop","role":"pm","at":"t","status":"answered","title":"x","decision":{"escalationId":"e","verdict":"v","question":"q","askedAt":"t","answer":{"kind":"approve"}}})",
     {"id", "kind", "projectId", "projectName", "role", "at", "status", "title"}},
    {"JournalPage", roundTrip<JournalPage>, R"({"entries":[],"next":"cursor-2"})", {"entries"}},

    // Hypotheses and the weekly summary.
    {"HypothesisFields", roundTrip<HypothesisFields>, R"({"change":"c","metric":"m","expect":"e","window":"w","stopIf":"s"})",
     {"change"}},
    {"HypothesisDraft", roundTrip<HypothesisDraft>,
     R"({"title":"t","evidence":"e","change":"c","metric":"m","expect":"x","window":"w","stopIf":"s","qualitative":"q","cost":"free"})",
     {"title", "evidence", "change"}},
    {"HypothesisVerdict", roundTrip<HypothesisVerdict>, R"({"status":"rolled_back","note":"n","at":"t"})", {"status", "note", "at"}},
    {"HypothesisAudit", roundTrip<HypothesisAudit>, R"({"note":"n","at":"t"})", {"note", "at"}},
    {"Hypothesis", roundTrip<Hypothesis>,
     R"({"id":"h","number":7,"projectId":"p","projectName":"Shop","role":"pm","status":"kept","title":"t","evidence":"e","change":"c","metric":"m","expect":"x","window":"w","stopIf":"s","qualitative":"q","cost":"k","createdAt":"t0","decidedAt":"t1","edited":false,"verdict":{"status":"kept","note":"n","at":"t2"},"audit":{"note":"a","at":"t3"}})",
     {"id", "number", "projectId", "projectName", "role", "status", "title", "evidence", "change", "createdAt"}},
    {"HypothesisAnswer", roundTrip<HypothesisAnswer>, R"({"kind":"approve","changes":{"change":"c"}})", {"kind"}},
    {"HypothesisVerdictDraft", roundTrip<HypothesisVerdictDraft>, R"({"hypothesisId":"h","status":"inconclusive","note":"n"})",
     {"hypothesisId", "status", "note"}},
    {"HypothesisAuditDraft", roundTrip<HypothesisAuditDraft>, R"({"hypothesisId":"h","note":"n"})", {"hypothesisId", "note"}},
    {"JobHypothesis", roundTrip<JobHypothesis>,
     R"({"id":"h","number":1,"status":"approved","title":"t","change":"c","metric":"m","expect":"e","window":"w","stopIf":"s","qualitative":"q","verdict":{"status":"kept","note":"n","at":"t"}})",
     {"id", "number", "status", "title", "change"}},
    {"ProjectMetric", roundTrip<ProjectMetric>,
     R"({"projectId":"p","projectName":"Shop","label":"MRR","value":1200.5,"unit":"EUR","previous":1100})",
     {"projectId", "projectName", "label"}},
    {"AuditNote", roundTrip<AuditNote>, R"({"hypothesisId":"h","number":3,"note":"n"})", {"hypothesisId", "number", "note"}},
    {"WeeklySummary", roundTrip<WeeklySummary>,
     R"({"from":"t0","to":"t1","runs":14,"answered":3,"projects":[],"proposed":[],"results":[],"notes":[]})",
     {"from", "to", "runs", "answered", "projects", "proposed", "results", "notes"}},

    // Envelopes.
    {"JobResult", roundTrip<JobResult>,
     R"({"status":"escalated","startedAt":"2025-05-01T10:00:00.000Z","finishedAt":"2025-05-01T10:20:00.000Z","summary":"s","guardRefusals":0,"exitCode":0,"report":{"title":"t","metrics":[],"evidence":[]},"escalations":[],"used":{"instructions":[],"messages":[]},"replies":[],"hypotheses":[],"verdicts":[],"audits":[]})",
     {"status", "startedAt", "finishedAt"}},
    {"ListProjectsResponse", roundTrip<ListProjectsResponse>, R"({"projects":[]})", {"projects"}},
    {"ListEscalationsResponse", roundTrip<ListEscalationsResponse>, R"({"escalations":[]})", {"escalations"}},
    {"ListRunnersResponse", roundTrip<ListRunnersResponse>, R"({"runners":[]})", {"runners"}},
    {"PairRunnerRequest", roundTrip<PairRunnerRequest>, R"({"code":"K7Q2ZP","machineName":"desk","platform":"linux"})",
     {"code", "machineName", "platform"}},
    {"PairRunnerResponse", roundTrip<PairRunnerResponse>, R"({"runnerId":"r","token":"t"})", {"runnerId", "token"}},
    {"ClaimJobResponse", roundTrip<ClaimJobResponse>,
     R"({"job":{"id":"j","projectId":"p","repositoryPath":"/r","role":"pm","trigger":"manual","executor":"codex"}})", {}},
};

// Tells which of the two outcomes the removal test should expect for a key. The match is exact and
// case-sensitive, and a linear search is enough for lists of about a dozen keys at most. For a row
// with an empty list the answer is false for every key, so each removal must then succeed.
bool isRequired(const FieldsCase& c, std::string_view key) {
    return std::find(c.required.begin(), c.required.end(), key) != c.required.end();
}

// Guards against a field that is read but not written, written under another key, or not known to
// the record at all. Each of these makes the two parsed bodies differ. An unexpected RecordError
// is not caught here: it ends the test at that row, and the rows after it are not tried, whereas a
// mere mismatch lets the loop go on.
TEST(RecordFieldsTest, EveryKeySurvivesARoundTrip) {
    for (const auto& c : cases) {
        // The loop runs the same assertion for each record, so without this trace a failure would
        // not say which row it came from.
        SCOPED_TRACE(c.name);
        // Both sides are parsed before comparing, so key order and spacing don't count, while the
        // order of array items does. Numbers compare by value: RunMetric's -3 would still match if
        // it were written as -3.0.
        EXPECT_EQ(nlohmann::json::parse(c.roundTrip(c.full)), nlohmann::json::parse(c.full));
    }
}

// Takes the top-level keys one at a time and tries each both absent and null. With RunMetric's
// {"name":"m","value":-3,"unit":"ms"}, a body without "name" must be refused and so must one with
// "name":null, while a body without "unit" must read and come back as {"name":"m","value":-3}. The
// check works in both directions: a field that turns from required to optional fails it, and so
// does one that turns from optional to required.
TEST(RecordFieldsTest, OnlyRequiredKeysAreNeeded) {
    for (const auto& c : cases) {
        auto full = nlohmann::json::parse(c.full);
        // The loop further down visits the keys of the body, not those of the required list. A
        // misspelled or forgotten name in the list would therefore never be tried, and this check
        // is what reports it. It is an EXPECT, so the remaining keys are still tested after a
        // failure.
        for (const auto& key : c.required)
            EXPECT_TRUE(full.contains(key)) << c.name << " fixture lacks " << key;
        // Goes through the keys that the body really has, which is why optional keys are covered
        // without being listed anywhere.
        for (const auto& [key, value] : full.items()) {
            // Names record and key together, for example "RunMetric.unit", since either alone
            // would be ambiguous across the table.
            SCOPED_TRACE(std::string(c.name) + "." + key);
            // A fresh copy for each key. Erasing from the body itself would disturb the iteration
            // over it and would also leave later keys tested against an already reduced record.
            auto without = full;
            without.erase(key);
            // Built from the whole body again, so the null is the only change and the key stays
            // present.
            auto nulled = full;
            nulled[key] = nullptr;
            if (isRequired(c, key)) {
                // The exception must be a RecordError; another type, such as a parse error of the
                // JSON library, counts as a failure here. The cast discards the returned text,
                // which is of no interest when a throw is due.
                EXPECT_THROW((void)c.roundTrip(without.dump()), RecordError);
                // Null is no way round a required key: it must be refused just as absence is.
                EXPECT_THROW((void)c.roundTrip(nulled.dump()), RecordError);
            } else {
                // Besides reading without the key, the record must not write it back as null or
                // with a default, or the result would hold one key more than the input.
                EXPECT_EQ(nlohmann::json::parse(c.roundTrip(without.dump())), without);
                // The comparison is with the body lacking the key, not with the nulled one. An
                // optional null is thus read as "not set" and disappears on writing: "unit":null
                // goes in and no "unit" comes out.
                EXPECT_EQ(nlohmann::json::parse(c.roundTrip(nulled.dump())), without);
            }
        }
    }
}

// The test above drops one optional key while the others stay. This one drops all optional keys
// together, so it also finds an optional field that only reads while another is there. Job, for
// instance, is cut down from twelve keys to its six required ones and must still read.
TEST(RecordFieldsTest, ARecordMadeOfRequiredKeysAloneReads) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto full = nlohmann::json::parse(c.full);
        // Starts as an empty object explicitly, because a default-made JSON value is null. For
        // rows without required keys, such as ProjectLimits, nothing is added below, and the text
        // has to be "{}" and not "null".
        nlohmann::json minimal = nlohmann::json::object();
        // Copies each value whole, nested objects included, so JobProgress keeps its complete
        // "step". A listed key that the body lacks would be copied as null and then refused by the
        // reader.
        for (const auto& key : c.required)
            minimal[std::string(key)] = full[std::string(key)];
        // Equality also shows that writing adds nothing: fields left unset must not turn up as
        // null, empty or default values.
        EXPECT_EQ(nlohmann::json::parse(c.roundTrip(minimal.dump())), minimal);
    }
}

}
}
