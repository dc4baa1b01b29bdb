// The model frame and scopes of work on a manual queue and an inline pool: one notification per
// change with the complete state, running operations counted, results older than a reset
// dropped, the signed-out route and the family's words, keyed reads against newer reads and
// writes, work that outlives its model in the account's scope, two calls where the first's
// failure calls off the second, chains, periodic work, and a scope called off before, during and
// after its work.
#include "TessarontKit/frame/Chain.h"
#include "TessarontKit/frame/ModelFrame.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/ModelHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

struct Refused : std::runtime_error {
    Refused() : std::runtime_error("refused") {}
};
struct SignedOut : std::runtime_error {
    SignedOut() : std::runtime_error("signed out") {}
};
// Has the same text as SignedOut on purpose: words() picks the route by type, so the message
// inside the exception plays no part.
struct SignedOutWithWords : std::runtime_error {
    SignedOutWithWords() : std::runtime_error("signed out") {}
};

// Rethrows the stored exception so that the catch clauses can sort it by type. Refused matches
// none of the named ones, falls into the empty catch-all and leaves through the last line with
// "Not now.". An unknown error therefore always gets words, while a cancellation stays quiet.
Failure words(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SignedOut&) {
        return Failure::signedOut();
    } catch (const SignedOutWithWords&) {
        return Failure::signedOut("Signed out.");
    } catch (const CancelledError&) {
        return Failure::quiet();
    } catch (...) {
    }
    return Failure::shown("Not now.");
}

struct ListState {
    std::vector<std::string> items;
    std::string label;
    WorkState work;
    // Compares items, label and work together. A change counts as real only if one of them
    // differs, and the checks on whole states below rely on it as well.
    friend bool operator==(const ListState&, const ListState&) = default;
};

// A model of the test's own on the frame, with its protected helpers opened up.
class ListModel : public ModelFrame<ListState>, public std::enable_shared_from_this<ListModel> {
public:
    ListModel(WorkContext context, std::function<void()> onSignedOut) : ModelFrame(context, &words, std::move(onSignedOut)) {}
    using ModelFrame::outdate;
    using ModelFrame::perform;
    using ModelFrame::performBoth;
    using ModelFrame::performRead;
    using ModelFrame::reset;
    using ModelFrame::scope;
    using ModelFrame::update;
};

class ModelFrameTest : public ::testing::Test, protected test::ModelHarness {
protected:
    // Records every state the observers are told of.
    Subscription record() {
        // The caller must keep the returned subscription. Dropping it ends the recording at once.
        return model.observe([this] { seen.push_back(model.state()); });
    }

    int signedOut = 0;
    // The queue and pool come from the harness base, so they are built before the model and
    // destroyed after it.
    ListModel model{{queue, pool}, [this] { ++signedOut; }};
    std::vector<ListState> seen;
};

TEST_F(ModelFrameTest, OneNotificationPerChangeWithTheCompleteState) {
    auto subscription = record();
    model.perform([](const CancellationToken&) { return std::vector<std::string>{"a", "b"}; },
                  [](ListState& next, std::vector<std::string>& items) {
                      next.items = std::move(items);
                      next.label = "two";
                  });
    settle();
    ASSERT_EQ(seen.size(), 2u);
    // The first state is the start of the operation: already counted as running, with nothing in
    // the list yet. The work itself waits in the pool until settle.
    EXPECT_EQ(seen[0].work.running, 1);
    EXPECT_TRUE(seen[0].items.empty());
    // The result, its label and the end of the operation arrive together, never one without another.
    EXPECT_EQ(seen[1], (ListState{{"a", "b"}, "two", {}}));

    // The label is already "two", so the state after the edit equals the one before it and the
    // observers are not told.
    model.update([](ListState& next) { next.label = "two"; }); // no real change: silent
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ModelFrameTest, RunningOperationsAreCountedUntilTheLastEnds) {
    for (int i = 0; i < 2; ++i)
        model.perform([](const CancellationToken&) {}, [](ListState&) {});
    EXPECT_EQ(model.state().work.running, 2);
    // Runs one piece of work, and the drain delivers its end. The count goes from 2 to 1, so the
    // model stays busy until settle runs the other.
    pool.runNext();
    queue.drain();
    EXPECT_TRUE(model.state().work.busy()); // the first to end does not clear it
    settle();
    EXPECT_FALSE(model.state().work.busy());
}

