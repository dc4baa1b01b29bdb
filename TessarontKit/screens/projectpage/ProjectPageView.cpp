/*
 * Draws one project's page from the state of its ProjectPageModel and sends clicks and edits back
 * to that model. The model's observers call render(), which matches the sheet, picks the loading
 * or loaded phase, and refreshes the header, tab bar, message and open tab. The team, goals and
 * connections tabs are redrawn by version, so a render may leave them alone. Sheets are known by a
 * key of kind and opening number: wantedSheet() derives it, m_sheet presents it through
 * makeSheet(), and sheetDismissed() clears the matching form.
 */
#include "TessarontKit/screens/projectpage/ProjectPageView.h"

#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/projects/InstructionCalls.h"
#include "TessarontKit/projects/InstructionText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/PageStack.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/ScrollingPage.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextLink.h"
#include "TessarontKit/screens/controls/ViewShowing.h"
#include "TessarontKit/screens/connections/ConnectionSheets.h"
#include "TessarontKit/screens/connections/ConnectionsTab.h"
#include "TessarontKit/screens/projectpage/GoalsSheet.h"
#include "TessarontKit/screens/projectpage/GoalsTab.h"
#include "TessarontKit/screens/projectpage/ProjectHeader.h"
#include "TessarontKit/screens/projectpage/ProjectTabs.h"
#include "TessarontKit/screens/projectpage/RoleSheet.h"
#include "TessarontKit/screens/projectpage/TeamTab.h"
#include "TessarontKit/screens/projects/InstructionViews.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/shell/Navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// The page column is as wide as the window gives.
constexpr int anyWidth = 1 << 20;

}

