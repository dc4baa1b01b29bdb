/*
 * Runs a StepReporter against scripted send functions and checks which steps reach them, in what
 * order and at what clock time. The table test replays actions on a manual clock: after each one
 * it waits for the sends due by then and lets the clock settle, so thread scheduling cannot shift
 * a recorded time. Other tests hold a send open to look at slow sends, stopping, waiting and
 * destruction. The send functions run off the test's thread, so what they share with it is guarded
 * by a mutex and announced through a condition variable. Clock, recorder and shared locals are
 * declared before the reporter that uses them, so they outlive it.
 */
#include "TessarontRunner/loop/StepReporter.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <variant>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;
using Outcome = StepReporter::Outcome;

JobStep step(const char* kind, std::optional<std::string> target = std::nullopt)
{
    return JobStep{JobStepKind(kind), std::move(target)};
}

// What one send is answered with.
enum class Answer { ok, gone, fail };

// Records every send with the clock's time, answering the n-th (from 0) as told.
class Sends {
public:
    Sends(ManualClock& clock, std::map<std::size_t, Answer> answers) : m_clock(clock), m_answers(std::move(answers)) {}

    // The returned function captures this, so the recorder must outlive the reporter that holds
    // the function.
    StepReporter::Send function()
    {
        return [this](const JobStep& sent, std::stop_token) {
            Answer answer;
            {
                std::lock_guard lock(m_mutex);
                // Taken before the push, so the first send has index 0; an entry {1, Answer::gone}
                // therefore answers the second send.
                auto index = m_sent.size();
                m_sent.push_back({sent, m_clock.now()});
                auto found = m_answers.find(index);
                answer = found == m_answers.end() ? Answer::ok : found->second;
            }
            // Comes before the throw, so a send that fails is counted and wakes the waiting test
            // like any other.
            m_changed.notify_all();
            if (answer == Answer::fail)
                throw std::runtime_error("no connection");
            return answer == Answer::gone ? Outcome::gone : Outcome::ok;
        };
    }

    // Gives up after 10 s of real time and returns false, so a missing send fails the test instead
    // of hanging it. More sends than asked for also satisfy it; surplus ones are caught by the
    // exact count at the end of a case.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_sent.size() >= count; });
    }

    // Returns a copy made under the lock, because a send may still append while the test reads.
    std::vector<std::pair<JobStep, MonotonicClock::TimePoint>> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    ManualClock& m_clock;
    // Keyed by send index; an index without an entry is answered ok.
    std::map<std::size_t, Answer> m_answers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<JobStep, MonotonicClock::TimePoint>> m_sent;
};

struct Report { JobStep step; };
struct Advance { MonotonicClock::Duration by; };
struct Stop {};
using Action = std::variant<Report, Advance, Stop>;

struct Expected {
    JobStep step;
    MonotonicClock::Duration at; // since the start of the case
};

struct Case {
    const char* name;
    std::vector<Action> actions;
    // In sending order, since entries are compared with the recorded sends index by index.
    std::vector<Expected> sent;
    // Keys count sends, not reports: a step that is dropped or equal to the last one uses up no
    // index.
    std::map<std::size_t, Answer> answers = {};
};

// Gives "reading(a.txt)" with a target and "planning" without one. The texts are compared byte by
// byte, so in the cases with canonically equivalent spellings this also shows that the first
// spelling is the one that was sent.
std::string describe(const JobStep& s)
{
    return s.kind.rawValue() + (s.target ? "(" + *s.target + ")" : "");
}

