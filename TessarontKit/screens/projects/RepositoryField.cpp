/*
 * Builds a labelled path input with a Choose button and an optional hint, and reports what the
 * user does with it through the caller's callbacks. Typing reaches onEdited through the editor's
 * textChanged signal, while setPath() changes the same editor silently by raising m_setting. A
 * folder picked in choose() goes through setPath() first and is then reported by hand, to onEdited
 * and after that to onChoose with the folder's name. m_chooser stands between the button and the
 * desktop dialog, so a caller can supply another way to pick.
 */
#include "TessarontKit/screens/projects/RepositoryField.h"

#include "TessarontKit/projects/ProjectText.h"
#include "TessarontKit/projects/RepositoryFolder.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessaront {

namespace {


}

RepositoryField::RepositoryField(const QString& label, const std::optional<QString>& hint, Actions actions,
                                 Chooser chooser, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_chooser(std::move(chooser)) {
    // An empty chooser falls back to the desktop dialog. window() is asked when the dialog opens,
    // not here, because the field may be put into its final window only later.
    if (!m_chooser)
        m_chooser = [this](const std::optional<QString>& start) { return desktopChooser(window(), start); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::pt6);
    m_label = Styling::label(label, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
    column->addWidget(m_label);

    auto* row = new QHBoxLayout;
    row->setSpacing(Space::pt8);
    m_path = new QLineEdit(this);
    m_path->setFont(Fonts::codeCallout());
    m_path->setPlaceholderText(Styling::text(ProjectText::repositoryPlaceholder));
    m_path->setAccessibleName(label);
    Styling::styleInput(*m_path);
    QPalette colours = m_path->palette();
    colours.setColor(QPalette::PlaceholderText, Palette::withOpacity(Palette::secondaryText(), 0.6));
    m_path->setPalette(colours);
    // Any change counts, also one made by assistive technology, which sets the text whole.
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_setting && m_actions.onEdited)
            m_actions.onEdited(text);
    });
    row->addWidget(m_path, 1);
    m_choose = new TessarontButton(Styling::text(ProjectText::chooseTitle), ButtonKind::secondary, ButtonSize::regular,
                                   ButtonWidth::hug, this);
    connect(m_choose, &QAbstractButton::clicked, this, [this] { choose(); });
    row->addWidget(m_choose);
    column->addLayout(row);

    if (hint) {
        m_hint = Styling::label(*hint, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
        column->addWidget(m_hint);
    }
}

QString RepositoryField::path() const { return m_path->text(); }

void RepositoryField::setPath(const QString& path) {
    if (m_path->text() == path)
        return;
    // setText emits textChanged before it returns, so the flag has to be up around exactly this
    // call; the handler then skips onEdited.
    m_setting = true;
    m_path->setText(path);
    m_setting = false;
}

void RepositoryField::setLabel(const QString& label) {
    if (m_label->text() == label)
        return;
    Styling::setLabelText(*m_label, label);
    m_path->setAccessibleName(label);
}

void RepositoryField::choose() {
    auto start = RepositoryFolder::startingFolder(m_path->text().toStdString(), QDir::homePath().toStdString());
    auto chosen = m_chooser(start ? std::optional<QString>(QString::fromStdString(*start)) : std::nullopt);
    if (!chosen)
        return;
    // The path is written before the name is handed on.
    setPath(*chosen);
    // setPath() kept the handler quiet, so this is the one onEdited for the pick. It also runs
    // when the same folder is picked again and the text did not change.
    if (m_actions.onEdited)
        m_actions.onEdited(*chosen);
    if (m_actions.onChoose)
        m_actions.onChoose(*chosen, QString::fromStdString(RepositoryFolder::folderName(chosen->toStdString())));
}

std::optional<QString> RepositoryField::desktopChooser(QWidget* parent, const std::optional<QString>& start) {
    auto chosen = QFileDialog::getExistingDirectory(parent, Styling::text(ProjectText::chooserMessage), start.value_or(QString()),
                                                    QFileDialog::ShowDirsOnly);
    // Qt returns an empty string when the dialog is cancelled; nullopt makes choose() leave the
    // path and the callbacks alone.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

}