TEST_F(ModelFrameTest, AResultOfAnOperationStartedBeforeAResetIsDropped) {
    bool heard = false;
    // Starts as a success so that the later check for false can pass only if the callback really
    // overwrote it.
    Ended ended{true, std::nullopt};
    model.perform([](const CancellationToken&) { return std::vector<std::string>{"old account"}; },
                  [](ListState& next, std::vector<std::string>& items) { next.items = std::move(items); },
                  [&](const Ended& end) {
                      heard = true;
                      ended = end;
                  });
    model.reset(); // signed out while the call was under way
    // The reset empties the data but does not forget the operation still under way. Its end,
    // though its result is dropped, is what brings the count back down.
    EXPECT_TRUE(model.state().work.busy());
    settle();
    EXPECT_TRUE(heard);
    // The work returned normally, yet the caller is told it did not succeed, because its result
    // belongs to the state before the reset.
    EXPECT_FALSE(ended.succeeded);
    EXPECT_TRUE(model.state().items.empty());
    EXPECT_FALSE(model.state().work.busy());
}

TEST_F(ModelFrameTest, FailuresTakeTheirRoute) {
    // The two texts are separate outcomes: error is what the state shows, message is what the
    // caller is told. A refusal shown to the caller fills only the second, and one shown in the
    // state fills both. signedOut counts the calls of the sign-out action.
    struct Case {
        const char* name;
        std::function<void()> fail;
        FailureShown shown;
        std::optional<std::string> error;
        std::optional<std::string> message;
        int signedOut;
    } cases[] = {
        {"shown in the state", [] { throw Refused(); }, FailureShown::inState, "Not now.", "Not now.", 0},
        {"shown to the caller", [] { throw Refused(); }, FailureShown::toCaller, std::nullopt, "Not now.", 0},
        {"signed out", [] { throw SignedOut(); }, FailureShown::inState, std::nullopt, std::nullopt, 1},
        {"signed out, with the family's words for the caller", [] { throw SignedOutWithWords(); },
         FailureShown::inState, std::nullopt, "Signed out.", 1},
        {"called off", [] { throw CancelledError(); }, FailureShown::inState, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signedOut = 0;
        // Each case starts from a fresh state and a count of 0, so nothing shown or counted by the
        // case before it can pass for its own.
        model.reset();
        std::optional<Ended> ended;
        // The work takes its own copy of the function to fail with. The apply step must never run,
        // since every case throws.
        model.perform([fail = c.fail](const CancellationToken&) { fail(); }, [](ListState&) { ADD_FAILURE(); },
                      [&](const Ended& end) { ended = end; }, {Lane::brief, c.shown});
        ASSERT_FALSE(ended) << "the end comes once the work has run";
        settle();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(ended->succeeded);
        EXPECT_EQ(ended->message, c.message);
        EXPECT_EQ(model.state().work.error, c.error);
        EXPECT_EQ(signedOut, c.signedOut);
    }
    // The next success clears the message shown.
    model.perform([](const CancellationToken&) { throw Refused(); }, [](ListState&) {});
    settle();
    model.perform([](const CancellationToken&) {}, [](ListState&) {});
    settle();
    EXPECT_EQ(model.state().work.error, std::nullopt);
}

TEST_F(ModelFrameTest, ASignOutThatResetsTheModelLeavesItsFreshStateAlone) {
    // The family's sign-out action empties the model, as the application's does.
    ListModel resetting({queue, pool}, [&] { resetting.reset(); });
    std::optional<Ended> ended;
    resetting.perform([](const CancellationToken&) { throw SignedOutWithWords(); }, [](ListState&) {},
                      [&](const Ended& end) { ended = end; }, ModelFrame<ListState>::Options::toCaller());
    settle();
    ASSERT_TRUE(ended);
    // The words were "Signed out.", as in the table above, but here the action reset the model
    // first. The message is therefore gone and the end reads as superseded. Without a reset the
    // caller does get the words.
    EXPECT_EQ(*ended, (Ended{false, std::nullopt, ReadEnd::superseded})) << "nothing of the old account to tell";
}

TEST_F(ModelFrameTest, TheLatestReadWinsAndAReadStartedBeforeAWriteIsDropped) {
    // Each read answers with its own name; the test chooses the order in which they end.
    auto read = [&](std::string name, std::vector<Ended>& ends) {
        // The name is copied into the work, which runs after this helper has returned. The list of
        // ends is only referred to, so it must live until the queue has been drained.
        model.performRead("items", [name](const CancellationToken&) { return name; },
                          [](ListState& next, std::string& answer) { next.items.push_back(answer); },
                          [&ends](const Ended& end) { ends.push_back(end); });
    };
    // The expected ends are listed in the order in which the reads finish, not the order in which
    // they started.
    struct Case {
        const char* name;
        std::function<void(std::vector<Ended>&)> run;
        std::vector<std::string> applied;
        std::vector<ReadEnd> ends;
    } cases[] = {
        {"the older read ends last: dropped",
         [&](std::vector<Ended>& ends) {
             read("older", ends);
             read("newer", ends);
             // Index 1 is the newer read, so it answers first. The older one, left at index 0,
             // then finds newer data in place and must not overwrite it.
             pool.runAt(1);
             queue.drain();
             pool.runAt(0);
             queue.drain();
         },
         {"newer"},
         {ReadEnd::current, ReadEnd::superseded}},
        {"the older read ends first: dropped all the same",
         [&](std::vector<Ended>& ends) {
             read("older", ends);
             read("newer", ends);
             // The work runs in the order it was started, so the older read ends while the newer
             // has yet to answer. It is dropped even so: what counts is that a newer read of the
             // same key was started.
             settle();
         },
         {"newer"},
         {ReadEnd::superseded, ReadEnd::current}},
        {"a write ends while the read is under way",
         [&](std::vector<Ended>& ends) {
             read("before the save", ends);
             // Marks the key outdated from inside its own apply step, so the saved item and the
             // mark against earlier reads take effect together.
             model.perform([](const CancellationToken&) {}, [&](ListState& next) {
                 next.items.push_back("saved");
                 model.outdate("items");
             });
             // The write is at index 1 and runs first. The read's work only runs afterwards, in
             // settle, but it was started before the write, and the start decides, so its answer
             // is dropped.
             pool.runAt(1);
             queue.drain();
             settle();
         },
         {"saved"},
         {ReadEnd::outdated}},
        {"a read started after the write applies",
         [&](std::vector<Ended>& ends) {
             // Outdating a key affects only reads already started. A read that begins afterwards
             // applies as usual.
             model.outdate("items");
             read("after", ends);
             settle();
         },
         {"after"},
         {ReadEnd::current}},
        {"a write of other data changes nothing",
         [&](std::vector<Ended>& ends) {
             read("items", ends);
             // The keys are separate: outdating "label" leaves a read of "items" valid.
             model.outdate("label");
             settle();
         },
         {"items"},
         {ReadEnd::current}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        std::vector<Ended> ends;
        c.run(ends);
        EXPECT_EQ(model.state().items, c.applied);
        ASSERT_EQ(ends.size(), c.ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].read, c.ends[i]);
            // A dropped read still counts as succeeded, because its call went through. Only the
            // read field tells that the answer was not applied.
            EXPECT_TRUE(ends[i].succeeded);
        }
        EXPECT_FALSE(model.state().work.busy());
    }
    // A dropped read's failure has no words and shows nothing.
    model.reset();
    std::vector<Ended> ends;
    model.performRead("items", [](const CancellationToken&) -> std::string { throw Refused(); }, [](ListState&, std::string&) {},
                      [&](const Ended& end) { ends.push_back(end); });
    // Starting a second read of the same key makes the failing one superseded. On its own that
    // failure would have put "Not now." into the state.
    read("newer", ends);
    settle();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], (Ended{false, std::nullopt, ReadEnd::superseded}));
    EXPECT_EQ(model.state().work.error, std::nullopt);
}

