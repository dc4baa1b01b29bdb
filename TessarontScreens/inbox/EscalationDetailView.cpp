/*
 * Shows one escalation in full in a scrolling column, above a fixed bar with a note field and four
 * answer buttons, and passes the user's answer to the model. The constructor builds the widgets
 * once; show() stores an escalation and render() writes the stored state into them. A click on an
 * option goes through pick(), which stores the row and renders again. A button goes through
 * press(), which either sends at once or opens a sheet that sends later, and send() renders the
 * outcome. The escalation, the picked row and the last problem are the state these steps share,
 * and the render helpers rely on render() having checked that an escalation is set.
 */
#include "TessarontScreens/inbox/EscalationDetailView.h"

#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontScreens/controls/ChoiceButton.h"
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "TessarontScreens/controls/ElidedLine.h"
#include "TessarontScreens/controls/FlowLayout.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SectionLabel.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/StatusChip.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/inbox/AnswerSheet.h"
#include "TessarontKit/service/Links.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessaront {

namespace detail_view {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// render() runs again after a pick and after an answer, mostly with the same texts, so a label
// that already shows the text is left untouched.
void showText(QLabel& label, const QString& text) {
    if (label.text() != text)
        Styling::setLabelText(label, text);
}

// A heading over a wrapping body text.
class Section : public QWidget {
public:
    Section(std::string_view heading, int gap, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(gap);
        layout->addWidget(new SectionLabel(Styling::text(heading), this));
        m_body = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::yes, this);
        m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_body);
    }
    void set(const QString& body) { showText(*m_body, body); }

private:
    QLabel* m_body = nullptr;
};

// A held tool call: what Approve lets through while it is open, and the call's arguments as
// indented JSON in a fixed-width face.
class ToolCallSection : public QWidget {
public:
    explicit ToolCallSection(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Space::pt6);
        layout->addWidget(new SectionLabel(Styling::text(InboxText::toolCallHeading), this));
        m_hint = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::yes, this);
        layout->addWidget(m_hint);
        m_arguments = Styling::label({}, Fonts::code(), Palette::text(), Styling::Wrap::yes, this);
        // QLabel guesses the format by default, and arguments that happen to contain tags would be
        // drawn as markup instead of being shown as they are.
        m_arguments->setTextFormat(Qt::PlainText);
        m_arguments->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_arguments);
    }
    // Without a hint the label keeps its old text but is hidden, and the layout gives a hidden
    // widget no room. A later call with a hint writes the text before showing it.
    void set(const std::optional<std::string>& hint, const std::string& arguments) {
        if (hint)
            showText(*m_hint, qt(*hint));
        m_hint->setVisible(hint.has_value());
        showText(*m_arguments, qt(arguments));
    }
    QLabel* hint() const { return m_hint; }
    QLabel* arguments() const { return m_arguments; }

private:
    QLabel* m_hint = nullptr;
    QLabel* m_arguments = nullptr;
};

// The round mark of an option.
class RadioMark : public QWidget {
public:
    explicit RadioMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        // The mouse passes through to the option row below, so a click on the mark picks the
        // option like a click beside it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(bool on) {
        if (on != m_on) {
            m_on = on;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_on ? Palette::text() : Palette::secondaryText(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The pen is 1.5 wide and centred on the outline, so the circle is inset by half of that:
        // 0.75 + 14.5 + 0.75 fills the 16 exactly and nothing is clipped.
        painter.drawEllipse(QRectF(0.75, 0.75, 14.5, 14.5));
        if (m_on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::text());
            // The dot sits in the middle of the mark: 4 + 8 + 4 is 16.
            painter.drawEllipse(QRectF(4, 4, 8, 8));
        }
    }

private:
    bool m_on = false;
};

