/*
 * Builds the tray popup's state from the user, inbox and runners models, and turns its buttons
 * into calls on the inbox and the navigation. A change in one of the three models runs rebuild(),
 * which derives the title, cards, count and runner line afresh instead of patching them. shown()
 * and hidden() bracket a showing: m_showingScope lets loads run only between them, and m_showings
 * numbers the showings so that a late answer can tell whether its own is still up. Answers go
 * through the inbox without that scope.
 */
#include "TessarontKit/tray/TrayPopupModel.h"

#include "TessarontKit/computers/ComputerStatus.h"
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/mainview/Navigation.h"
#include "TessarontKit/tray/TrayText.h"

#include <algorithm>

namespace tessaront {

namespace {

// The popup reports no failures of its own: loads keep theirs in their models.
Failure quietly(const std::exception_ptr&) { return Failure::quiet(); }

}

// Starting is a separate step after construction because answer() relies on weak_from_this(),
// which works only once a shared_ptr owns the model.
std::shared_ptr<TrayPopupModel> TrayPopupModel::create(Parts parts) {
    std::shared_ptr<TrayPopupModel> model(new TrayPopupModel(std::move(parts)));
    model->start();
    return model;
}

// The base takes its context before parts is moved into m_parts; m_showingScope therefore reads
// m_parts, as parts is already moved from.
TrayPopupModel::TrayPopupModel(Parts parts)
    : ModelFrame(parts.context, quietly, {}), m_parts(std::move(parts)),
      m_showingScope(m_parts.context.queue, m_parts.context.pool) {
    // No showing exists yet, so the scope starts called off; shown() renews it.
    m_showingScope.callOff();
}

void TrayPopupModel::start() {
    m_subscriptions.push_back(m_parts.user.observe([this] { rebuild(); }));
    m_subscriptions.push_back(m_parts.inbox->observe([this] { rebuild(); }));
    m_subscriptions.push_back(m_parts.runners->observe([this] { rebuild(); }));
    rebuild();
}

void TrayPopupModel::rebuild() {
    update([this](State& next) {
        next.signedIn = m_parts.user.get().has_value();
        // Cleared before the branch, so signing out leaves no card of the previous user behind.
        next.cards.clear();
        if (!next.signedIn) {
            next.title = std::string(TrayText::traySignedOutTitle);
            next.runnerLine.reset();
            next.runnerOnline = false;
            next.count = 0;
            return;
        }
        const auto& inbox = m_parts.inbox->state();
        next.title = inbox.needsYouTitle();
        // Counts beyond the cards: the loop below stops at maxCards, so the count can exceed the
        // number of cards listed.
        next.count = inbox.openCount();
        auto now = m_parts.clock.now();
        const auto& zone = m_parts.clock.zone();
        // The first open ones only: a copy of every open escalation at each change of the inbox
        // would cost more than the popup.
        for (const auto& escalation : inbox.escalations) {
            if (next.cards.size() == maxCards)
                break;
            if (escalation.status != EscalationStatus::open)
                continue;
            State::Card card;
            card.id = escalation.id;
            card.source = inbox.source(escalation);
            card.age = relativeTime(escalation.createdAt, now, zone, AgeForm::compact);
            card.verdict = escalation.verdict;
            card.heldCall = InboxText::toolCallLine(escalation);
            card.sending = inbox.sending.contains(escalation.id);
            next.cards.push_back(std::move(card));
        }
        const auto& runners = m_parts.runners->state().runners;
        // Runners that are not there yet read as offline, and the null test must come before the
        // dereference.
        next.runnerOnline = runners && std::any_of(runners->begin(), runners->end(), [now](const Runner& runner) {
                                return isRunnerOnline(runner, now);
                            });
        // Runs are counted from the inbox's activity, not from the runners. With a runner online
        // and two roles running the line reads "Runner online · 2 runs"; offline, the number is
        // dropped.
        auto runs = std::count_if(inbox.activity.begin(), inbox.activity.end(),
                                  [](const RoleActivity& role) { return role.state == RoleState("running"); });
        next.runnerLine = TrayText::runnerStatus(next.runnerOnline, std::int64_t(runs));
    });
}

// Rebuilds at once, since the cards' ages move on with the clock even when no model changed, then
// loads the inbox and after it the runners. Signed out, it loads nothing.
void TrayPopupModel::shown() {
    m_showing = true;
    ++m_showings;
    m_showingScope.renew();
    rebuild();
    if (!m_parts.user.get())
        return;
    auto caller = m_showingScope.token();
    std::weak_ptr<ComputersModel> runners = m_parts.runners;
    // The runners refresh follows the end of the inbox load, whatever that end was. The guard and
    // the token tie both to this showing, and the weak pointer keeps the callback from prolonging
    // the model's life.
    auto thenRunners = m_showingScope.guard([runners, caller] {
        if (auto alive = runners.lock())
            alive->refresh({}, caller);
    });
    m_parts.inbox->load([thenRunners](const Ended&) { thenRunners(); }, caller);
}

// m_showings stays as it is: m_showing already silences pending answers, and the next shown()
// takes a new number.
void TrayPopupModel::hidden() {
    m_showing = false;
    m_showingScope.callOff();
    update([](State& next) { next.answerError.reset(); });
}

void TrayPopupModel::reset() {
    // A showing number of its own: an answer sent before ends without words here.
    ++m_showings;
    m_showingScope.callOff();
    ModelFrame::reset();
    // The base's reset comes first, so that this fills the state again from what the models hold
    // now.
    rebuild();
}

void TrayPopupModel::endWork() {
    m_showingScope.callOff();
    ModelFrame::endWork();
}

void TrayPopupModel::approve(const std::string& escalationId) { answer(escalationId, "approve"); }

void TrayPopupModel::reject(const std::string& escalationId) { answer(escalationId, "reject"); }

void TrayPopupModel::answer(const std::string& escalationId, const char* kind) {
    update([](State& next) { next.answerError.reset(); });
    // The answer is not tied to the popup: it ends even when the popup closes first, and its
    // words show only in the showing that sent it.
    std::weak_ptr<TrayPopupModel> weak = weak_from_this();
    // Taken by value at sending time. An answer sent in showing 3 that fails after the popup was
    // closed and opened again finds m_showings at 4 and leaves the new showing's state alone.
    auto showing = m_showings;
    m_parts.inbox->answer(escalationId, EscalationAnswer{EscalationAnswerKind(kind), std::nullopt, std::nullopt},
                          [weak, showing](const Ended& end) {
                              auto self = weak.lock();
                              if (!self || !self->m_showing || self->m_showings != showing)
                                  return;
                              if (end.message)
                                  self->update([&](State& next) { next.answerError = end.message; });
                          });
}

void TrayPopupModel::open(const std::string& escalationId) { m_parts.navigation.openEscalation(escalationId); }

void TrayPopupModel::openTessaront() {
    // The section is chosen before the window is shown, so the window comes up on the inbox.
    m_parts.navigation.select(SidebarSection::inbox);
    m_parts.navigation.showWindow();
}

void TrayPopupModel::openSettings() {
    if (!state().settingsEnabled())
        return;
    m_parts.navigation.select(SidebarSection::settings);
    m_parts.navigation.showWindow();
}

void TrayPopupModel::quit() {
    // The callback is optional; calling an empty std::function would throw.
    if (m_parts.quit)
        m_parts.quit();
}

}
