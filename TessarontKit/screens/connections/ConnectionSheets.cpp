/*
 * Builds the two sheets' widget trees in their constructors, and later set() calls fill those
 * widgets from the page's form. A typed edit or a pressed card doesn't change the sheet: it goes
 * out through onForm as a new form, and the page's next set() shows the result. Both set() methods
 * keep a copy of the form in m_form, which later edits and the press of the main button start
 * from. The helpers at the top build the parts both sheets share and hand the widgets back through
 * reference parameters. Only the suggestion cards are made and deleted later, when the list of
 * suggestions changes.
 */
#include "TessarontKit/screens/connections/ConnectionSheets.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/connections/SuggestionIcons.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/connections/SuggestionIconLoader.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/SheetFooter.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaront {

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

// The scroll view, column and header shared by both sheets; returns the column's layout.
QVBoxLayout* sheetFrame(QWidget& sheet, QWidget*& content, QLabel*& subtitle, const QString& title,
                        const std::function<void()>& onClose) {
    // The sheet's single child is the scroll area, and everything else goes into content,
    // including the close button and the footer. Disabling content therefore switches off every
    // control at once.
    Styling::fillBackground(sheet, Palette::surface());
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&sheet);
    // With a resizable widget the content takes the viewport's width. As the horizontal bar is
    // off, long labels have to wrap to stay readable, and only the height can scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content = new QWidget(scroll);
    Styling::fillBackground(*content, Palette::surface());
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Insets::box);
    column->setSpacing(Space::pt18);
    auto* headerRow = new QHBoxLayout;
    auto* header = sheetHeader(title, {}, content);
    // The header is made with an empty subtitle, and its second label is taken as the one to fill
    // later. value(1) gives null when there are fewer than two labels, which is why both set()
    // methods check m_subtitle before using it.
    subtitle = header->findChildren<QLabel*>().value(1);
    headerRow->addWidget(header, 1, Qt::AlignTop);
    auto* close = new QToolButton(content);
    close->setIcon(LucideIcons::icon(Lucide::x, 20, Palette::secondaryText()));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setAccessibleName(Styling::text(FrameText::close));
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The handler keeps its own copy of onClose and checks it, because calling an empty
    // std::function throws. With the sheet as the context object, the connection ends when the
    // sheet is destroyed.
    QObject::connect(close, &QToolButton::clicked, &sheet, [onClose] {
        if (onClose)
            onClose();
    });
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(headerRow);
    return column;
}

// The explanation box: a laptop title row, a text, and a shield note.
QWidget* explanationBox(QWidget* parent, QLabel*& title, QLabel*& text, QLabel*& note) {
    // The three labels start empty and go back through the references. Each sheet decides which of
    // them it fills once and which it fills again on every set().
    auto* box = new ConnectionPanel(Palette::sidebar(), std::nullopt, Radius::panel, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(Insets::all(Space::pt14));
    layout->setSpacing(Space::pt8);
    auto* top = new QHBoxLayout;
    top->setSpacing(Space::pt8);
    auto* laptop = new QLabel(box);
    laptop->setPixmap(LucideIcons::image(Lucide::laptop, 16, Palette::text(), box->devicePixelRatioF()));
    top->addWidget(laptop);
    title = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, box);
    top->addWidget(title, 1);
    layout->addLayout(top);
    text = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, box);
    layout->addWidget(text);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(Space::pt8);
    auto* shield = new QLabel(box);
    shield->setPixmap(LucideIcons::image(Lucide::shieldCheck, 14, Palette::text(), box->devicePixelRatioF()));
    bottom->addWidget(shield, 0, Qt::AlignTop);
    note = Styling::label({}, Fonts::caption(), Palette::text(), Styling::Wrap::yes, box);
    bottom->addWidget(note, 1);
    layout->addLayout(bottom);
    return box;
}