// The "Recommended" capsule.
class Capsule : public QWidget {
public:
    explicit Capsule(QWidget* parent) : QWidget(parent), m_text(Styling::text(InboxText::recommended)) {
        // Set on the widget so that sizeHint() measures with the same font paintEvent() draws
        // with.
        setFont(Fonts::captionMedium());
        setAccessibleName(m_text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetrics metrics(font());
        // Leaves 8 on the left and right of the text and 2 above and below: a text 90 wide and 15
        // high gives a capsule of 106 by 19.
        return {metrics.horizontalAdvance(m_text) + 16, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::capsule(height()), Radius::capsule(height()));
        painter.fillPath(shape, Palette::accent());
        painter.setPen(Palette::onAccent());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// One option: a button over its whole rounded rectangle holding the mark, the label (with the
// capsule when recommended) and the consequences. The options are one choice of one: read as
// radio buttons, the picked one checked; only the view checks a row.
class OptionRow : public ChoiceButton {
public:
    explicit OptionRow(QWidget* parent) : ChoiceButton(parent) {
        setCheckable(true);
        // Qt groups auto-exclusive buttons by their parent, so the rows have to share one;
        // renderOptions() gives them all m_optionsBox.
        setAutoExclusive(true);
        // The row is reached with Tab, while a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::all(Space::pt14 + Border::width));
        layout->setSpacing(Space::pt12);
        auto* markColumn = new QVBoxLayout;
        // The small top margin lowers the mark towards the label's first line, and the stretch
        // below it keeps it at the top when the texts make the row tall.
        markColumn->setContentsMargins(0, Space::pt2, 0, 0);
        m_mark = new RadioMark(this);
        markColumn->addWidget(m_mark);
        markColumn->addStretch(1);
        layout->addLayout(markColumn);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::pt4);
        // The capsule after the label, at the row's end; where the row is too narrow for both,
        // under it.
        auto* first = new ColumnsLayout(Space::pt8);
        first->setStacking(Space::pt4);
        m_label = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, this);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        first->addColumn(m_label, {0, std::nullopt, true}, Qt::AlignTop);
        m_capsule = new Capsule(this);
        first->addColumn(m_capsule, {}, Qt::AlignTop | Qt::AlignLeft);
        texts->addLayout(first);
        m_consequences = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
        m_consequences->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_consequences);
        layout->addLayout(texts, 1);
    }

    void set(const EscalationOption& option, bool recommended, bool picked, bool pickable) {
        auto label = qt(option.label);
        if (text() != label) {
            // The button's own text is not painted, as paintEvent() leaves it out; m_label shows
            // it.
            setText(label);
            setAccessibleName(label);
        }
        showText(*m_label, label);
        showText(*m_consequences, qt(option.consequences));
        // An empty text is hidden rather than left blank, so it takes up neither a line nor the
        // spacing above it.
        m_consequences->setVisible(!option.consequences.empty());
        m_capsule->setVisible(recommended);
        // The capsule is a separate child widget, so the row's description repeats its word: a
        // recommended option reads as the recommended text, a full stop, then the consequences.
        auto description = recommended ? Styling::text(InboxText::recommended) + QStringLiteral(". ") + qt(option.consequences)
                                       : qt(option.consequences);
        if (accessibleDescription() != description)
            setAccessibleDescription(description);
        if (picked != isChecked()) {
            // An exclusive button cannot be unchecked while it is the checked one.
            setAutoExclusive(false);
            // While exclusivity is off, checking this row does not uncheck the others. Each shown
            // row therefore needs its own set() call in the same pass, which the loop in
            // renderOptions() makes. The call also emits toggled, which the view listens to.
            setChecked(picked);
            setAutoExclusive(true);
        }
        // A change of the check, the mark or the state repaints itself: the same option paints nothing.
        m_mark->set(picked);
        setEnabled(pickable);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
        bool picked = isChecked();
        painter.fillPath(shape, picked ? Palette::withOpacity(Palette::line(), 0.5) : Palette::surface());
        painter.setPen(QPen(picked ? Palette::withOpacity(Palette::text(), 0.8) : Palette::line(), 1));
        painter.drawPath(shape);
        // Qt sets this attribute on the window once the focus has been moved with the keyboard, so
        // the ring does not appear for someone using the mouse alone.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
            FocusRing::paint(painter, QRectF(rect()), Radius::control);
    }

private:
    RadioMark* m_mark = nullptr;
    QLabel* m_label = nullptr;
    Capsule* m_capsule = nullptr;
    QLabel* m_consequences = nullptr;
};

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}

