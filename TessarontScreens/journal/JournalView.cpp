/*
 * Builds the journal page, a filtered list of entries beside a pane with the current entry's
 * detail, and keeps both in step with the journal model. Clicks, menu choices and keys change or
 * load the model; its observer then calls render(), which rebuilds the rows from the model's
 * state. render() holds m_rendering up while it writes to the widgets, so that the selection
 * handlers don't send its own changes back to the model. After a render, a scroll or a resize,
 * checkMore() looks whether the "more" row is in view and asks for the following page. Day headers
 * and times are kept page by page in m_texts for one local day and zone, and a timer renders again
 * after midnight.
 */
#include "TessarontScreens/journal/JournalView.h"

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontKit/journal/JournalSections.h"
#include "TessarontKit/frame/FrameText.h"
#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "TessarontScreens/controls/FlowLayout.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/MenuButton.h"
#include "TessarontScreens/controls/PageContext.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Segmented.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/controls/ViewShowing.h"
#include "TessarontScreens/journal/JournalDetailView.h"
#include "TessarontScreens/journal/JournalRows.h"
#include "TessarontKit/service/Links.h"

#include <QLabel>
#include <QListView>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaront {

namespace {

constexpr int sidePadding = Space::pt40;
// The pane narrows no further: its facts keep their names beside their values.
constexpr int leastDetailWidth = 240;

// The size goes along because a string_view need not end in a null character.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The list of rows: it reports its viewport's width to the delegate and each scroll to the view.
class JournalList : public QListView {
public:
    // The delegate is held by reference and must outlive the list. onScroll is called without a
    // check, so it must not be empty.
    JournalList(JournalRowDelegate& delegate, std::function<void()> onScroll, QWidget* parent)
        : QListView(parent), m_delegate(delegate), m_onScroll(std::move(onScroll)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The delegate gets the new width before the base class handles the resize, so the layout
        // that follows works with it. When only the height changes, the rows are not laid out
        // again, but onScroll still runs, as a taller viewport can uncover the "more" row.
        int width = viewport()->width();
        if (width != m_delegate.width()) {
            m_delegate.setWidth(width);
            scheduleDelayedItemsLayout();
        }
        QListView::resizeEvent(event);
        m_onScroll();
    }
    void scrollContentsBy(int dx, int dy) override {
        // The base class moves the contents first, so that onScroll sees the rows where they now
        // are.
        QListView::scrollContentsBy(dx, dy);
        m_onScroll();
    }
    // Reaching the last entry shows what follows it too: the more line and the error line.
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        QListView::scrollTo(index, hint);
        if (!model() || !index.isValid())
            return;
        // An enabled row further down means that index is not the last one to be chosen, and the
        // base class's scroll stands. Otherwise the list goes to its very end.
        for (int row = index.row() + 1; row < model()->rowCount(); ++row)
            if (model()->flags(model()->index(row, 0)) & Qt::ItemIsEnabled)
                return;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }

private:
    JournalRowDelegate& m_delegate;
    std::function<void()> m_onScroll;
};

}

