// Equality and hashing over all stored fields of records, where the screens rely on them.
#include "contracts/Records.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace tessaront {
namespace {

// Every pair in the list must differ, so callers pass variants that differ in one detail each.
// Values must also survive encode and decode, because the hash is compared with that of the value
// read back.
template <typename T>
void expectDistinct(const std::vector<T>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], T(values[i]));
        EXPECT_EQ(std::hash<T>{}(values[i]), std::hash<T>{}(decode<T>(encode(values[i]))));
        for (std::size_t j = i + 1; j < values.size(); ++j) {
            SCOPED_TRACE(encode(values[i]) + " against " + encode(values[j]));
            EXPECT_NE(values[i], values[j]);
        }
    }
    // Colliding hashes would not shrink the set, since equality decides. A smaller size means that
    // two values were taken for one.
    std::unordered_set<T> set(values.begin(), values.end());
    EXPECT_EQ(set.size(), values.size());
}

TEST(RecordValuesTest, EveryStoredFieldTellsValuesApart) {
    NotificationSettings switches{.urgent = true, .weeklySummary = true, .runnerSilent = true};
    auto otherSwitch = switches;
    otherSwitch.runnerSilent = false;
    // A name that was never set and an empty name are different values, as the first two entries
    // show.
    expectDistinct<AccountSettings>({
        {.timeZone = "UTC", .notifications = switches},
        {.name = "", .timeZone = "UTC", .notifications = switches},
        {.name = "Ada", .timeZone = "UTC", .notifications = switches},
        {.timeZone = "UTC", .notifications = otherSwitch},
    });

    Hypothesis hypothesis{.id = "h", .number = 1, .status = HypothesisStatus::approved, .createdAt = "t"};
    auto edited = [&](std::optional<bool> value) {
        auto copy = hypothesis;
        copy.edited = value;
        return copy;
    };
    // An unset flag must not equal false, so the optional has three distinct states.
    expectDistinct<Hypothesis>({edited(std::nullopt), edited(false), edited(true)});

    RoleActivity activity{.projectId = "p", .role = "pm", .state = RoleState::running, .waitingForYou = 0};
    auto waiting = activity;
    waiting.waitingForYou = 1;
    auto stepped = activity;
    stepped.current = CurrentRun{.jobId = "j", .trigger = RunTrigger::manual, .startedAt = "t",
                                 .step = JobStep{.kind = JobStepKind::reading}};
    auto steppedElsewhere = stepped;
    // Both dereferences rely on current and step having been set in the copied value. Only the
    // target differs here, two records down, so comparison has to reach into nested optionals.
    steppedElsewhere.current->step->target = "README.md";
    expectDistinct<RoleActivity>({activity, waiting, stepped, steppedElsewhere});

    // Same identity, different values.
    JournalEntry entry{.id = "je1", .kind = JournalEntryKind::run, .title = "First"};
    // Equality covers the contents, not just the id, so a changed title makes an entry unequal to
    // its earlier self.
    auto retitled = entry;
    retitled.title = "Second";
    expectDistinct<JournalEntry>({entry, retitled});
    EXPECT_EQ(entry.id, retitled.id);

    // Arrays compare in order.
    expectDistinct<JournalDecision>({
        {.escalationId = "e", .answer = {.kind = EscalationAnswerKind::approve}},
        {.escalationId = "e", .answer = {.kind = EscalationAnswerKind::approve}, .options = std::vector<EscalationOption>{}},
        {.escalationId = "e",
         .answer = {.kind = EscalationAnswerKind::approve},
         .options = std::vector<EscalationOption>{{.label = "a"}, {.label = "b"}}},
        {.escalationId = "e",
         .answer = {.kind = EscalationAnswerKind::approve},
         .options = std::vector<EscalationOption>{{.label = "b"}, {.label = "a"}}},
    });
}

// Changes to the copy's vector and optional must not show in the source, which would happen if the
// two shared storage.
TEST(RecordValuesTest, CopiesAreIndependent) {
    CreatedProject created{.name = "Shop", .id = "p1", .createdAt = "t", .webhookSecret = "whsec"};
    auto copy = created;
    copy.connectors.push_back(Connector{.id = "c"});
    copy.goals = std::vector<Goal>{{.text = "g"}};
    EXPECT_TRUE(created.connectors.empty());
    EXPECT_FALSE(created.goals);
    EXPECT_NE(copy, created);
}

}
}
