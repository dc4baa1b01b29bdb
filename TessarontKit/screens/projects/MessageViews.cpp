/*
 * Shows a composer and a list of sent messages, and passes edits back through callbacks. Data
 * comes down through set(): MessageSheet hands it on to MessageFields and RecentMessages, which
 * fill the MenuField menus and the MessageEntry rows. Edits go up: a field copies the last form,
 * changes one value and sends the copy through onForm, and the owner can answer with another
 * set(). As set() may therefore run on each keystroke, the widgets compare before they write, so
 * that menus, typed text and rows that did not change stay as they are. The menus are empty until
 * the first set().
 */
#include "TessarontKit/screens/projects/MessageViews.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <map>

namespace tessaront {

namespace {

// A menu field's padding around its text, and its chevron at the right.
constexpr int menuSides = Space::pt12;
constexpr int menuEnds = Space::pt9;
constexpr int chevronSide = 16;

// Leaves an equal text alone, so that a repeated set() costs no restyling and no repaint.
void setIfChanged(QLabel& label, const QString& text) {
    if (label.text() != text)
        Styling::setLabelText(label, text);
}

// The status chip of a message: its word on a capsule of its colour at 14 %.
class WordChip : public QLabel {
public:
    explicit WordChip(QWidget* parent) : QLabel(parent) {
        setFont(Fonts::footnote());
        setContentsMargins(Insets::sides(Space::pt8, Space::pt3));
        setAlignment(Qt::AlignCenter);
    }
    // The colour is used twice: by the label for its word and by paintEvent for the capsule.
    // update() is needed because a change of m_colour alone would not repaint the capsule.
    void set(const QString& word, const QColor& colour) {
        m_colour = colour;
        Styling::styleLabel(*this, word, font(), colour, Styling::Wrap::no, Qt::AlignCenter);
        update();
    }

protected:
    // The inner block ends the capsule's painter before QLabel paints: the label opens a painter
    // of its own, and two cannot be active on one widget at once. The order also puts the word on
    // top of the fill.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), Radius::capsule(height()), Radius::capsule(height()));
            painter.fillPath(shape, Palette::withOpacity(m_colour, 0.14));
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_colour = Palette::secondaryText();
};

}

namespace message_detail {

MenuField::MenuField(const QString& name, QWidget* parent) : QAbstractButton(parent), m_name(name) {
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Fonts::body());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_menu = new QMenu(this);
    m_menu->setAccessibleName(name);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Not exec(): the press returns at once and the menu stays up for its choice.
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

// The callback is replaced on each call, the menu only when the titles differ. A caller can
// therefore pass a new callback for the same titles, and a menu that is open at that moment keeps
// its items.
void MenuField::setChoices(const std::vector<QString>& titles, const QString& shown, std::function<void(int)> onChoose) {
    m_onChoose = std::move(onChoose);
    if (titles != m_titles) {
        m_titles = titles;
        m_menu->clear();
        for (std::size_t i = 0; i < titles.size(); ++i)
            m_menu->addAction(titles[i], this, [this, i] {
                if (m_onChoose)
                    m_onChoose(int(i));
            });
    }
    if (text() != shown) {
        setText(shown);
        // Read as what it shows, after its caption when the title does not say it ("To: PM").
        setAccessibleName(shown.startsWith(m_name) ? shown : m_name + ": " + shown);
        // The hint's width depends on the text, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
}

// The width added to the text is the same sum that paintEvent takes off: menuSides on the left,
// and menuSides + chevronSide + pt8 on the right. Change both together, or the text runs under the
// chevron or leaves a gap.
QSize MenuField::sizeHint() const {
    QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * menuSides + chevronSide + Space::pt8, metrics.height() + 2 * menuEnds};
}

void MenuField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen one wide is centred on its path; the inset of half a unit keeps the whole border
    // inside the widget instead of clipping its outer half.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
    painter.setPen(Palette::text());
    painter.setFont(font());
    painter.drawText(rect().adjusted(menuSides, 0, -(menuSides + chevronSide + Space::pt8), 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    painter.save();
    // Centres the chevron vertically: a field 36 high gives (36 - 16) / 2.0 = 10, one 37 high
    // gives 10.5, which an integer division would round down. restore() then takes the origin
    // back, as the focus ring below is placed in widget coordinates.
    painter.translate(width() - menuSides - chevronSide, (height() - chevronSide) / 2.0);
    painter.setPen(Palette::secondaryText());
    LucideIcons::drawIcon(Lucide::chevronDown, painter, chevronSide);
    painter.restore();
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), Radius::control);
}

MessageEntry::MessageEntry(std::string id, QWidget* parent) : QWidget(parent), m_id(std::move(id)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::pt6, 0, Space::pt6);
    column->setSpacing(Space::pt4);
    auto* head = new QHBoxLayout;
    m_headline = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
    head->addWidget(m_headline, 1);
    // Kept as a QLabel pointer, since WordChip is local to this file. The cast in set() relies on
    // this being the one place where m_chip is assigned.
    m_chip = new WordChip(this);
    head->addWidget(m_chip);
    column->addLayout(head);
    m_text = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, this);
    column->addWidget(m_text);
    m_replies = new QVBoxLayout;
    m_replies->setSpacing(Space::pt2);
    column->addLayout(m_replies);
}

