#include "TessarontKit/shell/MainWindowModel.h"

#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/app/Chain.h"
#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/inbox/InboxModel.h"

namespace tessaront {

namespace {

Failure none(const std::exception_ptr&) { return Failure::quiet(); }

}

std::shared_ptr<MainWindowModel> MainWindowModel::create(WorkContext context, Parts parts) {
    return std::shared_ptr<MainWindowModel>(new MainWindowModel(context, std::move(parts)));
}

MainWindowModel::MainWindowModel(WorkContext context, Parts parts)
    : ModelFrame(context, &none, {}), m_parts(std::move(parts)), m_mainView(context.queue, context.pool) {
    m_mainView.callOff();
    m_subscriptions.push_back(m_parts.user.observe([this] { follow(); }));
    m_subscriptions.push_back(m_parts.restoring.observe([this] { follow(); }));
    m_subscriptions.push_back(m_parts.runners->observe([this] { follow(); }));
    // Every change of the count reaches the badge, a reset to 0 after a sign-out too, so the next
    // account never sees the last one's count.
    m_subscriptions.push_back(m_parts.openCount.observe([this] { m_parts.showBadge(m_parts.openCount.get()); }));
    follow();
}

void MainWindowModel::follow() {
    auto user = m_parts.user.get() ? SignedIn::yes : m_parts.restoring.get() ? SignedIn::restoring : SignedIn::no;
    const auto& listed = m_parts.runners->state().runners;
    auto computers = !listed ? ComputersListed::notLoaded : listed->empty() ? ComputersListed::none : ComputersListed::some;
    auto next = windowContent(user, computers);
    if (next == state().content)
        return;
    update([next](State& changed) { changed.content = next; });
    if (next == WindowContent::mainView)
        mainViewAppeared();
    else
        m_mainView.callOff();
}

void MainWindowModel::mainViewAppeared() {
    m_mainView.renew();
    // The main view's first loads, one after the other: the computers as they are now, then the
    // inbox; both called off if the view goes away before they were sent.
    auto runners = m_parts.runners;
    auto inbox = m_parts.inbox;
    auto showing = m_mainView.token();
    Chain::run(m_mainView,
               {
                   [runners, showing](Chain::Next next) { runners->refresh([next](const Ended&) { next(nullptr); }, showing); },
                   [inbox, showing](Chain::Next next) { inbox->load([next](const Ended&) { next(nullptr); }, showing); },
               },
               {});
    // The roles' activity stays fresh while the main view shows.
    m_parts.inbox->watchActivity(m_mainView);
    // The count present when the main view comes on screen is shown at once, not only its next
    // change.
    m_parts.showBadge(m_parts.openCount.get());
}

void MainWindowModel::reset() {
    m_mainView.callOff();
    follow();
}

void MainWindowModel::endWork() {
    m_mainView.callOff();
    ModelFrame::endWork();
}

void MainWindowModel::windowActive(bool active) {
    bool again = active && !m_active;
    m_active = active;
    // Coming back to the window shows the inbox and the computers as they are now; the state the
    // window had when the main view appeared is no change. These loads run to their end even
    // when the main view goes away meanwhile.
    if (!again || state().content != WindowContent::mainView)
        return;
    auto runners = m_parts.runners;
    auto inbox = m_parts.inbox;
    Chain::run(scope(),
               {
                   [inbox](Chain::Next next) { inbox->load([next](const Ended&) { next(nullptr); }); },
                   [runners](Chain::Next next) { runners->refresh([next](const Ended&) { next(nullptr); }); },
               },
               {});
}

}
