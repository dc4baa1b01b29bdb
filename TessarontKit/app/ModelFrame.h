// ModelFrame: the frame every screen model is built on. A model's whole state is one value whose
// observers hear of each real change once, after it is complete. Operations ("start work, apply
// its result") run in the model's scope of work: they are counted while they run, their results
// are dropped when a reset came between, a signed-out failure goes to the model's sign-out
// action, and other failures become the words of the model's screen family.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/ScreenModel.h"
#include "TessarontKit/app/WorkScope.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

    // The service no longer accepts the user: the model's sign-out action runs; nothing shows.
    static Failure signedOut() { return Failure(Route::signedOut, {}); }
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

// What an operation's caller hears once it has ended and its result, if any, was applied.
struct Ended {
    bool succeeded = false;             // false too when a reset came between
    std::optional<std::string> message; // the words of a shown failure
};

// Whether a shown failure goes into the state's WorkState, or only to the caller (a sheet that
// shows the message next to its own controls).
enum class FailureShown { inState, toCaller };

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
    };

    // words: the family's table; onSignedOut: the action that signs the user out.
    ModelFrame(WorkContext context, FailureWords words, std::function<void()> onSignedOut, State initial = {})
        : m_words(words), m_onSignedOut(std::move(onSignedOut)), m_scope(context.queue, context.pool),
          m_state(std::move(initial)) {}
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
    WorkContext context() const { return {m_scope.queue(), m_scope.pool()}; }
    const std::function<void()>& onSignedOut() const { return m_onSignedOut; }
    std::uint64_t generation() const { return m_generation; }

    // Runs work(token) in the model's scope; on success apply(state, result) (apply(state) for
    // work without a result) changes the state, in the same notification that counts the
    // operation as ended. done, when given, hears how it ended after that.
    template <typename Work, typename Apply, typename Done = frame_detail::NoDone>
    void perform(Work work, Apply apply, Done done = {}, Options options = {});

    // Two calls started together. When the first fails, the second is called off, and the
    // failure is the first's once the second has ended; apply(state, first, second) runs only
    // when both succeeded.
    template <typename First, typename Second, typename Apply, typename Done = frame_detail::NoDone>
    void performBoth(First first, Second second, Apply apply, Done done = {}, Options options = {});

private:
    void started() { update([](State& next) { ++next.work.running; }); }

    template <typename Result, typename Apply, typename Done>
    void finish(std::uint64_t generation, Outcome<Result>& outcome, Apply& apply, Done& done, const Options& options);

    FailureWords m_words;
    std::function<void()> m_onSignedOut;
    WorkScope m_scope;
    Observable<State> m_state;
    std::uint64_t m_generation = 0;
};

template <typename State>
template <typename Result, typename Apply, typename Done>
void ModelFrame<State>::finish(std::uint64_t generation, Outcome<Result>& outcome, Apply& apply, Done& done,
                               const Options& options) {
    if (generation != m_generation) {
        update([](State& next) { --next.work.running; });
        done(Ended{});
        return;
    }
    Ended ended;
    std::optional<Failure> failure;
    if (!outcome.succeeded())
        failure = m_words(outcome.error());
    update([&](State& next) {
        --next.work.running;
        if (!failure) {
            if constexpr (std::is_void_v<Result>)
                apply(next);
            else
                apply(next, outcome.get());
            if (options.shown == FailureShown::inState)
                next.work.error.reset();
            return;
        }
        if (failure->route() == Failure::Route::shown && options.shown == FailureShown::inState)
            next.work.error = failure->text();
    });
    ended.succeeded = !failure;
    if (failure && failure->route() == Failure::Route::shown)
        ended.message = failure->text();
    if (failure && failure->route() == Failure::Route::signedOut && m_onSignedOut)
        m_onSignedOut();
    done(ended);
}

template <typename State>
template <typename Work, typename Apply, typename Done>
void ModelFrame<State>::perform(Work work, Apply apply, Done done, Options options) {
    using Result = std::invoke_result_t<Work&, const CancellationToken&>;
    if (m_scope.calledOff())
        return;
    started();
    auto generation = m_generation;
    m_scope.run(
        [work = std::move(work), caller = options.caller](const CancellationToken& token) mutable -> Result {
            JointStop stop(token.stopToken(), caller.stopToken());
            auto joint = stop.token();
            joint.throwIfCancelled();
            return work(joint);
        },
        [this, generation, apply = std::move(apply), done = std::move(done), options](Outcome<Result> outcome) mutable {
            finish<Result>(generation, outcome, apply, done, options);
        },
        options.lane);
}

template <typename State>
template <typename First, typename Second, typename Apply, typename Done>
void ModelFrame<State>::performBoth(First first, Second second, Apply apply, Done done, Options options) {
    using A = std::invoke_result_t<First&, const CancellationToken&>;
    using B = std::invoke_result_t<Second&, const CancellationToken&>;
    static_assert(!std::is_void_v<A> && !std::is_void_v<B>, "both calls give a result");
    if (m_scope.calledOff())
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
    auto both = std::make_shared<Both>();
    auto settle = [this, generation, both, apply = std::move(apply), done = std::move(done), options]() mutable {
        if (!both->first || !both->second)
            return;
        auto outcome = !both->first->succeeded()    ? Outcome<Pair>::failure(both->first->error())
                       : !both->second->succeeded() ? Outcome<Pair>::failure(both->second->error())
                                                    : Outcome<Pair>::success(Pair{std::move(both->first->get()),
                                                                                   std::move(both->second->get())});
        auto applyPair = [&apply](State& next, Pair& pair) { apply(next, pair.first, pair.second); };
        finish<Pair>(generation, outcome, applyPair, done, options);
    };
    auto shared = std::make_shared<decltype(settle)>(std::move(settle));
    // The caller's stop reaches both calls; the first's failure reaches the second as well.
    m_scope.run(
        [first = std::move(first), caller = options.caller](const CancellationToken& token) mutable -> A {
            JointStop stop(token.stopToken(), caller.stopToken());
            auto joint = stop.token();
            joint.throwIfCancelled();
            return first(joint);
        },
                [both, shared](Outcome<A> outcome) {
                    if (!outcome.succeeded())
                        both->stopSecond.request_stop();
                    both->first = std::move(outcome);
                    (*shared)();
                },
                options.lane);
    m_scope.run(
        [second = std::move(second), stop = both->stopSecond.get_token(),
         caller = options.caller](const CancellationToken& token) mutable -> B {
            JointStop byFirst(token.stopToken(), stop);
            JointStop joint(byFirst.token().stopToken(), caller.stopToken());
            auto cancel = joint.token();
            cancel.throwIfCancelled();
            return second(cancel);
        },
        [both, shared](Outcome<B> outcome) {
            both->second = std::move(outcome);
            (*shared)();
        },
        options.lane);
}

}
