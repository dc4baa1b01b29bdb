// ModelFrame: the frame every screen model is built on. A model's whole state is one value whose
// observers hear of each real change once, after it is complete. Operations ("start work, apply
// its result") run in the model's scope of work: they are counted while they run, their results
// are dropped when a reset came between, a signed-out failure goes to the model's sign-out
// action, and other failures become the words of the model's screen family. Reads of one kind of
// data are numbered against each other and against its writes, so the latest read wins and a
// read that started before a write never undoes it. Every operation's caller hears its end in one
// shape, Ended.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/ScreenModel.h"
#include "TessarontKit/app/WorkScope.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tessaront {

// The part of a model's state that the frame keeps: how many operations run, and the words of
// the last failure shown (cleared by the next success).
struct WorkState {
    int running = 0;
    std::optional<std::string> error;

    bool busy() const { return running > 0; }
    friend bool operator==(const WorkState&, const WorkState&) = default;
};

// Where a failure goes, as a screen family reads it.
class Failure {
public:
    enum class Route { signedOut, quiet, shown };

    // The service no longer accepts the user: the model's sign-out action runs; nothing shows in
    // the state. words, when the family has them ("Signed out."), go to the operation's caller.
    static Failure signedOut(std::string words = {}) { return Failure(Route::signedOut, std::move(words)); }
    // Nothing to tell (the operation was called off).
    static Failure quiet() { return Failure(Route::quiet, {}); }
    // A sentence for the person.
    static Failure shown(std::string text) { return Failure(Route::shown, std::move(text)); }

    Route route() const { return m_route; }
    const std::string& text() const { return m_text; }

private:
    Failure(Route route, std::string text) : m_route(route), m_text(std::move(text)) {}
    Route m_route;
    std::string m_text;
};

// One table per screen family (account, computers, inbox…) from a failure to its route and words.
using FailureWords = Failure (*)(const std::exception_ptr& error);

// How a read ended against the model's other reads and writes of the same data.
enum class ReadEnd {
    current,    // the latest read, started after the last write: applied (every other operation ends so)
    outdated,   // the latest read, but its data was written since it started: dropped
    superseded, // a newer read of the same data started, or a reset came between: dropped
};

// What an operation's caller hears once it has ended and its result, if any, was applied.
struct Ended {
    bool succeeded = false;             // false too when a reset came between
    std::optional<std::string> message; // the words of a failure; none for a dropped read
    ReadEnd read = ReadEnd::current;

    // Whether a newer read (or a reset) took over, and settles what the screen shows.
    bool superseded() const { return read == ReadEnd::superseded; }
    friend bool operator==(const Ended&, const Ended&) = default;
};

// The end of an operation whose caller wants its value (an export's bytes, a pairing code): the
// value is there exactly when it succeeded.
template <typename Value>
struct EndedWith : Ended {
    std::optional<Value> value;
    friend bool operator==(const EndedWith&, const EndedWith&) = default;
};

// The one shape in which a model's intents tell their caller how they ended.
using Done = std::function<void(const Ended&)>;
template <typename Value>
using DoneWith = std::function<void(const EndedWith<Value>&)>;

// Whether a shown failure goes into the state's WorkState, or only to the caller (a sheet that
// shows the message next to its own controls).
enum class FailureShown { inState, toCaller };

// The data a read fetches and a write changes, named by a constant of its model ("project").
using ReadKey = std::string_view;

namespace frame_detail {
struct NoDone {
    void operator()(const Ended&) const {}
};
}

template <typename State>
class ModelFrame : public ScreenModel {
public:
    struct Options {
        Lane lane = Lane::brief;
        FailureShown shown = FailureShown::inState;
        // The caller's own stop (one showing of a view): the work does not start once it is
        // requested, and running work sees it.
        CancellationToken caller = {};
        // A read of this data (see performRead); none: not a read.
        std::optional<ReadKey> read = {};
        // Set to the model itself for an action the person expects to end after leaving its page:
        // it runs in the signed-in account's scope, which keeps the model until the action ended.
        std::shared_ptr<const void> outlives = {};