using detail_view::OptionRow;
using detail_view::Section;
using detail_view::qt;

EscalationDetailView::EscalationDetailView(std::shared_ptr<InboxModel> model, SheetHost& sheets, WallClock clock,
                                           std::function<void(const std::string&)> onLink, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_sheets(sheets), m_clock(std::move(clock)), m_onLink(std::move(onLink)) {
    Styling::fillBackground(*this, Palette::background());
    // Its buttons are told from the cards' buttons of the same names by the pane they are in.
    setAccessibleName(Styling::text(InboxText::detailName));
    auto* outer = detail_view::column(this, 0);

    m_scroll = new QScrollArea(this);
    // The content follows the viewport's width, so long texts wrap instead of running off to the
    // side; the horizontal scroll bar is switched off below for the same reason.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    Styling::fillBackground(*m_scroll->viewport(), Palette::background());
    auto* sections = new QWidget(m_scroll);
    Styling::fillBackground(*sections, Palette::background());
    auto* layout = new QVBoxLayout(sections);
    layout->setContentsMargins(Insets::sides(Space::pt40, Space::pt32));
    layout->setSpacing(Space::pt24);

    auto* header = new QWidget(sections);
    auto* headerLayout = detail_view::column(header, Space::pt10);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(Space::pt8);
    // StatusChip needs an escalation to be built with. This one only fills that place until
    // render() sets the real one.
    Escalation none;
    none.status = EscalationStatus::open;
    m_chip = new StatusChip(none, header);
    sourceRow->addWidget(m_chip, 0, Qt::AlignVCenter);
    // Who asked and when, cut with an ellipsis where the detail is narrow.
    m_source = new ElidedLine(header);
    Styling::styleLabel(*m_source, {}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no);
    sourceRow->addWidget(m_source, 1);
    headerLayout->addLayout(sourceRow);
    m_title = Styling::label({}, Fonts::pageTitle(), Palette::text(), Styling::Wrap::yes, header);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerLayout->addWidget(m_title);
    layout->addWidget(header);

    m_did = new Section(InboxText::whatTheAgentDid, 6, sections);
    layout->addWidget(m_did);
    m_question = new Section(InboxText::questionHeading, 6, sections);
    layout->addWidget(m_question);
    // A held tool call shows what Approve lets through: the tool, its server and its arguments.
    m_toolCall = new detail_view::ToolCallSection(sections);
    layout->addWidget(m_toolCall);

    m_optionsBox = new QWidget(sections);
    auto* optionsLayout = detail_view::column(m_optionsBox, Space::pt8);
    optionsLayout->addWidget(new SectionLabel(Styling::text(InboxText::optionsHeading), m_optionsBox));
    layout->addWidget(m_optionsBox);

    // The facts side by side, what happens without an answer twice as wide as the others; in a
    // detail too narrow for the three, one below the other.
    m_facts = new QWidget(sections);
    auto* factsLayout = new ColumnsLayout(Space::pt24, m_facts);
    factsLayout->setStacking(Space::pt12);
    // renderFacts() addresses the columns by number: 0 is what happens without an answer, 1 the
    // cost, 2 whether it can be undone. A change of order here needs the same change there.
    const std::array<std::string_view, 3> factHeadings{InboxText::ifNoAnswerHeading, InboxText::costHeading,
                                                       InboxText::reversibleHeading};
    for (std::size_t i = 0; i < factHeadings.size(); ++i) {
        m_factColumns[i] = new Section(factHeadings[i], 4, m_facts);
        factsLayout->addColumn(m_factColumns[i], {i == 0 ? 240 : 120}, Qt::AlignTop);
    }
    layout->addWidget(m_facts);

    m_evidence = new QWidget(sections);
    auto* evidenceLayout = detail_view::column(m_evidence, Space::pt6);
    evidenceLayout->addWidget(new SectionLabel(Styling::text(InboxText::evidenceHeading), m_evidence));
    auto* flowBox = new QWidget(m_evidence);
    // The flow layout belongs to flowBox, which renderEvidence() finds again through
    // parentWidget() as the parent for new items.
    m_evidenceFlow = new FlowLayout(Space::pt8, flowBox);
    evidenceLayout->addWidget(flowBox);
    layout->addWidget(m_evidence);

    m_problemLabel = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, sections);
    layout->addWidget(m_problemLabel);
    // Takes up the spare height, so in a tall window the sections stay together at the top.
    layout->addStretch(1);
    m_scroll->setWidget(sections);
    outer->addWidget(m_scroll, 1);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    Styling::fillBackground(*divider, Palette::line());
    outer->addWidget(divider);

    m_controls = new QWidget(this);
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(Insets::sides(Space::pt40, Space::pt17));
    controls->setSpacing(Space::pt12);
    m_note = new QLineEdit(m_controls);
    Styling::styleInput(*m_note);
    m_note->setPlaceholderText(Styling::text(InboxText::notePlaceholder));
    m_note->setAccessibleName(Styling::text(InboxText::noteName));
    controls->addWidget(m_note);
    // Reject stands at the row's end; in a narrow window it wraps below the others, still there.
    auto* buttons = new FlowLayout(Space::pt8);
    struct Made {
        std::string_view label;
        ButtonKind kind;
        std::optional<Lucide> icon;
    };
    // The position in this array is the button's number: press() casts it to
    // EscalationDetail::Control, and approveButton indexes m_buttons. Reordering the entries would
    // change which answer a button gives.
    const std::array<Made, 4> made{Made{InboxText::approve, ButtonKind::primary, Lucide::check},
                                   Made{InboxText::edit, ButtonKind::secondary, std::nullopt},
                                   Made{InboxText::respond, ButtonKind::secondary, std::nullopt},
                                   Made{InboxText::reject, ButtonKind::danger, Lucide::x}};
    for (std::size_t i = 0; i < made.size(); ++i) {
        auto* button = new TessarontButton(Styling::text(made[i].label), made[i].kind, ButtonSize::regular, ButtonWidth::hug,
                                           m_controls);
        if (made[i].icon) {
            button->setIcon(LucideIcons::icon(*made[i].icon, 16,
                                              made[i].kind == ButtonKind::primary ? Palette::onAccent() : Palette::danger()));
            button->setIconSize({16, 16});
        }
        connect(button, &QAbstractButton::clicked, this, [this, i] { press(int(i)); });
        m_buttons[i] = button;
        buttons->addWidget(button);
    }
    // 3 is the index of Reject in the array above.
    buttons->setTrailingFrom(3);
    controls->addLayout(buttons);
    // However narrow the window, the bar holds its widest button whole.
    int widest = 0;
    for (auto* button : m_buttons)
        widest = std::max(widest, button->sizeHint().width());
    // The side margins are added because the minimum is for the whole bar: a widest button of 120
    // with 40 on each side gives 200.
    m_controls->setMinimumWidth(widest + controls->contentsMargins().left() + controls->contentsMargins().right());
    outer->addWidget(m_controls);
    // The answered line takes the bar's place once the escalation is no longer open.
    m_answeredBar = new QWidget(this);
    auto* answeredLayout = new QVBoxLayout(m_answeredBar);
    answeredLayout->setContentsMargins(Insets::sides(Space::pt40, Space::pt17));
    m_answered = Styling::label({}, Fonts::callout(), Palette::secondaryText(), Styling::Wrap::yes, m_answeredBar);
    answeredLayout->addWidget(m_answered);
    outer->addWidget(m_answeredBar);

    // Ctrl+Return approves from anywhere in the detail, as the primary answer.
    auto* approve = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    approve->setContext(Qt::WidgetWithChildrenShortcut);
    connect(approve, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the view, not to the button, so it would also fire while the
        // button is off or the bar is hidden. press() checks that the escalation can be answered
        // but not whether an answer is already on its way; the button's enabled state covers that.
        if (m_buttons[approveButton]->isEnabled() && m_controls->isVisible())
            press(approveButton);
    });
}

