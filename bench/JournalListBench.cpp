// The journal with 10,000 entries in 200 pages on a real display (run by bench/journal-list.sh
// under Xvfb with the xcb platform): the time the GUI thread spends on each page (starting its
// load, then storing it and showing it, relayout included; the call and its decoding run on a
// worker and are not counted), each frame's time while scrolling the whole list from top to
// bottom, and the resident memory the 10,000 entries add. Prints one line per figure.
#include "ScreenBench.h"
#include "tests/support/TestPageContext.h"

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontScreens/controls/Theme.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/journal/JournalView.h"
#include "contracts/RecordCoding.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace tessaront {
namespace {

using namespace bench;

// The figures further down lean on this: 200 pages of 50 give the 10,000 entries, and the "last 20
// pages" figure needs at least 20 pages to have been loaded.
constexpr int pages = 200;
// Equals the 50 written out in entry(), which is what gives each page one day of its own; change
// them together.
constexpr int pageSize = 50;

// Work and its answers wait until the benchmark runs them, so each side is timed alone.
class HeldQueue final : public MainQueue {
public:
    void post(Task task) override { m_tasks.push_back(std::move(task)); }
    // Drops the task and returns an empty handle, so delayed work never runs during the benchmark.
    PostHandle postAfter(std::chrono::milliseconds, Task) override { return {}; }
    // Runs on the caller's thread until nothing is left. Each task is taken off the queue before
    // it runs, so it may post others; those run in the same drain.
    void drain() {
        while (!m_tasks.empty()) {
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            task();
        }
    }

private:
    std::deque<Task> m_tasks;
};
class HeldPool final : public WorkPool {
public:
    // The lane is ignored: jobs run in the order they came, and only when runAll() is called.
    void submit(Job job, Lane) override { m_jobs.push_back(std::move(job)); }
    void runAll() {
        while (!m_jobs.empty()) {
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            job(std::stop_token{});
        }
    }

private:
    std::deque<Job> m_jobs;
};

JournalEntry entry(int i) {
    JournalEntry made;
    made.id = "entry-" + std::to_string(i);
    made.projectId = "p" + std::to_string(i % 5);
    made.projectName = "Project " + std::to_string(i % 5);
    made.role = i % 3 ? "developer" : "analyst";
    // A day of 50 entries after another, newest first.
    int day = 28 - (i / 50) % 28;
    // Entry 0 is at 2026-02-28T09:59, entry 49 at 09:10 the same day and entry 50 at 09:59 on the
    // 27th. After 28 pages the days start over, so entry 1400 has the time of entry 0; only the id
    // tells them apart.
    made.at = "2026-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T09:" +
              std::string((59 - i % 50) < 10 ? "0" : "") + std::to_string(59 - i % 50) + ":00Z";
    made.title = "Run " + std::to_string(i) + ": checked the signup funnel and the pricing page after the change";
    // One entry in four is a decision and the rest are runs, 2,500 and 7,500 in all; an entry
    // carries the part that belongs to its kind and leaves the other unset.
    if (i % 4 == 0) {
        made.kind = JournalEntryKind::decision;
        made.status = JournalStatus::answered;
        JournalDecision decision;
        decision.question = "Ship change " + std::to_string(i) + "?";
        decision.answer.kind = EscalationAnswerKind::approve;
        decision.askedAt = made.at;
        made.decision = decision;
    } else {
        made.kind = JournalEntryKind::run;
        made.status = JournalStatus::done;
        JournalRun run;
        run.trigger = JournalRunTrigger::schedule;
        run.executor = Executor::claudeCode;
        run.startedAt = made.at;
        run.finishedAt = made.at;
        run.summary = "Looked at the funnel; signups hold.";
        run.metrics = {{"signups", double(i), std::nullopt}};
        run.evidence = {{"PR", "https://git.example.com/o/r/pull/" + std::to_string(i)}};
        run.replies = i % 3;
        made.run = run;
    }
    return made;
}

// Answers each page of the journal from its text, made before the clock starts.
class PagesTransport final : public Transport {
public:
    PagesTransport() {
        for (int p = 0; p < pages; ++p) {
            JournalPage page;
            for (int i = 0; i < pageSize; ++i)
                page.entries.push_back(entry(p * pageSize + i));
            // The cursor names the page that follows: page 0 carries "page-1", the key under which
            // entries 50 to 99 are stored. The last page has none, which marks the end of the
            // journal.
            if (p + 1 < pages)
                page.next = "page-" + std::to_string(p + 1);
            m_pages[p == 0 ? "/v1/journal" : "/v1/journal?before=page-" + std::to_string(p)] = encode(page);
        }
    }
    // The path with its query must equal a stored key exactly. An unknown path makes at() throw,
    // and a URL without "/v1/" makes substr() throw, so a changed request stops here instead of
    // getting an empty answer.
    HTTPResponse send(const HTTPRequest& request, std::stop_token) override {
        auto path = request.url.substr(request.url.find("/v1/"));
        HTTPResponse response{200};
        response.body = m_pages.at(path);
        return response;
    }

private:
    std::map<std::string, std::string> m_pages;
};

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    Theme::apply(application);
    // Queue, pool and client are declared before the models and the window, so they are destroyed
    // after them.
    HeldQueue queue;
    HeldPool pool;
    ApiClient api("http://127.0.0.1:9", std::make_shared<PagesTransport>(),
                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); });
    auto model = JournalModel::create(ProjectRepository(api), {queue, pool}, [] {});
    auto inbox = InboxModel::create(InboxRepository(api), {queue, pool}, [] {});
    QWidget window;
    SheetHost sheets(window);
    test::TestPageContext page({queue, pool}, sheets, WallClock{});
    auto* view = new JournalView(model, inbox, page.context, &window);
    view->setWhenShown(JournalView::WhenShown::nothing);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(1039, 800);
    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // Taken after the transport has encoded its pages and the empty window has settled, so neither
    // counts towards the memory the journal adds.
    long before = residentKiB();

    std::vector<double> starts, stores, totals, drains, layouts;
    for (int p = 0; p < pages; ++p) {
        auto started = Clock::now();
        // A following page continues from what the one before left in the model, so the drain of
        // each round must come before the next load.
        model->load(p == 0 ? JournalPageWanted::first : JournalPageWanted::following);
        auto asked = Clock::now();
        pool.runAll(); // the call and its decoding: a worker's share
        auto arrived = Clock::now();
        queue.drain();
        auto stored = Clock::now();
        // The new rows' pending layout and paint events are handled here, so their cost falls
        // between stored and shown.
        QApplication::processEvents();
        auto shown = Clock::now();
        drains.push_back(ms(stored - arrived));
        layouts.push_back(ms(shown - stored));
        starts.push_back(ms(asked - started));
        stores.push_back(ms(shown - arrived));
        // Leaves out asked to arrived, the worker's share. With 1 ms to start, 2 ms to drain and 5
        // ms to lay out, stores gets 7 and totals 8.
        totals.push_back(ms(asked - started) + ms(shown - arrived));
    }
    // The count comes from the model, not from the constants, so a page that did not load shows as
    // fewer than 10,000 entries.
    std::printf("entries: %zu in %d pages\n", model->state().entries ? model->state().entries->size() : 0, pages);
    report("page start on the GUI thread", starts);
    report("page stored and shown on the GUI thread", stores);
    report("  of it the model's change and the rows merged by id", drains);
    report("  of it the list's relayout and painting", layouts);
    report("page on the GUI thread in all", totals);
    // Pages 180 to 199, each loaded onto a list of at least 9,000 entries; shows whether a page
    // costs more as the list grows.
    std::vector<double> late(totals.end() - 20, totals.end());
    report("the last 20 pages (9,000 and more entries) in all", late);

    auto* list = view->list();
    auto* bar = list->verticalScrollBar();
    for (int rounds = 0; rounds < 100; ++rounds)
        QApplication::processEvents();
    std::vector<double> frames;
    // The maximum is read again at each step, as the range may change while events run. With a
    // maximum of 1,050 the steps are 0 to 1,000, six frames; the last 50 px get no frame of their
    // own.
    for (int value = 0; value <= bar->maximum(); value += 200) {
        auto frame = Clock::now();
        bar->setValue(value);
        // repaint() paints before it returns, so the frame's painting is inside the measured time;
        // update() would only schedule it.
        list->viewport()->repaint();
        QApplication::processEvents();
        frames.push_back(ms(Clock::now() - frame));
    }
    std::printf("scroll range %d px\n", bar->maximum());
    report("scroll frames (200 px a step, top to bottom)", frames);
    long after = residentKiB();
    std::printf("resident memory: %.1f MiB, %.1f MiB more than before the journal\n", double(after) / 1024.0,
                double(after - before) / 1024.0);
    return 0;
}

}
}

int main(int argc, char** argv) { return tessaront::run(argc, argv); }