// The footer both sheets end with: the error line over Cancel and the sheet's own button.
SheetFooter* footerWith(TessarontButton*& primary, const QString& primaryTitle, std::function<void()> onClose,
                        QWidget* parent) {
    // The button is handed back through primary because its label and enabled state change in
    // set(), while the footer only places it.
    auto* footer = new SheetFooter(std::move(onClose), Space::pt18, parent);
    primary = new TessarontButton(primaryTitle, ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, parent);
    footer->addTrailing(primary);
    return footer;
}

// The name and source fields that both sheets show, each edit handed to onName or onSource.
template <typename OnName, typename OnSource>
void nameAndSource(QVBoxLayout* column, QWidget* content, FormField*& name, FormField*& source, OnName onName,
                   OnSource onSource) {
    // Edits leave here as UTF-8 std::string, the form's own text type, so the callers' handlers
    // never deal with QString.
    name = new FormField({Styling::text(ConnectionText::nameField), Styling::text(ConnectionText::namePlaceholder), FormField::Lines::one,
                          FormField::Face::proportional, std::nullopt},
                         [onName](const QString& text) { onName(text.toStdString()); }, content);
    column->addWidget(name);
    // The title is only a start value and the placeholder is empty: set() replaces the title,
    // placeholder and hint with those for the form's kind.
    source = new FormField({Styling::text(ConnectionText::sourceField), {}, FormField::Lines::one, FormField::Face::monospaced, QString()},
                           [onSource](const QString& text) { onSource(text.toStdString()); }, content);
    column->addWidget(source);
}

// Shared by the suggestion cards and the type cards, so a checked choice looks the same in both
// rows.
ChoicePanel::Look choiceLook() {
    return {Palette::sidebar(), Palette::withOpacity(Palette::line(), 0.6), Palette::line(), Palette::secondaryText(), 10};
}

// The icon square: the line colour until the image is there, then the image fitted inside.
class IconSquare : public QWidget {
public:
    // Letting mouse events through makes a press on the icon land on the card underneath. Without
    // it, this square would be a spot inside the card with its own mouse handling.
    explicit IconSquare(QWidget* parent) : QWidget(parent) {
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A null image is allowed and brings the plain square back.
    void setImage(const QImage& image) {
        m_image = image;
        update();
    }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip rounds the corners of the image too, not just those of the plain fill.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::icon, Radius::icon);
        painter.setClipPath(shape);
        if (m_image.isNull()) {
            painter.fillPath(shape, Palette::line());
            return;
        }
        // The image is scaled up or down to touch the square on its longer side, then centred. A
        // 64 by 32 image becomes 32 by 16 and is drawn at (0, 8); a 16 by 16 one fills the whole
        // 32 by 32.
        auto scaled = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

}