EscalationDetailView::~EscalationDetailView() = default;

void EscalationDetailView::show(const Escalation& escalation) {
    // Compared before m_escalation is overwritten. The same id means a refresh, so the typed note,
    // the pick, the problem and the scroll position survive; another id starts afresh. An update
    // to the escalation on screen thus does not wipe a half-written note.
    bool another = !m_escalation || m_escalation->id != escalation.id;
    m_escalation = escalation;
    if (another) {
        m_note->clear();
        m_problem.reset();
        m_picked = InboxText::recommendedIndex(escalation);
        m_scroll->verticalScrollBar()->setValue(0);
    }
    render();
}

// Writes the whole view from the stored state and the model's state, so it can be called after any
// change and as often as needed. Before the first show() it does nothing.
void EscalationDetailView::render() {
    if (!m_escalation)
        return;
    const auto& escalation = *m_escalation;
    const auto& state = m_model->state();
    // Asked of the model by id, not remembered here. An escalation that is left and opened again
    // while its answer is on its way therefore still shows its controls switched off.
    bool sending = state.sending.contains(escalation.id);

    m_chip->set(escalation);
    // The age is worked out at this moment, so the line moves on only when render() runs again.
    detail_view::showText(*m_source, qt(InboxText::detailSourceLine(state.source(escalation), m_clock.age(escalation.createdAt))));
    detail_view::showText(*m_title, qt(escalation.verdict));
    // An absent text and an empty one are treated alike: the section is hidden, and whatever it
    // held before is left in it unseen.
    bool did = escalation.whatWasDone && !escalation.whatWasDone->empty();
    if (did)
        m_did->set(qt(*escalation.whatWasDone));
    m_did->setVisible(did);
    m_question->set(qt(escalation.question));
    if (escalation.toolCall)
        m_toolCall->set(InboxText::toolCallLine(escalation), InboxText::toolCallArguments(escalation));
    m_toolCall->setVisible(escalation.toolCall.has_value());
    renderOptions(sending);
    renderFacts();
    renderEvidence();
    if (m_problem)
        detail_view::showText(*m_problemLabel, qt(*m_problem));
    m_problemLabel->setVisible(m_problem.has_value());

    // Two separate conditions: an escalation that can no longer be answered swaps the bar for the
    // answered line, while one being sent keeps the bar visible with its controls disabled.
    bool open = EscalationDetail::answerable(escalation);
    m_controls->setVisible(open);
    m_answeredBar->setVisible(!open);
    if (!open)
        detail_view::showText(*m_answered, qt(InboxText::answeredLine(escalation)));
    m_note->setEnabled(open && !sending);
    // The label depends on the picked option, which is one reason pick() renders the whole view
    // again.
    m_buttons[approveButton]->setLabel(qt(EscalationDetail::approveLabel(escalation, m_picked)));
    for (auto* button : m_buttons)
        button->setEnabled(open && !sending);
}

