// tessaront-gallery: writes a PNG of every screen in each of its named states, drawn from fixture
// data on the offscreen platform. Usage: tessaront-gallery <output folder>
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/app/ThreadPool.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontKit/shell/SidebarModel.h"
#include "TessarontKit/screens/account/SignInView.h"
#include "TessarontKit/screens/app/MainView.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/MarkMono.h"
#include "TessarontKit/screens/controls/MarkView.h"
#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/StatusChip.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace tessaront {
namespace {

// An account session that answers as the state being drawn needs.
class GalleryAuth final : public AuthService {
public:
    bool configured = true;
    std::function<void()> outcome = [] {};

    bool isConfigured() const override { return configured; }
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    void signIn(const std::string&, const std::string&, const CancellationToken&) override { outcome(); }
    void createAccount(const std::string&, const std::string&, const CancellationToken&) override { outcome(); }
    void sendPasswordReset(const std::string&, const CancellationToken&) override { outcome(); }
    void signInWithGoogle(const CancellationToken&) override { outcome(); }
    void signInWithApple(const CancellationToken&) override { outcome(); }
    void signOut() override {}
    std::optional<std::string> idToken(TokenRefresh, const CancellationToken&) override { return std::nullopt; }
};

class Gallery {
public:
    explicit Gallery(QString folder) : m_folder(std::move(folder)) {}

    // Lays out widget at size, draws it and writes name.png; false when the file is not there after.
    bool write(const QString& name, QWidget& widget, QSize size) {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        QImage picture = widget.grab().toImage();
        QString path = QDir(m_folder).filePath(name + ".png");
        bool saved = picture.save(path) && !QImage(path).isNull();
        widget.hide();
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_failed = m_failed || !saved;
        return saved;
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

Escalation escalation(const char* status) {
    Escalation value;
    value.id = "e1";
    value.status = EscalationStatus(status);
    return value;
}

void drawControls(Gallery& gallery) {
    QWidget page;
    Styling::fillBackground(page, Palette::background());
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(sheetHeader("Add a connection",
                                  "A long subtitle that wraps onto a second line when the sheet is narrower than its text, "
                                  "keeping four points below the title.",
                                  &page));
    layout->addWidget(new SectionLabel("BUTTONS", &page));
    for (auto size : {ButtonSize::regular, ButtonSize::small}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        for (auto [kind, title] : {std::pair{ButtonKind::primary, "Primary"}, std::pair{ButtonKind::secondary, "Secondary"},
                                   std::pair{ButtonKind::danger, "Delete"}, std::pair{ButtonKind::quiet, "Quiet"}}) {
            row->addWidget(new TessarontButton(title, kind, size, ButtonWidth::hug, &page));
        }
        auto* disabled = new TessarontButton("Disabled", ButtonKind::primary, size, ButtonWidth::hug, &page);
        disabled->setEnabled(false);
        row->addWidget(disabled);
        auto* withIcon = new TessarontButton("New project", ButtonKind::secondary, size, ButtonWidth::hug, &page);
        withIcon->setIcon(LucideIcons::icon(Lucide::plus, 16, Palette::text()));
        withIcon->setIconSize({16, 16});
        row->addWidget(withIcon);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addWidget(new TessarontButton("Fill button", ButtonKind::primary, ButtonSize::regular, ButtonWidth::fill, &page));
    layout->addWidget(new SectionLabel("STATUS CHIPS", &page));
    auto* chips = new QHBoxLayout;
    for (auto status : {"open", "answered", "expired"})
        chips->addWidget(new StatusChip(escalation(status), &page));
    chips->addStretch(1);
    layout->addLayout(chips);
    layout->addWidget(new SectionLabel("NOT YET", &page));
    auto* notYet = new NotYetView("Journal", &page);
    notYet->setFixedHeight(160);
    layout->addWidget(notYet);
    layout->addStretch(1);
    gallery.write("controls", page, {900, 720});
}

// Every icon at 18 and 48 points in the text colour, with its name.
class IconSheet : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background());
        painter.setRenderHint(QPainter::Antialiasing);
        int column = 0, row = 0;
        for (auto icon : LucideIcons::all()) {
            QPoint origin(24 + column * 150, 24 + row * 110);
            painter.setPen(Palette::text());
            painter.save();
            painter.translate(origin);
            LucideIcons::drawIcon(icon, painter, 48);
            painter.translate(64, 15);
            LucideIcons::drawIcon(icon, painter, 18);
            painter.restore();
            painter.setPen(Palette::secondaryText());
            painter.setFont(Fonts::system(12));
            painter.drawText(origin + QPoint(0, 70), QString::fromUtf8(LucideIcons::rawValue(icon).data(),
                                                                      qsizetype(LucideIcons::rawValue(icon).size())));
            if (++column == 6) {
                column = 0;
                ++row;
            }
        }
    }
};

// The colour mark at 200, 56 and 22, and the one-colour mark at 120 and 18.
class MarkSheet : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background());
        painter.translate(24, 24);
        MarkView::paintMark(painter, 200, 200);
        painter.translate(224, 0);
        MarkView::paintMark(painter, 56, 56);
        painter.translate(80, 0);
        MarkView::paintMark(painter, 22, 22);
        painter.translate(46, 0);
        painter.drawPixmap(0, 0, MarkMono::image(120, Palette::text()));
        painter.drawPixmap(140, 0, MarkMono::image(18, Palette::text()));
        painter.fillRect(QRect(0, 140, 160, 40), Palette::accent());
        painter.drawPixmap(8, 151, MarkMono::image(18, Palette::onAccent()));
    }
};