// One suggestion: its icon, name and description as one pressable card, and its link beside it.
class SuggestionCard : public QWidget {
public:
    SuggestionCard(const ConnectorSuggestion& suggestion, std::function<void()> onSelect,
                   std::function<void(const std::string&)> openLink, SuggestionIconLoader* icons, QWidget* parent)
        : QWidget(parent) {
        // The panel is the pressable part and the labels and icon lie on top of it as its
        // children. The name and description are also given to the panel itself, so assistive
        // tools can read them from the one control that takes the focus.
        m_button = new ChoicePanel(Styling::text(suggestion.name), choiceLook(), this);
        m_button->setAccessibleDescription(Styling::text(suggestion.description));
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(m_button);
        auto* row = new QHBoxLayout(m_button);
        // The right margin is the smaller Space::pt6 because the link button adds the same amount
        // as padding around its icon.
        row->setContentsMargins(Space::pt12 + Border::width, Space::pt12, Space::pt6, Space::pt12);
        row->setSpacing(Space::pt12);
        m_icon = new IconSquare(m_button);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout;
        words->setSpacing(Space::pt2);
        auto* name = Styling::label(Styling::text(suggestion.name), Fonts::bodyMedium(), Palette::text(),
                                    Styling::Wrap::no, m_button);
        // Both labels let the mouse through, like the icon, so that a press on the words counts as
        // a press on the card.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->addWidget(name);
        auto* description = Styling::label(Styling::text(suggestion.description), Fonts::caption(),
                                           Palette::secondaryText(), Styling::Wrap::yes, m_button);
        description->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->addWidget(description);
        row->addLayout(words, 1);
        // The link exists only for an address that Links::openable accepts and when there is a
        // handler, so the click below can call openLink without a check. Unlike the labels it
        // takes its own clicks, so opening the site doesn't also select the card.
        if (Links::openable(suggestion.url) && openLink) {
            auto* link = new QToolButton(m_button);
            link->setIcon(LucideIcons::icon(Lucide::externalLink, 16, Palette::secondaryText()));
            link->setIconSize(QSize(16, 16));
            link->setAutoRaise(true);
            link->setStyleSheet(
                QStringLiteral("QToolButton { border: none; background: transparent; padding: %1px; }").arg(Space::pt6));
            // The button shows only an icon, so the same sentence serves as its tooltip and as its
            // accessible name.
            auto tip = Styling::text(ConnectionText::openSitePrefix) + Styling::text(suggestion.name) + Styling::text(ConnectionText::openSiteSuffix);
            link->setToolTip(tip);
            link->setAccessibleName(tip);
            // Copied because suggestion is a reference to the caller's object, which the card
            // doesn't keep.
            auto url = suggestion.url;
            connect(link, &QToolButton::clicked, this, [openLink, url] { openLink(url); });
            row->addWidget(link, 0, Qt::AlignVCenter);
        }
        // Called without a check, so onSelect must not be empty. The add sheet passes a lambda
        // that checks its own action instead.
        connect(m_button, &QAbstractButton::clicked, this, [onSelect] { onSelect(); });
        // The QPointer turns null when the square is destroyed, so an image that arrives after
        // set() has replaced the cards is dropped instead of being written to a deleted widget.
        if (icons && !suggestion.iconUrl.empty()) {
            QPointer<IconSquare> square = m_icon;
            icons->load(suggestion.iconUrl, [square](const QImage& image) {
                if (square)
                    square->setImage(image);
            });
        }
    }
    // setChecked() doesn't emit clicked, so marking the selection from set() can't call onSelect
    // and start another round of onForm.
    void setSelected(bool selected) { m_button->setChecked(selected); }
    ChoicePanel* button() const { return m_button; }
    bool iconLoaded() const { return m_icon->hasImage(); }

private:
    ChoicePanel* m_button;
    IconSquare* m_icon;
};

// Defined here because the header only forward-declares SheetFooter.
TessarontButton* AddConnectionSheet::cancelButton() const { return m_footer->cancelButton(); }

