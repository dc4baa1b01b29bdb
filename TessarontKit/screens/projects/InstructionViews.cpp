/*
 * Builds the views for reading and editing instructions: a tab with the project's instruction and
 * a row per role, and a sheet that edits one instruction and lists its versions. Neither saves
 * anything itself: both are filled through set() and report clicks and edits through their
 * Actions, skipping callbacks that are empty. In the sheet m_form is the working copy; typing or
 * restoring updates it and reports it with onForm. m_setting marks changes the code makes to the
 * editor, so they are not taken for typing. Rows are matched by role key or version number, and a
 * set() with the same rows only refreshes their contents.
 */
#include "TessarontKit/screens/projects/InstructionViews.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/projects/InstructionCalls.h"
#include "TessarontKit/projects/InstructionText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/projects/ProjectText.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/ColumnsLayout.h"
#include "TessarontKit/screens/controls/ElidedLine.h"
#include "TessarontKit/screens/controls/FilledLabel.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/MultiLineField.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/SheetFooter.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/projects/MessageViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <map>

namespace tessaront {

namespace {

// Stands in the version column of a role that has no instruction.
constexpr std::string_view emDash = "—";
// The message column's width while the page has room for it beside the instructions.
constexpr int messageColumnWidth = 340;

void setIfChanged(QLabel& label, const QString& text) {
    // set() may run often with the same data; a label whose text has not changed is skipped.
    if (label.text() != text)
        Styling::setLabelText(label, text);
}

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    Styling::fillBackground(*line, Palette::line());
    return line;
}

// The shield line under an instruction: who reads it and when it applies.
QWidget* hintRow(std::string_view tail, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt6);
    auto* icon = new QLabel(row);
    // The picture is rendered for the pixel ratio the row has now; it is not redrawn if that
    // changes later.
    icon->setPixmap(LucideIcons::image(Lucide::shieldCheck, 14, Palette::secondaryText(), row->devicePixelRatioF()));
    icon->setFixedSize(14, 14);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The two pieces are joined with nothing between them, so a space has to come from one of the
    // constants.
    layout->addWidget(Styling::label(Styling::text(std::string(InstructionText::readBeforeEachRun) + std::string(tail)),
                                     Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, row),
                      1);
    return row;
}

}

namespace instruction_detail {

// Builds the row without instruction data; set() fills in preview and version. A compact row has
// neither badge nor preview, so m_preview stays null there and is tested before use.
RoleRow::RoleRow(std::string role, bool compact, QWidget* parent) : QAbstractButton(parent), m_role(std::move(role)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // As narrow as the card (a button would hold the width of its whole preview).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto title = Styling::text(roleTitle(m_role));
    // paintEvent() does not draw the button's own text; what the user sees is m_title.
    setText(title);
    setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    int padding = compact ? Space::pt10 : Space::pt12;
    layout->setContentsMargins(0, padding, 0, padding);
    layout->setSpacing(Space::pt12);
    if (!compact) {
        // The role's first character.
        auto* badge = new FilledLabel(Radius::control, this);
        badge->setFixedSize(32, 32);
        Styling::styleLabel(*badge, Styling::text(monogram(roleTitle(m_role))), Fonts::bodyMedium(),
                            Palette::text(), Styling::Wrap::no, Qt::AlignCenter);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(badge);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::pt2);
    m_title = Styling::label(title, compact ? Fonts::body() : Fonts::bodyMedium(), Palette::text(),
                             Styling::Wrap::no, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    if (!compact) {
        m_preview = new ElidedLine(this);
        Styling::styleLabel(*m_preview, {}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no);
        m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_preview);
    }
    // The texts take the spare width, which pushes version and chevron to the trailing edge.
    layout->addLayout(texts, 1);
    m_version = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
    m_version->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_version);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(LucideIcons::image(Lucide::chevronRight, 16, Palette::secondaryText(), devicePixelRatioF()));
    chevron->setFixedSize(16, 16);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chevron);
}

