/*
 * Builds sections of the settings screen: notification switches, profile rows, the executors of
 * one runner and the data actions. The notification and profile sections observe the shared
 * SettingsModel, and their render() rereads its whole state instead of keeping a copy of the
 * settings. A switch sends its change to the model and waits for the model to show it, whereas the
 * profile and data buttons only call back to the owner. The executors section observes nothing;
 * its rows change when setRunner() is called.
 */
#include "TessarontKit/screens/settings/SettingsSections.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SettingsModel.h"
#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/Chip.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ToggleSwitch.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

// Ties the two texts of a switch to the setting it controls. flag is a pointer to member, so one
// loop can read or write whichever field the entry names.
struct Toggle {
    std::string_view title;
    std::string_view detail;
    bool NotificationSettings::*flag;
};

// The order here is the order on screen. The index links an entry to its switch in m_toggles, so
// the two must stay in step when an entry is added.
constexpr std::array<Toggle, 3> toggles{{
    {AccountText::urgentTitle, AccountText::urgentDetail, &NotificationSettings::urgent},
    {AccountText::weeklySummaryTitle, AccountText::weeklySummaryDetail, &NotificationSettings::weeklySummary},
    {AccountText::runnerSilentTitle, AccountText::runnerSilentDetail, &NotificationSettings::runnerSilent},
}};

// Made without a parent; each caller hands the button to a SettingsRow.
TessarontButton* smallButton(const QString& text, ButtonKind kind) {
    return new TessarontButton(text, kind, ButtonSize::small, ButtonWidth::hug);
}

bool has(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}

NotificationsSection::NotificationsSection(std::shared_ptr<SettingsModel> model, QWidget* parent)
    : SettingsSection(Styling::text(AccountText::notificationsHeading), parent), m_model(std::move(model)) {
    m_loading = Styling::label(Styling::text(FrameText::loading), Fonts::body(), Palette::secondaryText(), Styling::Wrap::no, this);
    contentLayout()->addWidget(m_loading);
    m_card = new SettingsCard(this);
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        auto* toggle = new ToggleSwitch(Styling::text(toggles[i].title));
        m_toggles[i] = toggle;
        m_card->addRow(new SettingsRow(Styling::text(toggles[i].title), Styling::text(toggles[i].detail), toggle));
        // A click and assistive technology's toggle both arrive here; the model's own value set
        // while drawing does not.
        QObject::connect(toggle, &QAbstractButton::toggled, this, [this, i](bool on) {
            // The render() below may flip the switch back, which emits toggled again; this return
            // ends that second round.
            if (m_rendering)
                return;
            // The switch shows what the model holds until the service's answer is stored.
            render();
            // The redraw does not touch on, which still holds the user's wish. With urgent off in
            // the model, a click gives on = true, render() unchecks the switch, and the update
            // then asks for urgent = true.
            auto flag = toggles[i].flag;
            m_model->update([flag, on](AccountSettings& settings) { settings.notifications.*flag = on; });
        });
    }
    contentLayout()->addWidget(m_card);
    m_subscription = m_model->observe([this] { render(); });
    render();
}

void NotificationsSection::render() {
    m_rendering = true;
    const auto& state = m_model->state();
    m_loading->setVisible(!state.settings);
    m_card->setVisible(state.settings.has_value());
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        if (state.settings)
            m_toggles[i]->setChecked(state.settings->notifications.*toggles[i].flag);
        // All switches are locked while the model is busy, so a second change cannot start from
        // here before the first has ended.
        m_toggles[i]->setEnabled(!state.work.busy());
    }
    m_rendering = false;
}

ProfileSection::ProfileSection(std::shared_ptr<SettingsModel> model, const Observable<std::optional<SignedInUser>>& user,
                               std::function<void(SettingsSheet)> onOpen, QWidget* parent)
    : SettingsSection(Styling::text(AccountText::accountHeading), parent), m_model(std::move(model)), m_user(user) {
    // Each button says what it changes, so assistive technology never hears three "Change"s.
    struct Spec {
        std::string_view title;
        std::string_view button;
        std::string_view spoken;
        SettingsSheet sheet;
    } specs[] = {{AccountText::nameField, AccountText::edit, AccountText::editName, SettingsSheet::name},
                 {AccountText::emailLabel, AccountText::change, AccountText::changeEmailTitle, SettingsSheet::email},
                 {AccountText::methodsTitle, AccountText::manage, AccountText::manageMethods, SettingsSheet::methods},
                 {AccountText::passwordLabel, AccountText::change, AccountText::changePassword, SettingsSheet::password},
                 {AccountText::zoneTitle, AccountText::change, AccountText::changeZone, SettingsSheet::zone}};
    auto* card = new SettingsCard(this);
    // The position in specs must match the indexes name, email, methods, password and zone, with
    // which render() reaches m_rows and m_buttons.
    for (std::size_t i = 0; i < 5; ++i) {
        auto* button = smallButton(Styling::text(specs[i].button), ButtonKind::secondary);
        button->setAccessibleName(Styling::text(specs[i].spoken));
        m_buttons[i] = button;
        m_rows[i] = new SettingsRow(Styling::text(specs[i].title), {}, button);
        card->addRow(m_rows[i]);
        QObject::connect(button, &QAbstractButton::clicked, this, [onOpen, sheet = specs[i].sheet] {
            if (onOpen)
                onOpen(sheet);
        });
    }
    contentLayout()->addWidget(card);
    // Two sources feed the rows: name and zone come from the model, email and providers from the
    // signed-in user. Either can change alone, so each one triggers a full render().
    m_subscriptions.push_back(m_model->observe([this] { render(); }));
    m_subscriptions.push_back(m_user.observe([this] { render(); }));
    render();
}