// Can be called any number of times for the same entry. The labels themselves are the record of
// what is shown: each new value is compared with the text read back from its label. m_id stays as
// constructed, so the caller has to pass a message with the same id.
void MessageEntry::set(const TeamMessage& message) {
    setIfChanged(*m_headline, Styling::text(MessageText::headline(message)));
    auto word = Styling::text(message.active ? MessageText::running : MessageText::expired);
    // Word and colour both follow from message.active, so comparing the word covers the colour
    // too, as long as the two words differ.
    if (m_chip->text() != word)
        static_cast<WordChip*>(m_chip)->set(word, message.active ? Palette::accent() : Palette::secondaryText());
    setIfChanged(*m_text, Styling::text(message.text));
    std::vector<QString> lines;
    for (const auto& line : MessageText::replyLines(message))
        lines.push_back(Styling::text(line));
    // Any difference, even one added reply, rebuilds the whole list of labels; there is no
    // matching line by line.
    if (replies() != lines) {
        // takeAt() hands over the layout item but not its widget, so both are deleted here. It
        // returns null once the layout is empty, which ends the loop.
        while (auto* item = m_replies->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& line : lines)
            m_replies->addWidget(
                Styling::label(line, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this));
    }
}

QString MessageEntry::headline() const { return m_headline->text(); }
QString MessageEntry::chip() const { return m_chip->text(); }

// Reads the lines back from the layout in order. set() compares against this result, so a label
// added to m_replies for another purpose would make the lists differ and cause a rebuild on each
// call.
std::vector<QString> MessageEntry::replies() const {
    std::vector<QString> lines;
    for (int i = 0; i < m_replies->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_replies->itemAt(i)->widget()))
            lines.push_back(label->text());
    return lines;
}

}

using message_detail::MenuField;
using message_detail::MessageEntry;