// Builds all four tabs at once, hidden or not, so render() switches between them without creating
// widgets. The model must not be null: its instructions, connection actions and observers are used
// right here.
ProjectPageView::ProjectPageView(std::shared_ptr<ProjectPageModel> model, Services services, PageContext& context,
                                 QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_services(std::move(services)), m_context(context),
      m_sheet(context.sheets, [this](const SheetKey& key) { return makeSheet(key.kind); },
              [this](const SheetKey& key) { sheetDismissed(key); }) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_phases = new QStackedWidget(this);
    outer->addWidget(m_phases);

    // Loading, or the failed load with its way on and its way back.
    auto* status = new QWidget(m_phases);
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(Insets::all(Space::pt40));
    statusLayout->setSpacing(Space::pt16);
    m_statusText = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, status);
    statusLayout->addWidget(m_statusText);
    auto* statusActions = new QHBoxLayout;
    statusActions->setSpacing(Space::pt16);
    // render() shows this button and the link beside it for a failed load, and hides both while
    // loading.
    m_tryAgain = new TessarontButton(Styling::text(ProjectPageText::tryAgain), ButtonKind::secondary,
                                     ButtonSize::regular, ButtonWidth::hug, status);
    connect(m_tryAgain, &QAbstractButton::clicked, this, [this] { m_model->retry(); });
    m_backToList = new TextLink(Styling::text(ProjectPageText::backToProjects), status);
    connect(m_backToList, &QAbstractButton::clicked, this, [this] { back(); });
    statusActions->addWidget(m_tryAgain);
    statusActions->addWidget(m_backToList);
    statusActions->addStretch();
    statusLayout->addLayout(statusActions);
    statusLayout->addStretch();
    // Added first, so the status is index 0 and the scrolling page added further down is index 1.
    // render() and showsProject() rely on these two numbers.
    m_phases->addWidget(status);

    auto* page = new ScrollingPage(anyWidth, ScrollingPage::Padding{Space::pt40, Space::pt28}, m_phases);
    // The column keeps its height and the page scrolls, rather than squeezing the rows of a tab.
    page->column()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* column = page->columnLayout();
    column->setSpacing(Space::pt24);
    ProjectHeader::Actions actions;
    actions.back = [this] { back(); };
    actions.setPaused = [this](bool paused) { m_model->setPaused(paused); };
    actions.runNow = [this] { m_model->runNow(); };
    actions.addRole = [this] { m_model->addRole(); };
    actions.editGoals = [this] { m_model->editGoals(); };
    // The history has no sheet of its own here: the action opens the instruction editor on the
    // project's own scope.
    actions.versionHistory = [this] { m_model->instructions().edit(std::string(InstructionCalls::projectScope)); };
    actions.addConnection = [this] { m_model->openAddConnection(); };
    m_header = new ProjectHeader(std::move(actions), page->column());
    column->addWidget(m_header);
    // A click changes the model alone. The bar and the tab below follow when the model's change
    // comes back through render(), so the two can't disagree with the state.
    m_tabs = new ProjectTabs([this](ProjectTab tab) { m_model->selectTab(tab); }, page->column());
    column->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_message = Styling::label({}, Fonts::callout(), Palette::secondaryText(), Styling::Wrap::yes, page->column());
    column->addWidget(m_message);
    m_tabStack = new PageStack(page->column());
    m_tabStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_team = new TeamTab([this](const RoleAssignment& role) { m_model->editRole(role); }, m_context.clock, m_tabStack);
    m_goals = new GoalsTab(m_tabStack);
    // The tab's callbacks keep this reference rather than a pointer to the view, so they count on
    // m_model holding the same instructions for as long as the tab can call them.
    auto& instructions = m_model->instructions();
    m_instructionsTab = new InstructionsTab(
        false,
        {{},
         [&instructions](const std::string& scope) { instructions.edit(scope); },
         [&instructions] { instructions.send(); },
         [&instructions](const MessageForm& form) { instructions.setMessageForm(form); }},
        m_context.clock, m_tabStack);
    // The card maker holds its own share of the model, so it stays valid wherever the tab keeps
    // it. Keys and signer come in as arguments because they change as the runner starts and stops.
    auto card = [model = m_model](const Connector& connector, ConnectorKeys* keys, ConnectorSignIn* signer) {
        return model->runnerCard(connector, keys, signer);
    };
    // Starts with the keys and signer given at construction; setServices() replaces them later.
    m_connectionsTab = new ConnectionsTab(
        m_model->connectionActions(), [this](const std::string& id) { m_model->selectConnector(id); },
        {std::move(card), m_services.keys, m_services.signer}, m_context.clock, m_tabStack);
    m_connectionsTab->setComputer(m_services.computer);
    // The casts give the braced list one element type, which the loop needs to deduce it. The
    // order has no effect on what shows, since showTab() selects by widget and not by index.
    for (auto* tab : {static_cast<QWidget*>(m_team), static_cast<QWidget*>(m_goals),
                      static_cast<QWidget*>(m_instructionsTab), static_cast<QWidget*>(m_connectionsTab)})
        m_tabStack->addWidget(tab);
    column->addWidget(m_tabStack);
    column->addStretch();
    m_phases->addWidget(page);

    // While the page shows, an action that outlived an earlier showing tells its end here alone.
    // The view owns it.
    new ViewShowing(*this, m_model->work(), [this](WorkScope& showing) { m_model->appeared(showing.token()); });
    // The instructions have a state and observers of their own, apart from the page's. Both lead
    // to the same render(), because a change in either can open a sheet or alter the open tab.
    m_subscription = m_model->observe([this] { render(); });
    m_instructionsSubscription = m_model->instructions().observe([this] { render(); });
    // Draws what the model holds already, so the page is right before the first change arrives. It
    // comes last because render() uses the widgets made above without checking them.
    render();
}

ProjectPageView::~ProjectPageView() = default;

// Serves both the link beside a failed load and the header's back action. It leaves the closing to
// the navigation and changes nothing in the model.
void ProjectPageView::back() { m_context.navigation.closeProject(); }

// m_services keeps the pointers it was built with and isn't updated here. After the constructor
// only its computer and icons are read, so code that needs the current keys or signer must not
// take them from there.
void ProjectPageView::setServices(ConnectorKeys* keys, ConnectorSignIn* signer) {
    m_connectionsTab->setServices(keys, signer);
}

