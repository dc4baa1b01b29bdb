/*
 * Builds the sheets with which a user edits the account: name, time zone, deletion, email, sign-in
 * methods and password. The name, zone and deletion sheets work through SettingsModel, while the
 * other three run calls to the AuthService through a step that carries the busy state and the
 * error. In both groups the constructor builds the widgets, subscribes render() to the state and
 * calls it once, and a click checks its conditions before it starts work. The work's end callback
 * then closes the sheet, moves it on or, after a failure, leaves it open with the error that
 * render() shows.
 */
#include "TessarontKit/screens/settings/SettingsSheets.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/account/SettingsModel.h"
#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SettingsRows.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "foundation/text/Graphemes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

TessarontButton* button(const QString& text, ButtonKind kind, QWidget* parent) {
    return new TessarontButton(text, kind, ButtonSize::regular, ButtonWidth::hug, parent);
}

// Runs action when button is clicked.
void onClick(QAbstractButton* button, QObject* context, std::function<void()> action) {
    // Qt drops the connection when context is destroyed, so an action that captures the sheet is
    // not called once the sheet is gone.
    QObject::connect(button, &QAbstractButton::clicked, context, [action = std::move(action)] {
        if (action)
            action();
    });
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    return Styling::label(text, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, parent);
}

}

namespace settings_detail {

// One zone of the list: its identifier, its offset now and a check when it is the chosen one.
class ZoneRow : public QAbstractButton {
public:
    explicit ZoneRow(QWidget* parent) : QAbstractButton(parent) {
        setFixedHeight(40);
        // Strong focus takes clicks as well as Tab, so the arrow keys work on from a row that was
        // just picked with the mouse.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    void set(const QString& identifier, const QString& offset, bool chosen) {
        m_identifier = identifier;
        m_offset = offset;
        m_chosen = chosen;
        setAccessibleName(chosen ? identifier + Styling::text(AccountText::chosenSuffix) : identifier);
        // The texts and the mark are plain members, so Qt has to be told that the row needs
        // repainting.
        update();
    }
    const QString& offset() const { return m_offset; }

protected:
    // Lays the row out from the right: check, offset, then the identifier in what is left. In a
    // chosen row 400 wide, area runs from 12 to 387, the check starts at 371 and right drops to
    // 363. An offset text 60 wide then leaves 363 - 12 - 60 - 12 = 279 for the identifier.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::sidebar());
            painter.drawRoundedRect(QRectF(rect()), Radius::control, Radius::control);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Palette::accent(), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Moved in by one pixel so that the stroke, 1.5 wide, stays inside the row instead of
            // being cut at its edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Radius::control, Radius::control);
        }
        auto area = rect().adjusted(12, 0, -12, 0);
        int right = area.right();
        if (m_chosen) {
            // The icon is drawn from the origin, so the painter is moved for it. Without the
            // restore the texts below would be shifted too.
            painter.save();
            painter.translate(right - 16, (height() - 16) / 2.0);
            painter.setPen(QPen(Palette::accent(), 1.6));
            LucideIcons::drawIcon(Lucide::check, painter, 16);
            painter.restore();
            right -= 24;
        }
        painter.setFont(Fonts::caption());
        painter.setPen(Palette::secondaryText());
        QRect offsetArea(area.left(), 0, right - area.left(), height());
        painter.drawText(offsetArea, Qt::AlignRight | Qt::AlignVCenter, m_offset);
        // Has to be measured while the caption font is still set; after the switch to the body
        // font the width would not fit the offset as drawn.
        int offsetWidth = QFontMetrics(painter.font()).horizontalAdvance(m_offset);
        painter.setFont(Fonts::body());
        painter.setPen(Palette::text());
        painter.drawText(QRect(area.left(), 0, right - area.left() - offsetWidth - 12, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_identifier);
    }

private:
    QString m_identifier;
    QString m_offset;
    bool m_chosen = false;
};

}

using settings_detail::ZoneRow;