// The model must not be null. The inbox may be: the project menu then holds only its entry for all
// projects. The widgets are made first and the observers and the first render() come last, because
// render() writes to nearly everything built here.
JournalView::JournalView(std::shared_ptr<JournalModel> model, std::shared_ptr<InboxModel> inbox, PageContext& context,
                         QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_inbox(std::move(inbox)), m_clock(context.clock) {
    Styling::fillBackground(*this, Palette::background());
    // The list takes what the pane leaves while the pane has its width and as much list beside
    // it; in a narrower window both give way alike.
    auto* row = new ColumnsLayout(0, this);

    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(sidePadding, Space::pt28, sidePadding, 0);
    column->setSpacing(Space::pt16);
    auto* header = new QVBoxLayout;
    header->setSpacing(Space::pt4);
    header->addWidget(Styling::label(Styling::text(JournalText::journalTitle), Fonts::pageTitle(), Palette::text(),
                                     Styling::Wrap::no, left));
    header->addWidget(Styling::label(Styling::text(JournalText::journalSubtitle), Fonts::body(),
                                     Palette::secondaryText(), Styling::Wrap::yes, left));
    column->addLayout(header);

    // The menus stand at the bar's end, and wrap below the tabs where the row is short.
    auto* filters = new FlowLayout(Space::pt8);
    filters->setRowsCentred(true);
    m_tabs = new Segmented(Styling::text(JournalText::kindTabsName), [this](int position) {
        // The whole filter is copied and one field changed, so the chosen project and role stay as
        // they are. The highlight follows when render() reads the kind back from the state.
        auto filter = m_model->state().filter;
        const auto& tabs = JournalTabs::all();
        if (position < 0 || position >= int(tabs.size()))
            return;
        filter.kind = tabs[std::size_t(position)];
        m_model->setFilter(filter);
    }, left);
    QStringList tabTitles;
    for (auto tab : JournalTabs::all())
        tabTitles << qt(JournalTabs::title(tab));
    m_tabs->setOptions(tabTitles);
    filters->addWidget(m_tabs);
    // Counted in the order of adding: 0 is the tabs, 1 to 3 are the two menus and the refresh
    // button added below.
    filters->setTrailingFrom(1);
    // Position 0 stands for all projects, so the ids lie one place lower: position 3 picks
    // m_projectIds[2]. renderMenus() fills the ids and the menu's entries in the same order. The
    // role menu below works alike with m_roleKeys.
    m_projects = new MenuButton(Styling::text(JournalText::projectMenuName), [this](int position) {
        auto filter = m_model->state().filter;
        if (position == 0)
            filter.projectId.reset();
        else if (position - 1 < int(m_projectIds.size()))
            filter.projectId = m_projectIds[std::size_t(position - 1)];
        m_model->setFilter(filter);
    }, left);
    m_roles = new MenuButton(Styling::text(JournalText::roleMenuName), [this](int position) {
        auto filter = m_model->state().filter;
        if (position == 0)
            filter.role.reset();
        else if (position - 1 < int(m_roleKeys.size()))
            filter.role = m_roleKeys[std::size_t(position - 1)];
        m_model->setFilter(filter);
    }, left);
    m_refresh = new TessarontButton(qt(InboxText::refresh), ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, left);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model->load(JournalPageWanted::first); });
    filters->addWidget(m_projects);
    filters->addWidget(m_roles);
    filters->addWidget(m_refresh);
    column->addLayout(filters);

    m_status = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, left);
    column->addWidget(m_status);

    m_rows = new JournalRowModel(&describeJournalRow, this);
    m_delegate = new JournalRowDelegate(*m_rows, this);
    // The rows and the delegate are made before the list, which keeps a reference to the delegate
    // and whose scroll callback, checkMore(), reads m_rows.
    m_list = new JournalList(*m_delegate, [this] { checkMore(); }, left);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setAccessibleName(Styling::text(JournalText::entriesName));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(false);
    m_list->setSpacing(0);
    m_list->setUniformItemSizes(false);
    m_list->setLayoutMode(QListView::SinglePass);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_list, 1);
    // Connected after setModel(), since that gives the list a new selection model. Replacing the
    // model later would leave this handler and the next on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // render() moves the current index itself. Without this guard, showing the first entry for
        // want of a selection would select it in the model.
        if (m_rendering)
            return;
        const auto* shown = m_rows->card(index);
        if (shown && shown->kind == JournalRow::Kind::entry)
            m_model->select(shown->entry()->id);
    });
    // Assistive technology chooses an entry by selecting its item.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& chosen) {
        if (m_rendering || chosen.indexes().isEmpty())
            return;
        const auto* shown = m_rows->card(chosen.indexes().front());
        if (shown && shown->kind == JournalRow::Kind::entry && m_model->state().selected != shown->entry()->id)
            m_model->select(shown->entry()->id);
    });
    // A click on the row that is already current changes neither the current index nor the
    // selection. The first entry is in that position when render() shows it though the model has
    // none selected, so the click has to select it here.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const auto* shown = m_rows->card(index);
        if (shown && shown->kind == JournalRow::Kind::entry)
            m_model->select(shown->entry()->id);
    });
    // The least width holds the whole row of tabs between the side paddings. The tabs must have
    // their titles before sizeHint() is read, so this comes after setOptions().
    row->addColumn(left, {detailWidth, m_tabs->sizeHint().width() + 2 * sidePadding, true});

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    Styling::fillBackground(*divider, Palette::line());
    row->addColumn(divider, {1});

    m_detailPane = new QScrollArea(this);
    m_detailPane->setFocusPolicy(Qt::NoFocus);
    m_detailPane->setWidgetResizable(true);
    m_detailPane->setFrameShape(QFrame::NoFrame);
    m_detailPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because setWidget() below hands it over to the scroll area.
    auto* paneContent = new QWidget;
    Styling::fillBackground(*paneContent, Palette::sidebar());
    auto* paneLayout = new QVBoxLayout(paneContent);
    paneLayout->setContentsMargins(Insets::sides(Space::pt29, Space::pt28));
    // The callback keeps a reference to context.links, which must therefore outlive the detail
    // view.
    m_detail = new JournalDetailView(
        m_clock, [&links = context.links](const std::string& url) { links.open(url); }, paneContent);
    paneLayout->addWidget(m_detail);
    m_detailPane->setWidget(paneContent);
    Styling::fillBackground(*m_detailPane->viewport(), Palette::sidebar());
    row->addColumn(m_detailPane, {detailWidth, leastDetailWidth});

    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 reloads only while the focus is in this view or one of its children, so other pages can
    // use the same key.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { m_model->load(JournalPageWanted::first); });

    m_midnight = new QTimer(this);
    // Single shot, because the time to the next midnight differs from one day to the next: each
    // firing renders and then works out a new wait.
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        render();
        armMidnight();
    });
    armMidnight();

    // Each showing loads the first page afresh; hiding calls that load off. The view owns it.
    new ViewShowing(*this, m_model->work(), [this](WorkScope& showing) {
        // Without the load, render() still runs, so that what the model already holds is drawn for
        // the present day.
        if (m_whenShown == WhenShown::load)
            m_model->load(JournalPageWanted::first, {}, showing.token());
        render();
    });
    m_subscriptions.push_back(m_model->observe([this] { render(); }));
    // The inbox supplies the projects and, through them, the roles, so a change there redraws the
    // menus and leaves the rows alone.
    if (m_inbox)
        m_subscriptions.push_back(m_inbox->observe([this] { renderMenus(); }));
    render();
}