void drawSignIn(Gallery& gallery) {
    test::ManualMainQueue queue;
    ThreadPool worker{1};
    const QSize window{1280, 800};

    auto draw = [&](const QString& name, const std::function<void(GalleryAuth&, SignInModel&)>& arrange) {
        GalleryAuth auth;
        auto model = SignInModel::create(auth, WorkContext{queue, worker});
        arrange(auth, *model);
        queue.runUntil([&] { return !model->form().busy; }, std::chrono::seconds(10));
        SignInView view(model);
        gallery.write(name, view, window);
    };
    auto failing = [](std::string message) {
        return [message] { throw SignInError(message); };
    };
    auto typed = [](SignInModel& model, std::string email, std::string password) {
        model.setEmail(std::move(email));
        model.setPassword(std::move(password));
    };

    draw("sign-in-empty", [](GalleryAuth&, SignInModel&) {});
    draw("sign-in-typing", [&](GalleryAuth&, SignInModel& model) { typed(model, "ada@example.org", "secret"); });
    draw("sign-in-error-no-email", [&](GalleryAuth&, SignInModel& model) {
        typed(model, "ada", "secret");
        model.submit();
    });
    draw("sign-in-error-no-password", [&](GalleryAuth&, SignInModel& model) {
        typed(model, "ada@example.org", "");
        model.submit();
    });
    draw("sign-in-error-short-password", [&](GalleryAuth&, SignInModel& model) {
        model.switchMode();
        typed(model, "ada@example.org", "abc");
        model.submit();
    });
    draw("sign-in-error-wrong-password", [&](GalleryAuth& auth, SignInModel& model) {
        auth.outcome = failing(signInErrorMessage(AccountErrorCode::wrongPassword));
        typed(model, "ada@example.org", "wrong");
        model.submit();
    });
    draw("sign-in-error-other", [&](GalleryAuth& auth, SignInModel& model) {
        auth.outcome = [] { throw std::runtime_error("socket closed"); };
        typed(model, "ada@example.org", "secret");
        model.submit();
    });
    draw("sign-in-create-account", [&](GalleryAuth&, SignInModel& model) {
        model.switchMode();
        typed(model, "ada@example.org", "");
    });
    draw("sign-in-reset", [&](GalleryAuth&, SignInModel& model) {
        model.setEmail("ada@example.org");
        model.openReset();
    });
    draw("sign-in-reset-error", [&](GalleryAuth& auth, SignInModel& model) {
        auth.outcome = failing("Too many attempts. Wait a few minutes and try again.");
        model.setEmail("ada@example.org");
        model.openReset();
        model.sendReset();
    });
    draw("sign-in-reset-sent", [&](GalleryAuth&, SignInModel& model) {
        model.setEmail("ada@example.org");
        model.openReset();
        model.sendReset();
    });
    draw("sign-in-not-set-up", [](GalleryAuth& auth, SignInModel&) { auth.configured = false; });

    // Busy: the operation's result is not delivered while the picture is taken.
    GalleryAuth auth;
    auto model = SignInModel::create(auth, WorkContext{queue, worker});
    typed(*model, "ada@example.org", "secret");
    model->submit();
    {
        SignInView view(model);
        gallery.write("sign-in-busy", view, window);
    }
    worker.waitIdle(std::chrono::seconds(10));
    queue.drain();
}

struct GalleryLoginItem final : LoginItem {
    bool on = false;
    bool enabled() const override { return on; }
    void enable() override { on = true; }
    void disable() override { on = false; }
};

// Runs the queue until the worker has nothing left and nothing is due.
void settle(test::ManualMainQueue& queue, ThreadPool& worker) {
    for (int round = 0; round < 50; ++round) {
        worker.waitIdle(std::chrono::seconds(10));
        if (queue.drain() == 0 && worker.waitIdle(std::chrono::seconds(10)) && queue.drain() == 0)
            return;
    }
}

