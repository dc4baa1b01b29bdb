// ZoneSheet: the settings page's sheet for the time zone: a search over the known zones, each
// listed with its offset now, and the chosen one saved.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/settings/SettingsSheetFrame.h"
#include "TessarontKit/service/WallClock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace tessaront {

class FormField;
class SettingsModel;

namespace settings_detail {
class ZoneRow;
}

class ZoneSheet : public SettingsSheetFrame {
public:
    static constexpr std::size_t mostRows = 50;
    // clock: the moment each zone's offset is worked out for.
    ZoneSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, WallClock clock,
              QWidget* parent = nullptr);
    FormField* searchField() const { return m_search; }
    TessarontButton* saveButton() const { return m_save; }
    // The identifiers listed now, in order, and the chosen one.
    std::vector<std::string> listed() const { return m_listed; }
    const std::string& chosen() const { return m_chosen; }
    // Clicks the row of identifier, when listed.
    void choose(const std::string& identifier);
    QString offsetShown(int index) const;
    // The row of the listed zone at index (for the tests).
    QAbstractButton* row(int index) const;

protected:
    // Down from the search goes into the list, Up and Down move through it, and Return on a row
    // chooses that zone and saves it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusRow(std::size_t index);
    void renderRows();
    void render();
    void save();

    std::shared_ptr<SettingsModel> m_model;
    std::function<void()> m_onClose;
    WallClock m_clock;
    Subscription m_subscription;
    std::vector<std::string> m_known;
    std::string m_query;
    std::string m_chosen;
    std::vector<std::string> m_listed;
    FormField* m_search = nullptr;
    QScrollArea* m_list = nullptr;
    std::vector<settings_detail::ZoneRow*> m_rows;
    TessarontButton* m_save = nullptr;
};

}
