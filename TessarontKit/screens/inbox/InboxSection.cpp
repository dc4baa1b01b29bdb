/*
 * Puts the inbox list and a detail pane side by side and keeps both on the same escalation. A
 * click in the list only tells the navigation; the navigation's and the model's notices then
 * request a deferred render, which works out the escalation to show and hands it to both halves.
 * When there is none, the pane turns to a blank page.
 */
#include "TessarontKit/screens/inbox/InboxSection.h"

#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/screens/controls/DeferredRender.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/inbox/EscalationDetailView.h"
#include "TessarontKit/screens/inbox/InboxListView.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/shell/Navigation.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace tessaront {

InboxSection::InboxSection(std::shared_ptr<InboxModel> model, PageContext& context, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_navigation(context.navigation) {
    Styling::fillBackground(*this, Palette::background());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The lambda holds a reference to the context's links, and the list and the detail each get a
    // copy of it, so the links must outlive both.
    auto link = [&links = context.links](const std::string& text) { links.open(text); };
    m_list = new InboxListView(
        m_model, context.clock, [this](const std::string& id) { m_navigation.choose(id); }, link, this);
    layout->addWidget(m_list);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    Styling::fillBackground(*divider, Palette::line());
    layout->addWidget(divider);
    m_right = new QStackedWidget(this);
    m_detail = new EscalationDetailView(m_model, context.sheets, context.clock, link, m_right);
    m_nothing = new QWidget(m_right);
    Styling::fillBackground(*m_nothing, Palette::background());
    m_right->addWidget(m_detail);
    m_right->addWidget(m_nothing);
    layout->addWidget(m_right, 1);

    // This must exist before the two subscriptions below, because their callbacks go through
    // m_render.
    m_render = new DeferredRender(*this, [this] { render(); });
    m_subscriptions.push_back(m_model->observe([this] { m_render->request(); }));
    m_subscriptions.push_back(m_navigation.observe([this] { m_render->request(); }));
    m_render->request();
}

InboxSection::~InboxSection() = default;

bool InboxSection::showsDetail() const { return m_right->currentWidget() == m_detail; }

void InboxSection::render() {
    auto shown = EscalationDetail::shown(m_model->state(), m_navigation.state().selection);
    // The list marks the id that was worked out, not the raw selection, so its marked card and the
    // detail cannot differ.
    m_list->render(shown ? std::optional<std::string>(shown->id) : std::nullopt);
    if (shown) {
        m_detail->show(*shown);
        m_right->setCurrentWidget(m_detail);
    } else {
        m_right->setCurrentWidget(m_nothing);
    }
}

}
