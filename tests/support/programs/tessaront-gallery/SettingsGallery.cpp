// The settings family's pictures: the page signed in with one computer and with three (one
// offline, agents ready and missing), and the account's sheets (name, time zone, delete, sign-in
// methods also while a Connect waits, password, email before and after its link went out), each
// drawn from models seeded with fixture data and shown as the sheet host shows it.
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
#include "TessarontKit/screens/updates/UpdateSheet.h"
#include "TessarontKit/updates/UpdateText.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/TestPageContext.h"

#include <QKeyEvent>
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

// Types text into editor, key by key, as a person would.
void type(QWidget& editor, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &press);
    }
}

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
    auto clock = WallClock::stopped(*parseTimestamp("2026-03-02T09:30:00Z"), *date::locate_zone("UTC"));
    QWidget window;
    SheetHost host(window);
    test::TestPageContext page({queue, pool}, host, clock);
    auto services = [&] {
        return SettingsView::Services{
            settings,
            runners,
            nullptr,
            user,
            auth,
            [&] { return AuthStep::create({queue, pool}); },
            {},
            {},
            [](std::function<void()>, std::function<void()>, QWidget* parent) { return new QWidget(parent); },
            {}};
    };
    SettingsView view(services(), page.context);
    std::vector<ExecutorStatus> ready{{Executor::claudeCode, true, true}, {Executor::codex, false, false}};
    runners->seed(RunnersState{std::vector<Runner>{computer("r1", "studio", "2026-03-02T09:29:40Z", ready)}, {}});
    pool.runAll();
    queue.drain();
    gallery.write("settings-one-computer", view, {1280, 800});
    // A page of its own for the next state: a page laid out while hidden keeps its first heights.
    SettingsView three(services(), page.context);
    runners->seed(RunnersState{std::vector<Runner>{computer("r1", "old laptop", "2026-02-26T18:05:00Z", std::nullopt),
                                                   computer("r2", "studio", "2026-03-02T09:29:40Z", ready),
                                                   computer("r3", "build box", "2026-03-02T09:28:10Z",
                                                            std::vector<ExecutorStatus>{{Executor::codex, true, false}})},
                               {}});
    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{true, true, false}},
                                 WorkState{0, "Tessaront is not answering. Try again."}});
    gallery.write("settings-three-computers", three, {1280, 800});

    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{}}, {}});
    SheetStage stage;
    stage.present(new NameSheet(settings, [] {}));
    stage.write(gallery, "settings-sheet-name");
    auto* zone = new ZoneSheet(settings, [] {}, clock);
    stage.present(zone);
    type(*zone->searchField()->editor(), QStringLiteral("america/"));
    stage.write(gallery, "settings-sheet-zone");
    stage.present(new DeleteSheet(settings, 3, 2, [] {}, [] {}));
    stage.write(gallery, "settings-sheet-delete");
    settings->seed(SettingsState{AccountSettings{"Ada Lovelace", "Europe/Berlin", NotificationSettings{}},
                                 WorkState{0, "No connection. Try again."}});
    stage.write(gallery, "settings-sheet-delete-error");
    // Each account sheet is given a fresh step of the session, as the page gives it.
    auto account = [&] { return AccountSheetServices{user, auth, AuthStep::create({queue, pool})}; };
    auto* methods = new MethodsSheet(account(), [] {}, [] {});
    stage.present(methods);
    stage.write(gallery, "settings-sheet-methods");
    // Apple's Connect waits for its browser sign-in (the pool never runs it here): Cancel shows.
    methods->rowButton(0)->click();
    stage.write(gallery, "settings-sheet-methods-connecting");
    stage.present(new PasswordSheet(account(), [] {}));
    stage.write(gallery, "settings-sheet-password");
    auto* email = new EmailSheet(account(), [] {});
    stage.present(email);
    stage.write(gallery, "settings-sheet-email");
    // After Send link: the note that the link went out, under the address it went to.
    type(*email->field()->editor(), QStringLiteral("ada.lovelace@analytical-engines.example.org"));
    email->primaryButton()->click();
    while (pool.runAll() + queue.drain() > 0) {
    }
    stage.write(gallery, "settings-sheet-email-sent");

    auto watcher = ComputerWatcher::create(RunnerRepository(api), {queue, pool}, [] {});
    watcher->seed(WatcherState{false, std::set<std::string>{"r1"}, {}});
    ConnectComputerView waiting(watcher, [] {});
    gallery.write("connect-computer-waiting", waiting, {800, 640});
    watcher->seed(WatcherState{true, std::set<std::string>{"r1"}, {}});
    ConnectComputerView connected(watcher, [] {}, [] {});
    gallery.write("connect-computer-connected", connected, {800, 640});
}

// The answers of "Check for Updates…", as the application shows them: sheets of the window's
// sheet host, at their width there.
void drawUpdates(Gallery& gallery) {
    auto q = [](std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); };
    SheetStage stage;
    auto draw = [&](const QString& name, UpdateSheet* sheet) {
        stage.present(sheet, UpdateSheet::width);
        stage.write(gallery, name);
    };
    draw("update-up-to-date", new UpdateSheet(q(UpdateText::upToDate), [] {}));
    draw("update-ready", new UpdateSheet("1.5.0", [] {}, [] {}));
    auto refusal = UpdateText::failed("the signature of version 1.5.0 is not this build's key's");
    draw("update-failed", new UpdateSheet(q(refusal), [] {}));
    draw("update-off-system", new UpdateSheet(q(UpdateText::notUpdating(InstallKind::forEveryone)), [] {}));
    draw("update-off-own-build", new UpdateSheet(q(UpdateText::notUpdating(InstallKind::ownBuild)), [] {}));
}

const GalleryPages::Entry entry{"settings", drawSettings};
const GalleryPages::Entry updates{"updates", drawUpdates};

}
}
