// SettingsRows: the pieces every settings section is made of: the section frame (its small
// heading over its content), the card that stacks rows with a divider between neighbours, and
// the row of a title, an optional wrapping detail and a control at its trailing end.
#pragma once

#include "TessarontScreens/controls/Card.h"

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessaront {

class SectionLabel;

// A section: the heading, 8 apart from the content below it.
class SettingsSection : public QWidget {
public:
    SettingsSection(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QVBoxLayout* contentLayout() const { return m_content; }

private:
    SectionLabel* m_title = nullptr;
    QVBoxLayout* m_content = nullptr;
};

// Rows stacked without spacing, each after the first behind a one-point divider.
class SettingsCard : public Card {
public:
    explicit SettingsCard(QWidget* parent = nullptr);
    void addRow(QWidget* row);
    // Removes the rows from index on (and their dividers).
    void truncate(int count);
    int rowCount() const { return int(m_rows.size()); }
    QWidget* row(int index) const { return m_rows[std::size_t(index)]; }

private:
    QVBoxLayout* m_layout = nullptr;
    std::vector<QWidget*> m_rows;
    std::vector<QWidget*> m_dividers;
};

// Title (15, text) over an optional detail (13, secondary, wrapping), the trailing control
// at the end; padded 16 by 12.
class SettingsRow : public QWidget {
public:
    SettingsRow(const QString& title, const QString& detail, QWidget* trailing, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    QLabel* detailLabel() const { return m_detail; }
    QWidget* trailing() const { return m_trailing; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QWidget* m_trailing = nullptr;
};

}
