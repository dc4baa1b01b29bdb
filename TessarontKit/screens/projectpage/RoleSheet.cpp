/*
 * Shows the form for adding a role to a project or editing one it has. The controls never change
 * the form themselves: each edit goes through change(), which hands an altered copy to onChange,
 * and the owner answers with render(), which stores the new form and refreshes the controls.
 * Adding or editing is fixed at construction by form.editing and decides which controls exist, the
 * role picker or the remove button. The constructor leaves the values empty, so render() has to
 * follow it.
 */
#include "TessarontKit/screens/projectpage/RoleSheet.h"

#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Segmented.h"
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

namespace tessaront {

namespace {

// The role menu's chevron at the right of its face.
constexpr int chevronSide = 18;

// An executor's place here is its segment's position. It must match the order of the titles given
// to setOptions() and the 0 or 1 that render() selects.
const std::array<Executor, 2> executors{Executor::claudeCode, Executor::codex};

// "Title · summary" of a library role, or the title alone.
QString roleLine(std::string_view role) {
    auto line = QString::fromStdString(roleTitle(role));
    if (auto summary = roleSummary(role))
        line += QStringLiteral(" · ") + Styling::text(*summary);
    return line;
}

// The pop-up's face: the text, then the chevron at the right end, on the input fill.
class PickerFace : public QAbstractButton {
public:
    explicit PickerFace(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(Fonts::body());
        setFixedHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setFace(const QString& text, const QColor& colour) {
        m_colour = colour;
        setText(text);
        setAccessibleName(Styling::text(ProjectPageText::roleNamePrefix) + text);
        // QAbstractButton ignores a text equal to the one it has, so this makes sure a change of
        // colour alone is painted too.
        update();
    }
    QSize sizeHint() const override { return {200, 38}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        QPainterPath shape;
        // A stroke is centred on its path. Moved in by half a pixel, the one-pixel border on the
        // left runs from 0 to 1 and fills whole pixels instead of blurring over two.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
        painter.fillPath(shape, Palette::sidebar());
        painter.setPen(Palette::line());
        painter.drawPath(shape);
        painter.setPen(m_colour);
        painter.setFont(font());
        // The right side gives up the inset, the chevron and a gap, so a long role line is cut
        // with an ellipsis before it reaches the chevron.
        auto textRect = rect().adjusted(Space::pt12, 0, -Space::pt12 - chevronSide - Space::pt6, 0);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        painter.drawPixmap(width() - Space::pt12 - chevronSide, (height() - chevronSide) / 2,
                           LucideIcons::image(Lucide::chevronDown, chevronSide, Palette::secondaryText(), devicePixelRatioF()));
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), Radius::control);
    }

private:
    QColor m_colour = Palette::text();
};

// Puts a caption into a new column and returns that column, so the caller adds the control, and
// any hint, beneath it. The column belongs to the layout it was added to.
QVBoxLayout* labelled(const QString& label, QVBoxLayout* into, QWidget* parent) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(Space::pt6);
    stack->addWidget(Styling::label(label, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, parent));
    into->addLayout(stack);
    return stack;
}

}

