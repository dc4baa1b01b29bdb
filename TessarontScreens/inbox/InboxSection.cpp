#include "TessarontScreens/inbox/InboxSection.h"

#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "TessarontScreens/controls/DeferredRender.h"
#include "TessarontScreens/controls/PageContext.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/inbox/EscalationDetailView.h"
#include "TessarontScreens/inbox/InboxListView.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/mainview/Navigation.h"

#include <QStackedWidget>

namespace tessaront {

InboxSection::InboxSection(std::shared_ptr<InboxModel> model, PageContext& context, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_navigation(context.navigation) {
    Styling::fillBackground(*this, Palette::background());
    // The list keeps its width while the detail has as much beside it; in a narrower window both
    // give way alike, down to where the cards hold their buttons and the detail its controls.
    auto* layout = new ColumnsLayout(0, this);
    auto link = [&links = context.links](const std::string& text) { links.open(text); };
    m_list = new InboxListView(
        m_model, context.clock, [this](const std::string& id) { m_navigation.choose(id); }, link, this);
    layout->addColumn(m_list, {InboxListView::columnWidth});
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    Styling::fillBackground(*divider, Palette::line());
    layout->addColumn(divider, {1});
    m_right = new QStackedWidget(this);
    // The detail is built for the first escalation shown: the first frame, before anything has
    // loaded, shows the plain background only.
    m_makeDetail = [this, &context, link] {
        return new EscalationDetailView(m_model, context.sheets, context.clock, link, m_right);
    };
    m_nothing = new QWidget(m_right);
    Styling::fillBackground(*m_nothing, Palette::background());
    m_right->addWidget(m_nothing);
    layout->addColumn(m_right, {InboxListView::columnWidth, std::nullopt, true});

    m_render = new DeferredRender(*this, [this] { render(); });
    m_subscriptions.push_back(m_model->observe([this] { m_render->request(); }));
    m_subscriptions.push_back(m_navigation.observe([this] { m_render->request(); }));
    m_render->request();
}

InboxSection::~InboxSection() = default;

bool InboxSection::showsDetail() const { return m_detail && m_right->currentWidget() == m_detail; }

void InboxSection::render() {
    auto shown = EscalationDetail::shown(m_model->state(), m_navigation.state().selection);
    m_list->render(shown ? std::optional<std::string>(shown->id) : std::nullopt);
    if (shown) {
        if (!m_detail) {
            m_detail = m_makeDetail();
            m_right->addWidget(m_detail);
        }
        m_detail->show(*shown);
        m_right->setCurrentWidget(m_detail);
    } else {
        m_right->setCurrentWidget(m_nothing);
    }
}

}
