#include "TessarontKit/screens/projectpage/ProjectPageView.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/ScrollingPage.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextLink.h"
#include "TessarontKit/screens/projectpage/GoalsSheet.h"
#include "TessarontKit/screens/projectpage/GoalsTab.h"
#include "TessarontKit/screens/projectpage/ProjectHeader.h"
#include "TessarontKit/screens/projectpage/ProjectTabs.h"
#include "TessarontKit/screens/projectpage/RoleSheet.h"
#include "TessarontKit/screens/projectpage/TeamTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// The page column is as wide as the window gives.
constexpr int anyWidth = 1 << 20;

}

ProjectPageView::ProjectPageView(std::shared_ptr<ProjectPageModel> model, SheetHost& sheets, Context context,
                                 QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_sheets(sheets), m_context(std::move(context)) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_phases = new QStackedWidget(this);
    outer->addWidget(m_phases);

    // Loading, or the failed load with its way on and its way back.
    auto* status = new QWidget(m_phases);
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(40, 40, 40, 40);
    statusLayout->setSpacing(16);
    m_statusText = Styling::label({}, Fonts::system(15), Palette::secondaryText(), Styling::Wrap::yes, status);
    statusLayout->addWidget(m_statusText);
    auto* statusActions = new QHBoxLayout;
    statusActions->setSpacing(16);
    m_tryAgain = new TessarontButton(Styling::text(ProjectPageText::tryAgain), ButtonKind::secondary,
                                     ButtonSize::regular, ButtonWidth::hug, status);
    connect(m_tryAgain, &QAbstractButton::clicked, this, [this] { m_model->retry(); });
    m_backToList = new TextLink(QStringLiteral("Back to projects"), status);
    connect(m_backToList, &QAbstractButton::clicked, this, [this] {
        if (m_context.onBack)
            m_context.onBack();
    });
    statusActions->addWidget(m_tryAgain);
    statusActions->addWidget(m_backToList);
    statusActions->addStretch();
    statusLayout->addLayout(statusActions);
    statusLayout->addStretch();
    m_phases->addWidget(status);

    auto* page = new ScrollingPage(anyWidth, ScrollingPage::Padding{40, 28}, m_phases);
    auto* column = page->columnLayout();
    column->setSpacing(24);
    ProjectHeader::Actions actions;
    actions.back = [this] {
        if (m_context.onBack)
            m_context.onBack();
    };
    actions.setPaused = [this](bool paused) { m_model->setPaused(paused); };
    actions.runNow = [this] { m_model->runNow(); };
    actions.addRole = [this] { m_model->addRole(); };
    actions.editGoals = [this] { m_model->editGoals(); };
    m_header = new ProjectHeader(std::move(actions), page->column());
    column->addWidget(m_header);
    m_tabs = new ProjectTabs([this](ProjectTab tab) { m_model->selectTab(tab); }, page->column());
    column->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_message = Styling::label({}, Fonts::system(14), Palette::secondaryText(), Styling::Wrap::yes, page->column());
    column->addWidget(m_message);
    m_tabStack = new QStackedWidget(page->column());
    m_team = new TeamTab([this](const RoleAssignment& role) { m_model->editRole(role); }, m_context.clock, m_tabStack);
    m_goals = new GoalsTab(m_tabStack);
    m_instructions = new NotYetView(QStringLiteral("Instructions"), m_tabStack);
    m_connections = new NotYetView(QStringLiteral("Connections"), m_tabStack);
    for (auto* tab : {static_cast<QWidget*>(m_team), static_cast<QWidget*>(m_goals), m_instructions, m_connections})
        m_tabStack->addWidget(tab);
    column->addWidget(m_tabStack);
    column->addStretch();
    m_phases->addWidget(page);

    m_subscription = m_model->observe([this] { render(); });
    render();
}

ProjectPageView::~ProjectPageView() {
    m_subscription.reset();
    if (m_shown.kind != SheetKind::none) {
        auto presentation = m_shown.presentation;
        m_shown = {};
        m_sheets.close(presentation);
    }
}

void ProjectPageView::setActivity(std::vector<RoleActivity> activity) {
    if (activity == m_activity)
        return;
    m_activity = std::move(activity);
    render();
}

bool ProjectPageView::showsProject() const { return m_phases->currentIndex() == 1; }

QWidget* ProjectPageView::shownTab() const { return m_tabStack->currentWidget(); }

