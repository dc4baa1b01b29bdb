/*
 * Runs the creation of a project as a sheet in two steps: a form, then the new project's address
 * and secret. The model holds the state: edits and button presses call it, and its observer calls
 * render(), which writes the state back into the widgets. As soon as the state has a created
 * project, render() builds the second step, and from then on the sheet does not return to the
 * form. Both steps share the two footer buttons, whose handlers ask showsSecondStep() what a press
 * means.
 */
#include "TessarontKit/screens/projects/NewProjectSheet.h"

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
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// A rounded box on the sidebar colour that spans the column.
class SidebarBox : public QWidget {
public:
    explicit SidebarBox(QWidget* parent) : QWidget(parent) {}

protected:
    // Paints the fill before the child widgets, which Qt draws after their parent, so labels
    // inside lie on top of it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::control, Radius::control);
        painter.fillPath(shape, Palette::sidebar());
    }
};

// The note box: a check mark and a title in medium weight over a secondary line.
QWidget* noteBox(std::string_view title, std::string_view text, QWidget* parent) {
    auto* box = new SidebarBox(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Insets::sides(Space::pt14, Space::pt12));
    column->setSpacing(Space::pt4);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::pt8);
    auto* icon = new QLabel(box);
    // The pixel ratio is read once, while the box is being built; the fixed size below keeps the
    // icon's place at 16 by 16 whatever the ratio.
    icon->setPixmap(LucideIcons::image(Lucide::check, 16, Palette::text(), box->devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    head->addWidget(icon);
    head->addWidget(Styling::label(Styling::text(title), Fonts::calloutMedium(), Palette::text(),
                                   Styling::Wrap::yes, box),
                    1);
    column->addLayout(head);
    column->addWidget(Styling::label(Styling::text(text), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, box));
    return box;
}

// A value box: its label, the value monospaced and selectable on the sidebar colour, the hint.
QWidget* valueBox(std::string_view label, const QString& value, std::string_view hint, QLabel*& shown, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::pt6);
    column->addWidget(Styling::label(Styling::text(label), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, block));
    auto* box = new SidebarBox(block);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(Insets::sides(Space::pt12, Space::pt10));
    shown = Styling::label(value, Fonts::code(), Palette::text(), Styling::Wrap::no, box);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Comes after the styling, so the value wraps although the label was made with Wrap::no. A
    // long address or secret would otherwise set the sheet's minimum width.
    shown->setWordWrap(true);
    inside->addWidget(shown);
    column->addWidget(box);
    column->addWidget(Styling::label(Styling::text(hint), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, block));
    return block;
}

// No margins here: the sheet's own layout already insets the stack that holds the steps.
QVBoxLayout* stepColumn(QWidget* step) {
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::pt16);
    return column;
}

}

// Moves model and copy out of services at once; computer and chooser are still read from it
// further down, so they must not be moved earlier.
NewProjectSheet::NewProjectSheet(Services services, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_model(std::move(services.model)), m_onClose(std::move(onClose)), m_copy(std::move(services.copy)) {
    Styling::fillBackground(*this, Palette::surface());
    setAccessibleName(Styling::text(NewProjectText::title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Insets::box);
    layout->setSpacing(Space::pt16);
    m_steps = new QStackedWidget(this);
    layout->addWidget(m_steps);

    m_first = new QWidget(m_steps);
    auto* first = stepColumn(m_first);
    first->addWidget(sheetHeader(Styling::text(NewProjectText::title), Styling::text(NewProjectText::subtitle), m_first));
    // The field's own callback is left empty, as the editor's signal below does the reporting. The
    // cast to QLineEdit is unchecked, so it relies on this field having a single-line editor.
    m_name = new FormField({Styling::text(NewProjectText::nameLabel), Styling::text(NewProjectText::namePlaceholder)}, {},
                           m_first);
    // Any change counts, also one made by assistive technology, which sets the text whole.
    connect(static_cast<QLineEdit*>(m_name->editor()), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model->setName(text.toStdString()); });
    first->addWidget(m_name);
    // A typed path and a chosen folder reach the model through different calls, so the model can
    // tell them apart. The second argument of the folder callback is not used.
    m_repository = new RepositoryField(
        Styling::text(NewProjectText::repositoryLabel(services.computer)), Styling::text(NewProjectText::repositoryHint),
        {[this](const QString& path) { m_model->setRepositoryPath(path.toStdString()); },
         [this](const QString& path, const QString&) { m_model->choseFolder(path.toStdString()); }},
        std::move(services.chooser), m_first);
    first->addWidget(m_repository);
    first->addWidget(noteBox(NewProjectText::nextTitle, NewProjectText::nextText, m_first));
    m_error = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, m_first);
    m_error->hide();
    first->addWidget(m_error);
    first->addStretch(1);
    m_steps->addWidget(m_first);

    // The footer's Cancel becomes "Copy secret" on the second step; the error line is the first
    // step's own.
    auto* footer = new SheetFooter(
        [this] {
            // On the second step this button copies and leaves the sheet open. The secret is taken
            // from the model at the time of the press, not from the label that shows it.
            if (showsSecondStep()) {
                if (const auto& created = m_model->state().form.created; created && m_copy)
                    m_copy(created->webhookSecret);
            } else if (m_onClose) {
                m_onClose();
            }
        },
        0, this);
    m_quiet = footer->cancelButton();
    m_primary = new TessarontButton(Styling::text(NewProjectText::create), ButtonKind::primary, ButtonSize::regular,
                                    ButtonWidth::hug, this);
    footer->addTrailing(m_primary);
    layout->addWidget(footer);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        // On the second step this is the footer button that closes the sheet; on the first it
        // submits, and the outcome arrives later or at once through render().
        if (showsSecondStep()) {
            if (m_onClose)
                m_onClose();
        } else {
            m_model->submit();
        }
    });

    // Comes after all first-step widgets and both buttons exist, since render() uses them without
    // null checks. The direct call then shows the state the model already has, including a project
    // that is already created.
    m_subscription = m_model->observe([this] { render(); });
    render();
}

