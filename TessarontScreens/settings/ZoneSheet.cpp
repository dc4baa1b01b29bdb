/*
 * Lets the user search the time zones, pick one and save it to the settings model. Typing changes
 * m_query, and renderRows turns it into m_listed and refills a fixed pool of row widgets by
 * position, so a shown row's index is also its index into m_listed. Clicks and keys lead to
 * choose, which changes m_chosen and redraws the list; the model hears of it only through save.
 * Model changes run render alone, which updates the error and Save and leaves the search and the
 * choice as they are.
 */
#include "TessarontScreens/settings/ZoneSheet.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/frame/FrameText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/SheetHeader.h"
#include "TessarontScreens/controls/Styling.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

}

namespace settings_detail {

// One zone of the list: its identifier, its offset now and a check when it is the chosen one.
class ZoneRow : public QAbstractButton {
public:
    explicit ZoneRow(QWidget* parent) : QAbstractButton(parent) {
        setFixedHeight(40);
        // Strong focus lets a row be reached by Tab or click and hold the keyboard focus focusRow
        // gives it, without which eventFilter would not see keys for it.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    void set(const QString& identifier, const QString& offset, bool chosen) {
        m_identifier = identifier;
        m_offset = offset;
        m_chosen = chosen;
        // The check is only painted, so the accessible name has to say that the zone is chosen.
        setAccessibleName(chosen ? identifier + Styling::text(AccountText::chosenSuffix) : identifier);
        update();
    }
    const QString& offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::sidebar());
            painter.drawRoundedRect(QRectF(rect()), Radius::control, Radius::control);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Palette::accent(), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Drawn one pixel inside the edge, so the 1.5 wide line is not clipped by the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Radius::control, Radius::control);
        }
        // Space is handed out from the right. In a chosen row 300 wide, right starts at 287, the
        // check begins at 271 and right drops to 263; an offset 60 wide then leaves the identifier
        // 263 - 12 - 60 - 12 = 179.
        auto area = rect().adjusted(12, 0, -12, 0);
        int right = area.right();
        if (m_chosen) {
            painter.save();
            painter.translate(right - 16, (height() - 16) / 2.0);
            painter.setPen(QPen(Palette::accent(), 1.6));
            LucideIcons::drawIcon(Lucide::check, painter, 16);
            painter.restore();
            right -= 24;
        }
        painter.setFont(Fonts::caption());
        painter.setPen(Palette::secondaryText());
        QRect offsetArea(area.left(), 0, right - area.left(), height());
        painter.drawText(offsetArea, Qt::AlignRight | Qt::AlignVCenter, m_offset);
        // Measured while the painter still has the caption font the offset was drawn in; after the
        // next line the width would be that of the body font.
        int offsetWidth = QFontMetrics(painter.font()).horizontalAdvance(m_offset);
        painter.setFont(Fonts::body());
        painter.setPen(Palette::text());
        painter.drawText(QRect(area.left(), 0, right - area.left() - offsetWidth - 12, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_identifier);
    }

private:
    QString m_identifier;
    QString m_offset;
    bool m_chosen = false;
};

}

using settings_detail::ZoneRow;

