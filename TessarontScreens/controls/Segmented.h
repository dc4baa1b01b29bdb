// Segmented: a row of plain segments, one per option, of which the caller's choice is drawn as
// chosen. The control keeps no choice of its own: a click (or Space or Return on a focused
// segment) only reports the segment's position, and the highlight moves when the caller sets it.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;

namespace tessaront {

class ChoiceButton;

class Segmented : public QWidget {
public:
    // name: the accessible name of the whole row (its segments are named by their labels).
    Segmented(const QString& name, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    // The segment labels in order; equal labels are allowed. Segments are rebuilt only when the
    // labels change, so a focused segment keeps its focus across updates.
    void setOptions(const QStringList& options);
    // The chosen position; one that matches no segment highlights none.
    void setSelected(int position);

    int selected() const { return m_selected; }
    // The segment at position, for tests and for keyboard focus; null outside the options.
    QAbstractButton* segment(int position) const;
    int count() const { return int(m_segments.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> m_onSelect;
    QHBoxLayout* m_layout = nullptr;
    std::vector<ChoiceButton*> m_segments;
    QStringList m_options;
    int m_selected = -1;
    bool m_setting = false; // the highlight is being set, not chosen
};

}
