// JournalView: the main window's journal: the title, the tabs and the project and role menus,
// the list of entries in day sections (a list model with a delegate, paged as the more line
// at its end comes into view) and, beside it, the current entry in full. It draws the journal
// model's state and turns each control into a call of the model. Refresh is a button and F5;
// the day headers are worked out again at each local midnight. Links open through the page's
// link opener.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/journal/JournalEntries.h"
#include "TessarontKit/service/Timestamps.h"
#include "TessarontKit/service/WallClock.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListView;
class QScrollArea;
class QTimer;

namespace tessaront {

class InboxModel;
struct PageContext;
class JournalDetailView;
class JournalModel;
class JournalRowDelegate;
class JournalRowModel;
class MenuButton;
class Segmented;
class TessarontButton;

class JournalView : public QWidget {
public:
    // The detail pane's width while the window has room for it and as much list beside it.
    static constexpr int detailWidth = 380;

    // inbox: whose projects fill the project and role menus. context outlives the view.
    JournalView(std::shared_ptr<JournalModel> model, std::shared_ptr<InboxModel> inbox, PageContext& context,
                QWidget* parent = nullptr);
    ~JournalView() override;

    QListView* list() const;
    const JournalRowModel& rows() const { return *m_rows; }
    JournalDetailView* detail() const { return m_detail; }
    Segmented* tabs() const { return m_tabs; }
    MenuButton* projectMenu() const { return m_projects; }
    MenuButton* roleMenu() const { return m_roles; }
    QLabel* statusLine() const { return m_status; }
    // Asks for the following page when the more line is in view (also called on scrolling).
    void checkMore();

    // What showing the screen starts: a load (the application), or nothing (the gallery and the
    // tests of a seeded state).
    enum class WhenShown { load, nothing };
    void setWhenShown(WhenShown whenShown) { m_whenShown = whenShown; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void renderMenus();
    void armMidnight();
    struct PageTexts {
        std::shared_ptr<const JournalEntries::Page> page; // kept, so its address names it
        std::vector<std::string> headers;
        std::vector<std::string> times;
    };
    const PageTexts& textsOf(const std::shared_ptr<const JournalEntries::Page>& page);

    std::shared_ptr<JournalModel> m_model;
    std::shared_ptr<InboxModel> m_inbox;
    const WallClock& m_clock;
    Segmented* m_tabs = nullptr;
    MenuButton* m_projects = nullptr;
    MenuButton* m_roles = nullptr;
    TessarontButton* m_refresh = nullptr;
    QLabel* m_status = nullptr;
    QListView* m_list = nullptr;
    JournalRowModel* m_rows = nullptr;
    JournalRowDelegate* m_delegate = nullptr;
    QScrollArea* m_detailPane = nullptr;
    JournalDetailView* m_detail = nullptr;
    QTimer* m_midnight = nullptr;
    WhenShown m_whenShown = WhenShown::load;
    bool m_moreVisible = false;
    bool m_rendering = false;
    // The day headers and times of each page, for the local day and zone they were worked out for.
    std::map<const void*, PageTexts> m_texts;
    date::local_days m_textsDay{};
    const date::time_zone* m_textsZone = nullptr;
    // What the rows were last built from: a change of anything else (a load starting) leaves
    // them as they are.
    struct RowsBuiltFrom {
        std::vector<const void*> pages;
        std::optional<std::string> current;
        bool more = false;
        std::optional<std::string> error;
        date::local_days day{};
        const date::time_zone* zone = nullptr;
        bool operator==(const RowsBuiltFrom&) const = default;
    };
    std::optional<RowsBuiltFrom> m_rowsBuiltFrom;
    std::vector<std::string> m_projectIds;
    std::vector<std::string> m_roleKeys;
    std::vector<Subscription> m_subscriptions;
};

}