ZoneSheet::ZoneSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, WallClock clock,
                     QWidget* parent)
    : SettingsSheetFrame(parent), m_model(std::move(model)), m_onClose(std::move(onClose)), m_clock(std::move(clock)),
      m_known(AccountText::knownZones()) {
    const auto& settings = m_model->state().settings;
    // When the settings are not loaded, the choice starts from deviceZone() instead.
    m_chosen = settings ? settings->timeZone : AccountText::deviceZone();
    body()->addWidget(sheetHeader(Styling::text(AccountText::zoneTitle), q(AccountText::zoneNote), this));
    m_search = new FormField({{}, Styling::text(AccountText::searchZones)}, [this](const QString& text) {
        m_query = text.toStdString();
        renderRows();
    }, this);
    m_search->editor()->setAccessibleName(Styling::text(AccountText::searchZones));
    m_search->editor()->installEventFilter(this);
    body()->addWidget(m_search);
    auto* scroll = new QScrollArea(this);
    m_list = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(200);
    scroll->setMaximumHeight(320);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setAccessibleName(Styling::text(AccountText::zonesName));
    auto* list = new QWidget(scroll);
    Styling::fillBackground(*list, Palette::surface());
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < mostRows; ++i) {
        auto* row = new ZoneRow(list);
        row->setVisible(false);
        row->installEventFilter(this);
        rows->addWidget(row);
        m_rows.push_back(row);
        // The click looks the zone up by position when it happens, because a row shows different
        // zones over time; an identifier captured here would go stale with the next search.
        onClick(row, this, [this, i] {
            if (i < m_listed.size())
                choose(m_listed[i]);
        });
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    body()->addWidget(scroll);
    m_save = button(Styling::text(FrameText::save), ButtonKind::primary, this);
    endWith(m_onClose, {m_save}, m_save);
    onClick(m_save, this, [this] { save(); });
    m_subscription = m_model->observe([this] { render(); });
    // Both calls need what was built above: renderRows fills m_rows and render uses m_save.
    renderRows();
    render();
}

void ZoneSheet::choose(const std::string& identifier) {
    // identifier may refer into m_listed, which renderRows replaces, so it is copied first and not
    // used afterwards.
    m_chosen = identifier;
    renderRows();
}

QString ZoneSheet::offsetShown(int index) const { return m_rows[std::size_t(index)]->offset(); }

QAbstractButton* ZoneSheet::row(int index) const { return m_rows[std::size_t(index)]; }

void ZoneSheet::focusRow(std::size_t index) {
    m_rows[index]->setFocus(Qt::OtherFocusReason);
    // Setting focus from code does not scroll the area, so a row out of view is brought in here.
    m_list->ensureWidgetVisible(m_rows[index]);
}

bool ZoneSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return SettingsSheetFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The arrow keys of the number pad carry KeypadModifier and count as plain; with Shift, Ctrl
    // or the like the key is left alone.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (watched == m_search->editor()) {
        if (key->key() != Qt::Key_Down || m_listed.empty())
            return false;
        focusRow(0);
        return true;
    }
    auto found = std::find(m_rows.begin(), m_rows.end(), watched);
    if (found == m_rows.end())
        return false;
    auto index = std::size_t(found - m_rows.begin());
    switch (key->key()) {
    case Qt::Key_Down:
        // Down on the last listed row stays put: with 50 listed, index 49 fails 50 < 50. The key
        // is still taken, so the button's own arrow handling does not move the focus.
        if (index + 1 < m_listed.size())
            focusRow(index + 1);
        return true;
    case Qt::Key_Up:
        if (index > 0)
            focusRow(index - 1);
        else
            m_search->editor()->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The zone in view is the one meant; the key goes on to the sheet's Save.
        if (index < m_listed.size())
            choose(m_listed[index]);
        return false;
    default: return false;
    }
}

// The rows are kept and refilled in place: at most fifty, so the list never grows.
void ZoneSheet::renderRows() {
    m_listed = AccountText::zones(m_query, m_chosen, m_known, mostRows);
    // One moment serves all the rows, so the offsets in a list are never worked out for different
    // times.
    auto moment = m_clock.now();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        bool shown = i < m_listed.size();
        if (shown)
            m_rows[i]->set(q(m_listed[i]), q(AccountText::utcOffset(m_listed[i], moment)), m_listed[i] == m_chosen);
        m_rows[i]->setVisible(shown);
    }
}

void ZoneSheet::render() {
    const auto& state = m_model->state();
    showError(state.work.error);
    m_save->setEnabled(!state.work.busy());
}

void ZoneSheet::save() {
    if (!m_save->isEnabled() || !m_model->state().settings)
        return;
    // The zone is copied into the update, so choosing another row later does not change what this
    // save sends.
    m_model->update([zone = m_chosen](AccountSettings& settings) { settings.timeZone = zone; },
                    [close = m_onClose](const Ended& saved) {
                        if (saved.succeeded && close)
                            close();
                    });
}

}