void EscalationDetailView::renderOptions(bool sending) {
    const auto& escalation = *m_escalation;
    auto* layout = static_cast<QVBoxLayout*>(m_optionsBox->layout());
    // Rows are added when needed and then reused, not deleted. Going from four options to two
    // leaves four rows with the last two hidden, and a later escalation with three shows the third
    // again.
    while (m_options.size() < escalation.options.size()) {
        auto* row = new OptionRow(m_optionsBox);
        // Read before the row is appended, so it equals the row's position, and the handlers can
        // keep it because rows are not moved or removed.
        auto index = m_options.size();
        connect(row, &QAbstractButton::clicked, this, [this, index] { pick(index); });
        // Assistive technology toggles a radio button instead of clicking it.
        connect(row, &QAbstractButton::toggled, this, [this, index](bool on) {
            // OptionRow::set() also emits this signal when render() checks a row. If that row is
            // already the stored pick, the test stops here, and for an escalation that cannot be
            // answered pick() returns at once; otherwise render() would be entered again from
            // within itself. A mouse click emits toggled and then clicked, so pick() may run twice
            // with the same index, and the second run changes nothing.
            if (on && m_picked != index)
                pick(index);
        });
        layout->addWidget(row);
        m_options.push_back(row);
    }
    auto recommended = InboxText::recommendedIndex(escalation);
    auto picked = EscalationDetail::pickedRow(escalation, m_picked);
    bool pickable = EscalationDetail::pickable(escalation, sending);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        bool shown = i < escalation.options.size();
        if (shown)
            m_options[i]->set(escalation.options[i], recommended == i, picked == i, pickable);
        m_options[i]->setVisible(shown);
    }
}