// Adds the footer with its buttons in the order given and hands back the footer's cancel button,
// which some sheets later hide or relabel. defaultButton may be null for a sheet in which Return
// must trigger nothing.
TessarontButton* SettingsSheetFrame::endWith(std::optional<std::function<void()>> onCancel,
                                             const std::vector<TessarontButton*>& buttons, QAbstractButton* defaultButton) {
    auto* footer = addFooter(std::move(onCancel), 12);
    for (auto* b : buttons)
        footer->addTrailing(b);
    m_default = defaultButton;
    return footer->cancelButton();
}

// The name sheet.

NameSheet::NameSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_model(std::move(model)), m_onClose(std::move(onClose)) {
    const auto& settings = m_model->state().settings;
    // The stored name is read once, here. render() does not write the field, so a change in the
    // model cannot overwrite what is being typed.
    m_name = settings && settings->name ? *settings->name : std::string();
    body()->addWidget(sheetHeader(Styling::text(AccountText::nameTitle), Styling::text(AccountText::nameNote), this));
    m_field = new FormField({Styling::text(AccountText::nameField), Styling::text(AccountText::nameTitle)}, [this](const QString& text) {
        m_name = text.toStdString();
        render();
    }, this);
    m_field->setText(q(m_name));
    body()->addWidget(m_field);
    m_save = button(Styling::text(FrameText::save), ButtonKind::primary, this);
    m_cancel = endWith(m_onClose, {m_save}, m_save);
    onClick(m_save, this, [this] { save(); });
    m_subscription = m_model->observe([this] { render(); });
    render();
}

void NameSheet::render() {
    const auto& state = m_model->state();
    showError(state.work.error);
    // A name of exactly longestName graphemes can still be saved; one more turns Save off. The
    // field's callback calls render(), so this follows the typing.
    m_save->setEnabled(!state.work.busy() && Graphemes::count(m_name) <= longestName);
}

void NameSheet::save() {
    // Repeats the button's own condition and also needs loaded settings, since there is nothing to
    // update before they arrive.
    if (!m_save->isEnabled() || !m_model->state().settings)
        return;
    // The model trims the name and sends a blank one as none. The answer closes this sheet's
    // own presentation only, even when it comes after the sheet was closed.
    m_model->update([name = m_name](AccountSettings& settings) { settings.name = name; },
                    [close = m_onClose](const Ended& saved) {
                        // After a failure the sheet stays open, with the typed name still in
                        // place.
                        if (saved.succeeded && close)
                            close();
                    });
}

// The time-zone sheet.