// Makes every widget that lasts as long as the sheet. The form is still a default one at this
// point, so the page has to call set() before the fields, labels and button state mean anything.
AddConnectionSheet::AddConnectionSheet(Actions actions, SuggestionIconLoader* icons, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_icons(icons) {
    setAccessibleName(Styling::text(ConnectionText::addConnection));
    auto* column = sheetFrame(*this, m_content, m_subtitle, Styling::text(ConnectionText::addConnection), m_actions.onClose);

    m_suggested = new QWidget(m_content);
    auto* suggested = new QVBoxLayout(m_suggested);
    suggested->setContentsMargins(0, 0, 0, 0);
    suggested->setSpacing(Space::pt8);
    suggested->addWidget(Styling::label(Styling::text(ConnectionText::suggested), Fonts::caption(), Palette::secondaryText(),
                                        Styling::Wrap::no, m_suggested));
    // Stays empty until set() receives suggestions and puts one card for each id into it.
    m_cards = new QHBoxLayout;
    m_cards->setSpacing(Space::pt8);
    suggested->addLayout(m_cards);
    column->addWidget(m_suggested);

    // One card for each connector kind, kept in m_types by the kind's raw value, which is how
    // set() and typeCard() find it again.
    auto* types = new QHBoxLayout;
    types->setSpacing(Space::pt8);
    for (const auto& kind : ConnectorKind::allCases()) {
        auto* card = new ChoicePanel(Styling::text(ConnectionText::kindTitle(kind)), choiceLook(), m_content);
        card->setMinimumHeight(86);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(Insets::all(Space::pt12));
        layout->setSpacing(Space::pt4);
        auto* title = Styling::label(Styling::text(ConnectionText::kindTitle(kind)), Fonts::bodyMedium(),
                                     Palette::text(), Styling::Wrap::no, card);
        auto* note = Styling::label(Styling::text(ConnectionText::sourceNote(kind)), Fonts::caption(),
                                    Palette::secondaryText(), Styling::Wrap::yes, card);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(title);
        layout->addWidget(note);
        layout->addStretch(1);
        // edit() runs the change before it returns, so the inner lambda may capture by reference.
        // Only the kind differs in the form handed out.
        connect(card, &QAbstractButton::clicked, this, [this, kind] { edit([&](ConnectionForm& f) { f.kind = kind; }); });
        types->addWidget(card, 1);
        m_types.emplace(kind.rawValue(), card);
    }
    column->addLayout(types);

    nameAndSource(
        column, m_content, m_name, m_source,
        [this](std::string text) { edit([&](ConnectionForm& f) { f.name = std::move(text); }); },
        [this](std::string text) { edit([&](ConnectionForm& f) { f.source = std::move(text); }); });
    QLabel* note = nullptr;
    column->addWidget(explanationBox(m_content, m_boxTitle, m_boxText, note));
    m_boxNote = note;
    // The lambda reads m_actions when pressed, and onClose may be empty there, as it may be for
    // the header's close button.
    m_footer = footerWith(m_connect, Styling::text(ConnectionText::connect),
                          [this] {
                              if (m_actions.onClose)
                                  m_actions.onClose();
                          },
                          m_content);
    column->addWidget(m_footer);
    column->addStretch(1);
    // The form is tested again at the press, because the button gets its enabled state only from
    // set(). Before the first set() the default form in m_form decides.
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        if (m_form.canConnect() && m_actions.onConnect)
            m_actions.onConnect();
    });
}

// Works on a copy and leaves m_form alone, so the page must answer onForm with set() before the
// next edit. If the name changes to "A" and then the source to "b" with no set() between them, the
// second form carries "b" with the old name.
void AddConnectionSheet::edit(const std::function<void(ConnectionForm&)>& change) {
    auto next = m_form;
    change(next);
    if (m_actions.onForm)
        m_actions.onForm(next);
}

// Gives null for an id that has no card, as for every id before the first set().
SuggestionCard* AddConnectionSheet::suggestionCard(const std::string& id) const {
    auto found = m_suggestionCards.find(id);
    return found == m_suggestionCards.end() ? nullptr : found->second;
}

ChoicePanel* AddConnectionSheet::typeCard(const ConnectorKind& kind) const {
    auto found = m_types.find(kind.rawValue());
    return found == m_types.end() ? nullptr : found->second;
}