void EscalationDetailView::renderFacts() {
    const auto& escalation = *m_escalation;
    // The index of the option whose cost and reversibility are shown, or nothing. Without one and
    // without a text for no answer, the whole row is hidden.
    auto facts = EscalationDetail::factsOption(escalation, m_picked);
    if (!escalation.ifNoAnswer && !facts) {
        m_facts->hide();
        return;
    }
    if (escalation.ifNoAnswer)
        m_factColumns[0]->set(qt(*escalation.ifNoAnswer));
    m_factColumns[0]->setVisible(escalation.ifNoAnswer.has_value());
    // Points into m_escalation, so it is good only until the next show() replaces that.
    const EscalationOption* option = facts ? &escalation.options[*facts] : nullptr;
    // The columns appear independently: an option without a cost still shows whether it is
    // reversible, and a text for no answer shows even with no option at all.
    bool cost = option && option->cost;
    if (cost)
        m_factColumns[1]->set(qt(*option->cost));
    m_factColumns[1]->setVisible(cost);
    if (option)
        m_factColumns[2]->set(Styling::text(InboxText::yesNo(option->reversible)));
    m_factColumns[2]->setVisible(option != nullptr);
    m_facts->show();
}

void EscalationDetailView::renderEvidence() {
    auto texts = m_escalation->evidence.value_or(std::vector<std::string>{});
    // Has to come before the early return below. A first escalation without evidence equals the
    // still empty m_evidenceShown, and would otherwise leave the heading standing over nothing.
    m_evidence->setVisible(!texts.empty());
    // The items are rebuilt only when the list differs. A pick renders the view too, and replacing
    // the buttons each time would take the keyboard focus from a link and drop a selection in a
    // plain line.
    if (texts == m_evidenceShown)
        return;
    m_evidenceShown = texts;
    // Each item is taken out of the layout before it is deleted, and the list is cleared after the
    // loop because its pointers are dangling by then.
    for (auto* item : m_evidenceItems) {
        m_evidenceFlow->removeWidget(item);
        delete item;
    }
    m_evidenceItems.clear();
    auto* box = m_evidenceFlow->parentWidget();
    for (const auto& text : texts) {
        auto label = qt(InboxText::evidenceLabel(text));
        QWidget* item = nullptr;
        // Only http and https open; any other address (file:, a custom scheme) would start a
        // local program through the desktop's opener, so it shows as plain text.
        if (auto url = Links::openable(text)) {
            auto* button = new TessarontButton(label, ButtonKind::secondary, ButtonSize::small, ButtonWidth::hug, box);
            // Goes by the evidence text itself: one that contains /pull/ gets the pull request
            // icon, the others the plain link icon.
            auto icon = text.find("/pull/") != std::string::npos ? Lucide::gitPullRequest : Lucide::link;
            button->setIcon(LucideIcons::icon(icon, 13, Palette::text()));
            button->setIconSize({13, 13});
            button->setAccessibleDescription(qt(*url));
            // The address is copied into the handler, since url ends with this block while the
            // button lives on. The handler checks m_onLink because calling an empty std::function
            // throws.
            connect(button, &QAbstractButton::clicked, this, [this, address = *url] {
                if (m_onLink)
                    m_onLink(address);
            });
            item = button;
        } else {
            // The whole text (a host alone would hide what the address is), cut with an
            // ellipsis where the detail is narrower.
            auto* plain = new ElidedLine(box);
            Styling::styleLabel(*plain, qt(text), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no);
            plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
            plain->setMinimumHeight(28);
            item = plain;
        }
        m_evidenceFlow->addWidget(item);
        m_evidenceItems.push_back(item);
    }
}