TEST(StepReporterTest, HandsOverAtMostOncePerGapAndOnlyTheNewestStep)
{
    const auto A = step("reading", "a.txt");
    const auto B = step("editing", "b.txt");
    const auto C = step("running", "make");
    const auto D = step("searching", "TODO");
    const auto E = step("planning");
    // Times add up from the advances. In the case about the firing time, B is reported at 5 s and
    // the clock then jumps to 13 s, past the end of the gap at 10 s; B goes at 13 s, so C,
    // reported at 13 s, has to wait until 23 s and not 20 s. In the case with the dropped step, A
    // is reported again while B waits; it equals the last step sent, so neither goes.
    const std::vector<Case> cases = {
        {"the first step goes at once", {Report{A}}, {{A, 0s}}},
        {"five steps within one second after a send: only the fifth, once, when the gap has passed",
         {Report{A}, Advance{200ms}, Report{B}, Advance{200ms}, Report{C}, Advance{200ms}, Report{D},
          Advance{200ms}, Report{E}, Report{step("calling", "x")}, Advance{9200ms}, Advance{20s}},
         {{A, 0s}, {step("calling", "x"), 10s}}},
        {"a step 12 seconds after the last send goes at once", {Report{A}, Advance{12s}, Report{B}},
         {{A, 0s}, {B, 12s}}},
        {"a step 3 seconds after the last send goes 7 seconds later",
         {Report{A}, Advance{3s}, Report{B}, Advance{6900ms}, Advance{100ms}}, {{A, 0s}, {B, 10s}}},
        {"a step equal to the last one is not sent, even after the gap",
         {Report{A}, Advance{11s}, Report{step("reading", "a.txt")}, Advance{11s}}, {{A, 0s}}},
        {"a step equal to the last one drops the one waiting",
         {Report{A}, Advance{1s}, Report{B}, Report{A}, Advance{20s}}, {{A, 0s}}},
        {"two steps without a target and of one kind are equal",
         {Report{E}, Advance{11s}, Report{step("planning")}, Advance{11s}}, {{E, 0s}}},
        {"a target on one side only makes steps differ",
         {Report{step("reading")}, Advance{11s}, Report{step("reading", "a.txt")}},
         {{step("reading"), 0s}, {step("reading", "a.txt"), 11s}}},
        {"targets that are canonically equivalent are equal",
         {Report{step("editing", "caf\xC3\xA9")}, Advance{11s}, Report{step("editing", "cafe\xCC\x81")}, Advance{11s}},
         {{step("editing", "caf\xC3\xA9"), 0s}}},
        {"kinds that are canonically equivalent are equal",
         {Report{step("r\xC3\xA9sum\xC3\xA9", "a")}, Advance{11s}, Report{step("re\xCC\x81sume\xCC\x81", "a")}, Advance{11s}},
         {{step("r\xC3\xA9sum\xC3\xA9", "a"), 0s}}},
        {"the waiting step goes at the firing time, which starts the next gap",
         {Report{A}, Advance{5s}, Report{B}, Advance{8s}, Report{C}, Advance{9s}, Advance{1s}},
         {{A, 0s}, {B, 13s}, {C, 23s}}},
        {"stop drops the waiting step and every later one",
         {Report{A}, Advance{1s}, Report{B}, Stop{}, Advance{20s}, Report{C}, Advance{20s}}, {{A, 0s}}},
        {"a gone answer stops the reporter and drops the waiting step",
         {Report{A}, Advance{11s}, Report{B}, Advance{1s}, Report{C}, Advance{20s}, Report{D}},
         {{A, 0s}, {B, 11s}},
         {{1, Answer::gone}}},
        {"a failed send leaves the reporter working",
         {Report{A}, Advance{11s}, Report{B}, Advance{11s}, Report{C}}, {{A, 0s}, {B, 11s}, {C, 22s}},
         {{0, Answer::fail}}},
        {"a failed step stays the last one and is not sent again",
         {Report{A}, Advance{11s}, Report{A}}, {{A, 0s}}, {{0, Answer::fail}}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        Sends sends(clock, c.answers);
        // Expected times are offsets from here, so the cases need not know what time the clock
        // begins with.
        const auto start = clock.now();
        StepReporter reporter(10s, sends.function(), clock);
        // Its worker waits on the clock before the first step, so settling covers it from now on.
        ASSERT_TRUE(clock.settle(1));

        // Counts the expected sends up to a moment. With sends at 0 s and 12 s it gives 1 after a
        // report at 3 s and 2 after one at 12 s, so a report that has to wait does not block the
        // test.
        auto dueBy = [&](MonotonicClock::Duration elapsed) {
            return static_cast<std::size_t>(
                std::ranges::count_if(c.sent, [&](const Expected& e) { return e.at <= elapsed; }));
        };
        for (const auto& action : c.actions) {
            if (auto* report = std::get_if<Report>(&action)) {
                reporter.report(report->step);
                // A step sent at once is sent before the clock moves again.
                ASSERT_TRUE(sends.waitForCount(dueBy(clock.now() - start)));
            } else if (auto* advance = std::get_if<Advance>(&action)) {
                // Only moves the time; a waiting step that falls due is sent by the reporter,
                // which the settling below gives time to happen.
                clock.advance(advance->by);
            } else {
                reporter.stop();
            }
            // Needed between actions: without it, a step reported right after an advance could
            // replace the waiting one before that was sent, and B at 13 s would go missing.
            ASSERT_TRUE(clock.settle());
        }

        auto sent = sends.sent();
        // Must be an assertion that ends the test, as the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE("send " + std::to_string(i));
            EXPECT_EQ(describe(sent[i].first), describe(c.sent[i].step));
            EXPECT_EQ(sent[i].second - start, c.sent[i].at);
        }
    }
}