TEST_F(ModelFrameTest, WorkThatOutlivesItsModelRunsInTheAccountsScope) {
    WorkScope account(queue, pool);
    int sent = 0;
    std::vector<std::string> ended;
    // Makes a page, starts one piece of work on it and hands the page back. The blocks that ignore
    // the return value let go of the page at once, before settle runs the work. A null scope
    // stands for an account without one.
    auto start = [&](WorkScope* scope, std::string name) {
        auto page = std::make_shared<ListModel>(WorkContext{queue, pool, scope}, [] {});
        auto options = ModelFrame<ListState>::Options::toCaller();
        options.outlives = page;
        // The name is copied into the callback, because it is used after this helper has returned.
        page->perform([&](const CancellationToken&) { ++sent; }, [](ListState&) {},
                      [&ended, name](const Ended& end) { ended.push_back(name + (end.succeeded ? " ended" : " failed")); },
                      options);
        return page;
    };
    {
        SCOPED_TRACE("the page goes before the work left: it is sent and ends all the same");
        start(&account, "run now");
        settle();
        EXPECT_EQ(sent, 1);
    }
    {
        SCOPED_TRACE("without an account scope the model's own scope keeps it until it ended");
        start(nullptr, "pause");
        settle();
        EXPECT_EQ(sent, 2);
    }
    {
        SCOPED_TRACE("the account signs out first: it is called off");
        start(&account, "refresh");
        // Renewing calls off what the scope had queued, so the work never runs and sent stays at
        // 2. Its callback is not called either, which is why "refresh" is missing from the list at
        // the end.
        account.renew();
        settle();
        EXPECT_EQ(sent, 2);
    }
    {
        SCOPED_TRACE("the model's end of work does not stop it");
        auto page = start(&account, "confirm");
        // Here the page is still held and its own work is ended before anything ran. The work
        // belongs to the account's scope, so it is sent all the same.
        page->endWork();
        settle();
        EXPECT_EQ(sent, 3);
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"run now ended", "pause ended", "confirm ended"}));
}