JournalView::~JournalView() = default;

QListView* JournalView::list() const { return m_list; }

void JournalView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    checkMore();
}

// Starts the timer for just after the next local midnight, which is when the day headers may read
// differently. The day is found in local time and then turned back into an instant, so a clock
// change during the night is counted in the wait.
void JournalView::armMidnight() {
    const auto& zone = m_clock.zone();
    auto now = m_clock.now();
    auto tomorrow = date::floor<date::days>(zone.to_local(now)) + date::days(1);
    Instant next;
    try {
        // Where the clock goes back over midnight and it comes twice, the first one is taken.
        next = zone.to_sys(date::local_seconds(tomorrow), date::choose::earliest);
    } catch (const std::exception&) {
        // If no instant can be found for midnight, the timer tries again in an hour.
        next = now + std::chrono::hours(1);
    }
    // The extra second makes sure that the new day has begun when the timer fires. At 21:30 the
    // wait is 9,000,000 + 1,000 ms. On a day of 25 hours it can exceed the upper bound of 24
    // hours; the timer then fires early, render() finds the same day, and the rest is armed anew.
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::seconds(1);
    m_midnight->start(int(std::clamp<std::int64_t>(wait.count(), 1000, 24LL * 3600 * 1000)));
}

// Returns the texts of a page, made on first use and found again by the page's address. The entry
// keeps the page too, so that its address can't pass to another page while the texts are stored.
const JournalView::PageTexts& JournalView::textsOf(const std::shared_ptr<const JournalEntries::Page>& page) {
    auto found = m_texts.find(page.get());
    if (found != m_texts.end())
        return found->second;
    PageTexts texts{page, {}, {}};
    auto now = m_clock.now();
    const auto& zone = m_clock.zone();
    texts.headers.reserve(page->size());
    texts.times.reserve(page->size());
    // Both lists run parallel to the page: render() reads headers[i] and times[i] for entry i.
    for (const auto& entry : *page) {
        texts.headers.push_back(JournalText::dayHeader(entry.at, now, zone));
        texts.times.push_back(JournalText::time(entry.at, zone));
    }
    return m_texts.emplace(page.get(), std::move(texts)).first->second;
}

