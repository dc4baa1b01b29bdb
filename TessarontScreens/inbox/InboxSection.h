// InboxSection: the main view's inbox: the list 440 wide, a divider, and the detail of the shown
// escalation: the one chosen in the navigation while the inbox holds it (under any filter),
// else the first one under the current filter; the plain background when there is none.
// Choosing a card sets the navigation's choice. Links open through the page's link opener.
// While another section is shown it renders nothing: the inbox as it is then is rendered when it
// is shown again.
#pragma once

#include "TessarontKit/frame/Observable.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;

namespace tessaront {

class DeferredRender;
class EscalationDetailView;
class InboxListView;
class InboxModel;
class Navigation;
struct PageContext;

class InboxSection : public QWidget {
public:
    // context outlives the section.
    InboxSection(std::shared_ptr<InboxModel> model, PageContext& context, QWidget* parent = nullptr);
    ~InboxSection() override;

    InboxListView* list() const { return m_list; }
    // The detail of the shown escalation; none until an escalation has been shown.
    EscalationDetailView* detail() const { return m_detail; }
    // Whether the detail shows (an escalation is shown), not the empty background.
    bool showsDetail() const;

private:
    void render();

    std::shared_ptr<InboxModel> m_model;
    Navigation& m_navigation;
    InboxListView* m_list = nullptr;
    QStackedWidget* m_right = nullptr;
    EscalationDetailView* m_detail = nullptr;
    std::function<EscalationDetailView*()> m_makeDetail;
    QWidget* m_nothing = nullptr;
    DeferredRender* m_render = nullptr;
    std::vector<Subscription> m_subscriptions;
};

}