// Shows the role's instruction, or the placeholder and a dash when there is none. An instruction
// with empty text still counts as one: its preview is blank and its version number is shown.
void RoleRow::set(const std::optional<Instruction>& instruction) {
    if (m_preview) {
        // One line: the first line of the text, cut with an ellipsis where the row ends.
        auto preview = instruction ? Styling::text(instruction->text).section('\n', 0, 0)
                                   : Styling::text(InstructionText::noInstructions);
        setIfChanged(*m_preview, preview);
    }
    // Version 3 reads "v3".
    setIfChanged(*m_version, instruction ? QStringLiteral("v%1").arg(instruction->version) : Styling::text(emDash));
    // A screen reader gets the title as the name and only the version, or the dash, as the
    // description; the preview is not part of it.
    setAccessibleDescription(m_version->text());
}

QString RoleRow::titleText() const { return m_title->text(); }
QString RoleRow::previewText() const { return m_preview ? m_preview->text() : QString(); }
QString RoleRow::versionText() const { return m_version->text(); }

void RoleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed row is tinted more strongly than a hovered one, 0.5 against 0.2.
    if (isDown() || underMouse())
        painter.fillRect(rect(), Palette::withOpacity(Palette::line(), isDown() ? 0.5 : 0.2));
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), Radius::small);
}

// The number identifies the row for its lifetime; InstructionSheet compares it to decide whether
// its rows still fit. The line and text stay empty until set() is called.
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
    // The callback moves into the connection, so it lives as long as the button and needs no
    // member.
    connect(m_restore, &QAbstractButton::clicked, this, [onRestore = std::move(onRestore)] {
        if (onRestore)
            onRestore();
    });
    layout->addWidget(m_restore);
}

void VersionRow::set(const Instruction& instruction, bool isCurrentVersion) {
    auto line = Styling::text(InstructionText::versionLine(instruction));
    setIfChanged(*m_line, line);
    // An empty text is a version in which the instruction was cleared, and is named as such.
    // Otherwise the first line stands for the whole: "Check mail" for "Check mail\nThen reply".
    setIfChanged(*m_text, instruction.text.empty() ? Styling::text(InstructionText::cleared)
                                                   : Styling::text(instruction.text).section('\n', 0, 0));
    // The mark and the button exclude each other: the current version cannot be restored, any
    // other can.
    m_current->setVisible(isCurrentVersion);
    m_restore->setVisible(!isCurrentVersion);
    // The buttons share one label, so the version line is added to tell them apart by accessible
    // name.
    m_restore->setAccessibleName(Styling::text(InstructionText::restore) + " " + line);
}

QString VersionRow::lineText() const { return m_line->text(); }
QString VersionRow::text() const { return m_text->text(); }
// isHidden() reads the label's own state and not that of its parents, so the answer holds after
// set() even while the sheet is not on screen.
bool VersionRow::isCurrent() const { return !m_current->isHidden(); }

}

using instruction_detail::RoleRow;
using instruction_detail::VersionRow;

