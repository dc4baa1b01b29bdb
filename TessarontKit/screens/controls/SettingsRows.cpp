/*
 * Builds the parts of a settings page: a titled section with a column for its content, a card that
 * stacks rows with a line between them, and a row of title, detail and trailing control. The card
 * keeps rows and dividers in two lists, and addRow and truncate change both together, so that
 * there is one divider fewer than there are rows.
 */
#include "TessarontKit/screens/controls/SettingsRows.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt8);
    m_title = new SectionLabel(title, this);
    layout->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(Space::pt8);
    layout->addLayout(m_content);
}

void SettingsSection::setTitle(const QString& title) { Styling::setLabelText(*m_title, title); }

SettingsCard::SettingsCard(QWidget* parent) : Card(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(Insets::all(Border::width));
    m_layout->setSpacing(0);
}

void SettingsCard::addRow(QWidget* row) {
    // The divider goes above the new row, so the first row gets none.
    if (!m_rows.empty()) {
        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        Styling::fillBackground(*divider, Palette::line());
        m_layout->addWidget(divider);
        divider->show();
        m_dividers.push_back(divider);
    }
    // A row added to a card already on screen is shown with it (a new child starts hidden).
    if (row->parentWidget() != this)
        row->setParent(this);
    m_layout->addWidget(row);
    row->show();
    m_rows.push_back(row);
}

// Deletes rows from the end until count are left, each with the divider above it: going from 3
// rows to 1 deletes two rows and both dividers. The first row has no divider, so going to 0 finds
// that list empty at the last step. count must be 0 or more; one at or above the number of rows
// changes nothing. Pointers to the deleted rows are invalid afterwards.
void SettingsCard::truncate(int count) {
    while (int(m_rows.size()) > count) {
        delete m_rows.back();
        m_rows.pop_back();
        if (!m_dividers.empty()) {
            delete m_dividers.back();
            m_dividers.pop_back();
        }
    }
}

SettingsRow::SettingsRow(const QString& title, const QString& detail, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_trailing(trailing) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Insets::row);
    layout->setSpacing(Space::pt12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::pt2);
    m_title = Styling::label(title, Fonts::body(), Palette::text(), Styling::Wrap::no, this);
    m_detail = Styling::label(detail, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
    // A hidden label takes no room in the layout, so a row without detail is only as high as its
    // title needs.
    m_detail->setVisible(!detail.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // The texts take all the spare width, which puts the trailing widget at the row's far end.
    layout->addLayout(texts, 1);
    if (trailing) {
        // The row becomes the parent of the trailing widget and deletes it along with itself.
        trailing->setParent(this);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

void SettingsRow::setTitle(const QString& title) { Styling::setLabelText(*m_title, title); }

void SettingsRow::setDetail(const QString& detail) {
    // Equal text is not set again, but the visibility is brought up to date either way.
    if (m_detail->text() != detail)
        Styling::setLabelText(*m_detail, detail);
    m_detail->setVisible(!detail.isEmpty());
}

}
