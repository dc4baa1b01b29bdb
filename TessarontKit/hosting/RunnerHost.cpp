/*
 * Keeps at most one runner start in force and sends blocking steps to workers, whose results come
 * back to the GUI thread. Steps that span several callbacks carry a number taken when they began
 * and compare it on return: m_follow for the followed account, m_generation for starts and stops,
 * m_statusSequence for status reads. A mismatch means that something newer has taken over, and the
 * late result is dropped. A sign-in leads from loading the computers through a status read and a
 * decision to a credentials read and the launch.
 */
#include "TessarontKit/hosting/RunnerHost.h"

#include "foundation/Error.h"
#include "foundation/ErrorText.h"
#include "foundation/secrets/SecretStore.h"
#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/loop/RunnerLog.h"

#include <algorithm>

namespace tessaront {

namespace {

// What a worker reads for the status: the credentials (or why they could not be read).
struct StoredCredentials {
    std::optional<Credentials> credentials;
    std::optional<std::string> problem;
};

// Turns a failed read into text, so a keyring error still arrives as a successful outcome and can
// be reported with the rest of the status. Both members empty means that the keyring answered and
// holds no credentials.
StoredCredentials readCredentials(const CredentialStore& store) {
    try {
        return {store.load(), std::nullopt};
    } catch (const std::exception&) {
        return {std::nullopt, errorText(std::current_exception())};
    }
}

}

std::shared_ptr<RunnerHost> RunnerHost::create(Services services) {
    return std::shared_ptr<RunnerHost>(new RunnerHost(std::move(services)));
}

RunnerHost::RunnerHost(Services services)
    : m_services(std::move(services)), m_scope(m_services.work.queue, m_services.work.pool),
      m_credentials(m_services.secrets) {}

RunnerHost::~RunnerHost() {
    m_scope.callOff();
    if (m_start) {
        // No GUI thread to report to any more: stop it here, bounded.
        m_start->stop(stopLimit);
        m_start.reset();
    }
    // The winding-down threads do not take this mutex, so joining them while holding it cannot
    // deadlock.
    std::lock_guard lock(m_stoppersMutex);
    m_stoppers.clear(); // joins
}

// Logs a failure when its text differs from the last one: the same error on three refreshes in a
// row is written once, and again if a working read came between.
void RunnerHost::noteKeyring(const std::optional<std::string>& problem) {
    if (problem && m_keyringProblem.get() != problem)
        m_services.log.write("the keyring could not be read: " + *problem);
    m_keyringProblem.set(problem);
}

// The first caller starts the install and callers during it queue up: two calls before it has
// ended give one install, then both callbacks in call order.
void RunnerHost::ensurePathReady(std::function<void()> done) {
    if (m_path == Path::ready) {
        done();
        return;
    }
    m_pathWaiters.push_back(std::move(done));
    if (m_path == Path::installing)
        return;
    m_path = Path::installing;
    auto install = m_services.installPath;
    m_scope.run(
        [install](const CancellationToken&) {
            if (install)
                install();
        },
        [this](Outcome<void>) {
            // Set whatever the outcome, so a failed install does not hold back the waiters. It
            // comes before they run, so a waiter that calls ensurePathReady again is served at
            // once.
            m_path = Path::ready;
            auto waiters = std::exchange(m_pathWaiters, {});
            for (auto& waiter : waiters)
                waiter();
        });
}

void RunnerHost::refreshStatus(CancellationToken caller, std::function<void()> done) {
    // Of overlapping refreshes the latest started one wins, so an older one that ends later
    // never shows what was before a pairing.
    auto sequence = ++m_statusSequence;
    // Weak, because the callback may wait in m_pathWaiters, a member of the host: a strong pointer
    // there would keep the host alive through itself.
    std::weak_ptr<RunnerHost> weak = weak_from_this();
    ensurePathReady([weak, sequence, caller, done = std::move(done)]() mutable {
        auto host = weak.lock();
        if (!host)
            return;
        struct Read {
            StoredCredentials stored;
            Status status;
        };
        auto store = host->m_credentials;
        auto probe = host->m_services.probe;
        auto machineName = host->m_services.machineName;
        // The probe may wait for slow tools: on a thread of its own, stopped by the quit.
        host->m_scope.run(
            [store, probe, machineName, caller](const CancellationToken& scope) {
                JointStop stop(scope.stopToken(), caller.stopToken());
                auto cancel = stop.token();
                cancel.throwIfCancelled(); // the screen that asked went away before the look began
                Read read;
                read.stored = readCredentials(store);
                // Also false when the keyring could not be read; stored.problem tells the two
                // cases apart.
                read.status.paired = read.stored.credentials.has_value();
                if (read.stored.credentials)
                    read.status.runnerId = read.stored.credentials->runnerId;
                read.status.machineName = machineName ? machineName() : std::string();
                if (probe)
                    read.status.executors = probe(cancel.stopToken());
                // A probe that was called off may have returned early with part of its list;
                // throwing here keeps that from being stored as the status.
                cancel.throwIfCancelled();
                return read;
            },
            [host = host.get(), sequence, done = std::move(done)](Outcome<Read> outcome) {
                // With refreshes 4 and 5 under way, the result of 4 is dropped even if it comes
                // last. A failed or cancelled read leaves the previous status in place.
                if (sequence == host->m_statusSequence && outcome.succeeded()) {
                    host->noteKeyring(outcome.get().stored.problem);
                    host->m_status.set(outcome.get().status);
                }
                // Runs for overtaken and failed refreshes too, so it does not by itself mean that
                // this read was stored.
                if (done)
                    done();
            },
            Lane::longWait);
    });
}

void RunnerHost::follow(bool signedIn, std::shared_ptr<AccountComputers> computers) {
    auto follow = ++m_follow;
    m_followWait.cancel();
    if (!signedIn) {
        stop();
        return;
    }
    if (m_quitting)
        return;
    followStep(follow, std::move(computers), firstRetry);
}

void RunnerHost::followStep(std::uint64_t follow, std::shared_ptr<AccountComputers> computers, std::chrono::seconds delay) {
    std::weak_ptr<RunnerHost> weak = weak_from_this();
    computers->reload([weak, follow, computers, delay] {
        auto host = weak.lock();
        if (!host || follow != host->m_follow || host->m_quitting)
            return;
        auto ids = computers->computerIds();
        if (!ids) {
            // The waits double from firstRetry up to longestRetry: 5, 10, 20, 40, 80, 160 and then
            // 300 seconds, as 320 is capped.
            auto next = std::min(delay * 2, longestRetry);
            host->m_followWait = host->m_scope.after(delay, [weak, follow, computers, next] {
                if (auto alive = weak.lock(); alive && follow == alive->m_follow)
                    alive->followStep(follow, computers, next);
            });
            return;
        }
        host->decide(follow, std::move(*ids));
    });
}

void RunnerHost::decide(std::uint64_t follow, std::vector<std::string> accountIds) {
    std::weak_ptr<RunnerHost> weak = weak_from_this();
    // A runner started or stopped while the status was read (a pairing on the connect screen)
    // overtakes this decision, which was made against the list loaded before it.
    auto generation = m_generation;
    refreshStatus({}, [weak, follow, generation, accountIds = std::move(accountIds)] {
        auto host = weak.lock();
        // A sign-out or another account's sign-in during the probes: this decision is void.
        if (!host || follow != host->m_follow || generation != host->m_generation || host->m_quitting)
            return;
        const auto& status = host->m_status.get();
        if (status && status->paired && status->runnerId) {
            if (std::find(accountIds.begin(), accountIds.end(), *status->runnerId) != accountIds.end()) {
                // Does nothing while a start is in force, so following the same account again does
                // not interrupt its runner.
                host->start();
                return;
            }
            host->m_services.log.write("runner not started: runner " + *status->runnerId +
                                       " on this computer is not in the signed-in account; Settings → Connect a computer");
        } else {
            host->m_services.log.write("runner not started: this computer is not connected; Settings → Connect a computer");
        }
        host->stop();
    });
}

void RunnerHost::start() {
    if (m_start || m_starting || m_quitting)
        return;
    m_starting = true;
    auto generation = ++m_generation;
    auto store = m_credentials;
    m_scope.run([store](const CancellationToken&) { return readCredentials(store); },
                [this, generation](Outcome<StoredCredentials> outcome) {
                    // stop() has already cleared m_starting, and a newer start may have set it
                    // again, so a stale result leaves the flag alone.
                    if (generation != m_generation)
                        return; // stopped meanwhile
                    m_starting = false;
                    if (!outcome.succeeded())
                        return;
                    noteKeyring(outcome.get().problem);
                    if (auto credentials = outcome.get().credentials)
                        launch(generation, *credentials);
                });
}

void RunnerHost::launch(std::int64_t generation, const Credentials& credentials) {
    std::unique_ptr<RunnerStart> made;
    try {
        made = m_services.makeStart(credentials);
    } catch (const std::exception&) {
        m_services.log.write("runner not started: " + errorText(std::current_exception()));
        return;
    }
    if (!made)
        return;
    // In place before the PATH is ready, so a stop() during the install finds the start and winds
    // it down; the generation check below then keeps its loop from beginning.
    m_start = std::move(made);
    m_running.set(true);
    std::weak_ptr<RunnerHost> weak = weak_from_this();
    auto runnerId = credentials.runnerId;
    ensurePathReady([weak, generation, runnerId] {
        auto host = weak.lock();
        if (!host || generation != host->m_generation || !host->m_start)
            return;
        host->m_services.log.write("runner started for " + runnerId);
        auto& queue = host->m_services.work.queue;
        // The end is reported on some other thread, so it goes through the queue before it touches
        // the host. The queue is held by reference and has to outlive the start.
        host->m_start->start([weak, generation, runnerId, &queue](RunnerStart::End end) {
            queue.post([weak, generation, runnerId, end] {
                if (auto alive = weak.lock())
                    alive->finished(generation, runnerId, end);
            });
        });
    });
}

// The generation tells whether the ended loop is still the current one: if a loop of generation 3
// reports after a stop moved the count to 4, m_start and m_running belong to what came later and
// stay untouched.
void RunnerHost::finished(std::int64_t generation, std::string runnerId, RunnerStart::End end) {
    bool current = generation == m_generation;
    if (current) {
        // A loop that ended by itself goes through windDown too, so the wait for its remaining
        // work and its destruction stay off the GUI thread.
        if (m_start)
            windDown(std::move(m_start), stopLimit, {});
        m_running.set(false);
    }
    if (end != RunnerStart::End::refused) {
        if (current)
            refreshStatus();
        return;
    }
    // Reached for older generations as well, which is why the runner id is compared before
    // anything is cleared.
    m_services.log.write("the cloud refused this runner; forgetting its token");
    // Only when the stored credentials still name this loop's runner: a newer pairing's
    // credentials stay. The status is read again once they are gone, never before.
    auto store = m_credentials;
    m_scope.run(
        [store, runnerId](const CancellationToken&) {
            auto stored = store.load();
            if (stored && stored->runnerId == runnerId)
                store.clear();
        },
        [this, generation](Outcome<void>) {
            if (generation == m_generation)
                refreshStatus();
        });
}

// Reports through the queue directly and not through m_scope, so ended still arrives after
// stopAndWait has called the scope off. The threads stay in m_stoppers until the destructor joins
// them.
void RunnerHost::windDown(std::unique_ptr<RunnerStart> start, std::chrono::milliseconds limit,
                          std::function<void(bool)> ended) {
    std::weak_ptr<RunnerHost> weak = weak_from_this();
    auto& queue = m_services.work.queue;
    auto& log = m_services.log;
    std::lock_guard lock(m_stoppersMutex);
    m_stoppers.emplace_back([start = std::move(start), limit, weak, &queue, &log, ended = std::move(ended)]() mutable {
        bool all = start->stop(limit);
        if (!all)
            log.write("runner stopped without waiting longer: work still under way after the stop limit was abandoned");
        start.reset();
        if (ended)
            queue.post([weak, all, ended = std::move(ended)] {
                if (weak.lock())
                    ended(all);
            });
    });
}

void RunnerHost::stop() {
    // Moves even when nothing runs, because it also voids a credentials read, a launch waiting for
    // the PATH and a decision still under way.
    ++m_generation;
    m_starting = false;
    if (m_start)
        windDown(std::move(m_start), stopLimit, {});
    m_running.set(false);
}

void RunnerHost::forgetAccount(std::function<void()> done) {
    stop();
    auto store = m_credentials;
    auto& secrets = m_services.secrets;
    std::weak_ptr<RunnerHost> weak = weak_from_this();
    m_scope.run(
        [store, &secrets](const CancellationToken&) {
            store.clear();
            ConnectorSecrets(secrets).removeAll();
        },
        [weak, done = std::move(done)](Outcome<void> outcome) {
            auto host = weak.lock();
            if (host && !outcome.succeeded())
                host->m_services.log.write("keyring items of the deleted account not removed: " +
                                           errorText(outcome.error()));
            // The refresh is started but not awaited, so done may run before the new status is
            // stored.
            if (host)
                host->refreshStatus();
            if (done)
                done();
        });
}

void RunnerHost::stopAndWait(std::chrono::milliseconds limit, std::function<void()> done) {
    // Nothing the host still has under way (a follow's retry, a probe, a credentials read) may
    // start a runner again or hold the quit past its bound.
    m_quitting = true;
    ++m_follow;
    m_followWait.cancel();
    m_scope.callOff();
    m_pathWaiters.clear();
    ++m_generation;
    m_starting = false;
    m_running.set(false);
    if (!m_start) {
        done();
        return;
    }
    windDown(std::move(m_start), limit, [done = std::move(done)](bool) { done(); });
}

void RunnerHost::pair(std::string code, std::function<void(Outcome<void>)> done) {
    // Stopping first also moves the generation, so a decision based on the credentials about to be
    // replaced cannot take effect.
    stop();
    auto pairing = m_services.pair;
    auto machineName = m_services.machineName;
    auto store = m_credentials;
    m_scope.run(
        [pairing, machineName, store, code = std::move(code)](const CancellationToken&) {
            pairing(code, machineName ? machineName() : std::string(), store);
        },
        [this, done = std::move(done)](Outcome<void> outcome) mutable {
            if (!outcome.succeeded()) {
                done(std::move(outcome));
                return;
            }
            // The pairing stands even if this refresh fails, so done gets success either way. The
            // runner is left stopped; starting it is up to the caller.
            refreshStatus({}, [done = std::move(done)]() mutable { done(Outcome<void>::success()); });
        });
}

bool RunnerHost::agentsWorking() const { return m_running.get() && m_start && m_start->isBusy(); }

std::optional<RunnerHeartbeat> RunnerHost::heartbeat() const {
    const auto& status = m_status.get();
    // The id comes from the status and the time from the start, so both have to be there.
    if (!m_running.get() || !m_start || !status || !status->runnerId)
        return std::nullopt;
    auto at = m_start->lastHeartbeat();
    if (!at)
        return std::nullopt;
    return RunnerHeartbeat{*status->runnerId, *at};
}

}
