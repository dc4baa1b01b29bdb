// tessaront-gallery: writes a PNG of every screen in each of its named states, drawn from fixture
// data on the offscreen platform. Usage: tessaront-gallery <output folder>
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/inbox/ActivityText.h"
#include "TessarontKit/shell/AppServices.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontKit/shell/SidebarModel.h"
#include "TessarontKit/screens/account/SignInView.h"
#include "TessarontKit/screens/app/MainView.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/screens/inbox/EscalationDetailView.h"
#include "TessarontKit/screens/inbox/InboxSection.h"
#include "tests/support/InboxSamples.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"
#include "TessarontKit/screens/app/SidebarView.h"
#include "TessarontKit/screens/shell/TrayPopup.h"
#include "TessarontKit/shell/TrayPopupModel.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/Chip.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/MarkMono.h"
#include "TessarontKit/screens/controls/MarkView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/StatusChip.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextLink.h"
#include "TessarontKit/screens/controls/Theme.h"
#include "TessarontKit/screens/controls/ToggleSwitch.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/programs/tessaront-gallery/Gallery.h"
#include "tests/support/TestPageContext.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <algorithm>
#include <string_view>

namespace tessaront {
namespace {

// An account session that is set up or not, and is never called: the screens' states are seeded.
class GalleryAuth final : public AuthService {
public:
    // Drives isConfigured(). drawSignIn sets it to false for one picture, the screen of an app
    // whose account service is not set up.
    bool configured = true;

    bool isConfigured() const override { return configured; }
    // No user is ever reported, and idToken() likewise gives no token, so a screen drawn over this
    // session gets no account from it.
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    void signIn(const std::string&, const std::string&, const CancellationToken&) override {}
    void createAccount(const std::string&, const std::string&, const CancellationToken&) override {}
    void sendPasswordReset(const std::string&, const CancellationToken&) override {}
    void signInWithGoogle(const CancellationToken&) override {}
    void signInWithApple(const CancellationToken&) override {}
    void signOut() override {}
    std::optional<std::string> idToken(TokenRefresh, const CancellationToken&) override { return std::nullopt; }
};

// Only the id and the status are filled in; the remaining fields keep their defaults. That is
// enough for drawControls, which passes the value to a StatusChip.
Escalation escalation(const char* status) {
    Escalation value;
    value.id = "e1";
    value.status = EscalationStatus(status);
    return value;
}

// Lays the shared controls out on one page, a section at a time. Each widget gets page or card as
// its parent, so all of them are destroyed with page when the function returns.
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
    // Each size gets one row of six buttons: the four kinds, a disabled primary one and one with
    // an icon. A new ButtonKind has to be added to the list here by hand, and to the one in
    // drawFocus.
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
        // The same 16 as the icon was made at, so the button shows it at its drawn size instead of
        // the style's default icon size.
        withIcon->setIconSize({16, 16});
        row->addWidget(withIcon);
        // The stretch takes the width left over in the row, so the hugging buttons stay at their
        // own width at the left edge.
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
    layout->addWidget(new SectionLabel("CARD, CHIPS AND SWITCHES", &page));
    auto* card = new Card(&page);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 12, 16, 12);
    // The stretch factor of 1 gives the label the spare width, which pushes the chips and switches
    // to the right end of the card.
    cardRow->addWidget(Styling::label("A card holds rows", Fonts::calloutMedium(), Palette::text(), Styling::Wrap::no, card), 1);
    cardRow->addWidget(new Chip("Ready", Palette::success(), card));
    cardRow->addWidget(new Chip("Not signed in", Palette::warning(), card));
    cardRow->addWidget(new Chip("Not found", Palette::secondaryText(), card));
    auto* on = new ToggleSwitch("On", card);
    on->setChecked(true);
    cardRow->addWidget(on);
    cardRow->addWidget(new ToggleSwitch("Off", card));
    layout->addWidget(card);
    // Takes up the spare height of the 800-point page, so the rows stay packed at the top.
    layout->addStretch(1);
    gallery.write("controls", page, {900, 800});
}