ZoneSheet::ZoneSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, WallClock clock,
                     QWidget* parent)
    : SettingsSheetFrame(parent), m_model(std::move(model)), m_onClose(std::move(onClose)), m_clock(std::move(clock)),
      m_known(AccountText::knownZones()) {
    const auto& settings = m_model->state().settings;
    // Before the settings are loaded, the device's zone stands in as the choice. Later changes of
    // the model leave m_chosen alone, because render() does not touch it.
    m_chosen = settings ? settings->timeZone : AccountText::deviceZone();
    body()->addWidget(sheetHeader(Styling::text(AccountText::zoneTitle), q(AccountText::zoneNote), this));
    m_search = new FormField({{}, Styling::text(AccountText::searchZones)}, [this](const QString& text) {
        m_query = text.toStdString();
        renderRows();
    }, this);
    m_search->editor()->setAccessibleName(Styling::text(AccountText::searchZones));
    // The same filter watches the editor and the rows, so the arrow keys can move between them.
    m_search->editor()->installEventFilter(this);
    body()->addWidget(m_search);
    auto* scroll = new QScrollArea(this);
    m_list = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(200);
    scroll->setMaximumHeight(320);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setAccessibleName(Styling::text(AccountText::zonesName));
    auto* list = new QWidget(scroll);
    Styling::fillBackground(*list, Palette::surface());
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // All rows are made up front and start hidden; renderRows() fills and shows as many as there
    // are matches.
    for (std::size_t i = 0; i < mostRows; ++i) {
        auto* row = new ZoneRow(list);
        row->setVisible(false);
        row->installEventFilter(this);
        rows->addWidget(row);
        m_rows.push_back(row);
        onClick(row, this, [this, i] {
            // The row's zone is looked up at the time of the click, because the same widget stands
            // for different zones as the search changes.
            if (i < m_listed.size())
                choose(m_listed[i]);
        });
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    body()->addWidget(scroll);
    m_save = button(Styling::text(FrameText::save), ButtonKind::primary, this);
    endWith(m_onClose, {m_save}, m_save);
    onClick(m_save, this, [this] { save(); });
    m_subscription = m_model->observe([this] { render(); });
    renderRows();
    render();
}

void ZoneSheet::choose(const std::string& identifier) {
    // The copy has to come first: identifier may refer to an entry of m_listed, and renderRows()
    // replaces that list.
    m_chosen = identifier;
    renderRows();
}

// index counts the kept rows, not just the visible ones. A hidden row still gives the offset it
// was last filled with.
QString ZoneSheet::offsetShown(int index) const { return m_rows[std::size_t(index)]->offset(); }

QAbstractButton* ZoneSheet::row(int index) const { return m_rows[std::size_t(index)]; }

// index must be below m_listed.size(), as the callers check, because the rows past it are hidden.
// Setting the focus does not scroll by itself, hence the second call.
void ZoneSheet::focusRow(std::size_t index) {
    m_rows[index]->setFocus(Qt::OtherFocusReason);
    m_list->ensureWidgetVisible(m_rows[index]);
}

// Moves the focus through the list by keyboard. Returning true swallows the key, false lets the
// watched widget handle it as usual.
bool ZoneSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return SettingsSheetFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Combinations with Shift, Control and the like are left to the widget. The keypad flag is let
    // through, since arrow keys can carry it, on macOS for instance.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (watched == m_search->editor()) {
        if (key->key() != Qt::Key_Down || m_listed.empty())
            return false;
        focusRow(0);
        return true;
    }
    auto found = std::find(m_rows.begin(), m_rows.end(), watched);
    if (found == m_rows.end())
        return false;
    auto index = std::size_t(found - m_rows.begin());
    switch (key->key()) {
    case Qt::Key_Down:
        // On the last zone the key is still swallowed and the focus stays. With three zones
        // listed, index 2 fails 2 + 1 < 3.
        if (index + 1 < m_listed.size())
            focusRow(index + 1);
        return true;
    case Qt::Key_Up:
        // Up from the first row leads back to the search field, the reverse of Down in that field.
        if (index > 0)
            focusRow(index - 1);
        else
            m_search->editor()->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The zone in view is the one meant; the key goes on to the sheet's Save.
        if (index < m_listed.size())
            choose(m_listed[index]);
        return false;
    default: return false;
    }
}

// The rows are kept and refilled in place: at most fifty, so the list never grows.
void ZoneSheet::renderRows() {
    m_listed = AccountText::zones(m_query, m_chosen, m_known, mostRows);
    // Offsets depend on the date because of daylight saving. One moment for the whole pass keeps
    // the rows comparable with each other.
    auto moment = m_clock.now();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        bool shown = i < m_listed.size();
        if (shown)
            m_rows[i]->set(q(m_listed[i]), q(AccountText::utcOffset(m_listed[i], moment)), m_listed[i] == m_chosen);
        // Rows past the matches are only hidden and keep their old texts, which is why the click
        // and key handlers compare the index with m_listed first.
        m_rows[i]->setVisible(shown);
    }
}

// Leaves the rows alone: they depend on the query and the choice, not on the model's state, so a
// change in the model does not disturb the list.
void ZoneSheet::render() {
    const auto& state = m_model->state();
    showError(state.work.error);
    m_save->setEnabled(!state.work.busy());
}

void ZoneSheet::save() {
    if (!m_save->isEnabled() || !m_model->state().settings)
        return;
    // The zone is copied into the request, so picking another row while it is under way does not
    // alter what is saved. The close callback is a copy as well and needs nothing from the sheet.
    m_model->update([zone = m_chosen](AccountSettings& settings) { settings.timeZone = zone; },
                    [close = m_onClose](const Ended& saved) {
                        if (saved.succeeded && close)
                            close();
                    });
}

// The deletion sheet.