void JournalView::renderMenus() {
    SharedList<Project> projects; // shared with the inbox's state
    if (m_inbox)
        projects = m_inbox->state().projects;
    const auto& filter = m_model->state().filter;
    m_projectIds.clear();
    QStringList projectEntries{Styling::text(JournalText::allProjects)};
    QString projectLabel = Styling::text(JournalText::allProjects);
    for (const auto& project : projects) {
        m_projectIds.push_back(project.id);
        projectEntries << QString::fromStdString(project.name);
        // The first match sets the label. The comparison with the default text keeps a second
        // project with the same id from replacing it.
        if (filter.projectId && project.id == *filter.projectId && projectLabel == Styling::text(JournalText::allProjects))
            projectLabel = QString::fromStdString(project.name);
    }
    m_projects->setEntries(projectEntries);
    m_projects->setLabel(projectLabel);
    m_roleKeys = journalRoles(projects.items());
    QStringList roleEntries{Styling::text(JournalText::allRoles)};
    for (const auto& key : m_roleKeys)
        roleEntries << QString::fromStdString(roleTitle(key));
    m_roles->setEntries(roleEntries);
    // The label comes from the filter's own key, so a chosen role is named even when no project in
    // the list has it any longer.
    m_roles->setLabel(filter.role ? QString::fromStdString(roleTitle(*filter.role)) : Styling::text(JournalText::allRoles));
}

