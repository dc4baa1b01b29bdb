/*
 * Shows an instruction form in an editor with its saved versions below, and reports edits through
 * the sheet's callbacks. set copies the form into m_form and brings the widgets in line with it;
 * typing or Restore changes m_form.text, updates the Save button and passes the whole form to
 * onForm. Saving goes through onSave, which carries no text, so the owner has to keep the form it
 * last got from onForm. m_setting marks the moments when code fills the editor, so that those
 * changes are not taken for typing.
 */
#include "TessarontScreens/projects/InstructionSheet.h"

#include "TessarontKit/frame/FrameText.h"
#include "TessarontKit/projects/InstructionText.h"
#include "TessarontScreens/controls/ElidedLine.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/MultiLineField.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SectionLabel.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/SheetFooter.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/projects/InstructionHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaront {

namespace instruction_detail {

// Builds the row without its version's content; set fills in the line and text and decides between
// the current mark and the Restore button. The version number is fixed for the row's life, which
// lets the sheet compare its rows with a new form.
VersionRow::VersionRow(std::int64_t version, std::function<void()> onRestore, QWidget* parent)
    : QWidget(parent), m_version(version) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, Space::pt10, 0, Space::pt10);
    layout->setSpacing(Space::pt8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::pt2);
    m_line = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::no, this);
    m_text = new ElidedLine(this);
    Styling::styleLabel(*m_text, {}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no);
    texts->addWidget(m_line);
    texts->addWidget(m_text);
    layout->addLayout(texts, 1);
    m_current = Styling::label(Styling::text(InstructionText::current), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
    layout->addWidget(m_current);
    m_restore = new TessarontButton(Styling::text(InstructionText::restore), ButtonKind::secondary, ButtonSize::small, ButtonWidth::hug, this);
    connect(m_restore, &QAbstractButton::clicked, this, [onRestore = std::move(onRestore)] {
        if (onRestore)
            onRestore();
    });
    layout->addWidget(m_restore);
}

// Fills the row from one saved version and shows either the current mark or Restore, not both.
void VersionRow::set(const Instruction& instruction, bool isCurrentVersion) {
    auto line = Styling::text(InstructionText::versionLine(instruction));
    Styling::setLabelTextIfChanged(*m_line, line);
    // Shows the first line of the text: "Be brief\nAsk first" appears as "Be brief". A version
    // saved with empty text gets the cleared wording instead of a blank line.
    Styling::setLabelTextIfChanged(*m_text, instruction.text.empty() ? Styling::text(InstructionText::cleared)
                                                   : Styling::text(instruction.text).section('\n', 0, 0));
    m_current->setVisible(isCurrentVersion);
    m_restore->setVisible(!isCurrentVersion);
    // The buttons all carry the same label, so the version line is added for assistive technology
    // to tell them apart.
    m_restore->setAccessibleName(Styling::text(InstructionText::restore) + " " + line);
}

QString VersionRow::lineText() const { return m_line->text(); }
QString VersionRow::text() const { return m_text->text(); }
// Asks isHidden rather than isVisible, which would also be false while the sheet or another
// ancestor is not shown.
bool VersionRow::isCurrent() const { return !m_current->isHidden(); }

}

using instruction_detail::VersionRow;

InstructionSheet::InstructionSheet(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    Styling::fillBackground(*this, Palette::surface());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The body follows the viewport's width, so the wrapping labels reflow and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the page scrolls; Tab goes to its controls
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    m_body = new QWidget(scroll);
    Styling::fillBackground(*m_body, Palette::surface());
    scroll->setWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(Insets::box);
    column->setSpacing(Space::pt16);

    auto* header = new QVBoxLayout;
    header->setSpacing(Space::pt4);
    m_title = Styling::label({}, Fonts::title2(), Palette::text(), Styling::Wrap::yes, m_body);
    m_summary = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, m_body);
    header->addWidget(m_title);
    header->addWidget(m_summary);
    column->addLayout(header);

    // Instructions are long texts: Return starts a new line as in any text editor, Ctrl+Return saves.
    auto* editor = new MultiLineField({MultiLineField::Return::newLine, std::nullopt, {Space::pt8, Space::pt8}}, m_body);
    // Goes through the button's click so that keyboard and mouse save by the same path. m_save is
    // created further down, but it is read when the user submits, after the constructor has
    // finished.
    editor->onSubmit = [this] {
        if (m_save->isEnabled())
            m_save->click();
    };
    m_editor = editor;
    m_editor->setFont(Fonts::body());
    m_editor->setAccessibleName(Styling::text(InstructionText::editorName));
    m_editor->setMinimumHeight(150);
    // Handles typing only. Text put in by set or by Restore arrives with m_setting true and is
    // skipped, or set would send the owner's own form back to it through onForm.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_setting)
            return;
        m_form.text = m_editor->toPlainText().toStdString();
        m_save->setEnabled(m_form.hasChanges());
        if (m_actions.onForm)
            m_actions.onForm(m_form);
    });
    column->addWidget(m_editor);
    column->addWidget(instructionHint(InstructionText::noSecretsHere, m_body));

    // The heading and the spacing below it are items 0 and 1 of this layout. set clears everything
    // from item 2 on, so another fixed item here means changing that number too.
    m_versionsBlock = new QWidget(m_body);
    m_versionLayout = new QVBoxLayout(m_versionsBlock);
    m_versionLayout->setContentsMargins(0, 0, 0, 0);
    m_versionLayout->setSpacing(0);
    m_versionLayout->addWidget(new SectionLabel(Styling::text(InstructionText::versions), m_versionsBlock));
    m_versionLayout->addSpacing(Space::pt8);
    m_versionsBlock->hide();
    column->addWidget(m_versionsBlock);

    m_footer = new SheetFooter(
        [this] {
            if (m_actions.onClose)
                m_actions.onClose();
        },
        Space::pt16, m_body);
    // The error line and the cancel button are made by the footer; the sheet keeps pointers to
    // them for its accessors.
    m_error = m_footer->errorLine();
    m_cancel = m_footer->cancelButton();
    m_save = new TessarontButton(Styling::text(FrameText::save), ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, m_body);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_form.hasChanges() && m_actions.onSave)
            m_actions.onSave();
    });
    m_footer->addTrailing(m_save);
    column->addWidget(m_footer);
    column->addStretch(1);
}

