/*
 * Shows a project's recent messages as a column of entries and updates them in place.
 * RecentMessages::set() matches messages to existing entries by id, creates and deletes entries as
 * needed, and then puts the layout in the order of the messages. Each MessageEntry refreshes its
 * own labels and rebuilds its replies only when their lines changed. WordChip draws the coloured
 * capsule behind an entry's status word.
 */
#include "TessarontScreens/projects/RecentMessages.h"

#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <map>

namespace tessaront {

namespace {

// The status chip of a message: its word on a capsule of its colour at 14 %.
class WordChip : public QLabel {
public:
    explicit WordChip(QWidget* parent) : QLabel(parent) {
        setFont(Fonts::footnote());
        setContentsMargins(Insets::sides(Space::pt8, Space::pt3));
        setAlignment(Qt::AlignCenter);
    }
    // The colour is kept as well as given to the label, because paintEvent() needs it for the
    // capsule.
    void set(const QString& word, const QColor& colour) {
        m_colour = colour;
        Styling::styleLabel(*this, word, font(), colour, Styling::Wrap::no, Qt::AlignCenter);
        update();
    }

protected:
    // The capsule is painted first, so the word lies on top of it. The inner block ends the
    // painter before QLabel starts its own, since only one painter may be active on a widget at a
    // time.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), Radius::capsule(height()), Radius::capsule(height()));
            painter.fillPath(shape, Palette::withOpacity(m_colour, 0.14));
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_colour = Palette::secondaryText();
};

}

namespace message_detail {

MessageEntry::MessageEntry(std::string id, QWidget* parent) : QWidget(parent), m_id(std::move(id)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::pt6, 0, Space::pt6);
    column->setSpacing(Space::pt4);
    auto* head = new QHBoxLayout;
    m_headline = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
    head->addWidget(m_headline, 1);
    // The header knows the chip only as a QLabel, as WordChip is local to this file. The cast in
    // set() relies on this line creating a WordChip.
    m_chip = new WordChip(this);
    head->addWidget(m_chip);
    column->addLayout(head);
    m_text = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, this);
    column->addWidget(m_text);
    m_replies = new QVBoxLayout;
    m_replies->setSpacing(Space::pt2);
    column->addLayout(m_replies);
}

void MessageEntry::set(const TeamMessage& message) {
    Styling::setLabelTextIfChanged(*m_headline, Styling::text(MessageText::headline(message)));
    auto word = Styling::text(message.active ? MessageText::running : MessageText::expired);
    // Comparing the word is enough: word and colour both follow from message.active, so the colour
    // cannot change alone.
    if (m_chip->text() != word)
        static_cast<WordChip*>(m_chip)->set(word, message.active ? Palette::accent() : Palette::secondaryText());
    Styling::setLabelTextIfChanged(*m_text, Styling::text(message.text));
    std::vector<QString> lines;
    for (const auto& line : MessageText::replyLines(message))
        lines.push_back(Styling::text(line));
    if (replies() != lines) {
        // takeAt() hands over the layout item but not its widget, which is a child of this entry.
        // Both have to be deleted, or the old labels would stay visible outside the layout.
        while (auto* item = m_replies->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& line : lines)
            m_replies->addWidget(
                Styling::label(line, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this));
    }
}

QString MessageEntry::headline() const { return m_headline->text(); }
QString MessageEntry::chip() const { return m_chip->text(); }

// Reads the lines back from the labels in layout order. set() compares against this, so no
// separate list of replies has to be kept in step.
std::vector<QString> MessageEntry::replies() const {
    std::vector<QString> lines;
    for (int i = 0; i < m_replies->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_replies->itemAt(i)->widget()))
            lines.push_back(label->text());
    return lines;
}

}

using message_detail::MessageEntry;

RecentMessages::RecentMessages(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

// With entries A and B shown and messages B, C, B coming in, B is reused, C is created, the second
// B is skipped and A is deleted, which leaves B, C.
void RecentMessages::set(const std::vector<TeamMessage>& messages) {
    std::map<std::string, MessageEntry*> kept;
    for (auto* entry : m_entries)
        kept.emplace(entry->id(), entry);
    std::vector<MessageEntry*> entries;
    for (const auto& message : messages) {
        // The first message with an id wins. A repeat would otherwise need a second entry for the
        // same id, and ids in m_entries have to stay unique for the lookup above.
        if (std::any_of(entries.begin(), entries.end(), [&](auto* entry) { return entry->id() == message.id; }))
            continue;
        MessageEntry* entry = nullptr;
        if (auto found = kept.find(message.id); found != kept.end()) {
            entry = found->second;
            // Taken out once reused, so what is left in kept at the end are the entries whose
            // messages are gone.
            kept.erase(found);
        } else {
            entry = new MessageEntry(message.id, this);
        }
        entry->set(message);
        entries.push_back(entry);
    }
    // Done before the ordering below: a deleted widget leaves its layout, so the positions
    // compared there count only entries that stay.
    for (auto& [id, entry] : kept)
        delete entry;
    // Places before i are already final, so inserting at i is always within range. A new entry is
    // not in the layout yet and gives -1, so it is inserted here too, while one already in place
    // is not touched.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (m_layout->indexOf(entries[i]) != int(i)) {
            m_layout->removeWidget(entries[i]);
            m_layout->insertWidget(int(i), entries[i]);
        }
    m_entries = std::move(entries);
}

}