        // Failures go to the caller only, which shows them in a place of its own.
        static Options toCaller(CancellationToken caller = {}) {
            Options options;
            options.shown = FailureShown::toCaller;
            options.caller = std::move(caller);
            return options;
        }
    };

    // words: the family's table; onSignedOut: the action that signs the user out.
    ModelFrame(WorkContext context, FailureWords words, std::function<void()> onSignedOut, State initial = {})
        : m_words(words), m_onSignedOut(std::move(onSignedOut)), m_scope(context.queue, context.pool),
          m_account(context.account), m_state(std::move(initial)) {}
    ~ModelFrame() override = default;
    ModelFrame(const ModelFrame&) = delete;
    ModelFrame& operator=(const ModelFrame&) = delete;

    const State& state() const { return m_state.get(); }
    // The callback runs once after each real change of the state.
    [[nodiscard]] Subscription observe(std::function<void()> callback) const { return m_state.observe(std::move(callback)); }
    // Calls off every operation of the model for good: nothing more starts or applies (the quit).
    void endWork() override { m_scope.callOff(); }
    // A fresh state, State{}; a model whose fresh state is more than that says so itself.
    void reset() override { reset(State{}); }
    // Where the model's work runs: also where the work of one showing of its view runs.
    WorkContext work() const { return context(); }
    // Sets the whole state at once, with no work behind it: for previews of a screen in a named
    // state (the gallery) and for tests of a view.
    void seed(State state) { m_state.set(std::move(state)); }

protected:
    // Applies change to a copy of the state and stores it: one notification, and only when the
    // state really changed.
    template <typename Change>
    void update(Change&& change) {
        auto next = m_state.get();
        change(next);
        m_state.set(std::move(next));
    }
    // The state becomes fresh; operations started before still count as running until they
    // end, and then end without touching anything else.
    void reset(State fresh) {
        ++m_generation;
        if constexpr (requires { fresh.work.running; })
            fresh.work.running = m_state.get().work.running;
        m_state.set(std::move(fresh));
    }
    WorkScope& scope() { return m_scope; }
    WorkContext context() const { return {m_scope.queue(), m_scope.pool(), m_account}; }
    const std::function<void()>& onSignedOut() const { return m_onSignedOut; }
    std::uint64_t generation() const { return m_generation; }

    // Runs work(token) in the model's scope; on success apply(state, result) (apply(state) for
    // work without a result) changes the state, in the same notification that counts the
    // operation as ended. done (a callable, or a Done that may be empty) hears how it ended after.
    template <typename Work, typename Apply, typename OnEnd = frame_detail::NoDone>
    void perform(Work work, Apply apply, OnEnd done = {}, Options options = {});

    // perform() for a caller that wants the work's value itself (an export's bytes) rather than a
    // change of the state: done hears the end with the value when it succeeded.
    template <typename Work, typename Value = std::invoke_result_t<Work&, const CancellationToken&>>
    void performFor(Work work, DoneWith<Value> done, Options options = {}) {
        auto value = std::make_shared<std::optional<Value>>();
        perform(std::move(work), [value](State&, Value& result) { *value = std::move(result); },
                [value, done = std::move(done)](const Ended& ended) {
                    if (done)
                        done({ended, std::move(*value)});
                },
                std::move(options));
    }

    // perform() for a read of key's data, numbered against the model's other reads and writes of
    // it: apply runs only for the read started last, and only when no write of the data ended
    // since it started, so a slow read never undoes a newer read or a save. done hears how it
    // ended against them (Ended::read); the failure of a dropped read has no words.
    template <typename Work, typename Apply, typename OnEnd = frame_detail::NoDone>
    void performRead(ReadKey key, Work work, Apply apply, OnEnd done = {}, Options options = {}) {
        options.read = key;
        perform(std::move(work), std::move(apply), std::move(done), std::move(options));
    }
    // Reads of key started before now are dropped when they end: its data was written here (call
    // it in the write's apply), or what its reads ask for changed.
    void outdate(ReadKey key) { reads(key).written = ++m_ticks; }

