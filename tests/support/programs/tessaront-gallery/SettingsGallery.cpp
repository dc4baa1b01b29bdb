// The settings family's pictures: the page signed in with one computer and with three (one
// offline, agents ready and missing), and the name, time-zone, delete, sign-in methods (also
// while a Connect waits), password and email (also once the link is sent) sheets, each drawn
// from models seeded with fixture data.
#include "Gallery.h"

#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/account/SettingsModel.h"
#include "TessarontKit/computers/ComputerWatcher.h"
#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/screens/computers/ConnectComputerView.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/settings/SettingsSheets.h"
#include "TessarontKit/screens/settings/SettingsView.h"
#include "TessarontKit/updates/UpdateText.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/RouteTransport.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QLineEdit>

namespace tessaront {
namespace {

class NoAuth final : public AccountAuth {
public:
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    void connect(const std::string&, const CancellationToken&) override {}
    void remove(const std::string&, const CancellationToken&) override {}
    void setPassword(const std::string&, const CancellationToken&) override {}
    void changeEmail(const std::string&, const CancellationToken&) override {}
};

Runner computer(std::string id, std::string name, std::string seen, std::optional<std::vector<ExecutorStatus>> tools) {
    Runner runner;
    runner.id = std::move(id);
    runner.machineName = std::move(name);
    runner.platform = RunnerPlatform::linux;
    runner.lastSeenAt = std::move(seen);
    runner.runnerVersion = "1.4.0";
    runner.executors = std::move(tools);
    return runner;
}

void drawSettings(Gallery& gallery) {
    test::InlineWorkPool pool; // first: what the models queued dies after them
    test::ManualMainQueue queue;
    ApiClient api("http://127.0.0.1:9", std::make_shared<test::RouteTransport>(),
                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); });
    auto settings = SettingsModel::create(AccountRepository(api), {queue, pool}, [] {});
    auto runners = RunnersModel::create(RunnerRepository(api), {queue, pool}, [] {});
    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{true, true, false}}, {}});
    Observable<std::optional<SignedInUser>> user{SignedInUser{"u1", "ada@example.org", {"google.com", "password"}}};
    NoAuth auth;
    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    ComputersClock clock{[now] { return now; }, []() -> const date::time_zone& { return *date::locate_zone("UTC"); }};
    QWidget window;
    SheetHost host(window);
    SettingsView view(SettingsView::Services{settings, runners, nullptr, user, auth, {queue, pool}, {}, {},
                                             [](std::function<void()>, std::function<void()>, QWidget* parent) { return new QWidget(parent); },
                                             {}, clock},
                      host);
    std::vector<ExecutorStatus> ready{{Executor::claudeCode, true, true}, {Executor::codex, false, false}};
    runners->seed(RunnersState{std::vector<Runner>{computer("r1", "studio", "2026-03-02T09:29:40Z", ready)}, {}});
    pool.runAll();
    queue.drain();
    gallery.write("settings-one-computer", view, {1280, 800});
    // A page of its own for the next state: a page laid out while hidden keeps its first heights.
    SettingsView three(SettingsView::Services{settings, runners, nullptr, user, auth, {queue, pool}, {}, {},
                                              [](std::function<void()>, std::function<void()>, QWidget* parent) { return new QWidget(parent); },
                                              {}, clock},
                       host);
    runners->seed(RunnersState{std::vector<Runner>{computer("r1", "old laptop", "2026-02-26T18:05:00Z", std::nullopt),
                                                   computer("r2", "studio", "2026-03-02T09:29:40Z", ready),
                                                   computer("r3", "build box", "2026-03-02T09:28:10Z",
                                                            std::vector<ExecutorStatus>{{Executor::codex, true, false}})},
                               {}});
    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{true, true, false}},
                                 WorkState{0, "Tessaront is not answering. Try again."}});
    gallery.write("settings-three-computers", three, {1280, 800});

    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{}}, {}});
    NameSheet name(settings, [] {});
    gallery.write("settings-sheet-name", name, {560, 260});
    ZoneSheet zone(settings, [] {}, [now] { return now; });
    for (QChar c : QStringLiteral("america/")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(zone.searchField()->editor(), &press);
    }
    gallery.write("settings-sheet-zone", zone, {560, 520});
    DeleteSheet deletion(settings, 3, 2, [] {}, [] {});
    gallery.write("settings-sheet-delete", deletion, {560, 300});
    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{}},
                                 WorkState{0, "No connection. Try again."}});
    gallery.write("settings-sheet-delete-error", deletion, {560, 330});
    AccountSheetServices account{user, auth, {queue, pool}};
    MethodsSheet methods(account, [] {}, [] {});
    gallery.write("settings-sheet-methods", methods, {560, 360});
    // Apple's Connect waits for its browser sign-in (the pool never runs it here): Cancel shows.
    methods.rowButton(0)->click();
    gallery.write("settings-sheet-methods-connecting", methods, {560, 360});
    PasswordSheet password(account, [] {});
    gallery.write("settings-sheet-password", password, {560, 330});
    EmailSheet email(account, [] {});
    gallery.write("settings-sheet-email", email, {560, 280});
    EmailSheet sent(account, [] {});
    static_cast<QLineEdit*>(sent.field()->editor())->setText(QStringLiteral("ada@new.example.org"));
    sent.primaryButton()->click();
    while (pool.runAll() + queue.drain() > 0) {
    }
    gallery.write("settings-sheet-email-sent", sent, {560, 300});

    auto watcher = ComputerWatcher::create(RunnerRepository(api), {queue, pool}, [] {});
    watcher->seed(WatcherState{false, std::set<std::string>{"r1"}, {}});
    ConnectComputerView waiting(watcher, {queue, pool}, [] {});
    gallery.write("connect-computer-waiting", waiting, {800, 640});
    watcher->seed(WatcherState{true, std::set<std::string>{"r1"}, {}});
    ConnectComputerView connected(watcher, {queue, pool}, [] {}, [] {});
    gallery.write("connect-computer-connected", connected, {800, 640});
}

// The answers of "Check for Updates…", as the application shows them.
void drawUpdates(Gallery& gallery) {
    auto q = [](std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); };
    struct Dialog {
        const char* name;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    } dialogs[] = {
        {"update-up-to-date", q(UpdateText::upToDate), QMessageBox::Information, QMessageBox::Ok},
        {"update-ready", q(UpdateText::ready("1.5.0")), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {"update-failed", q(UpdateText::failed("the signature of version 1.5.0 is not this build's key's")),
         QMessageBox::Information, QMessageBox::Ok},
        {"update-off", q(UpdateText::updatesOff), QMessageBox::Information, QMessageBox::Ok},
    };
    for (const auto& d : dialogs) {
        QMessageBox box(d.icon, q(UpdateText::title), d.text, d.buttons);
        box.adjustSize();
        gallery.write(d.name, box, box.sizeHint().expandedTo({420, 140}));
    }
}

const GalleryPages::Entry entry{"settings", drawSettings};
const GalleryPages::Entry updates{"updates", drawUpdates};

}
}