InstructionsTab::InstructionsTab(bool compact, Actions actions, WallClock clock, QWidget* parent)
    : QWidget(parent), m_compact(compact), m_actions(std::move(actions)) {
    // Compact: one column. Wide: the instructions beside the message column, which keeps its
    // width while the page has room; in a narrower page both give way alike.
    QVBoxLayout* column = nullptr;
    // Just one of column and columns is set, depending on compact. Code that adds to either has to
    // make the same choice.
    ColumnsLayout* columns = nullptr;
    if (compact) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(Space::pt16);
        auto* message = new TessarontButton(Styling::text(MessageText::sheetTitle), ButtonKind::primary, ButtonSize::regular,
                                            ButtonWidth::fill, this);
        connect(message, &QAbstractButton::clicked, this, [this] {
            if (m_actions.onMessage)
                m_actions.onMessage();
        });
        column->addWidget(message);
    } else {
        columns = new ColumnsLayout(Space::pt20, this);
    }

    // The stack has two pages: the status line at index 0 and the cards at index 1. set() picks
    // the cards by that index, so the order in which the pages are added matters.
    m_content = new QStackedWidget(this);
    m_status = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, m_content);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->addWidget(m_status);
    auto* cards = new QWidget(m_content);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(Space::pt16);
    int padding = compact ? Space::pt16 : Space::pt20;

    auto* projectCard = new Card(cards);
    auto* project = new QVBoxLayout(projectCard);
    project->setContentsMargins(padding, padding, padding, padding);
    project->setSpacing(Space::pt12);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::pt8);
    m_projectLabel = new SectionLabel({}, projectCard);
    head->addWidget(m_projectLabel);
    head->addStretch(1);
    // The summary gives way to the heading and the button where the card is narrow.
    m_projectSummary = new ElidedLine(projectCard);
    Styling::styleLabel(*m_projectSummary, {}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no);
    head->addWidget(m_projectSummary);
    m_projectButton = new TessarontButton(Styling::text(InstructionText::add), ButtonKind::secondary, ButtonSize::small, ButtonWidth::hug,
                                          projectCard);
    // The project's instruction is named by the project scope; the role rows pass their role key
    // to the same callback.
    connect(m_projectButton, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onEdit)
            m_actions.onEdit(std::string(InstructionCalls::projectScope));
    });
    head->addWidget(m_projectButton);
    project->addLayout(head);
    m_projectText = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::yes, projectCard);
    // Lets the user select the text with the mouse to copy it, although it can be edited only in
    // the sheet.
    m_projectText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    project->addWidget(m_projectText);
    project->addWidget(hintRow(InstructionText::appliesFromNextRun, projectCard));
    cardColumn->addWidget(projectCard);

    m_roleCard = new Card(cards);
    // The heading and the spacing below it become items 0 and 1 of this layout. set() clears
    // everything from item 2 on, so anything added above the rows must change that number too.
    m_roleLayout = new QVBoxLayout(m_roleCard);
    m_roleLayout->setContentsMargins(padding, padding, padding, padding);
    m_roleLayout->setSpacing(0);
    auto* roleHeading = new SectionLabel(Styling::text(compact ? InstructionText::rolesHeading : InstructionText::roleInstructionsHeading), m_roleCard);
    m_roleLayout->addWidget(roleHeading);
    m_roleLayout->addSpacing(Space::pt12);
    cardColumn->addWidget(m_roleCard);
    cardColumn->addStretch(1);
    m_content->addWidget(cards);
    if (compact)
        column->addWidget(m_content, 1);
    else
        columns->addColumn(m_content, {messageColumnWidth, std::nullopt, true});

    // Composer and recent messages exist only in the wide layout; a compact tab has the message
    // button at its top instead. set() therefore tests m_composer before it touches any of them.
    if (!compact) {
        auto* side = new QWidget(this);
        auto* sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(0, 0, 0, 0);
        sideColumn->setSpacing(Space::pt16);
        auto* composerCard = new Card(side);
        auto* composerLayout = new QVBoxLayout(composerCard);
        composerLayout->setContentsMargins(padding, padding, padding, padding);
        m_composer = new MessageFields(
            {[this](const MessageForm& form) {
                 if (m_actions.onMessageForm)
                     m_actions.onMessageForm(form);
             },
             [this] {
                 if (m_actions.onSend)
                     m_actions.onSend();
             }},
            true, std::move(clock), composerCard);
        composerLayout->addWidget(m_composer);
        sideColumn->addWidget(composerCard);
        m_recentCard = new Card(side);
        auto* recentLayout = new QVBoxLayout(m_recentCard);
        recentLayout->setContentsMargins(padding, padding, padding, padding);
        recentLayout->setSpacing(Space::pt12);
        recentLayout->addWidget(new SectionLabel(Styling::text(MessageText::recentHeading), m_recentCard));
        m_recent = new RecentMessages(m_recentCard);
        recentLayout->addWidget(m_recent);
        // Stays hidden until set() brings at least one message.
        m_recentCard->hide();
        sideColumn->addWidget(m_recentCard);
        sideColumn->addStretch(1);
        columns->addColumn(side, {messageColumnWidth}, Qt::AlignTop);
    }
}

