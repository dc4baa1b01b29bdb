/*
 * Lets the person edit a working copy of the goals form, m_form, and hands out a full copy after
 * an edit. The text fields, the chips and the repository field go through change(), which updates
 * m_form and calls onChange; render() replaces m_form and brings the controls in line with it.
 * Save and close are passed on to the callbacks, so nothing is stored or closed here. The text of
 * the item field stays outside the form until addItem() moves it in, called by the Add button or
 * by the key handling in eventFilter().
 */
#include "TessarontKit/screens/projectpage/GoalsSheet.h"

#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextChips.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

// Spaces and tabs off both ends; line breaks stay.
QString trimmedOfSpaces(const QString& text) {
    // The kept part is [from, to). For " a b" followed by a tab, from stops at 1 and to at 4,
    // which gives "a b".
    int from = 0;
    int to = int(text.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    // The test against from ends the loop on a text of blanks alone: from has then reached the
    // end, and the result is empty.
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Writes only on a difference, so a render that brings back what was just typed leaves the field
// being edited alone.
void showText(FormField& field, const std::string& text) {
    auto shown = QString::fromStdString(text);
    if (field.text() != shown)
        field.setText(shown);
}

}

GoalsSheet::GoalsSheet(const std::optional<std::string>& computer, Actions actions, RepositoryField::Chooser chooser,
                       QWidget* parent)
    : SheetFrame(Space::pt18, parent), m_actions(std::move(actions)) {
    auto* layout = body();
    layout->addWidget(sheetHeader(Styling::text(ProjectPageText::editGoals),
                                  Styling::text(ProjectPageText::goalsSubtitle), this));
    // Builds a field bound to one string member of the form. The edit callback outlives this
    // constructor, so it captures the member pointer by value and looks up the form through this.
    auto field = [this](const QString& title, const QString& placeholder, std::string GoalsForm::*member,
                        FormField::Lines lines = FormField::Lines::one) {
        return new FormField({title, placeholder, lines, FormField::Face::proportional, std::nullopt},
                             [this, member](const QString& text) {
                                 change([&](GoalsForm& f) { f.*member = text.toStdString(); });
                             },
                             this);
    };
    m_name = field(Styling::text(ProjectPageText::nameField), Styling::text(ProjectPageText::namePlaceholder), &GoalsForm::name);
    m_goal = field(Styling::text(ProjectPageText::goalField), Styling::text(ProjectPageText::goalPlaceholder), &GoalsForm::goal,
                   FormField::Lines::several);
    m_metric = field(Styling::text(ProjectPageText::metricField), Styling::text(ProjectPageText::metricPlaceholder), &GoalsForm::metric);
    m_target = field(Styling::text(ProjectPageText::targetField), Styling::text(ProjectPageText::targetPlaceholder), &GoalsForm::target);
    m_deadline = field(Styling::text(ProjectPageText::deadlineField), Styling::text(ProjectPageText::deadlinePlaceholder), &GoalsForm::deadline);
    m_runsPerDay = field(Styling::text(ProjectPageText::runsPerDayField), Styling::text(ProjectPageText::runsPerDayPlaceholder), &GoalsForm::runsPerDay);
    m_parallelRuns = field(Styling::text(ProjectPageText::parallelRunsField), Styling::text(ProjectPageText::parallelRunsPlaceholder), &GoalsForm::parallelRuns);
    layout->addWidget(m_name);
    layout->addWidget(m_goal);
    layout->addWidget(m_metric);
    // Two fields share a row, and the equal stretch of 1 lets them grow alike.
    for (auto pair : {std::pair{m_target, m_deadline}, std::pair{m_runsPerDay, m_parallelRuns}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::pt12);
        row->addWidget(pair.first, 1);
        row->addWidget(pair.second, 1);
        layout->addLayout(row);
    }

    auto* reserved = new QVBoxLayout;
    reserved->setSpacing(Space::pt6);
    reserved->addWidget(Styling::label(Styling::text(ProjectPageText::alwaysDecidedField), Fonts::caption(), Palette::secondaryText(),
                                       Styling::Wrap::no, this));
    m_reserved = new TextChips(
        [this](const QString& item) {
            // Erases by text, not by position, so every equal item would go; addItem() keeps the
            // list free of duplicates that are added here.
            auto text = item.toStdString();
            change([&](GoalsForm& f) { std::erase(f.reserved, text); });
        },
        this);
    reserved->addWidget(m_reserved);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(Space::pt8);
    // The callback reads m_add when it runs, not when it is made. The button is created just after
    // the field, so no edit may be sent to the field between the two statements.
    m_adding = new FormField({{}, Styling::text(ProjectPageText::reservedPlaceholder), FormField::Lines::one, FormField::Face::proportional, std::nullopt},
                             [this](const QString&) { m_add->setEnabled(!trimmedOfSpaces(m_adding->text()).isEmpty()); },
                             this);
    m_add = new TessarontButton(Styling::text(ProjectPageText::add), ButtonKind::secondary, ButtonSize::regular, ButtonWidth::hug, this);
    // The item field starts empty, and the button follows its trimmed text from then on.
    m_add->setEnabled(false);
    connect(m_add, &QAbstractButton::clicked, this, [this] { addItem(); });
    // The filter sits on the inner editor because that is the widget that gets the key presses.
    m_adding->editor()->installEventFilter(this);
    addRow->addWidget(m_adding, 1);
    addRow->addWidget(m_add, 0, Qt::AlignVCenter);
    reserved->addLayout(addRow);
    layout->addLayout(reserved);

    // With a known computer the label is the "repository on" text followed by its name, otherwise
    // the plain field label.
    auto label = computer ? Styling::text(ProjectPageText::repositoryOn) + QString::fromStdString(*computer) : Styling::text(ProjectPageText::repositoryField);
    RepositoryField::Actions repositoryActions;
    repositoryActions.onEdited = [this](const QString& path) {
        change([&](GoalsForm& f) { f.repositoryPath = path.toStdString(); });
    };
    m_repository = new RepositoryField(label, std::nullopt, std::move(repositoryActions), std::move(chooser), this);
    layout->addWidget(m_repository);

    auto* footer = addFooter([this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    m_error = footer->errorLine();
    m_cancel = footer->cancelButton();
    m_primary = new TessarontButton(Styling::text(FrameText::save), ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, this);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onSave)
            m_actions.onSave();
    });
    footer->addTrailing(m_primary);
}

