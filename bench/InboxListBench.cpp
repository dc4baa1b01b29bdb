// The inbox with 2,000 escalations on a real display (run by bench/inbox-list.sh under Xvfb with
// the xcb platform): the time from the service's answer (its JSON text) to the list shown, decoded
// into the model's state and painted; the time until every card is measured, with the longest turn
// of the event loop meanwhile; each frame's time while scrolling the list by 40 pixels a step over
// its whole length, once every card is measured; and the resident memory afterwards. Prints one
// line per figure.
#include "ScreenBench.h"

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontScreens/controls/CardListView.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/Theme.h"
#include "TessarontScreens/inbox/InboxListView.h"
#include "TessarontScreens/inbox/InboxSection.h"
#include "TessarontKit/mainview/Navigation.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/TestPageContext.h"

#include <QApplication>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

namespace tessaront {
namespace {

using namespace bench;

std::string answerText(int count) {
    ListEscalationsResponse list;
    for (int i = 0; i < count; ++i) {
        Escalation e;
        e.id = "esc-" + std::to_string(i);
        e.projectId = "p" + std::to_string(i % 7);
        e.role = i % 3 ? "developer" : "analyst";
        e.verdict = "The change " + std::to_string(i) + " is ready, but it changes when customers are charged at checkout.";
        e.whatWasDone = "Wrote the change on its branch and ran the payment tests; all of them pass, and the log is attached.";
        e.question = "Should change " + std::to_string(i) + " ship today?";
        e.options = {{"Ship it", "It goes out with the next release.", true, std::nullopt},
                     {"Wait", "Nothing changes.", true, std::nullopt}};
        e.recommendation = "Ship it";
        e.evidence = std::vector<std::string>{"https://github.com/o/r/pull/" + std::to_string(i)};
        e.status = EscalationStatus(i % 4 == 3 ? "answered" : "open");
        e.createdAt = "2026-03-02T09:00:00Z";
        list.escalations.push_back(std::move(e));
    }
    return encode(list);
}

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    Theme::apply(application);
    IdleQueue queue;
    IdlePool pool;
    auto model = InboxModel::create(
        InboxRepository(ApiClient("http://127.0.0.1:9", std::make_shared<NoTransport>(),
                                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        {queue, pool}, [] {});
    QWidget window;
    SheetHost sheets(window);
    test::TestPageContext page({queue, pool}, sheets, WallClock{});
    auto* section = new InboxSection(model, page.context, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);
    window.resize(1039, 800);
    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    long before = residentKiB();

    // All 2,000 under All, the one case where every escalation is a card.
    auto text = answerText(2000);
    auto started = Clock::now();
    auto answer = decode<ListEscalationsResponse>(text);
    std::printf("  of it decoding: %.1f ms\n", ms(Clock::now() - started));
    InboxState state(std::move(answer.escalations), {}, InboxFilter::all);
    model->seed(std::move(state));
    QApplication::processEvents();
    window.repaint();
    auto shown = Clock::now();
    std::printf("load and show 2000: %.1f ms\n", ms(shown - started));

    // A reload of the same answer (the window activated again): merged by id.
    started = Clock::now();
    auto again = decode<ListEscalationsResponse>(text);
    model->seed(InboxState(std::move(again.escalations), {}, InboxFilter::all));
    QApplication::processEvents();
    window.repaint();
    std::printf("reload of the same 2000: %.1f ms\n", ms(Clock::now() - started));

    auto* cards = section->list()->cards();
    auto* bar = cards->verticalScrollBar();
    // The rest of the cards measured, a few at a time while the event loop is idle: until every
    // one is (at most 30 s), each turn's time as a GUI block.
    started = Clock::now();
    std::vector<double> turns;
    while (!cards->allMeasured() && Clock::now() - started < std::chrono::seconds(30)) {
        auto turn = Clock::now();
        QApplication::processEvents();
        turns.push_back(ms(Clock::now() - turn));
    }
    std::printf("all %d cards measured after: %.1f ms more (%s, scroll range %d px)\n", cards->model()->rowCount(),
                ms(Clock::now() - started), cards->allMeasured() ? "every one" : "NOT every one", bar->maximum());
    report("event loop turns while measuring", turns);
    std::vector<double> frames;
    for (int value = 0; value <= bar->maximum(); value += 40) {
        auto frame = Clock::now();
        bar->setValue(value);
        cards->viewport()->repaint();
        QApplication::processEvents();
        frames.push_back(ms(Clock::now() - frame));
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
        std::printf("scroll frames: %zu, mean %.2f ms, p95 %.2f ms, max %.2f ms\n", frames.size(), mean,
                    frames[std::size_t(double(frames.size() - 1) * 0.95)], frames.back());
    }
    std::printf("resident memory: %.1f MiB (%.1f MiB before the inbox)\n", double(residentKiB()) / 1024.0,
                double(before) / 1024.0);
    return 0;
}

}
}

int main(int argc, char** argv) { return tessaront::run(argc, argv); }
