/*
 * Builds the settings page, keeps it in step with the settings and runners models, and runs its
 * sheets, its export and the switch to the connect screen. The constructor lays out the sections
 * and subscribes to both models; a change in either runs render, which rewrites the computers, the
 * agent section and the message from the current state. Sections report clicks through callbacks
 * that lead to open, exportData or showConnect. The asynchronous callbacks of the export and the
 * refresh hold a QPointer, or a model pointer and a token, instead of the view itself.
 */
#include "TessarontKit/screens/settings/SettingsView.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SettingsModel.h"
#include "TessarontKit/computers/RunnerStatus.h"
#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ViewShowing.h"
#include "TessarontKit/screens/settings/SettingsSections.h"
#include "TessarontKit/screens/settings/SettingsSheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// Adds one column to into and returns its layout for the caller to fill. Both columns get stretch
// 1, so they share the width evenly between 300 and 470 each; the top alignment keeps the shorter
// one at its own height instead of spreading its sections out to match the taller.
QVBoxLayout* column(QWidget* parent, QHBoxLayout* into) {
    auto* holder = new QWidget(parent);
    holder->setMinimumWidth(300);
    holder->setMaximumWidth(470);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt20);
    into->addWidget(holder, 1, Qt::AlignTop);
    return layout;
}

}

// services is moved into m_services before the body runs, so everything below has to read
// m_services.
SettingsView::SettingsView(Services services, PageContext& context, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_sheets(context.sheets), m_clock(context.clock) {
    Styling::fillBackground(*this, Palette::background());
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always on, the columns keep their width when a section appears or grows past
    // the window's height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_page = scroll;
    auto* content = new QWidget(scroll);
    Styling::fillBackground(*content, Palette::background());
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(Insets::page);
    outer->setSpacing(Space::pt20);
    outer->addWidget(Styling::label(Styling::text(AccountText::settingsTitle), Fonts::pageTitle(), Palette::text(),
                                    Styling::Wrap::no, content));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(Space::pt20);
    outer->addLayout(columns);
    outer->addStretch(1);

    auto* left = column(content, columns);
    m_computers = new ComputersSection(ComputersSection::Layout::full, m_clock, content);
    left->addWidget(m_computers);
    // Without a connectScreen function no button is made and m_connect stays null, so users of
    // connectButton() have to allow for null.
    if (m_services.connectScreen) {
        m_connect = new TessarontButton(Styling::text(AccountText::connectAComputer), ButtonKind::secondary, ButtonSize::regular,
                                        ButtonWidth::hug, content);
        m_connect->setIcon(LucideIcons::icon(Lucide::plus, 16, Palette::text()));
        left->addWidget(m_connect, 0, Qt::AlignLeft);
        QObject::connect(m_connect, &QAbstractButton::clicked, this, [this] { showConnect(); });
    }
    m_executors = new ExecutorsSection(content);
    left->addWidget(m_executors);
    m_data = new DataSection([this] { exportData(); },
                             [signOut = m_services.signOut] {
                                 if (signOut)
                                     signOut();
                             },
                             [this] { open(SettingsSheet::deleteAccount); }, content);
    left->addWidget(m_data);

    auto* right = column(content, columns);
    m_notifications = new NotificationsSection(m_services.settings, content);
    right->addWidget(m_notifications);
    m_profile = new ProfileSection(m_services.settings, m_services.user, [this](SettingsSheet sheet) { open(sheet); }, content);
    right->addWidget(m_profile);
    m_message = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, content);
    right->addWidget(m_message);
    columns->addStretch(0);

    scroll->setWidget(content);
    m_stack->addWidget(scroll);

    // Each showing refreshes the computers, then the settings. The view owns it.
    m_showing = new ViewShowing(*this, context.work, [this](WorkScope&) {
        // While the connect screen covers the page the refresh is left out; hideConnect makes up
        // for it when the page returns.
        if (!connecting())
            refresh();
    });
    // A failed save of the export is the page's latest message only until the next settings
    // call: that call's own message (or its success) replaces it.
    m_subscriptions.push_back(m_services.settings->observe([this] {
        m_exportProblem.reset();
        render();
    }));
    m_subscriptions.push_back(m_services.runners->observe([this] { render(); }));
    // The first drawing comes last, because render writes to the sections and the message label
    // made above.
    render();
}

SettingsView::~SettingsView() = default;

void SettingsView::render() {
    const auto& runners = m_services.runners->state().runners;
    m_computers->setRunners(runners);
    // The agents of the first computer online now, else of the first one.
    std::optional<Runner> chosen;
    // A missing list and an empty one both leave chosen unset, which hides the agent section. With
    // A offline and B and C online the loop stops at B; with all three offline the front one, A,
    // stays chosen. The time is read once, so all are judged at the same moment.
    if (runners && !runners->empty()) {
        auto now = m_clock.now();
        chosen = runners->front();
        for (const auto& runner : *runners)
            if (isRunnerOnline(runner, now)) {
                chosen = runner;
                break;
            }
    }
    m_executors->setVisible(chosen.has_value());
    if (chosen)
        m_executors->setRunner(*chosen);
    // A failed save of the export takes precedence over the model's own error. With neither, the
    // label is hidden and its old text no longer matters.
    auto message = m_exportProblem ? m_exportProblem : m_services.settings->state().work.error;
    if (message)
        Styling::setLabelText(*m_message, Styling::text(*message));
    m_message->setVisible(message.has_value());
}

// The computers first, then the settings, within this showing.
void SettingsView::refresh() {
    auto settings = m_services.settings;
    auto token = m_showing->token();
    // The settings load when the runners call ends, whatever its outcome, since the result is
    // ignored. The callback keeps the model alive and holds no pointer to the view; a cancelled
    // token drops the second step.
    m_services.runners->refresh(
        [settings, token](const Ended&) {
            if (!token.isCancelled())
                settings->load();
        },
        token);
}

