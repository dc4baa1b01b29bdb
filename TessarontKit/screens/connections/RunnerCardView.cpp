/*
 * Builds a connection's card once, in the constructor, and from then on shows, hides and refills
 * its widgets. Changes the model reports, and a new computer name, go through render(), which asks
 * runnerCardText for the wording and the block to show. Edits and presses go the other way, as
 * calls to the model, which holds the form, the error and the progress flags. Beside the computer
 * name, the view itself remembers the command on show and whether its end has been in view;
 * rendering, showing, resizing and scrolling lead to checkCommandSeen(), which sets the allow
 * button from that.
 */
#include "TessarontKit/screens/connections/RunnerCardView.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/controls/FieldFrame.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextEdit>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

// Caps the height fitCommand() gives the command field: a wanted height of 64 is used as it is,
// one of 300 becomes 180 and the rest is reached by scrolling.
constexpr int commandMostHeight = 180;

QLabel* secondary(QWidget* parent) {
    return Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, parent);
}

QLabel* title(QWidget* parent) {
    return Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, parent);
}

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    Styling::fillBackground(*line, Palette::line());
    return line;
}

// Takes the label over: text gets the new row as its parent, so callers make it with a null
// parent. The icon keeps its size and the label has the only stretch, which leaves it the
// remaining width to wrap in.
QWidget* iconRow(Lucide icon, double size, const QColor& colour, QLabel* text, Qt::Alignment align, int spacing,
                 QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto* image = new QLabel(row);
    // Drawn at the screen's pixel ratio but laid out in points: at a ratio of 2, an 18 point icon
    // needs 36 pixels to stay sharp.
    image->setPixmap(LucideIcons::image(icon, size, colour, row->devicePixelRatioF()));
    image->setFixedSize(static_cast<int>(size), static_cast<int>(size));
    layout->addWidget(image, 0, align);
    text->setParent(row);
    layout->addWidget(text, 1, align);
    return row;
}

// Without a text the label is hidden and keeps its old words, which nobody sees; the next call
// with a text replaces them. A text that is present but empty still shows the label.
void setShown(QLabel& label, const std::optional<std::string>& text) {
    label.setVisible(text.has_value());
    if (text)
        Styling::setLabelText(label, Styling::text(*text));
}

}