// Copes with either source being absent: without settings the name and zone buttons are off, and
// without a user the provider list is empty and the password button is off.
void ProfileSection::render() {
    const auto& settings = m_model->state().settings;
    const auto& user = m_user.get();
    auto q = [](std::string_view text) { return Styling::text(text); };
    m_rows[name]->setDetail(settings && settings->name ? q(*settings->name) : Styling::text(AccountText::notSet));
    m_buttons[name]->setEnabled(settings.has_value());
    m_rows[email]->setDetail(user && user->email ? q(*user->email) : Styling::text(AccountText::notSet));
    std::vector<std::string> providers = user ? user->providers : std::vector<std::string>{};
    m_rows[methods]->setDetail(q(AccountText::providerSummary(providers)));
    m_rows[password]->setDetail(q(AccountText::passwordStatus(providers, Compactness::full)));
    // The password row serves two cases. If the password provider is among the user's providers,
    // the button offers a change, otherwise it offers to set one. The spoken name is switched
    // together with the label so that the two agree.
    bool hasPassword = has(providers, AccountText::passwordProvider);
    m_buttons[password]->setLabel(hasPassword ? Styling::text(AccountText::change) : Styling::text(AccountText::setPassword));
    m_buttons[password]->setAccessibleName(hasPassword ? Styling::text(AccountText::changePassword) : Styling::text(AccountText::setPassword));
    m_buttons[password]->setEnabled(user && user->email);
    m_rows[zone]->setDetail(settings ? q(AccountText::zoneDetail(settings->timeZone)) : Styling::text(FrameText::loading));
    m_buttons[zone]->setEnabled(settings.has_value());
}

ExecutorsSection::ExecutorsSection(QWidget* parent) : SettingsSection({}, parent) {
    m_hint = Styling::label(Styling::text(AccountText::executorsNotReported),
                            Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
    contentLayout()->addWidget(m_hint);
    m_card = new SettingsCard(this);
    contentLayout()->addWidget(m_card);
}

// Refills the card for the given runner, reusing rows and adding or removing only the difference.
// Going from three executors to two cuts one row and rewrites two; going from one to three
// rewrites one and adds two.
void ExecutorsSection::setRunner(const Runner& runner) {
    // toUpper() binds before the plus, so only the machine name is put in capitals.
    setTitle(Styling::text(AccountText::executorsOn) + Styling::text(runner.machineName).toUpper());
    const auto empty = std::vector<ExecutorStatus>{};
    // A runner without a report is treated like one that reported no executors. empty has to be a
    // named variable, because reported may refer to it until the end of the method.
    const auto& reported = runner.executors ? *runner.executors : empty;
    m_hint->setVisible(reported.empty());
    m_card->setVisible(!reported.empty());
    m_card->truncate(int(reported.size()));
    for (std::size_t i = 0; i < reported.size(); ++i) {
        auto row = AccountText::executorRow(reported[i]);
        auto colour = row.ready ? Palette::accent() : Palette::warning();
        if (int(i) < m_card->rowCount()) {
            // The casts hold because rows enter this card only as a SettingsRow with a Chip at its
            // end, as added below.
            auto* shown = static_cast<SettingsRow*>(m_card->row(int(i)));
            shown->setTitle(Styling::text(row.title));
            shown->setDetail(Styling::text(row.detail));
            static_cast<Chip*>(shown->trailing())->set(Styling::text(row.chip), colour);
            continue;
        }
        m_card->addRow(new SettingsRow(Styling::text(row.title), Styling::text(row.detail),
                                       new Chip(Styling::text(row.chip), colour)));
    }
}

// isVisibleTo asks whether the card would show once the section does, so the count is right even
// before the window is opened. A hidden card counts as no rows.
int ExecutorsSection::rowCount() const { return m_card->isVisibleTo(this) ? m_card->rowCount() : 0; }

// index must be below the card's row count. The casts rely on setRunner() having made the row.
Chip* ExecutorsSection::chip(int index) const {
    return static_cast<Chip*>(static_cast<SettingsRow*>(m_card->row(index))->trailing());
}

DataSection::DataSection(std::function<void()> onExport, std::function<void()> onSignOut, std::function<void()> onDelete,
                         QWidget* parent)
    : SettingsSection(Styling::text(AccountText::dataHeading), parent) {
    auto* card = new SettingsCard(this);
    m_export = smallButton(Styling::text(AccountText::exportButton), ButtonKind::secondary);
    m_signOut = smallButton(Styling::text(AccountText::signOut), ButtonKind::secondary);
    m_delete = smallButton(Styling::text(AccountText::deleteButton), ButtonKind::danger);
    card->addRow(new SettingsRow(Styling::text(AccountText::exportData), Styling::text(AccountText::exportDetail), m_export));
    card->addRow(new SettingsRow(Styling::text(AccountText::signOut), Styling::text(AccountText::signOutDetail), m_signOut));
    card->addRow(new SettingsRow(Styling::text(AccountText::deleteAccount),
                                 Styling::text(AccountText::deleteDetail), m_delete));
    contentLayout()->addWidget(card);
    // Moves each action into the handler of its own button. An action may be empty, in which case
    // the click does nothing.
    auto wire = [this](TessarontButton* button, std::function<void()> action) {
        QObject::connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
    };
    wire(m_export, std::move(onExport));
    wire(m_signOut, std::move(onSignOut));
    wire(m_delete, std::move(onDelete));
}

}