void JournalView::render() {
    const auto& state = m_model->state();
    // Both ways out of this method lower the flag. A return that left it up would silence the
    // list's handlers and checkMore().
    m_rendering = true;
    const auto& tabs = JournalTabs::all();
    auto tab = std::find(tabs.begin(), tabs.end(), state.filter.kind);
    m_tabs->setSelected(tab == tabs.end() ? 0 : int(tab - tabs.begin()));
    renderMenus();

    // Null entries mean that nothing has been loaded, and the status line shows the error or the
    // loading text. Once there are entries, an error becomes a row at the end of the list instead.
    if (!state.entries) {
        Styling::setLabelText(*m_status, state.error ? qt(*state.error) : qt(FrameText::loading));
        Styling::setLabelColour(*m_status, state.error ? Palette::danger() : Palette::secondaryText());
        m_status->show();
    } else if (state.entries->empty()) {
        Styling::setLabelText(*m_status, qt(JournalText::emptyNote));
        Styling::setLabelColour(*m_status, Palette::secondaryText());
        m_status->show();
    } else {
        m_status->hide();
    }

    // The current entry: the selected one while it is loaded, else the first.
    std::optional<JournalEntry> current = state.selectedEntry();
    // This choice is for display only and is not written to the model, whose selection stays
    // empty.
    if (!current && state.entries && !state.entries->empty())
        current = (*state.entries)[0];

    // Day headers and times hold for one local day in one zone.
    const auto& zone = m_clock.zone();
    auto today = date::floor<date::days>(zone.to_local(m_clock.now()));
    if (today != m_textsDay || &zone != m_textsZone) {
        m_texts.clear();
        m_textsDay = today;
        m_textsZone = &zone;
    }
    // Holds everything the rows are made from, so that equal values mean equal rows. Anything new
    // that a row depends on must be added here, or its changes will not show. Pages are compared
    // by address, which works because m_texts keeps the pages of the last build.
    RowsBuiltFrom builtFrom{{}, current ? std::optional<std::string>(current->id) : std::nullopt,
                            state.entries && state.next.has_value(), state.entries ? state.error : std::nullopt, today, &zone};
    if (state.entries)
        for (const auto& page : state.entries->pages())
            builtFrom.pages.push_back(page.get());
    // Loading changes only how the delegate paints, so a repaint is enough and the rows stay.
    if (m_delegate->loading() != state.loading) {
        m_delegate->setLoading(state.loading);
        m_list->viewport()->update();
    }
    if (m_rowsBuiltFrom == builtFrom) {
        m_detail->show(current);
        m_rendering = false;
        // Runs once control is back in the event loop, after the list has had its changes. It is
        // needed even with unchanged rows, since loading may just have ended with the "more" row
        // still in view.
        QTimer::singleShot(0, this, [this] { checkMore(); });
        return;
    }
    m_rowsBuiltFrom = std::move(builtFrom);
    std::vector<JournalRow> rows;
    if (state.entries) {
        // An estimate of one day header to eight entries, plus the "more" and error rows: 80
        // entries reserve 80 + 10 + 2 = 92. More headers only make the vector grow.
        rows.reserve(state.entries->size() + state.entries->size() / 8 + 2);
        std::map<const void*, PageTexts> kept;
        std::optional<std::string> header;
        for (const auto& page : state.entries->pages()) {
            const auto& texts = textsOf(page);
            for (std::size_t i = 0; i < page->size(); ++i) {
                const auto& entry = (*page)[i];
                // A day row goes in wherever the header text changes, and the entry before it is
                // marked as last of its day. Headers A, A, B give day A, entry (first), entry
                // (last), day B, entry (first and last). header is a copy that lasts across pages,
                // so a day split over two pages gets one header.
                if (!header || *header != texts.headers[i]) {
                    if (!rows.empty() && rows.back().kind == JournalRow::Kind::entry)
                        rows.back().last = true;
                    header = texts.headers[i];
                    JournalRow day;
                    day.id = "d:" + entry.id;
                    day.kind = JournalRow::Kind::day;
                    day.text = *header;
                    rows.push_back(std::move(day));
                }
                JournalRow shown;
                // The prefixes keep the ids of a day row and of its first entry apart. The current
                // row is looked up below by "e:" and the entry's id.
                shown.id = "e:" + entry.id;
                shown.kind = JournalRow::Kind::entry;
                shown.page = page;
                shown.index = i;
                shown.time = texts.times[i];
                // rows can't be empty here, as the first entry has just had a day row put before
                // it.
                shown.first = rows.back().kind == JournalRow::Kind::day;
                shown.current = current && current->id == entry.id;
                rows.push_back(std::move(shown));
            }
            // Moved only after the page's loop, because texts refers to this very element. Texts
            // of pages that have left the list are dropped with the old map.
            kept.emplace(page.get(), std::move(m_texts[page.get()]));
        }
        m_texts = std::move(kept);
        // Closes the last day. This must come before the "more" and error rows are added, while an
        // entry is still at the back.
        if (!rows.empty() && rows.back().kind == JournalRow::Kind::entry)
            rows.back().last = true;
        if (state.next) {
            JournalRow more;
            more.id = "more";
            more.kind = JournalRow::Kind::more;
            rows.push_back(std::move(more));
        }
        if (state.error) {
            JournalRow error;
            error.id = "error";
            error.kind = JournalRow::Kind::error;
            error.text = *state.error;
            rows.push_back(std::move(error));
        }
    }
    m_rows->setCards(std::move(rows));
    std::optional<int> currentRow;
    if (current)
        currentRow = m_rows->row("e:" + current->id);
    auto* selection = m_list->selectionModel();
    if (currentRow) {
        auto index = m_rows->index(*currentRow);
        if (selection->currentIndex() != index)
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (selection->currentIndex().isValid()) {
        // No entry is current, so the list must not keep an old one selected.
        selection->clear();
    }
    m_detail->show(current);
    m_rendering = false;
    QTimer::singleShot(0, this, [this] { checkMore(); });
}

// Loads the following page when the "more" row can be seen. m_moreVisible remembers the last
// answer, which tells a row coming into view from one staying there. If a new page is too short to
// push the row out, the check after its render asks for the next, until the viewport is full or no
// such row is left.
void JournalView::checkMore() {
    // A hidden page loads nothing, and during render() the rows and the state may not match yet.
    if (!isVisible() || m_rendering)
        return;
    auto row = m_rows->row("more");
    bool visible = false;
    if (row) {
        auto rect = m_list->visualRect(m_rows->index(*row));
        visible = rect.isValid() && rect.intersects(m_list->viewport()->rect());
    }
    bool cameIntoView = visible && !m_moreVisible;
    m_moreVisible = visible;
    if (!visible)
        return;
    const auto& state = m_model->state();
    // Coming into view asks again after a failure; staying in view asks only while all is well.
    if (cameIntoView || (!state.loading && !state.error))
        m_model->load(JournalPageWanted::following);
}

}