TEST_F(ModelFrameTest, AnEmptyDoneHearsNothing) {
    Done none;
    model.perform([](const CancellationToken&) { throw Refused(); }, [](ListState&) {}, none);
    settle();
    // With no callback to tell, the failure must still reach the state.
    EXPECT_EQ(model.state().work.error, "Not now.");
}

TEST_F(ModelFrameTest, TwoCallsTogetherTheFirstsFailureCallsOffTheSecond) {
    std::atomic<bool> secondRanUnstopped = false;
    std::optional<Ended> ended;
    model.performBoth([](const CancellationToken&) -> int { throw Refused(); },
                      [&](const CancellationToken& token) {
                          // Becomes true only if the second call runs with a live token. Both not
                          // running at all and running already stopped leave it false.
                          secondRanUnstopped = !token.isCancelled();
                          return std::string("projects");
                      },
                      [](ListState&, int&, std::string&) { ADD_FAILURE() << "neither list is stored"; },
                      [&](const Ended& end) { ended = end; });
    ASSERT_EQ(pool.pending(), 2u); // both started before either ended
    pool.runNext();               // the first fails…
    queue.drain();
    EXPECT_FALSE(ended) << "the failure waits for the second call to end";
    pool.runNext(); // …and the second, not started yet, never runs unstopped
    queue.drain();
    EXPECT_FALSE(secondRanUnstopped);
    ASSERT_TRUE(ended);
    // The failure told is the first call's own. The second's being called off, which words() would
    // turn into a quiet end, does not replace it.
    EXPECT_EQ(ended->message, "Not now.");
    EXPECT_EQ(model.state().work.error, "Not now.");
    EXPECT_FALSE(model.state().work.busy());

    // Emptied so that the checks below cannot pass on the end left over from the failed pair.
    ended.reset();
    model.performBoth([](const CancellationToken&) { return 2; }, [](const CancellationToken&) { return std::string("p"); },
                      [](ListState& next, int& count, std::string& name) { next.items.assign(std::size_t(count), name); },
                      [&](const Ended& end) { ended = end; });
    // The second ends first; the result waits for both.
    pool.runAt(1);
    queue.drain();
    EXPECT_FALSE(ended);
    settle();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->succeeded);
    EXPECT_EQ(model.state().items, (std::vector<std::string>{"p", "p"}));
}

TEST_F(ModelFrameTest, ACallersStopCallsOffWorkNotYetStarted) {
    CancellationSource showing;
    int ran = 0;
    ModelFrame<ListState>::Options options;
    // The caller's token is one more way to stop the work, beside the model's own scope. The same
    // options serve both calls below, so one cancel has to stop all three pieces of work.
    options.caller = showing.token();
    model.perform([&](const CancellationToken&) { ++ran; }, [](ListState&) {}, frame_detail::NoDone{}, options);
    model.performBoth([&](const CancellationToken&) { return ++ran; }, [&](const CancellationToken&) { return ++ran; },
                      [](ListState&, int&, int&) { ADD_FAILURE(); }, frame_detail::NoDone{}, options);
    showing.cancel(); // the view went away before the calls left
    settle();
    // Any piece that ran would have raised the count. Being called off by the caller also leaves
    // no error behind, and the operations still count down.
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(model.state().work.busy());
    EXPECT_EQ(model.state().work.error, std::nullopt);
}