// Ignored once the escalation can no longer be answered. The index is not checked against the
// options here; it comes from a row's own position, and rows beyond the options are hidden.
void EscalationDetailView::pick(std::size_t index) {
    if (!m_escalation || !EscalationDetail::answerable(*m_escalation))
        return;
    m_picked = index;
    render();
}

// Takes the button's position in the bar. It checks the escalation again because the shortcut and
// the buttons both end up here.
void EscalationDetailView::press(int control) {
    if (!m_escalation || !EscalationDetail::answerable(*m_escalation))
        return;
    auto which = EscalationDetail::Control(control);
    auto note = m_note->text().toStdString();
    // When the chosen control still needs text, a sheet asks for it and nothing is sent yet. Edit
    // opens the edit sheet, and whatever else gets here opens the respond sheet.
    if (EscalationDetail::asksForText(which, note)) {
        openSheet(which == EscalationDetail::Control::edit ? EscalationAnswerKind::edit : EscalationAnswerKind::respond);
        return;
    }
    // The note stays in its field for now; the outcome of the send decides whether it is cleared,
    // so a note is not lost before the answer has gone through.
    send(m_escalation->id, EscalationDetail::answerOf(*m_escalation, which, note, m_picked));
}

void EscalationDetailView::openSheet(const EscalationAnswerKind& kind) {
    // The sheet answers the escalation it was opened for, with the pick of that moment.
    auto id = m_escalation->id;
    // Copied, so a later pick or another escalation shown behind the sheet does not change what it
    // sends.
    auto picked = m_picked;
    auto* sheet = new AnswerSheet(
        kind,
        [this, id, kind, picked](const std::string& text) {
            m_sheet.close();
            send(id, EscalationDetail::sheetAnswer(kind, text, picked));
        },
        [this] { m_sheet.reset(); });
    m_sheet = m_sheets.present(SheetHost::Sheet{sheet, Styling::text(InboxText::sheetTitle(kind)), sheet->sendButton(), 480, {}});
    // The text field is focused only if the host really took the sheet.
    if (m_sheet)
        sheet->focusText();
}

void EscalationDetailView::send(const std::string& id, EscalationAnswer answer) {
    // The answer may end after this view is gone. A QPointer turns null when its object is
    // destroyed, where a captured this would dangle.
    QPointer<EscalationDetailView> self(this);
    // The id goes into the callback as well, and an outcome for an escalation no longer on screen
    // is dropped whole: neither its problem nor its effect on the note reaches the one shown now.
    m_model->answer(id, std::move(answer), [self, id](const Ended& end) {
        // A send that ends after another escalation was opened leaves that one's note alone.
        if (!self || !self->m_escalation || self->m_escalation->id != id)
            return;
        auto after = EscalationDetail::afterSend(end);
        if (after.clearNote)
            self->m_note->clear();
        // Overwritten by each outcome, so the message of an earlier failed try does not stay
        // beside a newer result.
        self->m_problem = after.problem;
        self->render();
    });
}

}
