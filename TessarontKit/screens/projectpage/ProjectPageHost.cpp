/*
 * Builds a project page inside a plain widget and keeps two of its inputs current: the activity in
 * the inbox's state, and the keys and sign-in that depend on the runner. Both follow subscriptions
 * whose callbacks push into the page, so the subscriptions have to end before the page is deleted.
 */
#include "TessarontKit/screens/projectpage/ProjectPageHost.h"

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/screens/connections/SuggestionIconLoader.h"
#include "TessarontKit/screens/projectpage/ProjectPageView.h"

#include <QVBoxLayout>

namespace tessaront {

ProjectPageHost::ProjectPageHost(Services services, PageContext& context, QWidget* parent)
    : QWidget(parent), m_inbox(std::move(services.inbox)), m_running(services.running), m_keys(services.keys),
      m_signer(services.signer), m_icons(std::move(services.icons)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read once, so the page is built with pointers that fit the runner's present state.
    bool running = m_running.get();
    auto model = services.model;
    m_page = new ProjectPageView(model,
                                 {std::move(services.computer), running ? &m_keys : nullptr, running ? m_signer : nullptr,
                                  m_icons.get()},
                                 context, this);
    layout->addWidget(m_page);
    m_subscriptions.push_back(m_inbox->observe([this] { feedActivity(); }));
    // Keys, allowed commands and sign-ins are this computer's only while its runner runs.
    m_subscriptions.push_back(m_running.observe([this] { followRunner(); }));
    feedActivity();
    model->start();
}

ProjectPageHost::~ProjectPageHost() {
    // The page, and the sheet it may show, go before the loader their icons come from.
    m_subscriptions.clear();
    // Left to Qt, the page would be deleted in the QWidget destructor, which runs after the
    // members, m_icons among them, are gone.
    delete m_page;
}

void ProjectPageHost::feedActivity() { m_page->setActivity(m_inbox->state().activity); }

void ProjectPageHost::followRunner() {
    bool on = m_running.get();
    m_page->setServices(on ? &m_keys : nullptr, on ? m_signer : nullptr);
}

}
