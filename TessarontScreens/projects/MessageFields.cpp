/*
 * Builds the message composer and keeps its widgets in step with the form that the owner passes to
 * set(). Data goes down through set(), which fills both menus, the text, the Send button and the
 * error line. Edits go up through changed(): a handler copies m_form, alters one member, and
 * changed() stores the copy before reporting it with onForm. MenuField is the button both menus
 * use; it pops up a list of titles and reports the chosen one by index. The widgets have no
 * content of their own until the first set().
 */
#include "TessarontScreens/projects/MessageFields.h"

#include "TessarontKit/frame/FrameText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// A menu field's padding around its text, and its chevron at the right.
constexpr int menuSides = Space::pt12;
constexpr int menuEnds = Space::pt9;
constexpr int chevronSide = 16;

}

namespace message_detail {

MenuField::MenuField(const QString& name, QWidget* parent) : QAbstractButton(parent), m_name(name) {
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Fonts::body());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The menu is a child of the field, so Qt deletes it together with the field.
    m_menu = new QMenu(this);
    m_menu->setAccessibleName(name);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Not exec(): the press returns at once and the menu stays up for its choice.
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

// The callback is replaced on every call, even when the titles are the same, because it carries
// the list its index points into. The menu's actions capture only their index and look up
// m_onChoose when triggered, so actions kept from an earlier call still reach the newest callback.
void MenuField::setChoices(const std::vector<QString>& titles, const QString& shown, std::function<void(int)> onChoose) {
    m_onChoose = std::move(onChoose);
    // Rebuilt only when the titles differ, so a repeated set() with the same choices does not pull
    // the items out of a menu that is open.
    if (titles != m_titles) {
        m_titles = titles;
        m_menu->clear();
        for (std::size_t i = 0; i < titles.size(); ++i)
            m_menu->addAction(titles[i], this, [this, i] {
                if (m_onChoose)
                    m_onChoose(int(i));
            });
    }
    // A new button's text is empty, so the caption set in the constructor stays the accessible
    // name until a title that is not empty arrives.
    if (text() != shown) {
        setText(shown);
        // Read as what it shows, after its caption when the title does not say it ("To: PM").
        setAccessibleName(shown.startsWith(m_name) ? shown : m_name + ": " + shown);
        updateGeometry();
        update();
    }
}

// The width adds up the same parts that paintEvent() takes off around the text: menuSides on both
// sides, the chevron and the gap before it. Change both together, or a title will no longer fit at
// the hinted width.
QSize MenuField::sizeHint() const {
    QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * menuSides + chevronSide + Space::pt8, metrics.height() + 2 * menuEnds};
}

void MenuField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline is one unit wide and centred on its path, so the path is drawn in by half a
    // unit. At a width of 100 it runs from 0.5 to 99.5 and the stroke covers 0 to 100, with
    // nothing cut off at the edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
    painter.setPen(Palette::text());
    painter.setFont(font());
    // A title too long for the field is clipped here, before it can run under the chevron.
    painter.drawText(rect().adjusted(menuSides, 0, -(menuSides + chevronSide + Space::pt8), 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The restore below undoes the shifted origin, so the focus ring is painted in the widget's
    // own coordinates again.
    painter.save();
    // Dividing by 2.0 keeps the half: a height of 35 puts the 16 high chevron at 9.5, where
    // integer division would give 9.
    painter.translate(width() - menuSides - chevronSide, (height() - chevronSide) / 2.0);
    painter.setPen(Palette::secondaryText());
    LucideIcons::drawIcon(Lucide::chevronDown, painter, chevronSide);
    painter.restore();
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), Radius::control);
}

}

using message_detail::MenuField;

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
                               // set() is writing the text. Without this return its own write
                               // would be reported to the page as an edit by the user.
                               if (m_setting)
                                   return;
                               // Starts from the whole current form, so the recipient and the
                               // expiry survive a change of the text.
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
        // An edit changes m_form at once, but the button's enabled state follows only at the next
        // set(). The form is therefore asked again at the click.
        if (m_form.canSend() && m_actions.onSend)
            m_actions.onSend();
    });
    row->addWidget(m_send);
    column->addLayout(row);

    m_error = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, this);
    m_error->hide();
    column->addWidget(m_error);
    // Without the hint m_hint stays null, and so does what hintLabel() returns.
    if (hint) {
        m_hint = Styling::label(Styling::text(MessageText::explanation), Fonts::caption(), Palette::secondaryText(),
                                Styling::Wrap::yes, this);
        column->addWidget(m_hint);
    }
}

// Storing the form first lets edits build on each other even if no set() comes between them:
// choose a recipient, then type, and the second copy already holds the new recipient. Callers pass
// a local copy, so a set() made from inside onForm can replace m_form without altering the form
// being reported.
void MessageFields::changed(const MessageForm& form) {
    m_form = form;
    if (m_actions.onForm)
        m_actions.onForm(form);
}

void MessageFields::set(const Project& project, const MessageForm& form, bool busy, const std::optional<std::string>& error) {
    m_project = project;
    m_form = form;
    // The flag must enclose the write to the text field, and m_form must be assigned before it is
    // cleared, so that later edits start from the new form.
    m_setting = true;
    auto text = Styling::text(form.text);
    // When the page hands back what the user just typed, the texts are equal and the field is left
    // alone.
    if (m_text->text() != text)
        m_text->setText(text);
    m_setting = false;

    auto recipients = MessageText::recipients(project);
    std::vector<QString> titles;
    for (const auto& recipient : recipients)
        titles.push_back(Styling::text(MessageText::recipientTitle(recipient)));
    // The callback keeps its own copy of the recipients the titles were made from, in the same
    // order, so index 2 is the third title and the third recipient whatever later calls bring.
    m_to->setChoices(titles, Styling::text(MessageText::recipientTitle(form.to)), [this, recipients](int index) {
        auto next = m_form;
        next.to = recipients[std::size_t(index)];
        changed(next);
    });

    // The clock is read once, so the choices and the label of the current expiry count from the
    // same moment.
    auto now = m_clock.now();
    auto choices = MessageText::untilChoices(now);
    std::vector<QString> labels;
    for (const auto& choice : choices)
        labels.push_back(Styling::text(choice.label));
    // A choice carries the date worked out during this set(), not one counted from the moment of
    // the click.
    m_until->setChoices(labels, Styling::text(MessageText::untilLabel(form.until, now)), [this, choices](int index) {
        auto next = m_form;
        next.until = choices[std::size_t(index)].date;
        changed(next);
    });

    m_send->setLabel(Styling::text(busy ? FrameText::sending : MessageText::send));
    m_send->setEnabled(!busy && form.canSend());
    // Without an error the label is only hidden and keeps its last text, so its visibility tells
    // whether there is an error.
    if (error) {
        Styling::setLabelTextIfChanged(*m_error, Styling::text(*error));
        m_error->show();
    } else {
        m_error->hide();
    }
}

}