void drawConnect(Gallery& gallery) {
    test::ManualMainQueue queue;
    ThreadPool worker{2};
    test::QuietLog log;
    const QSize window{1280, 800};

    struct Arrangement {
        std::vector<ExecutorStatus> tools;
        bool knownStatus = true;
        enum class Press { none, busy, failing } press = Press::none;
        bool openAtLogin = false;
    };
    auto draw = [&](const QString& name, const Arrangement& arrangement) {
        MemorySecretStore secrets;
        auto transport = std::make_shared<test::RouteTransport>();
        transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
        transport->answer("POST /v1/runner/pairing-codes", 503, R"({"error":"unavailable"})");
        RunnerHost::Services services{WorkContext{queue, worker}, secrets, log};
        auto tools = arrangement.tools;
        services.probe = [tools](std::stop_token) { return tools; };
        services.machineName = [] { return std::string("studio-desk"); };
        services.makeStart = [](const Credentials&) -> std::unique_ptr<RunnerStart> { return nullptr; };
        auto host = RunnerHost::create(services);
        auto runners = RunnersModel::create(
            RunnerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
            WorkContext{queue, worker}, [] {});
        runners->refresh();
        GalleryLoginItem item;
        item.on = arrangement.openAtLogin;
        auto model = ConnectModel::create(WorkContext{queue, worker}, host, runners, item, [] {});
        if (arrangement.knownStatus)
            host->refreshStatus();
        settle(queue, worker);
        if (arrangement.press == Arrangement::Press::busy)
            transport->hold();
        if (arrangement.press != Arrangement::Press::none)
            model->connect();
        if (arrangement.press == Arrangement::Press::failing)
            settle(queue, worker);
        {
            ConnectThisComputerView view(model, "studio-desk", "Debian GNU/Linux 12");
            gallery.write(name, view, window);
        }
        transport->release();
        settle(queue, worker);
    };
    draw("connect-looking", {{}, false});
    draw("connect-tools-missing", {{{Executor::claudeCode, false, false}, {Executor::codex, false, false}}});
    draw("connect-signed-in", {{{Executor::claudeCode, true, true}, {Executor::codex, true, false}}, true,
                               Arrangement::Press::none, true});
    draw("connect-busy", {{{Executor::claudeCode, true, true}, {Executor::codex, true, true}}, true, Arrangement::Press::busy});
    draw("connect-error", {{{Executor::claudeCode, true, true}, {Executor::codex, true, true}}, true,
                           Arrangement::Press::failing});
}

void drawMainView(Gallery& gallery) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    Navigation navigation;
    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    const auto& zone = *date::locate_zone("UTC");
    auto runner = [](const char* id, const char* name, std::optional<std::string> seen) {
        Runner value;
        value.id = id;
        value.machineName = name;
        value.platform = RunnerPlatform::linux;
        value.lastSeenAt = std::move(seen);
        return value;
    };
    auto draw = [&](const QString& name, std::vector<Runner> runners, std::int64_t count, SidebarSection section) {
        auto sidebar = SidebarModel::create({queue, pool}, navigation, [now] { return now; }, zone);
        RoleActivity running;
        running.projectId = "p1";
        running.role = "developer";
        running.state = RoleState("running");
        CurrentRun current;
        current.jobId = "j1";
        current.runnerId = "r1";
        current.startedAt = "2026-03-02T09:20:00Z";
        running.current = current;
        sidebar->setActivity({running});
        sidebar->setRunners(std::move(runners));
        sidebar->setCount(count);
        sidebar->select(section);
        MainView view(sidebar);
        gallery.write(name, view, {1280, 800});
    };
    draw("main-no-computers", {}, 0, SidebarSection::inbox);
    draw("main-computers-offline", {runner("r1", "studio-desk", "2026-03-01T18:05:00Z"), runner("r2", "travel-laptop", std::nullopt)},
         0, SidebarSection::inbox);
    draw("main-two-computers", {runner("r1", "studio-desk", "2026-03-02T09:29:00Z"), runner("r2", "travel-laptop", "2026-03-02T09:28:30Z")},
         0, SidebarSection::projects);
    draw("main-badge", {runner("r1", "studio-desk", "2026-03-02T09:29:00Z")}, 3, SidebarSection::inbox);
}

}
}

int main(int argc, char** argv) {
    using namespace tessaront;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaront-gallery <output folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tessaront-gallery: cannot make %s\n", argv[1]);
        return 1;
    }
    Gallery gallery(folder);
    drawControls(gallery);
    IconSheet icons;
    gallery.write("icons", icons, {24 + 6 * 150, 24 + 4 * 110});
    MarkSheet mark;
    gallery.write("mark", mark, {620, 250});
    drawSignIn(gallery);
    drawConnect(gallery);
    drawMainView(gallery);
    return gallery.failed() ? 1 : 0;
}