DeleteSheet::DeleteSheet(std::shared_ptr<SettingsModel> model, std::int64_t projects, std::int64_t computers,
                         std::function<void()> onDeleted, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_model(std::move(model)) {
    body()->addWidget(Styling::label(q(AccountText::deleteTitle), Fonts::title2(), Palette::text(),
                                     Styling::Wrap::yes, this));
    // The two counts are worked into the text once; the warning does not follow later changes
    // while the sheet is open.
    m_warning = Styling::label(q(AccountText::deleteWarning(projects, computers)), Fonts::body(), Palette::text(),
                               Styling::Wrap::yes, this);
    body()->addWidget(m_warning);
    body()->addWidget(Styling::label(q(AccountText::deleteNote), Fonts::caption(), Palette::secondaryText(),
                                     Styling::Wrap::yes, this));
    m_delete = button(Styling::text(AccountText::deleteAccount), ButtonKind::danger, this);
    // Return never deletes: the sheet has no default button.
    m_cancel = endWith(std::move(onClose), {m_delete}, nullptr);
    onClick(m_delete, this, [this, onDeleted = std::move(onDeleted)] {
        // Asks the model itself and not the button, so a deletion that is already running is not
        // started twice.
        if (m_model->state().work.busy())
            return;
        // The callback holds its own copy of onDeleted and does not capture the sheet, so it does
        // not depend on the sheet still being there when the answer comes.
        m_model->deleteAccount([onDeleted](const Ended& deleted) {
            if (deleted.succeeded && onDeleted)
                onDeleted();
        });
    });
    m_subscription = m_model->observe([this] { render(); });
    render();
}

void DeleteSheet::render() {
    const auto& state = m_model->state();
    showError(state.work.error);
    m_delete->setEnabled(!state.work.busy());
}

// The email sheet.

EmailSheet::EmailSheet(AccountSheetServices services, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_services(services), m_onClose(std::move(onClose)), m_step(services.step) {
    body()->addWidget(sheetHeader(q(AccountText::changeEmailTitle), q(AccountText::changeEmailNote), this));
    m_field = new FormField({Styling::text(AccountText::newEmailField), Styling::text(AccountText::emailPlaceholder)},
                            [this](const QString& text) { m_email = text.toStdString(); }, this);
    body()->addWidget(m_field);
    m_note = Styling::label(q(AccountText::linkSent), Fonts::callout(), Palette::accent(), Styling::Wrap::yes, this);
    body()->addWidget(m_note);
    m_primary = button(q(AccountText::sendLink), ButtonKind::primary, this);
    m_cancel = endWith(m_onClose, {m_primary}, m_primary);
    onClick(m_primary, this, [this] {
        // One button serves both phases, and m_sent decides at the moment of the click: first it
        // sends the link, afterwards it closes the sheet.
        if (!m_sent)
            sendLink();
        else if (m_onClose)
            m_onClose();
    });
    m_subscription = m_step->observe([this] { render(); });
    render();
}

// Draws one of two phases. Until the link is sent, the field and Cancel are in use; afterwards the
// field is locked, the note appears, Cancel goes and the primary button reads Done.
void EmailSheet::render() {
    const auto& state = m_step->state();
    showError(state.error());
    m_field->setEnabled(!m_sent && !state.busy());
    m_note->setVisible(m_sent);
    m_cancel->setVisible(!m_sent);
    m_primary->setLabel(m_sent ? Styling::text(FrameText::done) : q(AccountText::sendLink));
    // Once the link is sent, Done works whatever the step reports, so the sheet can be closed.
    m_primary->setEnabled(m_sent || !state.busy());
}

void EmailSheet::sendLink() {
    if (m_sent || m_step->state().busy())
        return;
    // The current address is read at the time of sending, not when the sheet opened, as the user
    // may have changed in between. It is nullopt without a user.
    const auto& user = m_services.user.get();
    auto current = user ? user->email : std::nullopt;
    if (auto problem = AccountText::emailProblem(m_email, current)) {
        // A refused address ends here: the step carries the problem to render(), and the service
        // is not called.
        m_step->refuse(*problem);
        return;
    }
    auto* auth = &m_services.auth;
    // The address is copied into the work, so what is sent is exactly what was checked above, even
    // if the field's text changes.
    m_step->run([auth, email = m_email](const CancellationToken& cancel) { auth->changeEmail(email, cancel); },
                [this](const Ended& sent) {
                    // The step belongs to this sheet: when it runs, the sheet is still there.
                    if (!sent.succeeded)
                        return;
                    // m_sent belongs to the sheet and not to the step, so setting it notifies
                    // nobody; that is why render() is called by hand afterwards.
                    m_sent = true;
                    // Return now means Done.
                    render();
                });
}

// The sign-in methods sheet.

MethodsSheet::MethodsSheet(AccountSheetServices services, std::function<void()> onPassword, std::function<void()> onClose,
                           QWidget* parent)
    : SettingsSheetFrame(parent), m_services(services), m_onPassword(std::move(onPassword)),
      m_step(services.step) {
    body()->addWidget(sheetHeader(q(AccountText::methodsTitle), q(AccountText::keepOneMethod), this));
    auto* box = new SettingsCard(this);
    body()->addWidget(box);
    // Builds three empty rows. Their texts and buttons are filled by render(), and the row number
    // is all that a click hands to act().
    for (int i = 0; i < 3; ++i) {
        auto* row = new QWidget(box);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Insets::row);
        layout->setSpacing(Space::pt12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::pt2);
        m_titles[std::size_t(i)] = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::no, row);
        m_details[std::size_t(i)] = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, row);
        texts->addWidget(m_titles[std::size_t(i)]);
        texts->addWidget(m_details[std::size_t(i)]);
        layout->addLayout(texts, 1);
        layout->addSpacing(Space::pt12);
        auto* action = new TessarontButton({}, ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, row);
        m_buttons[std::size_t(i)] = action;
        layout->addWidget(action);
        box->addRow(row);
        onClick(action, this, [this, i] { act(i); });
    }
    m_done = button(Styling::text(FrameText::done), ButtonKind::primary, this);
    // The footer's Cancel calls off a Connect waiting for its browser sign-in, and says so.
    m_cancel = endWith([this] { m_step->cancel(); }, {m_done}, m_done);
    m_cancel->setLabel(q(AccountText::cancelBrowserSignIn));
    onClick(m_done, this, std::move(onClose));
    // The rows depend on the user's providers and on whether the step is busy, so either change
    // redraws them.
    m_subscriptions.push_back(m_step->observe([this] { render(); }));
    m_subscriptions.push_back(m_services.user.observe([this] { render(); }));
    render();
}