void ProjectPageView::render() {
    renderSheet();
    const auto& state = m_model->state();
    if (!state.project) {
        m_phases->setCurrentIndex(0);
        bool failed = state.loadError.has_value();
        auto text = failed ? QString::fromStdString(*state.loadError) : Styling::text(ProjectPageText::loading);
        if (m_statusText->text() != text)
            Styling::setLabelText(*m_statusText, text);
        Styling::setLabelColour(*m_statusText, failed ? Palette::danger() : Palette::secondaryText());
        m_tryAgain->setVisible(failed);
        m_backToList->setVisible(failed);
        return;
    }
    const auto& project = *state.project;
    m_phases->setCurrentIndex(1);
    m_header->render(project, state.tab, state.busy());
    m_tabs->setTab(state.tab);
    m_message->setVisible(state.message.has_value());
    if (state.message) {
        auto text = QString::fromStdString(*state.message);
        if (m_message->text() != text)
            Styling::setLabelText(*m_message, text);
    }
    switch (state.tab) {
    case ProjectTab::team:
        m_team->render(project, m_activity);
        m_tabStack->setCurrentWidget(m_team);
        break;
    case ProjectTab::goals:
        m_goals->render(project);
        m_tabStack->setCurrentWidget(m_goals);
        break;
    case ProjectTab::instructions: m_tabStack->setCurrentWidget(m_instructions); break;
    case ProjectTab::connections: m_tabStack->setCurrentWidget(m_connections); break;
    }
}

RoleSheet* ProjectPageView::roleSheet() const {
    return m_shown.kind == SheetKind::role ? static_cast<RoleSheet*>(m_shown.content) : nullptr;
}

GoalsSheet* ProjectPageView::goalsSheet() const {
    return m_shown.kind == SheetKind::goals ? static_cast<GoalsSheet*>(m_shown.content) : nullptr;
}

// The sheet follows the model: shown while its form is set, one presentation per opening.
void ProjectPageView::renderSheet() {
    const auto& state = m_model->state();
    auto wanted = !state.project    ? SheetKind::none
                  : state.roleForm  ? SheetKind::role
                  : state.goalsForm ? SheetKind::goals
                                    : SheetKind::none;
    if (m_shown.kind != SheetKind::none && (m_shown.kind != wanted || m_shown.number != state.sheetShowing)) {
        auto presentation = m_shown.presentation;
        m_shown = {};
        m_sheets.close(presentation);
    }
    if (wanted != SheetKind::none && m_shown.kind == SheetKind::none)
        presentSheet(wanted, state.sheetShowing);
    if (auto* role = roleSheet())
        role->render(*state.project, *state.roleForm, state.busy(), state.sheetError);
    if (auto* goals = goalsSheet())
        goals->render(*state.goalsForm, state.busy(), state.sheetError);
}

void ProjectPageView::presentSheet(SheetKind kind, std::uint64_t number) {
    const auto& state = m_model->state();
    SheetHost::Sheet sheet;
    if (kind == SheetKind::role) {
        RoleSheet::Actions actions;
        actions.onChange = [this](RoleForm form) { m_model->setRoleForm(std::move(form)); };
        actions.onSave = [this] { m_model->saveRole(); };
        actions.onRemove = [this] { m_model->removeRole(); };
        actions.onClose = [this] { m_model->closeRoleSheet(); };
        auto* content = new RoleSheet(*state.roleForm, std::move(actions));
        sheet.content = content;
        sheet.title = content->adding() ? QStringLiteral("Add role") : QStringLiteral("Edit role");
        sheet.defaultButton = content->primaryButton();
    } else {
        GoalsSheet::Actions actions;
        actions.onChange = [this](GoalsForm form) { m_model->setGoalsForm(std::move(form)); };
        actions.onSave = [this] { m_model->saveGoals(); };
        actions.onClose = [this] { m_model->closeGoalsSheet(); };
        auto* content = new GoalsSheet(m_context.computer, std::move(actions));
        sheet.content = content;
        sheet.title = QStringLiteral("Edit goals");
        sheet.defaultButton = content->primaryButton();
    }
    auto* content = sheet.content;
    // Dismissed by Escape or the window: the form goes, unless a newer sheet took its place.
    sheet.closed = [this, kind, number] {
        if (m_shown.kind == kind && m_shown.number == number)
            m_shown = {};
        if (m_model->state().sheetShowing != number)
            return;
        if (kind == SheetKind::role)
            m_model->closeRoleSheet();
        else
            m_model->closeGoalsSheet();
    };
    sheet.mayCancel = [this] { return !m_model->state().busy(); };
    auto presentation = m_sheets.present(std::move(sheet));
    if (!presentation)
        return;
    m_shown = {kind, number, *presentation, content};
}

}
