// TextChips: a wrapping row of text chips, each named by its text, with a remove button on each
// when the caller can remove them. The chips are what the caller last set; removing one only
// reports its text.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace tessaront {

class FlowLayout;

class TextChips : public QWidget {
public:
    // onRemove: none when the chips only display.
    explicit TextChips(std::function<void(const QString&)> onRemove = {}, QWidget* parent = nullptr);

    // Rebuilds the chips only when the items changed; equal texts are separate chips.
    void setItems(const QStringList& items);
    const QStringList& items() const { return m_items; }
    // The remove button of the chip at position; null when there is none.
    QAbstractButton* removeButton(int position) const;

private:
    std::function<void(const QString&)> m_onRemove;
    FlowLayout* m_layout = nullptr;
    std::vector<QWidget*> m_chips;
    std::vector<QAbstractButton*> m_removeButtons;
    QStringList m_items;
};

}