// Can be called after every change of the page's state: it writes all texts and states again and
// makes new widgets only for a changed list of suggestions.
void AddConnectionSheet::set(const Project& project, const ConnectionForm& form,
                             const std::vector<ConnectorSuggestion>& suggestions,
                             const std::optional<std::string>& computer, bool busy,
                             const std::optional<std::string>& error) {
    m_form = form;
    auto machine = ConnectionText::computerName(computer);
    if (m_subtitle)
        Styling::setLabelText(*m_subtitle,
                              Styling::text(project.name) + middleDot + Styling::text(ConnectionText::guardNote));

    // Cards are built once per list of suggestions, kept by id.
    std::vector<std::string> order;
    // Only ids and their order are compared. The same ids in the same order keep the cards, with
    // their loaded icons and focus, while going from a, b to b, a builds them anew.
    for (const auto& suggestion : suggestions)
        order.push_back(suggestion.id);
    if (order != m_suggestionOrder) {
        // A press on a card can lead through onForm straight back into set(), so a card may still
        // be inside its own click signal here. deleteLater() waits until control is back in the
        // event loop; a plain delete would destroy the sender in the middle of its signal.
        for (auto& [id, card] : m_suggestionCards)
            card->deleteLater();
        m_suggestionCards.clear();
        for (const auto& suggestion : suggestions) {
            // A repeated id gets one card, made from its first entry. The list a, b, a gives two
            // cards, while the stored order keeps all three ids and so still matches when the same
            // list comes again.
            if (m_suggestionCards.contains(suggestion.id))
                continue;
            // Choosing a suggestion doesn't go through edit(): the new form is built from the
            // suggestion alone, not from a copy of m_form. The suggestion is captured by value
            // because the caller's list may be gone by the time of the press.
            auto* card = new SuggestionCard(
                suggestion, [this, suggestion] { if (m_actions.onForm) m_actions.onForm(ConnectionForm::fromSuggestion(suggestion)); },
                m_actions.openLink, m_icons, m_suggested);
            m_cards->addWidget(card, 1);
            m_suggestionCards.emplace(suggestion.id, card);
        }
        m_suggestionOrder = order;
    }
    m_suggested->setVisible(!suggestions.empty());
    // Every card is visited, so the one chosen before loses its mark. Without a suggestion in the
    // form, none is marked.
    for (auto& [id, card] : m_suggestionCards)
        card->setSelected(form.suggestion && form.suggestion->id == id);
    for (auto& [raw, card] : m_types)
        card->setChecked(form.kind.rawValue() == raw);

    // Text the user has just typed comes back to the field here, by way of the page's form.
    m_name->setText(Styling::text(form.name));
    m_source->setText(Styling::text(form.source));
    if (auto* title = m_source->titleLabel())
        Styling::setLabelText(*title, Styling::text(ConnectionText::sourceLabel(form.kind)));
    // The visible title is a separate label, so the editor needs the kind's label as its own
    // accessible name to be announced correctly.
    m_source->editor()->setAccessibleName(Styling::text(ConnectionText::sourceLabel(form.kind)));
    if (auto* line = qobject_cast<QLineEdit*>(m_source->editor()))
        line->setPlaceholderText(Styling::text(ConnectionText::sourcePlaceholder(form.kind)));
    // The suggestion's own hint wins when it has one. A suggestion without a hint, or a form
    // without a suggestion, gets the kind's hint, which is worded with the computer's name.
    auto hint = form.suggestion && form.suggestion->sourceHint ? *form.suggestion->sourceHint
                                                               : ConnectionText::sourceHint(form.kind, machine);
    m_source->setHint(Styling::text(hint));

    // The three labels of the box change together: a suggestion explains signing in to the named
    // service, and a connection typed by hand explains reading the schema.
    if (form.suggestion) {
        const auto& name = form.suggestion->name;
        Styling::setLabelText(*m_boxTitle, Styling::text(ConnectionText::signsInTo(machine, name)));
        Styling::setLabelText(*m_boxText, Styling::text(ConnectionText::signInExplanation(machine, name)));
        Styling::setLabelText(*m_boxNote, Styling::text(ConnectionText::signInStays(machine)));
    } else {
        Styling::setLabelText(*m_boxTitle, Styling::text(ConnectionText::readsTheSchema(machine)));
        Styling::setLabelText(*m_boxText, Styling::text(ConnectionText::schemaExplanation(form.kind)));
        Styling::setLabelText(*m_boxNote, Styling::text(ConnectionText::keyComesNext(machine)));
    }
    m_footer->setError(error);
    m_connect->setLabel(busy ? Styling::text(ConnectionText::connecting) : Styling::text(ConnectionText::connect));
    // This state and the one on m_content are kept apart by Qt. While busy, the button is off even
    // if the form can connect; once the content is enabled again, it comes back only if
    // canConnect() held here.
    m_connect->setEnabled(form.canConnect());
    m_content->setEnabled(!busy);
}