// Sends that each block until the test opens the gate (or their token stops), like a slow
// HTTP call; each records the step and the clock's time when it began.
class GatedSends {
public:
    explicit GatedSends(ManualClock& clock) : m_clock(clock) {}

    // The gate is a count of permits: each send takes one to finish. A release made before the
    // send begins is kept, and that send then passes without blocking.
    StepReporter::Send function()
    {
        return [this](const JobStep& sent, std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            m_sent.push_back({sent, m_clock.now()});
            ++m_underWay;
            m_changed.notify_all();
            // Wakes for a permit or for a stopped token, so a reporter that cancels its send is
            // not held up by a closed gate.
            m_changed.wait(lock, stop, [&] { return m_open > 0; });
            // After a stop there may be no permit to take; decrementing regardless would make the
            // count negative and swallow a later release.
            if (m_open > 0)
                --m_open;
            --m_underWay;
            m_changed.notify_all();
            return Outcome::ok;
        };
    }

    // Lets one send (under way or next) finish.
    void release()
    {
        std::lock_guard lock(m_mutex);
        ++m_open;
        m_changed.notify_all();
    }

    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_sent.size() >= count; });
    }

    // Also true when no send has begun yet, so call waitForCount first to be sure of the one
    // meant. The count drops just before the send function returns, so the reporter may not have
    // handled the outcome yet.
    bool waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_underWay == 0; });
    }

    std::vector<std::pair<JobStep, MonotonicClock::TimePoint>> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

    int underWay()
    {
        std::lock_guard lock(m_mutex);
        return m_underWay;
    }

private:
    ManualClock& m_clock;
    std::mutex m_mutex;
    // The plain std::condition_variable has no wait that takes a stop token.
    std::condition_variable_any m_changed;
    std::vector<std::pair<JobStep, MonotonicClock::TimePoint>> m_sent;
    // Permits not yet taken, one added by each release.
    int m_open = 0;
    int m_underWay = 0;
};

// A send may take longer than the gap (an HTTP call of up to 30 s): steps reported meanwhile do
// not pile up behind it; the newest one alone goes once it is done.
TEST(StepReporterTest, ASlowSendKeepsOnlyTheNewestStepWaiting)
{
    ManualClock clock;
    GatedSends sends(clock);
    const auto start = clock.now();
    StepReporter reporter(10s, sends.function(), clock);
    ASSERT_TRUE(clock.settle(1));
    reporter.report(step("reading", "a"));
    ASSERT_TRUE(sends.waitForCount(1));
    // Each of these comes a whole gap after the one before, while the first send still runs.
    for (const char* kind : {"editing", "running", "searching"}) {
        // The clock reaches 11, 22 and 33 s, so each step is already due when reported and only
        // the running send holds it back.
        clock.advance(11s);
        reporter.report(step(kind, "x"));
    }
    // No second send was started beside the slow one.
    EXPECT_EQ(sends.underWay(), 1);

    // This permit ends the first send; the second one blocks in turn and needs the release further
    // down.
    sends.release();
    ASSERT_TRUE(sends.waitForCount(2));
    sends.release();
    ASSERT_TRUE(sends.waitUntilIdle());
    ASSERT_TRUE(clock.settle());
    // Several gaps long, so "editing" or "running" would show up as a third send if it had been
    // kept.
    clock.advance(60s);
    ASSERT_TRUE(clock.settle());

    auto sent = sends.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(describe(sent[0].first), "reading(a)");
    EXPECT_EQ(describe(sent[1].first), "searching(x)");
    // Handed over when the slow send was done, the gap having long passed.
    EXPECT_EQ(sent[1].second - start, 33s);
}