// The order of the addWidget calls is the order on the card from top to bottom. Labels that start
// empty get their words from the render() at the end.
RunnerCardView::RunnerCardView(std::shared_ptr<RunnerCardModel> model, QString computer, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_computer(std::move(computer)) {
    setAccessibleName(Styling::text(ConnectionText::runnerCardName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Insets::all(Space::pt20));
    layout->setSpacing(Space::pt12);

    m_header = title(nullptr);
    m_headerRow = iconRow(Lucide::laptop, 18, Palette::text(), m_header, Qt::AlignVCenter, 10, this);
    layout->addWidget(m_headerRow);
    m_failureTitle = title(this);
    layout->addWidget(m_failureTitle);
    // render() walks over these labels, not over the lines of the text, so the count here is also
    // the most status lines the card can show.
    for (int i = 0; i < 3; ++i) {
        m_lines.push_back(secondary(this));
        layout->addWidget(m_lines.back());
    }
    m_signedIn = secondary(nullptr);
    m_signedInRow = iconRow(Lucide::circleCheck, 14, Palette::success(), m_signedIn, Qt::AlignTop, 8, this);
    layout->addWidget(m_signedInRow);
    m_signInError = Styling::label({}, Fonts::caption(), Palette::danger(), Styling::Wrap::yes, this);
    layout->addWidget(m_signInError);
    m_signIn = new TessarontButton({}, ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, this);
    layout->addWidget(m_signIn, 0, Qt::AlignLeft);
    connect(m_signIn, &QAbstractButton::clicked, this, [this] { m_model->signIn(); });

    m_elsewhereDivider = divider(this);
    layout->addWidget(m_elsewhereDivider);
    m_elsewhereTitle = title(this);
    layout->addWidget(m_elsewhereTitle);
    m_elsewhereText = secondary(this);
    layout->addWidget(m_elsewhereText);

    m_commandNote = secondary(this);
    layout->addWidget(m_commandNote);
    m_command = new QTextEdit(this);
    m_command->setAcceptRichText(false);
    m_command->setLineWrapMode(QTextEdit::WidgetWidth);
    m_command->setReadOnly(true);
    // Comes after setReadOnly, which sets interaction flags of its own and would replace these.
    // The keyboard flag lets the command be selected and moved through without a mouse.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_command->setAccessibleName(Styling::text(ConnectionText::commandName));
    m_command->setFont(Fonts::code());
    // Breaks even a long path or token without spaces, so with the horizontal bar off no part of
    // the command lies out of sight to the side. checkCommandSeen() can then go by the vertical
    // bar alone.
    m_command->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_command->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_command->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FieldFrame::apply(*m_command, {.radius = Radius::card, .edge = FieldFrame::Edge::fill});
    layout->addWidget(m_command);
    // Scrolling changes the value, while a new layout may change just the range, for example when
    // a wider card makes the whole command fit. Both signals are needed to notice that the end is
    // in view.
    connect(m_command->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkCommandSeen(); });
    connect(m_command->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkCommandSeen(); });
    m_allow = new TessarontButton(Styling::text(RunnerCardWords::allow), ButtonKind::primary, ButtonSize::regular,
                                  ButtonWidth::hug, this);
    layout->addWidget(m_allow, 0, Qt::AlignLeft);
    // The flag is tested here as well as through the button's enabled state: a click does nothing
    // until checkCommandSeen() has set it.
    connect(m_allow, &QAbstractButton::clicked, this, [this] {
        if (m_commandSeen)
            m_model->allowCommand();
    });

    m_keyDivider = divider(this);
    layout->addWidget(m_keyDivider);
    m_keyTitle = title(this);
    layout->addWidget(m_keyTitle);
    m_keyNote = secondary(this);
    layout->addWidget(m_keyNote);
    auto* keyColumn = new QVBoxLayout;
    keyColumn->setSpacing(Space::pt6);
    m_keyLabel = Styling::label(Styling::text(ConnectionText::keyField), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no,
                                this);
    keyColumn->addWidget(m_keyLabel);
    m_key = new QLineEdit(this);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(Styling::text(ConnectionText::keyField));
    m_key->setFont(Fonts::body());
    Styling::styleInput(*m_key);
    keyColumn->addWidget(m_key);
    // Every change, typed or not: assistive technology puts the whole text in at once, and the
    // render's own setText brings the form's value back unchanged.
    connect(m_key, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A copy of the whole form with one field changed goes back to the model, so what was
        // entered in the other fields is kept. The header and environment fields below do the
        // same.
        auto form = m_model->state().form;
        // Stops the echo: when render() puts the model's key into the field, the same text arrives
        // here and must not count as a new edit.
        if (form.key == text.toStdString())
            return;
        form.key = text.toStdString();
        m_model->editForm(form);
    });
    // click() does nothing on a disabled button, so Return obeys the same conditions as a press on
    // Save. m_save is made further down, which is fine because the lambda reads it when Return is
    // pressed.
    connect(m_key, &QLineEdit::returnPressed, this, [this] { m_save->click(); });
    m_keyLater = Styling::label(Styling::text(RunnerCardWords::keyLater), Fonts::footnote(), Palette::secondaryText(),
                                Styling::Wrap::yes, this);
    keyColumn->addWidget(m_keyLater);
    layout->addLayout(keyColumn);
    // A form field, not to be confused with the label m_header at the top of the card. It and
    // m_env share one place in the form: render() shows one of the two at a time.
    m_header_ = new FormField({Styling::text(ConnectionText::headerField), Styling::text(ConnectionText::headerPlaceholder), FormField::Lines::one,
                               FormField::Face::proportional,
                               Styling::text(ConnectionText::headerHint)},
                              [this](const QString& text) {
                                  auto form = m_model->state().form;
                                  form.header = text.toStdString();
                                  m_model->editForm(form);
                              },
                              this);
    layout->addWidget(m_header_);
    m_env = new FormField({Styling::text(ConnectionText::envField), Styling::text(ConnectionText::envPlaceholder),
                           FormField::Lines::one, FormField::Face::monospaced,
                           Styling::text(ConnectionText::envHint)},
                          [this](const QString& text) {
                              auto form = m_model->state().form;
                              form.env = text.toStdString();
                              m_model->editForm(form);
                          },
                          this);
    layout->addWidget(m_env);
    m_formError = Styling::label({}, Fonts::caption(), Palette::danger(), Styling::Wrap::yes, this);
    layout->addWidget(m_formError);
    m_saved = secondary(this);
    layout->addWidget(m_saved);
    m_save = new TessarontButton(Styling::text(RunnerCardWords::saveKey), ButtonKind::primary, ButtonSize::regular,
                                 ButtonWidth::hug, this);
    layout->addWidget(m_save, 0, Qt::AlignLeft);
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_model->saveKey(); });

    // Observing starts once the widgets exist, because render() touches them without checking for
    // null. The call after it fills the card for the first time, without waiting for a change.
    m_subscription = m_model->observe([this] { render(); });
    render();
}

