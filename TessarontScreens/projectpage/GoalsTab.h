// GoalsTab: the Goals tab, read only: the goal and its north-star metric on the left; what is
// always decided by the person, the run limits and the repository in a 340-wide column on the
// right. Editing is the goals sheet's, opened from the header.
#pragma once

#include "contracts/ProjectRecords.h"

#include <QWidget>

class QLabel;

namespace tessaront {

class TextChips;

class GoalsTab : public QWidget {
public:
    explicit GoalsTab(QWidget* parent = nullptr);

    void render(const Project& project);

    QLabel* goalLabel() const { return m_goal; }
    QWidget* northStarCard() const { return m_northStar; }
    QLabel* metricLabel() const { return m_metric; }
    QLabel* detailsLabel() const { return m_details; }
    TextChips* reservedChips() const { return m_reserved; }
    QLabel* nothingReservedLabel() const { return m_nothingReserved; }
    QLabel* runsPerDayLabel() const { return m_runsPerDay; }
    QLabel* parallelRunsLabel() const { return m_parallelRuns; }
    QLabel* repositoryLabel() const { return m_repository; }

private:
    QLabel* m_goal = nullptr;
    QWidget* m_northStar = nullptr;
    QLabel* m_metric = nullptr;
    QLabel* m_details = nullptr;
    TextChips* m_reserved = nullptr;
    QLabel* m_nothingReserved = nullptr;
    QLabel* m_runsPerDay = nullptr;
    QLabel* m_parallelRuns = nullptr;
    QLabel* m_repository = nullptr;
};

}