// Each kind of control with the keyboard focus on it, as Tab leaves it: one picture per control,
// each taken in a window of its own (a window has one focus).
void drawFocus(Gallery& gallery) {
    // The sheet holds pictures of the focused controls, not the controls themselves, since they
    // could not all have the focus at once in one window.
    QWidget sheet;
    Styling::fillBackground(sheet, Palette::background());
    auto* grid = new QGridLayout(&sheet);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(16);
    // Index of the next free place in a grid three columns wide. It counts the pictures added so
    // far, whichever loop or call added them.
    int cell = 0;
    // Shows window with focused in it focused from the keyboard, and adds its picture to the sheet.
    auto add = [&](QWidget& window, QWidget& focused, QSize size) {
        // The order matters: a widget holds the keyboard focus only in an active window, so the
        // window is shown and activated before setFocus. The control is then marked as reached by
        // keyboard, and the pending events are handled so that the picture is taken after the
        // show, activation and focus changes have arrived.
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        focused.setFocus(Qt::TabFocusReason);
        FocusRing::markKeyboardMove(focused);
        QApplication::processEvents();
        auto* picture = new QLabel(&sheet);
        // grab() renders the window into a pixmap that the label keeps, so the picture outlives
        // the window, which inWindow destroys right after.
        picture->setPixmap(window.grab());
        // Fills the grid row by row: cell 4 goes to row 1, column 1, and cell 7 to row 2, column
        // 1.
        grid->addWidget(picture, cell / 3, cell % 3, Qt::AlignLeft | Qt::AlignTop);
        ++cell;
        window.hide();
    };
    // Builds a throwaway window around one control. make receives the window as parent and returns
    // the control, which is what gets the focus; both are gone once add has taken the picture.
    auto inWindow = [&](auto make, QSize size) {
        QWidget window;
        Styling::fillBackground(window, Palette::background());
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        // Parented to the window on the stack, so the control is deleted with it and make's caller
        // has nothing to free.
        QWidget* control = make(&window);
        layout->addWidget(control);
        add(window, *control, size);
    };
    for (auto [kind, title] : {std::pair{ButtonKind::primary, "Primary"}, std::pair{ButtonKind::secondary, "Secondary"},
                               std::pair{ButtonKind::danger, "Delete"}, std::pair{ButtonKind::quiet, "Quiet"}})
        inWindow([kind = kind, title = title](QWidget* parent) {
            return new TessarontButton(title, kind, ButtonSize::regular, ButtonWidth::fill, parent);
        }, {260, 60});
    inWindow([](QWidget* parent) { return new TextLink("Forgot password?", parent); }, {260, 60});
    inWindow([](QWidget* parent) {
        auto* toggle = new ToggleSwitch("Open at login", parent);
        toggle->setChecked(true);
        return toggle;
    }, {260, 60});
    inWindow([](QWidget* parent) {
        auto* input = new QLineEdit(parent);
        Styling::styleInput(*input);
        input->setText("ada@example.org");
        return input;
    }, {260, 60});

    // The sidebar with the focus on a row, then on a card.
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    Navigation navigation;
    // The clock stands still at 09:30 UTC, so the sidebar's words about the computer don't depend
    // on when the gallery runs. The search below relies on that, as it looks for a card by a name
    // that includes "Runner online".
    auto sidebar = SidebarModel::create({queue, pool}, navigation,
                                        WallClock::stopped(*parseTimestamp("2026-03-02T09:30:00Z"), *date::locate_zone("UTC")));
    Runner desk;
    desk.id = "r1";
    desk.machineName = "studio-desk";
    desk.platform = RunnerPlatform::linux;
    // One minute before the stopped clock. Moving either time can change the card's accessible
    // name, and then the search below no longer finds it.
    desk.lastSeenAt = "2026-03-02T09:29:00Z";
    sidebar->setRunners({desk});
    // These are accessible names and must match exactly, including the comma and the status words.
    // Change them together with the sidebar's texts.
    for (auto focused : {QString("Projects"), QString("studio-desk, Runner online")}) {
        // A fresh view for each pass, so the focus left on the first target does not show in the
        // second picture. Both views share the one seeded model.
        SidebarView view(sidebar);
        view.resize(SidebarView::width, 420);
        view.show();
        QApplication::processEvents();
        // Stays null when no button has the wanted name. In that case no picture is added and cell
        // does not advance, so the sheet has one picture fewer.
        QAbstractButton* target = nullptr;
        for (auto* button : view.findChildren<QAbstractButton*>())
            if (button->accessibleName() == focused)
                target = button;
        if (target)
            add(view, *target, {SidebarView::width, 420});
    }
    // The sizes follow from the grid: 276 is a 260-point window plus the spacing of 16, 76 is a
    // 60-point one plus 16, and 436 is the 420-point sidebar plus 16. That gives 852 by 688.
    gallery.write("controls-focus", sheet, {24 + 3 * 276, 24 + 3 * 76 + 436});
}