void RunnerCardView::setComputer(const QString& computer) {
    if (computer == m_computer)
        return;
    m_computer = computer;
    render();
}

// Sets the card from the model's present state, whatever was shown before, so it can run any
// number of times and after any change. Anything that depends on the state has to be set in both
// directions here, shown and hidden alike, or an earlier state would linger.
void RunnerCardView::render() {
    const auto& state = m_model->state();
    const auto& connector = m_model->connector();
    auto text = runnerCardText(connector, m_computer.toStdString(), m_model->facts(), state.signingIn);
    // The elsewhere, command and key parts are each joined with this flag, so they stay hidden in
    // the other blocks even when their texts are filled in.
    bool here = text.block == RunnerCardBlock::statusAndKeys;

    m_headerRow->setVisible(!text.header.empty());
    Styling::setLabelText(*m_header, Styling::text(text.header));
    setShown(*m_failureTitle, text.failureTitle);
    // With two lines in the text, labels 0 and 1 are filled and label 2 is hidden. The colour is
    // set each time because a label that showed a failure may carry an ordinary line next.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        bool shown = i < text.lines.size();
        m_lines[i]->setVisible(shown);
        if (!shown)
            continue;
        Styling::setLabelText(*m_lines[i], Styling::text(text.lines[i].text));
        Styling::setLabelColour(*m_lines[i], text.lines[i].tone == RunnerCardText::Tone::danger
                                                 ? Palette::danger()
                                                 : Palette::secondaryText());
    }
    m_signedInRow->setVisible(text.signedInLine.has_value());
    if (text.signedInLine)
        Styling::setLabelText(*m_signedIn, Styling::text(*text.signedInLine));

    bool signInBlock = text.block == RunnerCardBlock::signInHere;
    // The model has a single error. It appears here while the card asks for a sign-in, and
    // otherwise at the key form further down, so it is not shown twice.
    setShown(*m_signInError, signInBlock ? state.error : std::nullopt);
    m_signIn->setVisible(signInBlock);
    // Without a label in the text the button keeps its last one.
    if (text.signInButton)
        m_signIn->setLabel(Styling::text(*text.signInButton));
    m_signIn->setEnabled(!state.signingIn);

    bool elsewhere = here && text.elsewhereTitle.has_value();
    m_elsewhereDivider->setVisible(elsewhere);
    setShown(*m_elsewhereTitle, elsewhere ? text.elsewhereTitle : std::nullopt);
    setShown(*m_elsewhereText, elsewhere ? text.elsewhereText : std::nullopt);

    bool command = here && text.commandRows;
    m_commandNote->setVisible(command);
    Styling::setLabelText(*m_commandNote, Styling::text(text.commandNote));
    m_command->setVisible(command);
    auto shownCommand = visibleCommand(connector.source);
    // render() also runs for changes that have nothing to do with the command, such as a typed
    // key. Setting the same text again would throw the reader back to the top, so the field is
    // touched just when the command differs. Then the flag is cleared too, since having scrolled
    // through the former command says nothing about this one.
    if (shownCommand != m_shownCommand) {
        m_shownCommand = shownCommand;
        m_commandSeen = false;
        m_command->setPlainText(Styling::text(shownCommand));
        m_command->setAccessibleDescription(Styling::text(shownCommand));
        fitCommand();
    }
    m_allow->setVisible(command);
    m_allow->setLabel(Styling::text(state.allowed ? RunnerCardWords::allowed : RunnerCardWords::allow));
    // Needed even when the command is the same: the model's allowed and allowing flags may have
    // changed, and no scroll signal tells of that.
    checkCommandSeen();

    bool keyForm = here && text.keyForm;
    // The header and environment fields are left out of this list because they also depend on
    // text.envField and exclude each other.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_keyDivider, m_keyTitle, m_keyNote, m_keyLabel, m_key,
                                                           m_keyLater, m_save})
        widget->setVisible(keyForm);
    Styling::setLabelText(*m_keyTitle, Styling::text(text.keyTitle));
    Styling::setLabelText(*m_keyNote, Styling::text(text.keyNote));
    m_header_->setVisible(keyForm && !text.envField);
    m_env->setVisible(keyForm && text.envField);
    // QLineEdit::setText moves the cursor to the end. Typing in the middle of the key comes back
    // here through the model, and without the comparison the cursor would jump after each
    // character.
    if (m_key->text().toStdString() != state.form.key)
        m_key->setText(Styling::text(state.form.key));
    m_key->setPlaceholderText(Styling::text(state.hasKey ? RunnerCardWords::keySavedPlaceholder
                                                         : RunnerCardWords::keyPlaceholder));
    m_header_->setText(Styling::text(state.form.header));
    m_env->setText(Styling::text(state.form.env));
    // The same answer feeds both refusal() and canSave(), so the message shown and the state of
    // the Save button are judged by one rule.
    bool needsEnv = ConnectionText::runsCommand(connector);
    // Why the form refuses is shown as soon as it is known, before any press.
    auto refusal = state.form.refusal(needsEnv);
    // An error from the model goes before the form's own refusal: with both present just the error
    // is shown, and the refusal appears again once the error is gone. In the sign-in block the
    // error already has its place above.
    auto formError = !signInBlock && state.error ? state.error : refusal;
    setShown(*m_formError, keyForm ? formError : std::nullopt);
    setShown(*m_saved, keyForm ? state.saved : std::nullopt);
    // While a save is under way the button is off, which also keeps Return in the key field from
    // starting a second one.
    m_save->setEnabled(state.form.canSave(needsEnv) && !state.saving);
}