void ProjectPageView::setActivity(std::vector<RoleActivity> activity) {
    // An equal list ends here, so inbox changes that leave the activity as it was cost no render.
    if (activity == m_activity)
        return;
    m_activity = std::move(activity);
    // The team tab compares this number instead of the list. It must be raised before render(), or
    // the new activity would be stored but not drawn.
    ++m_activityVersion;
    render();
}

bool ProjectPageView::showsProject() const { return m_phases->currentIndex() == 1; }

QWidget* ProjectPageView::shownTab() const { return m_tabStack->currentWidget(); }

// The stack is as tall as the shown tab alone, not as its tallest tab, and never squeezes it
// below its height: the page scrolls instead.
void ProjectPageView::showTab(QWidget* tab) {
    // Nothing to do for the tab already shown; its size policy was set when it came up.
    if (m_drawn.shown == tab)
        return;
    // Only the tab shown and the one it replaces change: the hidden ones stay ignored.
    if (m_drawn.shown)
        m_drawn.shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    else
        for (int i = 0; i < m_tabStack->count(); ++i)
            m_tabStack->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Qt's stacked layout counts an ignored page's height as zero, so only this tab sets the
    // height of the stack. Minimum makes its size hint a floor it can't be pressed below.
    tab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_drawn.shown = tab;
    m_tabStack->setCurrentWidget(tab);
}

// Brings the whole page in line with the model's state and may run at any time, as often as
// needed. Without a project it stops after the status text, leaving the tabs and their drawn
// versions untouched.
void ProjectPageView::render() {
    // Runs before the early return below, so that a sheet is also taken back when the project is
    // gone.
    renderSheet();
    const auto& state = m_model->state();
    if (!state.project) {
        m_phases->setCurrentIndex(0);
        // No project and no error means the load is still under way; the error alone tells the two
        // apart.
        bool failed = state.loadError.has_value();
        auto text = failed ? QString::fromStdString(*state.loadError) : Styling::text(ProjectPageText::loading);
        // Renders come with each change of the model, so the label is written only when its text
        // differs.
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
    // A tab is drawn again only when what it shows changed; a tab switch alone shows it as it was.
    case ProjectTab::team:
        // Draws when either number moved. With the project at 4 and already drawn at 4, going to
        // Goals and back skips this; version 5, or a raised activity version, draws again. Before
        // the first draw m_drawn.team is empty, and an empty optional differs from every number,
        // so the tab is drawn.
        if (m_drawn.team != state.projectVersion || m_drawn.activity != m_activityVersion) {
            m_team->render(project, m_activity);
            m_drawn.team = state.projectVersion;
            m_drawn.activity = m_activityVersion;
        }
        showTab(m_team);
        break;
    case ProjectTab::goals:
        // Each tab remembers its own version, so a change made while it was hidden is caught on
        // its next showing: last drawn at 5 with the project now at 7, it draws once. Activity
        // isn't compared, as this tab isn't given any.
        if (m_drawn.goals != state.projectVersion) {
            m_goals->render(project);
            m_drawn.goals = state.projectVersion;
        }
        showTab(m_goals);
        break;
    case ProjectTab::instructions: {
        const auto& shown = m_model->instructions().state();
        // Passed on at each render, without a version check: most of this comes from the
        // instructions' state, which the project's version doesn't cover.
        m_instructionsTab->set({project, shown.instructions, shown.loadError, shown.messages, shown.messageForm,
                                shown.sending, shown.sendError});
        showTab(m_instructionsTab);
        break;
    }
    case ProjectTab::connections:
        if (m_drawn.connections != state.projectVersion) {
            m_connectionsTab->setProject(project);
            m_drawn.connections = state.projectVersion;
        }
        // Selection and busy state are set outside the check above, which looks at the project
        // alone. Inside it, choosing another connector in an unchanged project would not show.
        m_connectionsTab->setSelected(state.selectedConnector);
        m_connectionsTab->setBusy(state.busy());
        showTab(m_connectionsTab);
        break;
    }
}