// Every icon at 18 and 48 points in the text colour, with its name.
class IconSheet : public QWidget {
protected:
    // Walks through all icons, six to a row, in cells of 150 by 110. The seventh icon has column 0
    // and row 1, so its origin is (24, 134).
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background());
        painter.setRenderHint(QPainter::Antialiasing);
        int column = 0, row = 0;
        for (auto icon : LucideIcons::all()) {
            QPoint origin(24 + column * 150, 24 + row * 110);
            painter.setPen(Palette::text());
            // The two translations below add up, so the painter is saved first and restored after
            // the icons. Without that, the name and every later icon would be shifted by the
            // earlier offsets.
            painter.save();
            painter.translate(origin);
            LucideIcons::drawIcon(icon, painter, 48);
            // Moves on from the large icon's corner: 64 clears its 48 points with a gap of 16, and
            // 15 is (48 - 18) / 2, which centres the small icon on the large one.
            painter.translate(64, 15);
            LucideIcons::drawIcon(icon, painter, 18);
            painter.restore();
            painter.setPen(Palette::secondaryText());
            painter.setFont(Fonts::footnote());
            // The length is passed along with the data, so the name need not end in a null
            // character. The text's baseline lies 70 below the origin, 22 below the large icon.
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
    // Each translate continues from the one before, so the marks are placed by steps: 224 is the
    // 200-point mark plus a gap of 24, 80 is 56 plus 24, and 46 is 22 plus 24. The one-colour
    // marks therefore start at x = 374. Changing one mark's size means changing the step after it.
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
        // A band in the accent colour to show the small mark in the colour meant for use on it.
        // The mark's top is 151 because (40 - 18) / 2 = 11 below the band's top at 140 centres it.
        painter.fillRect(QRect(0, 140, 160, 40), Palette::accent());
        painter.drawPixmap(8, 151, MarkMono::image(18, Palette::onAccent()));
    }
};

// The sign-in screen: a model whose form is seeded as each state needs; nothing runs.
void drawSignIn(Gallery& gallery) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    const QSize window{1280, 800};

    // Draws one picture from a session, model and view of its own, so nothing carries over between
    // states. The session is declared first and so is destroyed last, after the view and the model
    // that was created with it.
    auto draw = [&](const QString& name, SignInForm form, bool configured = true) {
        GalleryAuth auth;
        auth.configured = configured;
        auto model = SignInModel::create(auth, WorkContext{queue, pool});
        // Puts the form in place before the view is built, so the view's first look at the model
        // already finds the wanted state.
        model->seed(std::move(form));
        SignInView view(model);
        gallery.write(name, view, window);
    };
    auto typed = [](std::string email, std::string password) {
        SignInForm form;
        form.email = std::move(email);
        form.password = std::move(password);
        return form;
    };
    // Takes the error from the form's own check rather than from a written text, so the picture
    // shows the words the form gives for exactly these fields. An address of "ada", for example,
    // is what leads to the picture about the email.
    auto checked = [](SignInForm form) {
        form.error = form.problem();
        return form;
    };
    // For errors that come from an answer, not from the form's fields: the message is handed in,
    // mostly from signInErrorMessage, and replaces whatever error the form had.
    auto failed = [](SignInForm form, std::string message) {
        form.error = std::move(message);
        return form;
    };
    auto creating = [](SignInForm form) {
        form.creatingAccount = true;
        return form;
    };
    // Goes through the form's own step to the reset page instead of setting fields here, so the
    // picture follows any change to that step.
    auto resetting = [](SignInForm form) { return form.openingReset(); };

    draw("sign-in-empty", {});
    draw("sign-in-typing", typed("ada@example.org", "secret"));
    draw("sign-in-error-no-email", checked(typed("ada", "secret")));
    draw("sign-in-error-no-password", checked(typed("ada@example.org", "")));
    // The calls run from the inside out: the form is switched to creating an account before
    // problem() is asked, so the check sees that mode along with the three-character password.
    draw("sign-in-error-short-password", checked(creating(typed("ada@example.org", "abc"))));
    draw("sign-in-error-wrong-password",
         failed(typed("ada@example.org", "wrong"), signInErrorMessage(AccountErrorCode::wrongPassword)));
    // No error code at all, which asks for the message used when the reason is not known.
    draw("sign-in-error-other", failed(typed("ada@example.org", "secret"), signInErrorMessage(std::nullopt)));
    draw("sign-in-create-account", creating(typed("ada@example.org", "")));
    draw("sign-in-reset", resetting(typed("ada@example.org", "")));
    // The message is added after the reset page has been opened, so it is set on the form that
    // openingReset() returned.
    draw("sign-in-reset-error",
         failed(resetting(typed("ada@example.org", "")), signInErrorMessage(AccountErrorCode::tooManyRequests)));
    auto sent = resetting(typed("ada@example.org", ""));
    sent.resetSent = true;
    draw("sign-in-reset-sent", sent);
    // The one picture with configured set to false; the form itself is left at its defaults.
    draw("sign-in-not-set-up", {}, false);
    auto busy = typed("ada@example.org", "secret");
    busy.busy = true;
    draw("sign-in-busy", busy);
}