// Shows one of three states: the instructions if there are any, else the error, else the loading
// text. An error passed along with instructions is not shown here. The composer is updated in all
// three, so a message can be written while instructions are still loading.
void InstructionsTab::set(const Shown& shown) {
    if (!shown.instructions) {
        setIfChanged(*m_status, Styling::text(shown.error ? *shown.error : std::string(FrameText::loading)));
        // One label serves both loading and error, so its colour is set each time; otherwise the
        // danger colour would stay after a retry.
        Styling::setLabelColour(*m_status, shown.error ? Palette::danger() : Palette::secondaryText());
        m_content->setCurrentWidget(m_status);
    } else {
        const auto& instructions = *shown.instructions;
        m_content->setCurrentIndex(1);
        auto project = InstructionText::currentInstruction(instructions, InstructionCalls::projectScope);
        // The compact heading also carries the version, because the summary line is hidden there.
        auto version = project ? std::optional(project->version) : std::nullopt;
        setIfChanged(*m_projectLabel, Styling::text(m_compact ? InstructionText::projectHeading(version)
                                                              : std::string(InstructionText::projectInstructionsHeading)));
        setIfChanged(*m_projectSummary, project ? Styling::text(InstructionText::summary(project)) : QString());
        m_projectSummary->setVisible(!m_compact && project.has_value());
        // The same button adds or edits; its click reports the project scope either way.
        m_projectButton->setLabel(Styling::text(project ? InstructionText::edit : InstructionText::add));
        setIfChanged(*m_projectText, Styling::text(project ? project->text : std::string(InstructionText::noInstructionsSentence)));
        Styling::setLabelColour(*m_projectText, project ? Palette::text() : Palette::secondaryText());

        // Role rows are kept by key; each stands under a divider of its own.
        auto rows = InstructionText::roleRows(shown.project, instructions);
        // Both key lists are in display order, so a row that only moved counts as a change too.
        std::vector<std::string> keys;
        for (const auto& [role, instruction] : rows)
            keys.push_back(role);
        std::vector<std::string> shownKeys;
        for (auto* row : m_rows)
            shownKeys.push_back(row->role());
        if (keys != shownKeys) {
            // Rows are reused by key. From a, b to b, c: b is taken from this map, c is created,
            // and a is left over and deleted at the end.
            std::map<std::string, RoleRow*> kept;
            for (auto* row : m_rows)
                kept.emplace(row->role(), row);
            // Dividers go with the rows: take everything after the heading out and lay it again.
            while (m_roleLayout->count() > 2) {
                auto* item = m_roleLayout->takeAt(2);
                // Deleting a layout item does not delete its widget. Dividers are deleted here,
                // while role rows stay children of the card and wait in the map.
                if (auto* widget = item->widget(); widget && !dynamic_cast<RoleRow*>(widget))
                    delete widget;
                delete item;
            }
            std::vector<RoleRow*> next;
            for (const auto& key : keys) {
                RoleRow* row = nullptr;
                if (auto found = kept.find(key); found != kept.end() && found->second) {
                    row = found->second;
                    // Clearing the entry marks the row as used, so the cleanup below does not
                    // delete it; deleting a null pointer does nothing.
                    found->second = nullptr;
                } else {
                    row = new RoleRow(key, m_compact, m_roleCard);
                    // The key is captured by copy, as the list it comes from is gone when set()
                    // returns.
                    connect(row, &QAbstractButton::clicked, this, [this, key] {
                        if (m_actions.onEdit)
                            m_actions.onEdit(key);
                    });
                }
                m_roleLayout->addWidget(divider(m_roleCard));
                m_roleLayout->addWidget(row);
                next.push_back(row);
            }
            for (auto& [key, row] : kept)
                delete row;
            // From here m_rows has the same length and order as rows, which the loop below relies
            // on when it pairs them by index.
            m_rows = std::move(next);
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            m_rows[i]->set(rows[i].second);
        m_roleCard->setVisible(!m_rows.empty());
    }

    if (m_composer) {
        m_composer->set(shown.project, shown.messageForm, shown.busy, shown.sendError);
        // Missing and empty messages are treated alike. The list is not cleared then; hiding its
        // card is enough, and it is filled again before the card returns.
        bool any = shown.messages && !shown.messages->empty();
        if (any)
            m_recent->set(*shown.messages);
        m_recentCard->setVisible(any);
    }
}

// Builds the sheet once, without an instruction. Title, summary, text and versions come with
// set(), which may be called again for each change of form, busy state or error.
InstructionSheet::InstructionSheet(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    Styling::fillBackground(*this, Palette::surface());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the page scrolls; Tab goes to its controls
    // The body is resized to the width of the view, so long texts wrap and there is no sideways
    // scrolling.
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
    // Submitting from the keyboard goes through the button, so it follows the same conditions as a
    // click. m_save is created further down, but this runs only on a later submit.
    editor->onSubmit = [this] {
        if (m_save->isEnabled())
            m_save->click();
    };
    m_editor = editor;
    m_editor->setFont(Fonts::body());
    m_editor->setAccessibleName(Styling::text(InstructionText::editorName));
    m_editor->setMinimumHeight(150);
    // Typing updates m_form first, then the Save button, then tells the owner, so the callback
    // gets the form with the new text.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText() emits this signal as well. Without the check, text filled in by set()
        // would be reported back to the owner as an edit.
        if (m_setting)
            return;
        m_form.text = m_editor->toPlainText().toStdString();
        m_save->setEnabled(m_form.hasChanges());
        if (m_actions.onForm)
            m_actions.onForm(m_form);
    });
    column->addWidget(m_editor);
    column->addWidget(hintRow(InstructionText::noSecretsHere, m_body));

    m_versionsBlock = new QWidget(m_body);
    // As in the tab's role card, heading and spacing are items 0 and 1, and set() rebuilds what
    // follows them.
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
    // Both widgets are made by the footer; the sheet only keeps pointers to them.
    m_error = m_footer->errorLine();
    m_cancel = m_footer->cancelButton();
    m_save = new TessarontButton(Styling::text(FrameText::save), ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, m_body);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // Save only reports the request. The text is already with the owner, who received it
        // through onForm.
        if (m_form.hasChanges() && m_actions.onSave)
            m_actions.onSave();
    });
    m_footer->addTrailing(m_save);
    column->addWidget(m_footer);
    column->addStretch(1);
}