TessarontButton* EditConnectionSheet::cancelButton() const { return m_footer->cancelButton(); }

EditConnectionSheet::EditConnectionSheet(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    setAccessibleName(Styling::text(ConnectionText::editConnection));
    auto* column = sheetFrame(*this, m_content, m_subtitle, Styling::text(ConnectionText::editConnection), m_actions.onClose);
    // The lambda holds only the sheet's pointer and is copied into both field handlers, so it
    // outlives this constructor. As in the add sheet, it changes a copy of the form and relies on
    // the page's set() to bring it back.
    auto edit = [this](const std::function<void(EditConnectionForm&)>& change) {
        auto next = m_form;
        change(next);
        if (m_actions.onForm)
            m_actions.onForm(next);
    };
    nameAndSource(
        column, m_content, m_name, m_source,
        [edit](std::string text) { edit([&](EditConnectionForm& f) { f.name = std::move(text); }); },
        [edit](std::string text) { edit([&](EditConnectionForm& f) { f.source = std::move(text); }); });
    // These two texts depend on neither the kind nor the computer, so they are written once here
    // and need no member. The title names the computer and is filled in set().
    QLabel* text = nullptr;
    QLabel* note = nullptr;
    column->addWidget(explanationBox(m_content, m_boxTitle, text, note));
    Styling::setLabelText(*text, Styling::text(ConnectionText::newAddressNote));
    Styling::setLabelText(*note, Styling::text(ConnectionText::modesStay));
    m_footer = footerWith(m_save, Styling::text(FrameText::save),
                          [this] {
                              if (m_actions.onClose)
                                  m_actions.onClose();
                          },
                          m_content);
    column->addWidget(m_footer);
    column->addStretch(1);
    // canSave() is asked again at the press, for the same reason as in the add sheet: the button's
    // state is only as recent as the last set().
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_form.canSave() && m_actions.onSave)
            m_actions.onSave();
    });
}

// The kind is only read here, for the subtitle and the source field's wording, since this sheet
// has no control that changes it.
void EditConnectionSheet::set(const Project& project, const EditConnectionForm& form,
                              const std::optional<std::string>& computer, bool busy,
                              const std::optional<std::string>& error) {
    m_form = form;
    auto machine = ConnectionText::computerName(computer);
    if (m_subtitle)
        Styling::setLabelText(*m_subtitle, Styling::text(project.name) + middleDot +
                                               Styling::text(ConnectionText::kindTitle(form.kind)));
    m_name->setText(Styling::text(form.name));
    m_source->setText(Styling::text(form.source));
    if (auto* title = m_source->titleLabel())
        Styling::setLabelText(*title, Styling::text(ConnectionText::sourceLabel(form.kind)));
    m_source->editor()->setAccessibleName(Styling::text(ConnectionText::sourceLabel(form.kind)));
    if (auto* line = qobject_cast<QLineEdit*>(m_source->editor()))
        line->setPlaceholderText(Styling::text(ConnectionText::sourcePlaceholder(form.kind)));
    m_source->setHint(Styling::text(ConnectionText::sourceHint(form.kind, machine)));
    Styling::setLabelText(*m_boxTitle, Styling::text(ConnectionText::readsTheToolsAgain(machine)));
    m_footer->setError(error);
    m_save->setLabel(busy ? Styling::text(FrameText::saving) : Styling::text(FrameText::save));
    m_save->setEnabled(form.canSave());
    // Also covers Cancel and the close button, which lie inside the content, so the sheet's own
    // controls can't close it while busy is set.
    m_content->setEnabled(!busy);
}

}