void SettingsView::showConnect() {
    if (m_connectScreen || !m_services.connectScreen)
        return;
    // Back, and a connection made there, both return to the page, which shows the computer.
    m_connectScreen = m_services.connectScreen([this] { hideConnect(); }, [this] { hideConnect(); }, this);
    // The page stays in the stack behind the new screen, so hideConnect can return to it without
    // rebuilding it.
    m_stack->addWidget(m_connectScreen);
    m_stack->setCurrentWidget(m_connectScreen);
}

void SettingsView::hideConnect() {
    if (!m_connectScreen)
        return;
    auto* screen = m_connectScreen;
    // Cleared before anything else, so a second call returns at the check above and connecting()
    // is already false when the refresh starts.
    m_connectScreen = nullptr;
    m_stack->setCurrentWidget(m_page);
    m_stack->removeWidget(screen);
    // Deleted later rather than here, because this usually runs from inside one of the screen's
    // own actions.
    screen->deleteLater();
    refresh();
}

void SettingsView::exportData() {
    QPointer<SettingsView> self(this);
    m_exportProblem.reset();
    // Two asynchronous steps: the model produces the export text, then writes it to the chosen
    // file. Each callback first checks that the view still exists. Having no file chooser, or a
    // person who cancels in it, ends the export without a message.
    m_services.settings->exportData([self](const EndedWith<std::string>& exported) {
        if (!self || !exported.value)
            return; // the model's message says why
        if (!self->m_services.chooseExportFile)
            return;
        auto file = self->m_services.chooseExportFile(self, Styling::text(AccountText::exportFileName));
        if (!file)
            return;
        self->m_services.settings->saveExport(*file, std::move(*exported.value), [self](const Ended& saved) {
            if (!self)
                return;
            // Taken over whether or not there is a message, so a save that reports none clears an
            // earlier problem. render is called directly because this field belongs to the view
            // and no model announces its change.
            self->m_exportProblem = saved.message;
            self->render();
        });
    });
}

bool SettingsView::open(SettingsSheet sheet) {
    // Checked before build, so a refused request creates no widget and asks for no new sign-in
    // step.
    if (m_sheets.showing())
        return false;
    // The close of each sheet is its own presentation's, so a save that ends later never closes
    // a newer sheet.
    auto closer = std::make_shared<std::function<void()>>();
    // The sheet needs its close action before it is presented, but the handle that can close it
    // exists only afterwards. The shared function bridges the two: it is empty until present
    // returns, and a close called before then does nothing.
    auto close = [closer] {
        if (*closer)
            (*closer)();
    };
    QAbstractButton* defaultButton = nullptr;
    QString title;
    auto* content = build(sheet, close, defaultButton, title);
    m_sheet = m_sheets.present(SheetHost::Sheet{content, title, defaultButton, 560, {}});
    *closer = m_sheet.closer();
    return m_sheet.shown();
}

// Makes the sheet's content and fills in title and defaultButton for the caller. The frame has no
// parent here; open hands it to the sheet host. frame is used after the switch, so every sheet
// value needs a case that sets it.
QWidget* SettingsView::build(SettingsSheet sheet, std::function<void()> close, QAbstractButton*& defaultButton,
                             QString& title) {
    // Called once in each account case, so every account sheet gets its own step from authStep().
    auto account = [this] { return AccountSheetServices{m_services.user, m_services.auth, m_services.authStep()}; };
    SettingsSheetFrame* frame = nullptr;
    switch (sheet) {
    case SettingsSheet::name:
        title = Styling::text(AccountText::nameTitle);
        frame = new NameSheet(m_services.settings, close);
        break;
    case SettingsSheet::zone:
        title = Styling::text(AccountText::zoneTitle);
        frame = new ZoneSheet(m_services.settings, close, m_clock);
        break;
    case SettingsSheet::deleteAccount: {
        title = Styling::text(AccountText::deleteTitle);
        // Both counts are taken when the sheet opens and are not updated while it is up. No inbox
        // model, or no list of computers yet, counts as 0.
        auto projects = std::int64_t(m_services.inbox ? m_services.inbox->state().projects.size() : 0);
        const auto& runners = m_services.runners->state().runners;
        auto computers = std::int64_t(runners ? runners->size() : 0);
        // Copied out of the services, so the callback can still run it after close() without
        // reaching back into the view.
        auto deleted = m_services.accountDeleted;
        frame = new DeleteSheet(m_services.settings, projects, computers,
                                [close, deleted] {
                                    close();
                                    if (deleted)
                                        deleted();
                                },
                                close);
        break;
    }
    case SettingsSheet::email:
        title = Styling::text(AccountText::changeEmailTitle);
        frame = new EmailSheet(account(), close);
        break;
    case SettingsSheet::methods: {
        title = Styling::text(AccountText::methodsTitle);
        // The order inside the callback matters: open refuses while a sheet is showing, so the
        // methods sheet has to close before the password sheet is opened.
        QPointer<SettingsView> self(this);
        // The password sheet takes the methods sheet's place; closing it leaves no sheet up.
        frame = new MethodsSheet(account(),
                                 [self, close] {
                                     close();
                                     if (self)
                                         self->open(SettingsSheet::password);
                                 },
                                 close);
        break;
    }
    case SettingsSheet::password:
        title = Styling::text(AccountText::setPasswordTitle);
        frame = new PasswordSheet(account(), close);
        break;
    }
    // Read after construction, since the frame's default button is null until its footer has been
    // set up.
    defaultButton = frame->defaultButton();
    return frame;
}

}