// Brings the sheet in line with the owner's form. It can be called after every keystroke, as it
// leaves the editor and the version rows alone where they already match.
void InstructionSheet::set(const InstructionForm& form, bool busy, const std::optional<std::string>& error) {
    m_form = form;
    Styling::setLabelTextIfChanged(*m_title, Styling::text(InstructionText::scopeTitle(form.scope)));
    Styling::setLabelTextIfChanged(*m_summary, Styling::text(InstructionText::summary(form.current)));
    auto text = Styling::text(form.text);
    // setPlainText resets the cursor and the undo history, so it runs only when the text really
    // differs. A form that comes back unchanged after typing leaves the cursor where it was.
    if (m_editor->toPlainText() != text) {
        m_setting = true;
        m_editor->setPlainText(text);
        m_setting = false;
    }

    // Version rows are kept by number; each stands under a divider of its own.
    std::vector<std::int64_t> numbers, shownNumbers;
    for (const auto& version : form.versions)
        numbers.push_back(version.version);
    for (auto* row : m_versions)
        shownNumbers.push_back(row->version());
    // Compares numbers in order: shown 3, 2, 1 against a new 4, 3, 2, 1 rebuilds the whole list,
    // while equal numbers keep the rows and their focus.
    if (numbers != shownNumbers) {
        // Each version adds two items, a divider and a row, so three versions make eight items
        // with the fixed two. takeAt hands the item over, and deleting it does not delete its
        // widget, hence both deletes.
        while (m_versionLayout->count() > 2) {
            auto* item = m_versionLayout->takeAt(2);
            delete item->widget();
            delete item;
        }
        m_versions.clear();
        for (const auto& version : form.versions) {
            auto number = version.version;
            m_versionLayout->addWidget(Styling::divider(m_versionsBlock));
            auto* row = new VersionRow(
                number,
                [this, number] {
                    // Looks the version up in m_form at the click, so the text comes from the
                    // latest form and not from the one the row was built with.
                    for (const auto& saved : m_form.versions)
                        if (saved.version == number) {
                            // Restore only brings the text back into the editor; it saves nothing.
                            m_form.text = saved.text;
                            // The editor's handler is held off here, so the button state and the
                            // onForm call that typing would bring are done by hand below, once.
                            m_setting = true;
                            m_editor->setPlainText(Styling::text(saved.text));
                            m_setting = false;
                            m_save->setEnabled(m_form.hasChanges());
                            if (m_actions.onForm)
                                m_actions.onForm(m_form);
                            // Leaves the loop right after onForm, whose receiver may call set and
                            // replace the very list being walked.
                            return;
                        }
                },
                m_versionsBlock);
            m_versionLayout->addWidget(row);
            m_versions.push_back(row);
        }
    }
    // The rows now match form.versions in number and order, so one index serves both. Without a
    // current instruction no row is marked current and all offer Restore.
    for (std::size_t i = 0; i < form.versions.size(); ++i)
        m_versions[i]->set(form.versions[i], form.current && form.current->version == form.versions[i].version);
    m_versionsBlock->setVisible(!form.versions.empty());

    m_footer->setError(error);
    m_save->setLabel(Styling::text(busy ? FrameText::saving : FrameText::save));
    // Save is disabled in its own right as well as through the body, so it stays off when the body
    // is enabled again and the form has no changes.
    m_save->setEnabled(!busy && form.hasChanges());
    // Disabling the body blocks the editor, the Restore buttons and the footer together while
    // busy, so the form cannot be edited by the user during that time.
    m_body->setEnabled(!busy);
}

}