// Builds the controls once, with the menus unfilled and the error hidden. m_hint stays null when
// hint is false, so hintLabel() may return null.
MessageFields::MessageFields(Actions actions, bool hint, WallClock clock, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_clock(std::move(clock)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::pt12);

    auto* recipient = new QVBoxLayout;
    recipient->setSpacing(Space::pt6);
    recipient->addWidget(Styling::label(Styling::text(MessageText::toCaption), Fonts::caption(), Palette::secondaryText(),
                                        Styling::Wrap::no, this));
    m_to = new MenuField(Styling::text(MessageText::toCaption), this);
    recipient->addWidget(m_to);
    column->addLayout(recipient);

    m_text = new FormField({Styling::text(MessageText::messageCaption), Styling::text(MessageText::placeholder), FormField::Lines::several},
                           [this](const QString& text) {
                               // Ignores reports that arrive while set() is writing the text.
                               // Without this, a text coming from the owner would be sent back to
                               // it as an edit.
                               if (m_setting)
                                   return;
                               // Starts from a copy of the whole form, so the chosen recipient and
                               // expiry survive a change of text.
                               auto form = m_form;
                               form.text = text.toStdString();
                               changed(form);
                           },
                           this);
    column->addWidget(m_text);

    auto* row = new QHBoxLayout;
    row->setSpacing(Space::pt8);
    m_until = new MenuField(Styling::text(MessageText::untilName), this);
    row->addWidget(m_until, 1);
    m_send = new TessarontButton(Styling::text(MessageText::send), ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, this);
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        // The button's enabled state is refreshed in set(), while m_form already changes in
        // changed(). The check covers a click between the two, when the form may have become
        // unsendable.
        if (m_form.canSend() && m_actions.onSend)
            m_actions.onSend();
    });
    row->addWidget(m_send);
    column->addLayout(row);

    m_error = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, this);
    m_error->hide();
    column->addWidget(m_error);
    if (hint) {
        m_hint = Styling::label(Styling::text(MessageText::explanation), Fonts::caption(), Palette::secondaryText(),
                                Styling::Wrap::yes, this);
        column->addWidget(m_hint);
    }
}

// Stores the form before reporting it: onForm may call set() at once, and what set() stores must
// not be overwritten afterwards. Callers pass a copy, never m_form itself, so the argument stays
// intact when set() replaces m_form.
void MessageFields::changed(const MessageForm& form) {
    m_form = form;
    if (m_actions.onForm)
        m_actions.onForm(form);
}

void MessageFields::set(const Project& project, const MessageForm& form, bool busy, const std::optional<std::string>& error) {
    m_project = project;
    m_form = form;
    m_setting = true;
    auto text = Styling::text(form.text);
    // When the owner echoes what was just typed, the texts are equal and the field being edited is
    // not rewritten.
    if (m_text->text() != text)
        m_text->setText(text);
    m_setting = false;

    auto recipients = MessageText::recipients(project);
    std::vector<QString> titles;
    for (const auto& recipient : recipients)
        titles.push_back(Styling::text(MessageText::recipientTitle(recipient)));
    // The index counts in titles, which were made from recipients in the same order, so it fits
    // the captured copy. The copy is needed because the choice comes after set() has returned. The
    // new form starts from m_form as it is then, not from the form passed here.
    m_to->setChoices(titles, Styling::text(MessageText::recipientTitle(form.to)), [this, recipients](int index) {
        auto next = m_form;
        next.to = recipients[std::size_t(index)];
        changed(next);
    });

    // One reading of the clock serves both the choices and the shown label, so they cannot
    // disagree across a minute or a day boundary. The dates are captured with the choices: picking
    // one later applies the date worked out in this call.
    auto now = m_clock.now();
    auto choices = MessageText::untilChoices(now);
    std::vector<QString> labels;
    for (const auto& choice : choices)
        labels.push_back(Styling::text(choice.label));
    m_until->setChoices(labels, Styling::text(MessageText::untilLabel(form.until, now)), [this, choices](int index) {
        auto next = m_form;
        next.until = choices[std::size_t(index)].date;
        changed(next);
    });

    m_send->setLabel(Styling::text(busy ? FrameText::sending : MessageText::send));
    // Busy blocks sending even if the form is complete; the text and the menus stay usable
    // meanwhile.
    m_send->setEnabled(!busy && form.canSend());
    if (error) {
        setIfChanged(*m_error, Styling::text(*error));
        m_error->show();
    } else {
        m_error->hide();
    }
}

