// JournalRows: the journal list as rows of one item model: a day's header, an entry of that
// day's card, the more line that asks for the next page, and the error line. Entry rows share
// the model's pages instead of copying entries, so a list of thousands is rebuilt and merged by
// id at the cost of its ids; the delegate paints each row and keeps each row's height.
#pragma once

#include "TessarontKit/journal/JournalEntries.h"
#include "TessarontKit/journal/JournalText.h"
#include "TessarontScreens/controls/CardListModel.h"

#include <QStyledItemDelegate>

#include <memory>
#include <string>

namespace tessaront {

struct JournalRow {
    enum class Kind { day, entry, more, error };

    std::string id;
    Kind kind = Kind::entry;
    // The day header or the error's words.
    std::string text;
    // An entry row's entry: its page and its place there.
    std::shared_ptr<const JournalEntries::Page> page;
    std::size_t index = 0;
    // Its time in the zone shown ("" when unreadable).
    std::string time;
    bool first = false;   // the first row of its day's card
    bool last = false;    // the last row of its day's card
    bool current = false; // the entry the detail shows
    // The delegate's measure of an entry row at a width. It stays with the row: the list keeps a
    // row that a reload leaves as it was, with its height, and a replaced row is measured again.
    // Not part of the row's value.
    mutable int measuredWidth = 0;
    mutable int measuredHeight = 0;

    const JournalEntry* entry() const { return page ? &(*page)[index] : nullptr; }

    friend bool operator==(const JournalRow& a, const JournalRow& b) {
        if (a.id != b.id || a.kind != b.kind || a.text != b.text || a.time != b.time || a.first != b.first ||
            a.last != b.last || a.current != b.current)
            return false;
        if (a.page == b.page && a.index == b.index)
            return true;
        return a.entry() && b.entry() && *a.entry() == *b.entry();
    }
};

// Only entry rows can be chosen; the arrow keys step over the others.
class JournalRowModel : public CardListModel<JournalRow> {
public:
    using CardListModel::CardListModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// The accessible text and description of a row.
QVariant describeJournalRow(const JournalRow& row, int role);

class JournalRowDelegate : public QStyledItemDelegate {
public:
    explicit JournalRowDelegate(const JournalRowModel& model, QObject* parent = nullptr);

    // Whether the more line reads "Loading…" (a page is on its way) or stays blank.
    void setLoading(bool loading) { m_loading = loading; }
    bool loading() const { return m_loading; }
    // The width rows are laid out at; at a new width every row is measured again.
    void setWidth(int width);
    int width() const { return m_width; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int heightOf(const JournalRow& row) const;

    const JournalRowModel& m_model;
    int m_width = 600;
    bool m_loading = false;
};

}
