// TeamRoleRow: one role of the Team tab as one button that paints its own content (the line above
// it, the title and summary, the schedule, the autonomy badge, the status pill, the last run over
// two lines at most) in columns that line up with the headings. A project has dozens of roles, and
// a row of nested labels and chips costs every one of them a widget to show, polish, place and
// measure again at each layout pass; a painted row is one widget, and it measures its texts once
// per width. Assistive technology still reads each text of the row as a label of its own (the pill
// as the chip it was), inside a push button named by the title and described by the rest.
#pragma once

#include "TessarontKit/service/StatusTone.h"
#include "TessarontKit/service/WallClock.h"
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "TessarontScreens/controls/PaintedParts.h"
#include "contracts/ActivityRecords.h"
#include "contracts/ProjectRecords.h"

#include <QAbstractButton>
#include <QRect>
#include <QTextLayout>

#include <array>
#include <optional>
#include <vector>

namespace tessaront {

class TeamRoleRow : public QAbstractButton, public PaintedParts {
public:
    // The columns of the headings and of every row, alike so that they line up.
    using Columns = std::array<ColumnsLayout::Column, 5>;
    // What the row shows, in reading order; each is a child of the row for assistive technology.
    enum class Part { title, summary, schedule, autonomy, status, lastRun };
    static constexpr std::array<Part, 6> parts{Part::title,    Part::summary, Part::schedule,
                                               Part::autonomy, Part::status,  Part::lastRun};

    // gap: between the columns, as the headings have it.
    TeamRoleRow(const Columns& columns, int gap, QWidget* parent);

    void render(const RoleAssignment& role, const std::optional<RoleActivity>& entry, const WallClock& clock);
    const RoleAssignment& assignment() const { return m_assignment; }

    // The whole text of a part ("" for a part the row has not now).
    QString text(Part part) const;
    // Whether the row shows the part (a role has no summary, no pill without an activity entry).
    bool shows(Part part) const;
    // Where the part is painted at the row's present width, in the row's coordinates.
    QRect rectOf(Part part) const;

    int partCount() const override { return int(parts.size()); }
    QString partText(int part) const override { return text(Part(part)); }
    bool showsPart(int part) const override { return shows(Part(part)); }
    QRect partRect(int part) const override { return rectOf(Part(part)); }
    QAccessible::Role partRole(int part) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A text wrapped at its words (a word longer than the line broken where it ends): shaped once,
    // laid out again only for another width.
    class Wrapped {
    public:
        // Whether the text changed.
        bool set(const QString& text, const QFont& font);
        const QString& text() const { return m_text; }
        int heightAt(int width);
        void draw(QPainter& painter, QPoint topLeft, int width);

    private:
        QString m_text;
        QTextLayout m_layout;
        int m_width = -1;
        int m_height = 0;
    };
    // Where everything goes across one width.
    struct Placed {
        int width = 0;
        int height = 0;
        std::array<QRect, parts.size()> rects{};
        std::vector<QString> lastRunLines; // at most two, the second cut where more follows
        int lineHeight = 0;
    };
    const Placed& placedAt(int width) const;
    Placed place(int width) const;
    // Forgets what was measured, and tells assistive technology the part's new text.
    void changed(Part part);

    Columns m_columns;
    int m_gap;
    RoleAssignment m_assignment;
    mutable Wrapped m_title, m_summary, m_schedule;
    bool m_hasSummary = false;
    QString m_badge;
    std::optional<std::pair<QString, StatusTone>> m_pill;
    QString m_lastRun;
    mutable std::vector<Placed> m_placed; // the widths last asked, a few at most
};

}