RecentMessages::RecentMessages(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

// Reuses the entries whose ids are still present, so their widgets survive an update. With a, b, c
// shown and c, d, a passed, c and a are taken out of kept, d is created, and b, left over in kept,
// is deleted.
void RecentMessages::set(const std::vector<TeamMessage>& messages) {
    std::map<std::string, MessageEntry*> kept;
    for (auto* entry : m_entries)
        kept.emplace(entry->id(), entry);
    std::vector<MessageEntry*> entries;
    for (const auto& message : messages) {
        // The first of several messages with one id wins. The test has to come before the lookup:
        // a used entry has left kept, so a duplicate would otherwise get a second widget.
        if (std::any_of(entries.begin(), entries.end(), [&](auto* entry) { return entry->id() == message.id; }))
            continue;
        MessageEntry* entry = nullptr;
        if (auto found = kept.find(message.id); found != kept.end()) {
            entry = found->second;
            kept.erase(found);
        } else {
            entry = new MessageEntry(message.id, this);
        }
        entry->set(message);
        entries.push_back(entry);
    }
    // Deleting a widget also takes it out of the layout, so the positions compared below count
    // surviving entries. m_entries still holds the deleted pointers until it is replaced at the
    // end, so nothing may read it in between.
    for (auto& [id, entry] : kept)
        delete entry;
    // Works from the front, so positions before i are already right. With a, c in the layout and
    // c, d, a wanted: c moves from 1 to 0, d is not found (-1) and goes in at 1, and a is by then
    // at 2 and stays.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (m_layout->indexOf(entries[i]) != int(i)) {
            m_layout->removeWidget(entries[i]);
            m_layout->insertWidget(int(i), entries[i]);
        }
    m_entries = std::move(entries);
}

MessageSheet::MessageSheet(Actions actions, WallClock clock, QWidget* parent) : QWidget(parent) {
    Styling::fillBackground(*this, Palette::surface());
    setAccessibleName(Styling::text(MessageText::sheetTitle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Insets::box);
    column->setSpacing(Space::pt16);
    auto* head = new QHBoxLayout;
    head->addWidget(sheetHeader(Styling::text(MessageText::sheetTitle), Styling::text(MessageText::explanation), this), 1);
    auto* close = new TessarontButton({}, ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, this);
    close->setIcon(LucideIcons::icon(Lucide::x, 20, Palette::secondaryText()));
    close->setIconSize({20, 20});
    close->setAccessibleName(Styling::text(FrameText::close));
    // Copies onClose out of actions, which is gone once the constructor returns.
    connect(close, &QAbstractButton::clicked, this, [onClose = actions.onClose] {
        if (onClose)
            onClose();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    // The braces fill Actions in the order of its declaration, onForm and then onSend. The hint is
    // off because the sheet's header already shows the same explanation.
    m_fields = new MessageFields({std::move(actions.onForm), std::move(actions.onSend)}, false, std::move(clock), this);
    column->addWidget(m_fields);
    m_recentBlock = new QWidget(this);
    auto* recent = new QVBoxLayout(m_recentBlock);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(Space::pt12);
    recent->addWidget(new SectionLabel(Styling::text(MessageText::recentHeading), m_recentBlock));
    m_recent = new RecentMessages(m_recentBlock);
    recent->addWidget(m_recent);
    column->addWidget(m_recentBlock);
    column->addStretch(1);
}

void MessageSheet::set(const Project& project, const MessageForm& form,
                       const std::optional<std::vector<TeamMessage>>& messages, bool busy,
                       const std::optional<std::string>& error) {
    m_fields->set(project, form, busy, error);
    // Absent and empty lists are treated alike: the block with its heading is hidden. The list is
    // not cleared then, so recent() keeps its earlier entries until messages arrive again.
    bool any = messages && !messages->empty();
    if (any)
        m_recent->set(*messages);
    m_recentBlock->setVisible(any);
}

}