// m_commandSeen works as a latch: once the end was in view it stays set, even after scrolling back
// up or narrowing the card, until render() meets another command.
void RunnerCardView::checkCommandSeen() {
    bool allowed = m_model->state().allowed;
    // Before the field is shown and laid out its scroll bar may still read 0 of 0, which would
    // look like the end. Hence the test for visibility and for a viewport with some height.
    if (!m_commandSeen && m_command->isVisible() && m_command->viewport()->height() > 0) {
        auto* bar = m_command->verticalScrollBar();
        // A command that fits has a maximum of 0, so 0 >= 0 counts as seen at once. With a maximum
        // of 120, a value of 90 is not enough and 120 is.
        if (bar->value() >= bar->maximum())
            m_commandSeen = true;
    }
    m_allow->setEnabled(!allowed && m_commandSeen && !m_model->state().allowing);
    // The hint to scroll is given just when scrolling is what is missing; a command already
    // allowed has a disabled button and no hint.
    m_allow->setToolTip(m_commandSeen || allowed ? QString()
                                                 : Styling::text(ConnectionText::scrollCommandFirst));
}

// As tall as the command up to a limit; a longer one scrolls, and must be scrolled through.
void RunnerCardView::fitCommand() {
    auto* document = m_command->document();
    // The width has to be set before the height is asked for, since the number of wrapped lines
    // follows from it.
    document->setTextWidth(m_command->viewport()->width());
    // A document 40 high in a frame 1 wide wants 40 + 22 + 2 = 64.
    int wanted = static_cast<int>(document->size().height()) + 22 + 2 * m_command->frameWidth();
    m_command->setFixedHeight(std::min(wanted, commandMostHeight));
    // A new height may leave the bar's value and range as they were, and then neither signal
    // fires, so the check is made directly.
    checkCommandSeen();
}

// The fit made during construction had neither a final width nor a visible field to go by; it is
// repeated here, when both can be relied on.
void RunnerCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitCommand();
}

// A narrower card wraps the command into more lines, so its height is worked out again.
void RunnerCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCommand();
}

void RunnerCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half point inset puts the middle of the 1 wide line on pixel centres: at the left edge
    // it covers 0 to 1 exactly instead of being half cut off. The fill comes first, or it would
    // cover the inner half of the line.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::group, Radius::group);
    painter.fillPath(shape, Palette::surface());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
}

}