NewProjectSheet::~NewProjectSheet() = default;

// False while a submission is running and again once the project exists. The second step can still
// be closed with its primary button, which does not ask here.
bool NewProjectSheet::mayCancel() const {
    const auto& form = m_model->state().form;
    return !form.busy && !form.created;
}

// The null test matters for an empty stack: its currentWidget() is null and would equal a second
// step that is not built yet.
bool NewProjectSheet::showsSecondStep() const { return m_second && m_steps->currentWidget() == m_second; }

// Needs form.created to be set, as it is dereferenced unchecked; render() tests it first. It must
// run once, because a second call would add another page and lose the pointer to the first.
void NewProjectSheet::buildSecondStep() {
    const auto& created = *m_model->state().form.created;
    m_second = new QWidget(m_steps);
    auto* second = stepColumn(m_second);
    second->addWidget(sheetHeader(Styling::text(created.name + std::string(NewProjectText::readySuffix)),
                                  Styling::text(NewProjectText::readySubtitle), m_second));
    // Without an address the box is still shown, with an empty value.
    second->addWidget(valueBox(NewProjectText::addressLabel, Styling::text(m_model->webhookAddress().value_or("")),
                               NewProjectText::addressHint, m_address, m_second));
    second->addWidget(valueBox(NewProjectText::secretLabel, Styling::text(created.webhookSecret),
                               NewProjectText::secretHint, m_secret, m_second));
    second->addWidget(noteBox(NewProjectText::copyTitle, NewProjectText::copyText, m_second));
    second->addStretch(1);
    m_steps->addWidget(m_second);
    // Adding a page to a stack that already has one does not bring it forward. After this call
    // showsSecondStep() is true, so the handlers change their meaning together with the labels set
    // below.
    m_steps->setCurrentWidget(m_second);
    m_first->hide();
    m_quiet->setLabel(Styling::text(NewProjectText::copySecret));
    m_primary->setLabel(Styling::text(NewProjectText::done));
    m_primary->setFocus(Qt::OtherFocusReason);
}

// Runs for each change the model reports, so it must give the same result when repeated. The test
// for m_second keeps a later report from building the second step again.
void NewProjectSheet::render() {
    const auto& form = m_model->state().form;
    if (form.created && !m_second)
        buildSecondStep();
    if (showsSecondStep()) {
        // The buttons may still be disabled from the submission, when busy was set. The return
        // leaves the first step's widgets, now out of sight, as they were.
        m_quiet->setEnabled(true);
        m_primary->setEnabled(true);
        return;
    }
    auto name = Styling::text(form.name);
    // Typing comes back here through the model; skipping an equal text avoids rewriting the field
    // under the user's cursor and a further round through setName().
    if (m_name->text() != name)
        m_name->setText(name);
    m_repository->setPath(Styling::text(form.repositoryPath));
    if (form.error) {
        Styling::setLabelText(*m_error, Styling::text(*form.error));
        m_error->show();
    } else {
        m_error->hide();
    }
    m_primary->setLabel(Styling::text(form.busy ? NewProjectText::creating : NewProjectText::create));
    m_primary->setEnabled(form.canSubmit());
    // While busy, neither Cancel nor the fields respond: disabling m_first also disables its
    // children, so the name and the path cannot change under a running submission. If it fails,
    // busy is cleared and both come back with the entries kept.
    m_quiet->setEnabled(!form.busy);
    m_first->setEnabled(!form.busy);
}

}
