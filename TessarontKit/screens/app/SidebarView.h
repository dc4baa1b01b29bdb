// SidebarView: the main window's left column: the mark and the product's name, one row per
// section (the Inbox row with the open count), and a card per computer at the bottom. Built
// once: a change of the model sets the rows' state and keeps each card by its computer's id, so
// the focus, and what assistive technology holds, survive every change. The cards scroll within
// the space the rows leave, so the sidebar's least height is the same for any number of them.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaront {

class SidebarModel;

namespace sidebar_detail {
class SectionRow;
class ComputerCard;
}

class SidebarView : public QWidget {
public:
    static constexpr int width = 240;

    explicit SidebarView(std::shared_ptr<SidebarModel> model, QWidget* parent = nullptr);
    ~SidebarView() override;

protected:
    // Up and Down move the focus along the rows and cards; Return presses the focused one.
    void keyPressEvent(QKeyEvent* event) override;
    // The cards' scroll area would take Up and Down to scroll: they move the focus instead.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderCards();
    // The rows, then the cards, in the order shown.
    std::vector<QAbstractButton*> stops() const;

    std::shared_ptr<SidebarModel> m_model;
    Subscription m_subscription;
    std::vector<sidebar_detail::SectionRow*> m_rows; // in the order of the section table
    QScrollArea* m_cardArea = nullptr;
    QVBoxLayout* m_cardLayout = nullptr; // a stretch, then the cards
    std::vector<sidebar_detail::ComputerCard*> m_cards;
};

}