// Edits a copy, stores it and only then reports it. m_form is therefore already current if
// onChange leads straight back into render(), and whatever render() puts there is not overwritten
// afterwards.
void GoalsSheet::change(const std::function<void(GoalsForm&)>& edit) {
    auto next = m_form;
    edit(next);
    m_form = next;
    if (m_actions.onChange)
        m_actions.onChange(std::move(next));
}

// Return in the item field is its Add while there is something to add; it never reaches the
// sheet's Save, which would drop the typed item. With the field blank it saves as elsewhere.
bool GoalsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_adding->editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the number pad carries KeypadModifier, so that one is masked out; Return with
        // Shift or Ctrl is not taken here. The enabled state of m_add stands for "there is
        // something to add".
        if (enter && !(key->modifiers() & ~Qt::KeypadModifier) && m_add->isEnabled()) {
            addItem();
            // Returning true ends the event here, before the editor or a parent can act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the typed text into the form. The comparison is exact, so "Pricing" is added beside
// "pricing", while " pricing " is trimmed and counts as a duplicate. A duplicate changes nothing
// in the form, but the field is cleared all the same.
void GoalsSheet::addItem() {
    auto item = trimmedOfSpaces(m_adding->text()).toStdString();
    if (!item.empty() && std::find(m_form.reserved.begin(), m_form.reserved.end(), item) == m_form.reserved.end())
        change([&](GoalsForm& f) { f.reserved.push_back(item); });
    m_adding->setText({});
    // Set directly, so the button is off whether or not the field reports its own clearing as an
    // edit.
    m_add->setEnabled(false);
}

void GoalsSheet::render(const GoalsForm& form, bool busy, const std::optional<std::string>& error) {
    // Comes before the fields are filled, so that an edit reported while they change starts from
    // the new form and not from the old one.
    m_form = form;
    // Qt disables the children along with the sheet. On the way back it leaves explicitly disabled
    // children off, so m_add stays off while there is nothing to add.
    setEnabled(!busy);
    showText(*m_name, form.name);
    showText(*m_goal, form.goal);
    showText(*m_metric, form.metric);
    showText(*m_target, form.target);
    showText(*m_deadline, form.deadline);
    showText(*m_runsPerDay, form.runsPerDay);
    showText(*m_parallelRuns, form.parallelRuns);
    QStringList items;
    for (const auto& item : form.reserved)
        items << QString::fromStdString(item);
    m_reserved->setItems(items);
    auto path = QString::fromStdString(form.repositoryPath);
    // Same rule as showText(): an unchanged path is not written again.
    if (m_repository->path() != path)
        m_repository->setPath(path);
    footer()->setError(error);
    m_primary->setLabel(busy ? Styling::text(FrameText::saving) : Styling::text(FrameText::save));
}

}