RoleSheet::RoleSheet(const RoleForm& form, Actions actions, QWidget* parent)
    : SheetFrame(Space::pt18, parent), m_actions(std::move(actions)), m_adding(!form.editing), m_form(form) {
    auto* layout = body();
    layout->addWidget(m_adding ? sheetHeader(Styling::text(ProjectPageText::addRole), Styling::text(ProjectPageText::addRoleSubtitle), this)
                               : sheetHeader(QString::fromStdString(roleTitle(form.role)),
                                             Styling::text(ProjectPageText::editRoleSubtitle), this));
    if (m_adding) {
        auto* stack = labelled(Styling::text(ProjectPageText::roleField), layout, this);
        auto* face = new PickerFace(this);
        // render() casts m_picker back to PickerFace without a check, so nothing else may be
        // stored in it. It stays unset when editing, and that is how render() knows to skip the
        // picker.
        m_picker = face;
        m_menu = new QMenu(this);
        connect(m_picker, &QAbstractButton::clicked, this, [this] {
            // Opens at the face's lower left corner. popup() returns at once, so the choice
            // arrives later through the menu action's own callback.
            m_menu->popup(m_picker->mapToGlobal(QPoint(0, m_picker->height())));
        });
        stack->addWidget(m_picker);
    }
    m_schedule = new FormField({Styling::text(ProjectPageText::scheduleField), Styling::text(ProjectPageText::schedulePlaceholder), FormField::Lines::one,
                                FormField::Face::proportional, Styling::text(RoleForms::scheduleHint)},
                               [this](const QString& text) { change([&](RoleForm& f) { f.every = text.toStdString(); }); },
                               this);
    layout->addWidget(m_schedule);
    m_events = new FormField({Styling::text(ProjectPageText::eventsField), Styling::text(ProjectPageText::eventsPlaceholder), FormField::Lines::one,
                              FormField::Face::proportional,
                              Styling::text(ProjectPageText::eventsHint)},
                             [this](const QString& text) { change([&](RoleForm& f) { f.on = text.toStdString(); }); },
                             this);
    layout->addWidget(m_events);

    auto* autonomy = labelled(Styling::text(ProjectPageText::autonomyField), layout, this);
    m_autonomy = new Segmented(Styling::text(ProjectPageText::autonomyField), [this](int position) {
        // The position indexes the same array the options are filled from just below, so the two
        // can't drift apart.
        change([&](RoleForm& f) { f.autonomy = AutonomyLevel(std::string(RoleForms::autonomyChoices[std::size_t(position)])); });
    }, this);
    QStringList levels;
    for (auto level : RoleForms::autonomyChoices)
        levels << Styling::text(level);
    m_autonomy->setOptions(levels);
    autonomy->addWidget(m_autonomy);
    autonomy->addWidget(Styling::label(Styling::text(RoleForms::autonomyHint), Fonts::footnote(), Palette::secondaryText(),
                                       Styling::Wrap::yes, this));

    auto* executor = labelled(Styling::text(ProjectPageText::executorField), layout, this);
    m_executor = new Segmented(Styling::text(ProjectPageText::executorField), [this](int position) {
        change([&](RoleForm& f) { f.executor = executors[std::size_t(position)]; });
    }, this);
    m_executor->setOptions({Styling::text(ProjectPageText::claudeCode), Styling::text(ProjectPageText::codex)});
    executor->addWidget(m_executor);

    // An action may be left unset, so each callback in this sheet checks its own before calling.
    auto* footer = addFooter([this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    m_error = footer->errorLine();
    m_cancel = footer->cancelButton();
    // Only a role already in the project can be removed, so m_remove exists just when editing.
    if (!m_adding) {
        m_remove = new TessarontButton(Styling::text(ProjectPageText::removeRole), ButtonKind::danger, ButtonSize::regular, ButtonWidth::hug, this);
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (m_actions.onRemove)
                m_actions.onRemove();
        });
        footer->addLeading(m_remove);
    }
    m_primary = new TessarontButton(m_adding ? Styling::text(ProjectPageText::addRole) : Styling::text(FrameText::save), ButtonKind::primary,
                                    ButtonSize::regular, ButtonWidth::hug, this);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onSave)
            m_actions.onSave();
    });
    footer->addTrailing(m_primary);
}

// Applies one edit to a copy of the last rendered form and passes the copy on; m_form itself stays
// as it was. The owner therefore has to render after each edit: a second edit made before that
// would start from the old form and lose the first.
void RoleSheet::change(const std::function<void(RoleForm&)>& edit) {
    auto next = m_form;
    edit(next);
    if (m_actions.onChange)
        m_actions.onChange(std::move(next));
}

void RoleSheet::render(const Project& project, const RoleForm& form, bool busy, const std::optional<std::string>& error) {
    // The base for the next edit made through change().
    m_form = form;
    m_project = project;
    // Disables the whole sheet while a save runs, so the form can't change under it.
    setEnabled(!busy);
    auto available = RoleForms::availableLibraryRoles(form, project);
    if (m_picker) {
        auto* face = static_cast<PickerFace*>(m_picker);
        // A chosen role is named even if no others are left. Without one, the face invites a
        // choice, or says that the team has every role when there is nothing to choose.
        if (!form.role.empty())
            face->setFace(roleLine(form.role), Palette::text());
        else if (!available.empty())
            face->setFace(Styling::text(ProjectPageText::chooseRole), Palette::secondaryText());
        else
            face->setFace(Styling::text(ProjectPageText::everyRoleInTeam), Palette::secondaryText());
        m_picker->setEnabled(!available.empty());
        m_menu->clear();
        for (const auto& row : available) {
            // The action fires after this render has ended and its list is gone, so it needs a
            // string of its own.
            auto key = std::string(row.role);
            m_menu->addAction(roleLine(row.role), this, [this, key] { change([&](RoleForm& f) { f.role = key; }); });
        }
    }
    // Typed text goes out through change() and comes back here equal. Skipping the write then
    // leaves the field, and the cursor in it, alone while the user types.
    if (m_schedule->text() != QString::fromStdString(form.every))
        m_schedule->setText(QString::fromStdString(form.every));
    if (m_events->text() != QString::fromStdString(form.on))
        m_events->setText(QString::fromStdString(form.on));
    // A value outside the choices stays in the form; A1 and Claude Code are drawn for it. An
    // assignment without autonomy reads as A0, as the team tab shows it.
    int level = form.autonomy ? 1 : 0;
    // A value equal to the choice at index i selects i. With no match the starting level stays: 1
    // for an unknown value, 0 for none.
    for (std::size_t i = 0; i < RoleForms::autonomyChoices.size(); ++i)
        if (form.autonomy && form.autonomy->rawValue() == RoleForms::autonomyChoices[i])
            level = int(i);
    m_autonomy->setSelected(level);
    m_executor->setSelected(form.executor == Executor::codex ? 1 : 0);
    footer()->setError(error);
    // Saving needs a role and nothing more here: an empty schedule or events field doesn't hold it
    // back.
    m_primary->setEnabled(!form.role.empty());
    m_primary->setLabel(busy ? Styling::text(FrameText::saving) : (m_adding ? Styling::text(ProjectPageText::addRole) : Styling::text(FrameText::save)));
}

}