void MethodsSheet::render() {
    const auto& user = m_services.user.get();
    auto rows = AccountText::methodRows(user ? user->providers : std::vector<std::string>{}, user ? user->email : std::nullopt,
                                        ListApple::yes);
    const auto& step = m_step->state();
    // Stops at the shorter of the two lists, so neither the widgets nor the rows are read past
    // their end.
    for (std::size_t i = 0; i < m_buttons.size() && i < rows.size(); ++i) {
        Styling::setLabelText(*m_titles[i], q(rows[i].title));
        Styling::setLabelText(*m_details[i], q(rows[i].detail));
        m_buttons[i]->setLabel(q(rows[i].action));
        // The action alone would sound the same on several rows, so the method's title is added to
        // the spoken name.
        m_buttons[i]->setAccessibleName(q(rows[i].action) + QStringLiteral(" ") + q(rows[i].title));
        m_buttons[i]->setEnabled(rows[i].enabled && !step.busy());
    }
    // Both conditions are needed: a removal also makes the step busy, but it has no browser
    // sign-in to call off.
    m_cancel->setVisible(m_connecting && step.busy());
    showError(step.error());
}

// Carries out the action of one row: hands a password over to its own sheet, or connects or
// removes a provider through the step.
void MethodsSheet::act(int index) {
    if (m_step->state().busy())
        return;
    const auto& user = m_services.user.get();
    // The rows are worked out afresh from the user as it is now, with the same arguments as in
    // render(), so that index means the same row as on screen.
    auto rows = AccountText::methodRows(user ? user->providers : std::vector<std::string>{}, user ? user->email : std::nullopt,
                                        ListApple::yes);
    const auto& row = rows[std::size_t(index)];
    if (!row.enabled)
        return;
    // Comes before the connect and remove branches, so a click on the password row does not start
    // the step, whatever its action says.
    if (row.provider == AccountText::passwordProvider) {
        if (m_onPassword)
            m_onPassword();
        return;
    }
    auto* auth = &m_services.auth;
    // The row's action text is what tells the two directions apart; everything that is not a
    // removal is taken as a connect.
    bool removal = row.action == AccountText::removeMethod;
    // A sign-in this build cannot make is said at once, as on the sign-in screen, instead of a
    // wait for a browser that never answers.
    if (!removal && !auth->canConnect(row.provider)) {
        m_step->refuse(std::string(row.provider == AccountText::appleProvider ? AccountText::appleNotSetUp
                                                                               : AccountText::googleNotSetUp));
        return;
    }
    // Must be set before run(), because render() reads it to decide on Cancel as soon as the step
    // reports that it is busy.
    m_connecting = !removal;
    m_step->run(
        [auth, provider = row.provider, removal](const CancellationToken& cancel) {
            if (removal)
                auth->remove(provider, cancel);
            else
                auth->connect(provider, cancel);
        },
        [this](const Ended&) {
            // The step belongs to this sheet: when it ends, the sheet is still there.
            m_connecting = false;
            // The flag is the sheet's own and its change notifies nobody. It is cleared after
            // success and failure alike, so the sheet is redrawn in both cases.
            render();
        });
}