TEST_F(ModelFrameTest, AChainStopsAtItsFirstFailure) {
    std::vector<std::string> ran;
    std::exception_ptr failure;
    bool done = false;
    auto step = [&](std::string name, bool fails) {
        // The name and the choice to fail are copied, because the step runs after this helper has
        // returned.
        return [&ran, name, fails](Chain::Next next) {
            ran.push_back(name);
            // A null error lets the chain go on to the next step, and a set one ends it there.
            next(fails ? std::make_exception_ptr(Refused()) : nullptr);
        };
    };
    Chain::run(model.scope(), {step("code", false), step("pair", true), step("start", false)}, [&](std::exception_ptr error) {
        done = true;
        failure = error;
    });
    // No settle is needed: each step calls next before it returns, so the chain is over when run
    // returns. "start" never ran, because "pair" failed.
    EXPECT_TRUE(done);
    EXPECT_TRUE(failure);
    EXPECT_EQ(ran, (std::vector<std::string>{"code", "pair"}));
}

TEST(WorkScope, CalledOffBeforeDuringAndAfterItsWork) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    std::vector<std::string> heard;
    {
        SCOPED_TRACE("queued, then called off: never starts");
        WorkScope scope(queue, pool);
        bool started = false;
        // The pool still holds this entry when the scope is called off. Running the pool
        // afterwards must skip the work as well as its completion.
        scope.run([&](const CancellationToken&) { started = true; }, [&](Outcome<void>) { heard.push_back("queued"); });
        scope.callOff();
        pool.runAll();
        queue.drain();
        EXPECT_FALSE(started);
    }
    {
        SCOPED_TRACE("ended, completion pending, then called off: the completion does not run");
        WorkScope scope(queue, pool);
        scope.run([](const CancellationToken&) {}, [&](Outcome<void>) { heard.push_back("ended"); });
        pool.runAll();
        // At this point the work is done and its completion waits in the main queue. Calling off
        // must reach that completion too, not only the work.
        scope.callOff();
        queue.drain();
    }
    {
        SCOPED_TRACE("delayed posts and periodic work end with the scope");
        WorkScope scope(queue, pool);
        scope.after(10s, [&] { heard.push_back("later"); });
        int ticks = 0;
        // The next tick is scheduled only when the callback calls again.
        scope.every([] { return std::chrono::milliseconds(30s); }, [&](std::function<void()> again) {
            ++ticks;
            again();
        });
        // The 10 second post runs within this step, while the period of 30 seconds is still one
        // short.
        queue.advance(29s);
        EXPECT_EQ(ticks, 0); // the first tick comes one period after the start
        queue.advance(1s);
        EXPECT_EQ(ticks, 1);
        queue.advance(30s);
        EXPECT_EQ(ticks, 2);
        scope.callOff();
        // Two more periods pass without a tick, although the last tick had already asked for
        // another.
        queue.advance(60s);
        EXPECT_EQ(ticks, 2);
        heard.erase(std::remove(heard.begin(), heard.end(), "later"), heard.end()); // it ran at 10 s, before
    }
    {
        SCOPED_TRACE("renewed: the old showing's work stays off, the new one runs");
        WorkScope scope(queue, pool);
        scope.run([](const CancellationToken&) {}, [&](Outcome<void>) { heard.push_back("first showing"); });
        // Unlike callOff alone, renewing leaves the scope usable. Both pieces of work are in the
        // pool when it runs, and only the one started after the renewal is heard.
        scope.renew();
        scope.run([](const CancellationToken&) {}, [&](Outcome<void>) { heard.push_back("second showing"); });
        pool.runAll();
        queue.drain();
    }
    // One list collects the completions of every block, so a single stray one from any of them
    // would show here.
    EXPECT_EQ(heard, (std::vector<std::string>{"second showing"}));
}

}
}