    // Two calls started together. When the first fails, the second is called off, and the
    // failure is the first's once the second has ended; apply(state, first, second) runs only
    // when both succeeded. With options.read the pair is one read.
    template <typename First, typename Second, typename Apply, typename OnEnd = frame_detail::NoDone>
    void performBoth(First first, Second second, Apply apply, OnEnd done = {}, Options options = {});

private:
    struct Reads {
        std::uint64_t latest = 0;  // the ticket of the read started last
        std::uint64_t written = 0; // the tick of the last write
    };
    // Where the operation's work runs and what holds the model meanwhile.
    WorkScope& scopeFor(const Options& options) { return options.outlives && m_account ? *m_account : m_scope; }
    Reads& reads(ReadKey key) {
        auto found = m_reads.find(key);
        if (found == m_reads.end())
            found = m_reads.emplace(std::string(key), Reads{}).first;
        return found->second;
    }
    // The ticket of a read that starts now; 0 for an operation that is no read.
    std::uint64_t startRead(const Options& options) {
        if (!options.read)
            return 0;
        return reads(*options.read).latest = ++m_ticks;
    }
    ReadEnd readEnd(const Options& options, std::uint64_t ticket) {
        if (!options.read)
            return ReadEnd::current;
        const auto& numbers = reads(*options.read);
        if (ticket != numbers.latest)
            return ReadEnd::superseded;
        return ticket > numbers.written ? ReadEnd::current : ReadEnd::outdated;
    }
    void started() { update([](State& next) { ++next.work.running; }); }
    // Tells done how the operation ended; an empty Done hears nothing.
    template <typename OnEnd>
    static void tell(OnEnd& done, const Ended& ended) {
        if constexpr (std::is_constructible_v<bool, const OnEnd&>) {
            if (!static_cast<bool>(done))
                return;
        }
        done(ended);
    }
    // The work as it runs on the pool: it sees the caller's stop as well as the scope's.
    template <typename Work>
    static auto joined(Work work, CancellationToken caller) {
        return [work = std::move(work), caller = std::move(caller)](const CancellationToken& token) mutable {
            JointStop stop(token.stopToken(), caller.stopToken());
            auto joint = stop.token();
            joint.throwIfCancelled();
            return work(joint);
        };
    }

    template <typename Result, typename Apply, typename OnEnd>
    void finish(std::uint64_t generation, std::uint64_t ticket, Outcome<Result>& outcome, Apply& apply, OnEnd& done,
                const Options& options);

    FailureWords m_words;
    std::function<void()> m_onSignedOut;
    WorkScope m_scope;
    WorkScope* m_account;
    Observable<State> m_state;
    std::uint64_t m_generation = 0;
    std::map<std::string, Reads, std::less<>> m_reads;
    std::uint64_t m_ticks = 0;
};

template <typename State>
template <typename Result, typename Apply, typename OnEnd>
void ModelFrame<State>::finish(std::uint64_t generation, std::uint64_t ticket, Outcome<Result>& outcome, Apply& apply,
                               OnEnd& done, const Options& options) {
    const Ended dropped{false, std::nullopt, ReadEnd::superseded};
    if (generation != m_generation) {
        update([](State& next) { --next.work.running; });
        tell(done, dropped);
        return;
    }
    Ended ended;
    ended.read = readEnd(options, ticket);
    bool applies = ended.read == ReadEnd::current;
    std::optional<Failure> failure;
    if (!outcome.succeeded())
        failure = m_words(outcome.error());
    update([&](State& next) {
        --next.work.running;
        if (!failure) {
            if (!applies)
                return;
            if constexpr (std::is_void_v<Result>)
                apply(next);
            else
                apply(next, outcome.get());
            if (options.shown == FailureShown::inState)
                next.work.error.reset();
            return;
        }
        if (applies && failure->route() == Failure::Route::shown && options.shown == FailureShown::inState)
            next.work.error = failure->text();
    });
    ended.succeeded = !failure;
    if (failure && applies && failure->route() != Failure::Route::quiet && !failure->text().empty())
        ended.message = failure->text();
    if (failure && failure->route() == Failure::Route::signedOut && m_onSignedOut) {
        m_onSignedOut();
        // The sign-out reset the model: its fresh state hears nothing of the old account.
        if (generation != m_generation) {
            tell(done, dropped);
            return;
        }
    }
    tell(done, ended);
}