// Keeps the login setting in a plain flag, so turning it on or off from the connect screen changes
// nothing on the machine that runs the gallery.
struct GalleryLoginItem final : LoginItem {
    bool on = false;
    bool enabled() const override { return on; }
    void enable() override { on = true; }
    void disable() override { on = false; }
};

// The connect screen: a model over a host and a computers model that never run anything, its
// state seeded as each state needs.
void drawConnect(Gallery& gallery) {
    test::InlineWorkPool pool; // first: what the models queued dies after them
    test::ManualMainQueue queue;
    test::QuietLog log;
    MemorySecretStore secrets;
    GalleryLoginItem item;
    auto transport = std::make_shared<test::RouteTransport>();
    auto host = RunnerHost::create(RunnerHost::Services{WorkContext{queue, pool}, secrets, log});
    // The token callback hands the client a fixed token, so the repository can be built without a
    // signed-in account.
    auto runners = RunnersModel::create(
        RunnerRepository(ApiClient("http://127.0.0.1:9", transport,
                                   [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, pool}, [] {});
    const QSize window{1280, 800};

    // Makes the host's status from a list of tools. The result is an optional because that is how
    // ConnectState holds it: empty as long as no status is known.
    auto tools = [](std::vector<ExecutorStatus> executors) {
        RunnerHost::Status status;
        status.machineName = "studio-desk";
        status.executors = std::move(executors);
        return std::optional<RunnerHost::Status>(std::move(status));
    };
    // Each picture has a new model and view, while the host, the computers model and the login
    // item are shared by all of them. The computer's and system's names are fixed texts, so the
    // pictures do not vary with the machine.
    auto draw = [&](const QString& name, ConnectState state) {
        auto model = ConnectModel::create(WorkContext{queue, pool}, host, runners, item, [] {});
        model->seed(std::move(state));
        ConnectThisComputerView view(model, "studio-desk", "Debian GNU/Linux 12");
        gallery.write(name, view, window);
    };
    // Stores the status first and then lets change edit the state. The order is needed by callers
    // whose change reaches into state.status, which must hold a value by then.
    auto with = [](std::optional<RunnerHost::Status> status, auto&& change) {
        ConnectState state;
        state.status = std::move(status);
        change(state);
        return state;
    };
    // Shared by three pictures. with() takes its status by value, so marking the last one as
    // paired alters a copy and not this one.
    auto ready = tools({{Executor::claudeCode, true, true}, {Executor::codex, true, true}});

    // A default state has no status yet, which is how the screen looks before the host has
    // reported its tools.
    draw("connect-looking", {});
    draw("connect-tools-missing", with(tools({{Executor::claudeCode, false, false}, {Executor::codex, false, false}}), [](auto&) {}));
    draw("connect-signed-in", with(tools({{Executor::claudeCode, true, true}, {Executor::codex, true, false}}),
                                   [](ConnectState& state) { state.openAtLogin = true; }));
    draw("connect-busy", with(ready, [](ConnectState& state) { state.busy = true; }));
    draw("connect-error", with(ready, [](ConnectState& state) { state.error = std::string(ComputersText::notAnswering); }));
    // Sets the pairing in two places, in the host's status and in the screen's own connected flag,
    // so that the seeded state agrees with itself.
    draw("connect-connected", with(ready, [](ConnectState& state) {
             state.status->paired = true;
             state.status->runnerId = "r1";
             state.connected = true;
             state.openAtLogin = true;
         }));
}

// The main view over a service graph whose work never runs: the sidebar's state is seeded with
// the lines the kit gives for a fixed time, and the navigation shows the section.
void drawMainView(Gallery& gallery) {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    AppServices::Platform platform{queue, secrets, std::make_shared<test::RouteTransport>(), nullptr, nullptr,
                                   std::nullopt, "http://127.0.0.1:9"};
    // Must be set before the platform is moved into the services; a change to the local variable
    // after that would not reach them.
    platform.pool = &pool;
    AppServices services(std::move(platform));

    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    // A reference into the time zone library's own database, which outlives this function, so the
    // zone is neither copied nor freed here.
    const auto& zone = *date::locate_zone("UTC");
    // seen is the time of the last sign of life, or nothing for a computer that has not reported
    // one.
    auto runner = [](const std::string& id, const std::string& name, std::optional<std::string> seen) {
        Runner value;
        value.id = id;
        value.machineName = name;
        value.platform = RunnerPlatform::linux;
        value.lastSeenAt = std::move(seen);
        return value;
    };
    // A run in progress on r1, started ten minutes before now. runnerLine is given it for every
    // computer, so the id in current.runnerId is what ties it to one of them.
    RoleActivity running;
    running.projectId = "p1";
    running.role = "developer";
    running.state = RoleState("running");
    CurrentRun current;
    current.jobId = "j1";
    current.runnerId = "r1";
    current.startedAt = "2026-03-02T09:20:00Z";
    running.current = current;

    // The section is set twice, in the navigation for the content and in the seeded state for the
    // sidebar's selection; the two must agree. The sidebar is seeded after the selection, so the
    // seeded state is the last one written before the view is built.
    auto draw = [&](const QString& name, const std::vector<Runner>& runners, std::int64_t count, SidebarSection section) {
        services.navigation().select(section);
        SidebarState state;
        state.section = section;
        state.count = count;
        for (const auto& each : runners)
            state.cards.push_back({each.id, each.machineName, ActivityText::runnerLine(each, {running}, now, zone)});
        services.sidebar()->seed(std::move(state));
        QWidget window;
        SheetHost sheets(window);
        // Owned by the window, which deletes it at the end of each call. The services live on from
        // one picture to the next, so draw sets both the section and the sidebar every time.
        auto* view = new MainView(services, sheets, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        gallery.write(name, window, {1280, 800});
    };
    draw("main-no-computers", {}, 0, SidebarSection::inbox);
    // Against now at 09:30, r1 was last seen 15 hours and 25 minutes ago and r2 has no time at
    // all, which covers both ways a computer can be offline.
    draw("main-computers-offline", {runner("r1", "studio-desk", "2026-03-01T18:05:00Z"), runner("r2", "travel-laptop", std::nullopt)},
         0, SidebarSection::inbox);
    // Here both were seen shortly before now: r1 60 seconds and r2 90 seconds earlier.
    draw("main-two-computers", {runner("r1", "studio-desk", "2026-03-02T09:29:00Z"), runner("r2", "travel-laptop", "2026-03-02T09:28:30Z")},
         0, SidebarSection::projects);
    draw("main-badge", {runner("r1", "studio-desk", "2026-03-02T09:29:00Z")}, 3, SidebarSection::inbox);
    // A large account's 200 computers scroll within the sidebar.
    std::vector<Runner> many;
    // The ids run from r0 to r199, so r1, the computer with the run in progress, is among them.
    for (int i = 0; i < 200; ++i)
        many.push_back(runner("r" + std::to_string(i), "build-" + std::to_string(i), "2026-03-02T09:29:00Z"));
    draw("main-many-computers", many, 2000, SidebarSection::inbox);
}

// The tray's popup from a seeded state: signed in with three cards (one a held tool call) and a
// failed answer's words, and signed out.
void drawTrayPopup(Gallery& gallery) {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    AppServices::Platform platform{queue, secrets, std::make_shared<test::RouteTransport>(), nullptr, nullptr,
                                   std::nullopt, "http://127.0.0.1:9"};
    platform.pool = &pool;
    // Stops the clock at a fixed time. Like the pool, it has to be set before the platform is
    // moved into the services.
    platform.clock = WallClock::stopped(*parseTimestamp("2026-03-02T09:30:00Z"), *date::locate_zone("UTC"));
    AppServices services(std::move(platform));
    auto model = services.tray();
    // One tray model serves all the pictures and is seeded anew for each, so every state must be
    // complete in itself.
    auto draw = [&](const QString& name, TrayPopupState state) {
        model->seed(std::move(state));
        TrayPopup popup(model, TrayPopup::Form::embedded);
        // The height depends on the cards and lines shown, so the popup is fitted to its content
        // and pending events are handled before height() is read for the picture. The width is
        // fixed.
        popup.adjustSize();
        QApplication::processEvents();
        gallery.write(name, popup, {TrayPopup::popupWidth, popup.height()});
    };
    TrayPopupState signedIn;
    signedIn.signedIn = true;
    signedIn.title = "5 decisions need you";
    // Larger than the three cards below, so the picture shows a popup that lists fewer decisions
    // than its title counts.
    signedIn.count = 5;
    signedIn.cards = {
        {"e1", "Reviewer · Shop", "12 min", "The checkout refactor is ready to merge; two tests were rewritten.", std::nullopt,
         false},
        {"e2", "Developer · Payments", "1 h", "A refund for order 4471 is held until you allow it.",
         "Approve lets the agent call refund_payment on Stripe.", false},
        {"e3", "Writer · Docs", "Mon", "Publish the release notes for 2.4 now, or wait for the screenshots?", std::nullopt,
         true},
    };
    signedIn.runnerLine = "Runner online · 2 runs";
    signedIn.runnerOnline = true;
    draw("tray-signed-in", signedIn);
    // draw took a copy of the state, so this picture repeats the one before it with the error as
    // the only difference.
    signedIn.answerError = "No connection. Check the network and try again.";
    draw("tray-answer-failed", signedIn);
    // signedIn stays at its default and no cards are given; the title is the only thing set.
    TrayPopupState signedOut;
    signedOut.title = "Sign in to see what needs you";
    draw("tray-signed-out", signedOut);
}

// The inbox section (list and detail) over an inbox model whose work never runs: its state is
// seeded for each picture, and the ages are written for a fixed time.
void drawInbox(Gallery& gallery) {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    auto transport = std::make_shared<test::RouteTransport>();
    auto model = InboxModel::create(
        InboxRepository(ApiClient("http://127.0.0.1:9", transport,
                                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, pool}, [] {});
    // The main window's content area beside the sidebar.
    const QSize size{1280 - 241, 800};
    auto sample = test::sampleInbox();

    QWidget window;
    SheetHost sheets(window);
    test::TestPageContext page({queue, pool}, sheets,
                               WallClock::stopped(*parseTimestamp("2026-03-02T09:30:00Z"), *date::locate_zone("UTC")));
    // The navigation that belongs to the page context given to the section, so choosing an
    // escalation here is what opens it in the detail.
    auto& navigation = page.navigation;
    auto* section = new InboxSection(model, page.context, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);

    // The window, section and model are reused for every picture. The new state is seeded before
    // anything is chosen, so the chosen id is looked for among the new escalations, and reset()
    // clears the choice left by the picture before.
    auto drawAt = [&](const QString& name, InboxState state, std::optional<std::string> chosen, QSize at) {
        model->seed(std::move(state));
        navigation.reset();
        if (chosen)
            navigation.choose(*chosen);
        gallery.write(name, window, at);
    };
    auto draw = [&](const QString& name, InboxState state, std::optional<std::string> chosen) {
        drawAt(name, std::move(state), std::move(chosen), size);
    };
    auto full = [&](InboxFilter filter) {
        InboxState state(sample.escalations, sample.projects, filter);
        return state;
    };
    // One load under way and no escalations yet: the first load, before there is anything to list.
    InboxState loading;
    loading.loads = 1;
    draw("inbox-loading", loading, std::nullopt);
    draw("inbox-empty", InboxState({}, sample.projects), std::nullopt);
    draw("inbox-needs-you", full(InboxFilter::needsYou), std::nullopt);
    draw("inbox-answered", full(InboxFilter::answered), std::nullopt);
    draw("inbox-all", full(InboxFilter::all), std::nullopt);
    // Two conditions in one picture: a failed connection, and an answer still being sent. The id
    // in sending is also the one chosen below, so the detail on show is the one whose answer is
    // under way.
    auto failed = full(InboxFilter::needsYou);
    failed.work.error = std::string(InboxText::noConnection);
    failed.sending.insert("esc-mail");
    draw("inbox-error-sending", failed, "esc-mail");
    draw("inbox-detail-question", full(InboxFilter::needsYou), "esc-retry");
    draw("inbox-detail-tool-call", full(InboxFilter::needsYou), "esc-mail");
    // Uses the filter for all escalations, so the list beside the detail is not limited to those
    // still waiting for an answer.
    draw("inbox-detail-answered", full(InboxFilter::all), "esc-stock");
    // Beside the sidebar of a window at its least size: both columns give way, Reject wraps below.
    const QSize narrow{960 - SidebarView::width - 1, 600};
    drawAt("inbox-detail-question-narrow", full(InboxFilter::needsYou), "esc-retry", narrow);
    drawAt("inbox-detail-tool-call-narrow", full(InboxFilter::needsYou), "esc-mail", narrow);

    // The answer sheet, as Edit and Respond with an empty note open it.
    model->seed(full(InboxFilter::needsYou));
    navigation.choose("esc-retry");
    window.resize(size);
    window.show();
    QApplication::processEvents();
    const std::pair<const char*, int> sheetsShown[] = {{"inbox-sheet-edit", EscalationDetailView::editButton},
                                                       {"inbox-sheet-respond", EscalationDetailView::respondButton}};
    for (const auto& [name, button] : sheetsShown) {
        // The note is emptied on each pass, so nothing from an earlier pass or choice is carried
        // into the sheet.
        section->detail()->note()->clear();
        // click() does nothing on a disabled button, so a state in which the answer is not allowed
        // ends in the branch without a sheet.
        section->detail()->button(button)->click();
        QApplication::processEvents();
        if (auto* dialog = sheets.dialog()) {
            // Compared as a string_view, so the characters count and not the pointers. Only the
            // Respond sheet is given a text; Edit is drawn as it opens.
            if (std::string_view(name) == "inbox-sheet-respond")
                if (auto* field = dialog->findChild<QPlainTextEdit*>())
                    field->setPlainText("Why ten minutes and not five?");
            gallery.writeSheet(name, sheets);
            // The sheet is closed and the events are handled before the next pass, which would
            // otherwise find this dialog still there and take it for its own.
            sheets.dismiss();
            QApplication::processEvents();
        } else {
            std::printf("FAILED %s: no sheet\n", name);
        }
    }
    window.hide();
}

}
}

// Returns 2 for wrong usage, 1 if the folder cannot be made or the gallery reports a failure, and
// 0 otherwise.
int main(int argc, char** argv) {
    using namespace tessaront;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaront-gallery <output folder>\n");
        return 2;
    }
    // Has to come before QApplication, which picks the platform as it is constructed. A value
    // already set by the caller is kept, so the gallery can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Applied before the first widget is made, so every picture is drawn with the theme in place.
    Theme::apply(application);
    QString folder = QString::fromLocal8Bit(argv[1]);
    // Makes missing parent folders too, and succeeds when the folder is already there, so the
    // gallery can be run again into the same place.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tessaront-gallery: cannot make %s\n", argv[1]);
        return 1;
    }
    Gallery gallery(folder);
    drawControls(gallery);
    drawFocus(gallery);
    IconSheet icons;
    // Room for four rows of six, 24 icons. A 25th would start at y = 24 + 4 * 110 = 464, just
    // below the picture, so the 4 has to grow with the icon set.
    gallery.write("icons", icons, {24 + 6 * 150, 24 + 4 * 110});
    MarkSheet mark;
    gallery.write("mark", mark, {620, 250});
    drawSignIn(gallery);
    drawConnect(gallery);
    drawMainView(gallery);
    drawTrayPopup(gallery);
    drawInbox(gallery);
    auto pages = GalleryPages::all();
    // Puts the pages in order of name, so they are drawn in the same order whatever order all()
    // returns them in.
    std::ranges::sort(pages, [](const auto& a, const auto& b) { return std::string_view(a.name) < std::string_view(b.name); });
    for (const auto& page : pages)
        page.draw(gallery);
    // Checked once at the end, so a failed picture does not keep the later ones from being drawn.
    return gallery.failed() ? 1 : 0;
}