// Gives the content of the shown sheet when it is of this kind, else null. Content must be the
// type makeSheet() builds for the kind, so a new pair has to be kept in step in both places.
template <typename Content>
Content* ProjectPageView::shownSheet(SheetKind kind) const {
    const auto& shown = m_sheet.shown();
    return shown && shown->kind == kind ? m_sheet.content<Content>(*shown) : nullptr;
}

RoleSheet* ProjectPageView::roleSheet() const { return shownSheet<RoleSheet>(SheetKind::role); }

GoalsSheet* ProjectPageView::goalsSheet() const { return shownSheet<GoalsSheet>(SheetKind::goals); }

AddConnectionSheet* ProjectPageView::addConnectionSheet() const {
    return shownSheet<AddConnectionSheet>(SheetKind::addConnection);
}

EditConnectionSheet* ProjectPageView::editConnectionSheet() const {
    return shownSheet<EditConnectionSheet>(SheetKind::editConnection);
}

InstructionSheet* ProjectPageView::instructionSheet() const { return shownSheet<InstructionSheet>(SheetKind::instruction); }

// Turns the state into at most one sheet. The order of the checks is the precedence: with both a
// role form and an instruction being edited, the role sheet is wanted, and the instruction's
// follows once the role form is cleared.
std::optional<ProjectPageView::SheetKey> ProjectPageView::wantedSheet() const {
    const auto& state = m_model->state();
    auto number = state.sheetShowing;
    // Several sheets are rendered with the project, so none is wanted without one.
    if (!state.project)
        return std::nullopt;
    if (state.roleForm)
        return SheetKey{SheetKind::role, number};
    if (state.goalsForm)
        return SheetKey{SheetKind::goals, number};
    if (state.editForm)
        return SheetKey{SheetKind::editConnection, number};
    if (state.connectionSheet)
        return SheetKey{SheetKind::addConnection, number};
    // Whether this sheet is open is told by the instructions' own state, while its number still
    // comes from the page's state.
    if (m_model->instructions().state().editing)
        return SheetKey{SheetKind::instruction, number};
    return std::nullopt;
}

// The sheet follows the model: shown while its form is set, one presentation per opening.
void ProjectPageView::renderSheet() {
    // Must come before the accessors below, which read the shown sheet. Their dereferences rely on
    // the shown kind being the one just wanted, as wantedSheet() names a kind only when the
    // project and that kind's form are set.
    m_sheet.follow(wantedSheet());
    const auto& state = m_model->state();
    const auto& instructions = m_model->instructions().state();
    // One key is shown at a time, so at most one of these five blocks runs. They refresh the sheet
    // in place, which keeps its widgets while the form changes.
    if (auto* role = roleSheet())
        role->render(*state.project, *state.roleForm, state.busy(), state.sheetError);
    if (auto* goals = goalsSheet())
        goals->render(*state.goalsForm, state.busy(), state.sheetError);
    if (auto* edit = editConnectionSheet())
        edit->set(*state.project, *state.editForm, m_services.computer, state.busy(), state.sheetError);
    if (auto* add = addConnectionSheet())
        add->set(*state.project, state.connectionForm, state.suggestions, m_services.computer, state.busy(),
                 state.sheetError);
    if (auto* instruction = instructionSheet())
        instruction->set(*instructions.editing, instructions.saving, instructions.saveError);
}

void ProjectPageView::sheetDismissed(const SheetKey& key) {
    // Instructions close through their own model and are not compared by number.
    if (key.kind == SheetKind::instruction) {
        m_model->instructions().closeSheet();
        return;
    }
    // A late dismissal must not clear a newer form: if sheet 3 goes while the state is already at
    // 4, the form belongs to opening 4 and stays.
    if (m_model->state().sheetShowing != key.number)
        return;
    switch (key.kind) {
    case SheetKind::role: m_model->closeRoleSheet(); break;
    case SheetKind::goals: m_model->closeGoalsSheet(); break;
    case SheetKind::editConnection: m_model->closeEditSheet(); break;
    case SheetKind::addConnection: m_model->closeAddSheet(); break;
    // Handled above; the case is here so that the switch names every kind.
    case SheetKind::instruction: break;
    }
}