template <typename State>
template <typename Work, typename Apply, typename OnEnd>
void ModelFrame<State>::perform(Work work, Apply apply, OnEnd done, Options options) {
    using Result = std::invoke_result_t<Work&, const CancellationToken&>;
    auto& scope = scopeFor(options);
    if (scope.calledOff())
        return;
    started();
    auto generation = m_generation;
    auto ticket = startRead(options);
    auto lane = options.lane;
    auto caller = options.caller;
    scope.run(joined(std::move(work), std::move(caller)),
              [this, generation, ticket, apply = std::move(apply), done = std::move(done),
               options = std::move(options)](Outcome<Result> outcome) mutable {
                  finish<Result>(generation, ticket, outcome, apply, done, options);
              },
              lane);
}

template <typename State>
template <typename First, typename Second, typename Apply, typename OnEnd>
void ModelFrame<State>::performBoth(First first, Second second, Apply apply, OnEnd done, Options options) {
    using A = std::invoke_result_t<First&, const CancellationToken&>;
    using B = std::invoke_result_t<Second&, const CancellationToken&>;
    static_assert(!std::is_void_v<A> && !std::is_void_v<B>, "both calls give a result");
    auto& scope = scopeFor(options);
    if (scope.calledOff())
        return;
    struct Both {
        std::optional<Outcome<A>> first;
        std::optional<Outcome<B>> second;
        std::stop_source stopSecond;
    };
    struct Pair {
        A first;
        B second;
    };
    started();
    auto generation = m_generation;
    auto ticket = startRead(options);
    auto lane = options.lane;
    auto caller = options.caller;
    auto both = std::make_shared<Both>();
    auto settle = [this, generation, ticket, both, apply = std::move(apply), done = std::move(done),
                   options = std::move(options)]() mutable {
        if (!both->first || !both->second)
            return;
        auto outcome = !both->first->succeeded()    ? Outcome<Pair>::failure(both->first->error())
                       : !both->second->succeeded() ? Outcome<Pair>::failure(both->second->error())
                                                    : Outcome<Pair>::success(Pair{std::move(both->first->get()),
                                                                                   std::move(both->second->get())});
        auto applyPair = [&apply](State& next, Pair& pair) { apply(next, pair.first, pair.second); };
        finish<Pair>(generation, ticket, outcome, applyPair, done, options);
    };
    auto shared = std::make_shared<decltype(settle)>(std::move(settle));
    // The caller's stop reaches both calls; the first's failure reaches the second as well.
    scope.run(joined(std::move(first), caller),
              [both, shared](Outcome<A> outcome) {
                  if (!outcome.succeeded())
                      both->stopSecond.request_stop();
                  both->first = std::move(outcome);
                  (*shared)();
              },
              lane);
    auto stoppable = [second = std::move(second), stop = both->stopSecond.get_token()](const CancellationToken& token) mutable {
        JointStop byFirst(token.stopToken(), stop);
        auto joint = byFirst.token();
        joint.throwIfCancelled();
        return second(joint);
    };
    scope.run(joined(std::move(stoppable), caller),
              [both, shared](Outcome<B> outcome) {
                  both->second = std::move(outcome);
                  (*shared)();
              },
              lane);
}

}