void InstructionSheet::set(const InstructionForm& form, bool busy, const std::optional<std::string>& error) {
    // Comes first, because the restore handlers and the Save button read m_form and not the
    // argument.
    m_form = form;
    setIfChanged(*m_title, Styling::text(InstructionText::scopeTitle(form.scope)));
    setIfChanged(*m_summary, Styling::text(InstructionText::summary(form.current)));
    auto text = Styling::text(form.text);
    // setPlainText() moves the cursor to the start and drops the undo history. When the owner
    // sends back the text just typed, the comparison leaves the editor untouched and typing goes
    // on undisturbed.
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
    // Unlike the role rows, version rows are not reused one by one: any difference in the numbers
    // rebuilds the whole list.
    if (numbers != shownNumbers) {
        while (m_versionLayout->count() > 2) {
            auto* item = m_versionLayout->takeAt(2);
            delete item->widget();
            delete item;
        }
        // The pointers refer to widgets just deleted, so they are dropped before new rows are
        // added.
        m_versions.clear();
        for (const auto& version : form.versions) {
            auto number = version.version;
            m_versionLayout->addWidget(divider(m_versionsBlock));
            auto* row = new VersionRow(
                number,
                [this, number] {
                    // The text is looked up by number at the click, so it comes from the form set
                    // last and not from the one the row was built with. A number no longer in the
                    // form does nothing.
                    for (const auto& saved : m_form.versions)
                        if (saved.version == number) {
                            // Restore only brings the text back into the editor; it saves nothing.
                            m_form.text = saved.text;
                            // The form is already updated and is reported below, so the editor's
                            // own signal is held back; otherwise the owner would hear of one
                            // restore twice.
                            m_setting = true;
                            m_editor->setPlainText(Styling::text(saved.text));
                            m_setting = false;
                            m_save->setEnabled(m_form.hasChanges());
                            if (m_actions.onForm)
                                m_actions.onForm(m_form);
                            // If onForm leads back to set(), m_form and its versions are replaced.
                            // The loop must not go on over the old list, so it ends here.
                            return;
                        }
                },
                m_versionsBlock);
            m_versionLayout->addWidget(row);
            m_versions.push_back(row);
        }
    }
    // Rows and versions match by index at this point. With versions 3, 2, 1 and current version 3,
    // the first row shows the mark and the other two offer Restore. Without a current version, all
    // of them do.
    for (std::size_t i = 0; i < form.versions.size(); ++i)
        m_versions[i]->set(form.versions[i], form.current && form.current->version == form.versions[i].version);
    m_versionsBlock->setVisible(!form.versions.empty());

    m_footer->setError(error);
    m_save->setLabel(Styling::text(busy ? FrameText::saving : FrameText::save));
    // Needs both conditions: nothing is being saved, and the form differs from what it started
    // with, as hasChanges() reports.
    m_save->setEnabled(!busy && form.hasChanges());
    // Disables the editor, the restore buttons and the footer together, since all are inside the
    // body. The scroll area around it stays enabled, so the text can still be scrolled while
    // saving.
    m_body->setEnabled(!busy);
}

}