// The result post waits for the send under way only; a step still waiting is dropped, never
// sent before the result.
TEST(StepReporterTest, StopAndWaitNeverWaitsForAWaitingStep)
{
    struct Case {
        const char* name;
        bool sendUnderWay;
    };
    for (const Case& c : {Case{"behind a send under way", true}, Case{"waiting for the gap", false}}) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        GatedSends sends(clock);
        StepReporter reporter(10s, sends.function(), clock);
        ASSERT_TRUE(clock.settle(1));
        reporter.report(step("reading", "a"));
        ASSERT_TRUE(sends.waitForCount(1));
        // With the first send finished and the clock unmoved, the next step can only be waiting
        // for the gap.
        if (!c.sendUnderWay) {
            sends.release();
            ASSERT_TRUE(sends.waitUntilIdle());
        }
        if (c.sendUnderWay)
            clock.advance(11s); // the next step is due at once; only the busy sender holds it
        reporter.report(step("editing", "b"));

        // Stopped before the send under way ends, as the job's end does; the finisher's own stop
        // then changes nothing.
        reporter.stop();
        std::mutex mutex;
        std::condition_variable_any changed;
        bool returned = false;
        // Declared after the variables it uses, so it is joined before they are destroyed, even
        // when an assertion leaves the test early.
        std::jthread finisher([&] {
            // An empty stop token can never be stopped, so this call has no way to give up early.
            reporter.stopAndWait({});
            std::lock_guard lock(mutex);
            returned = true;
            changed.notify_all();
        });
        if (c.sendUnderWay)
            sends.release();
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return returned; }));
        }
        clock.advance(60s);
        // The single permit is used up by now, so a step sent against the rule would block and
        // could not pass as idle.
        ASSERT_TRUE(sends.waitUntilIdle());
        ASSERT_TRUE(clock.settle());
        ASSERT_EQ(sends.sent().size(), 1u);
        EXPECT_EQ(describe(sends.sent()[0].first), "reading(a)");
    }
}

TEST(StepReporterTest, DroppingTheReporterWhileAWaitIsArmedSendsNothing)
{
    ManualClock clock;
    Sends sends(clock, {});
    {
        StepReporter reporter(10s, sends.function(), clock);
        ASSERT_TRUE(clock.settle(1));
        reporter.report(step("reading", "a"));
        ASSERT_TRUE(sends.waitForCount(1));
        reporter.report(step("editing", "b"));
        // Lets the reporter begin its wait for the gap, so that the destructor meets an armed
        // wait.
        ASSERT_TRUE(clock.settle());
    }
    // Passes the moment the waiting step was due; clock and recorder live outside the block and
    // can still show a late send.
    clock.advance(20s);
    EXPECT_EQ(sends.sent().size(), 1u);
}

TEST(StepReporterTest, DestroyingTheReporterCancelsASendUnderWay)
{
    std::mutex mutex;
    std::condition_variable_any changed;
    bool started = false;
    bool cancelled = false;
    {
        // Uses the default clock: a first step goes at once, so no time has to be moved. If the
        // token were never stopped, the wait would end after 30 s with the flag still false.
        StepReporter reporter(10s, [&](const JobStep&, std::stop_token stop) {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            // Blocks like a stalled HTTP call until its token is stopped.
            cancelled = changed.wait_for(lock, stop, 30s, [] { return false; }) == false && stop.stop_requested();
            return Outcome::ok;
        });
        reporter.report(step("reading"));
        // Declared after the reporter, so the mutex is free again before the reporter's destructor
        // runs. The send needs it to wake from its wait and finish.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return started; }));
    }
    // Reading the flag without the mutex relies on the destructor not returning before the send
    // has ended.
    EXPECT_TRUE(cancelled);
}

TEST(StepReporterTest, StopAndWaitReturnsOnlyOnceTheSendUnderWayIsDoneUnlessToldToGiveUp)
{
    for (bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "giving up" : "waiting");
        std::mutex mutex;
        std::condition_variable_any changed;
        bool started = false;
        bool release = false;
        // Filled by the send and by the finisher under the mutex, so its order tells which of them
        // ended first.
        std::vector<std::string> events;
        StepReporter reporter(10s, [&](const JobStep&, std::stop_token stop) {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            changed.wait_for(lock, stop, 30s, [&] { return release; });
            // This is the send's own token, not the one given to stopAndWait; "send cancelled"
            // therefore shows that giving up was passed on to the send.
            events.push_back(stop.stop_requested() ? "send cancelled" : "send done");
            return Outcome::ok;
        });
        reporter.report(step("reading"));
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return started; }));
        }
        std::stop_source stop;
        std::jthread finisher([&] {
            reporter.stopAndWait(stop.get_token());
            std::lock_guard lock(mutex);
            events.push_back("returned");
            changed.notify_all();
        });
        // The finisher may or may not have entered stopAndWait by now; both orders must lead to
        // the same events.
        if (giveUp) {
            stop.request_stop();
        } else {
            std::lock_guard lock(mutex);
            release = true;
            changed.notify_all();
        }
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return events.size() == 2; }));
        EXPECT_EQ(events, (std::vector<std::string>{giveUp ? "send cancelled" : "send done", "returned"}));
    }
}

}
}