// Builds the widget for a kind and wires its callbacks to the model; renderSheet() then fills in
// the current values. The form for the kind must be set already, since the role and instruction
// branches dereference theirs. The content is made without a parent and handed over in the
// returned Sheet.
SheetHost::Sheet ProjectPageView::makeSheet(SheetKind kind) {
    const auto& state = m_model->state();
    SheetHost::Sheet sheet;
    if (kind == SheetKind::role) {
        RoleSheet::Actions actions;
        actions.onChange = [this](RoleForm form) { m_model->setRoleForm(std::move(form)); };
        actions.onSave = [this] { m_model->saveRole(); };
        actions.onRemove = [this] { m_model->removeRole(); };
        actions.onClose = [this] { m_model->closeRoleSheet(); };
        // This sheet takes the form at construction because adding and editing have different
        // controls.
        auto* content = new RoleSheet(*state.roleForm, std::move(actions));
        sheet.content = content;
        sheet.title = content->adding() ? Styling::text(ProjectPageText::addRole) : Styling::text(ProjectPageText::editRole);
        sheet.defaultButton = content->primaryButton();
    } else if (kind == SheetKind::editConnection) {
        EditConnectionSheet::Actions actions;
        actions.onForm = [this](const EditConnectionForm& form) { m_model->setEditForm(form); };
        actions.onSave = [this] { m_model->saveConnection(); };
        actions.onClose = [this] { m_model->closeEditSheet(); };
        auto* content = new EditConnectionSheet(std::move(actions));
        sheet.content = content;
        sheet.title = Styling::text(ProjectPageText::editConnection);
        sheet.defaultButton = content->defaultButton();
    } else if (kind == SheetKind::addConnection) {
        AddConnectionSheet::Actions actions;
        actions.onForm = [this](const ConnectionForm& form) { m_model->setConnectionForm(form); };
        actions.onConnect = [this] { m_model->addConnection(); };
        actions.onClose = [this] { m_model->closeAddSheet(); };
        // Holds the link opener itself and not the view; the context it belongs to outlives both.
        actions.openLink = [&links = m_context.links](const std::string& address) { links.open(address); };
        auto* content = new AddConnectionSheet(std::move(actions), m_services.icons);
        sheet.content = content;
        sheet.title = Styling::text(ProjectPageText::addConnection);
        sheet.defaultButton = content->defaultButton();
    } else if (kind == SheetKind::instruction) {
        auto& instructions = m_model->instructions();
        auto* content = new InstructionSheet({[&instructions](const InstructionForm& form) { instructions.setEditingText(form.text); },
                                              [&instructions] { instructions.save(); },
                                              [&instructions] { instructions.closeSheet(); }});
        sheet.content = content;
        // The title is taken once, from the scope being edited when the sheet is made.
        sheet.title = Styling::text(InstructionText::scopeTitle(instructions.state().editing->scope));
        sheet.defaultButton = content->saveButton();
    } else {
        // Goals is the one kind left here. A new kind needs a branch of its own above, or it would
        // get the goals sheet.
        GoalsSheet::Actions actions;
        actions.onChange = [this](GoalsForm form) { m_model->setGoalsForm(std::move(form)); };
        actions.onSave = [this] { m_model->saveGoals(); };
        actions.onClose = [this] { m_model->closeGoalsSheet(); };
        auto* content = new GoalsSheet(m_services.computer, std::move(actions));
        sheet.content = content;
        sheet.title = Styling::text(ProjectPageText::editGoals);
        sheet.defaultButton = content->primaryButton();
    }
    // The state is read when the question is asked, not when the sheet is made, so the answer
    // turns to no while a save runs and back to yes after it. Instructions have their own saving
    // flag, apart from the page's busy state.
    sheet.mayCancel = [this, kind] {
        return kind == SheetKind::instruction ? !m_model->instructions().state().saving : !m_model->state().busy();
    };
    return sheet;
}

}