// The password sheet.

PasswordSheet::PasswordSheet(AccountSheetServices services, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_services(services), m_onClose(std::move(onClose)), m_step(services.step) {
    const auto& user = m_services.user.get();
    // Without a known address the note falls back to a general wording. It is composed once, when
    // the sheet opens.
    auto address = user && user->email ? *user->email : std::string(AccountText::yourEmail);
    body()->addWidget(sheetHeader(q(AccountText::setPasswordTitle), q(AccountText::setPasswordNote(address)), this));
    // field is a reference to the member pointer, so each call both builds the block and stores
    // its editor, in m_password or m_again.
    auto addField = [this](const QString& label, QLineEdit*& field) {
        auto* block = new QVBoxLayout;
        block->setSpacing(Space::pt6);
        block->addWidget(fieldLabel(label, this));
        field = new QLineEdit(this);
        field->setEchoMode(QLineEdit::Password);
        field->setAccessibleName(label);
        Styling::styleInput(*field);
        block->addWidget(field);
        body()->addLayout(block);
    };
    addField(Styling::text(AccountText::passwordField), m_password);
    addField(Styling::text(AccountText::repeatPassword), m_again);
    m_save = button(Styling::text(AccountText::savePassword), ButtonKind::primary, this);
    endWith(m_onClose, {m_save}, m_save);
    onClick(m_save, this, [this] { save(); });
    m_subscription = m_step->observe([this] { render(); });
    render();
}

void PasswordSheet::render() {
    const auto& state = m_step->state();
    showError(state.error());
    // Only a running step turns Save off. Empty or differing entries are not judged while typing
    // but in save(), which reports them through the step.
    m_save->setEnabled(!state.busy());
}

void PasswordSheet::save() {
    if (m_step->state().busy())
        return;
    // Both entries are read from the editors at this moment; the sheet keeps no copy of them in
    // its own fields.
    auto password = m_password->text().toStdString();
    // A problem with the password or its repetition stops here, before the service is called, and
    // shows as the step's error.
    if (auto problem = AccountText::passwordProblem(password, m_again->text().toStdString())) {
        m_step->refuse(*problem);
        return;
    }
    auto* auth = &m_services.auth;
    m_step->run([auth, password](const CancellationToken& cancel) { auth->setPassword(password, cancel); },
                [close = m_onClose](const Ended& saved) {
                    // Only success closes the sheet. After a failure it stays open with both
                    // entries still filled in, and Save is available again once the step is no
                    // longer busy.
                    if (saved.succeeded && close)
                        close();
                });
}

}
