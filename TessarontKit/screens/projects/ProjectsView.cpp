/*
 * Draws the project list from the inbox model's state and keeps its widgets in step with it. The
 * constructor builds the fixed parts once; after that a model change only requests a render, and
 * render() brings the count, the rows and the status line up to date. Rows are reused by project
 * id and compare new texts with those they show, so an unchanged project costs little. Loading is
 * separate from rendering: a showing of the view starts it, and its result comes back through the
 * observed state.
 */
#include "TessarontKit/screens/projects/ProjectsView.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/inbox/ActivityText.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/projects/ProjectText.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/DeferredRender.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/StatusPill.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ViewShowing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace tessaront {

namespace {


// The monogram's tile: a rounded square on the surface colour with a line border.
class MonogramTile : public QLabel {
public:
    explicit MonogramTile(QWidget* parent) : QLabel(parent) {
        setFixedSize(36, 36);
        setAlignment(Qt::AlignCenter);
        setFont(Fonts::headline());
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Palette::text());
        setPalette(colours);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel in on each side, the one-pixel pen falls on whole pixels: on the 36-pixel
        // tile the outline runs from 0.5 to 35.5 and covers the outermost pixel row, neither
        // blurred nor cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
        painter.fillPath(shape, Palette::surface());
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawPath(shape);
        // The label opens a painter of its own on this widget, and only one may be active at a
        // time. Its text comes last so that the fill does not cover it.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The ProjectText::explanation box: the target icon and the sentence on the surface colour.
class ExplanationBox : public QWidget {
public:
    explicit ExplanationBox(QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::sides(Space::pt16, Space::pt14));
        layout->setSpacing(Space::pt12);
        auto* icon = new QLabel(this);
        // The pixmap is drawn for the screen's pixel ratio, while the label's size stays 18
        // logical pixels: at a ratio of 2 the sharp image is 36 device pixels wide.
        icon->setPixmap(LucideIcons::image(Lucide::target, 18, Palette::secondaryText(), devicePixelRatioF()));
        icon->setFixedSize(18, 18);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(Styling::label(Styling::text(ProjectText::explanation), Fonts::caption(), Palette::secondaryText(),
                                         Styling::Wrap::yes, this),
                          1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::card, Radius::card);
        painter.fillPath(shape, Palette::surface());
    }
};

// Leaves a label alone when its text is the same, which spares the repaint and new layout that
// setting it may cause. render() relies on this, since it passes every text again each time.
void setIfChanged(QLabel& label, const QString& text) {
    if (label.text() != text)
        Styling::setLabelText(label, text);
}

}

namespace projects_detail {

ProjectRow::ProjectRow(std::string id, QWidget* parent) : QAbstractButton(parent), m_id(std::move(id)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Insets::row);
    layout->setSpacing(Space::pt12);
    m_monogram = new MonogramTile(this);
    layout->addWidget(m_monogram, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::pt2);
    m_name = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::no, this);
    m_line = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
    for (auto* label : {m_name, m_line}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The width a label's text asks for is ignored, so a long name or activity line cannot
        // widen the row or push the pill out; the labels get what the tile and pill leave over.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    layout->addSpacing(Space::pt12);
    m_pill = new StatusPill({}, JournalTone::neutral, this);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_pill, 0, Qt::AlignVCenter);
}

// Called for new and reused rows alike, so it must cover everything that can differ between two
// renders. The id is not among it: a row keeps the one it was made with.
void ProjectRow::set(const QString& name, const QString& monogram, const QString& line, const QString& pill,
                     JournalTone tone, bool dividerAbove) {
    setIfChanged(*m_name, name);
    setIfChanged(*m_monogram, monogram);
    setIfChanged(*m_line, line);
    // The label may be too narrow for the whole line; the tooltip still gives it in full.
    m_line->setToolTip(line);
    // Both are compared because the same label can come with another tone.
    if (m_pill->label() != pill || m_pill->tone() != tone)
        m_pill->set(pill, tone);
    // The button's own text is never drawn, since paintEvent() paints only backgrounds, divider
    // and focus ring; the visible name is m_name. It serves as the button's name for code and
    // assistive tools.
    if (text() != name) {
        setText(name);
        setAccessibleName(name);
    }
    setAccessibleDescription(line);
    // No child widget shows the divider, so a change of it has to ask for a repaint itself.
    if (m_divider != dividerAbove) {
        m_divider = dividerAbove;
        update();
    }
}

QString ProjectRow::nameText() const { return m_name->text(); }
QString ProjectRow::monogramText() const { return m_monogram->text(); }
QString ProjectRow::lineText() const { return m_line->text(); }
QString ProjectRow::pillText() const { return m_pill->label(); }

void ProjectRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed row gets the line colour at 0.5, one merely under the pointer at 0.25. The divider
    // is painted after this fill and so stays visible on top of it.
    if (isDown() || underMouse())
        painter.fillRect(rect(), Palette::withOpacity(Palette::line(), isDown() ? 0.5 : 0.25));
    if (m_divider)
        painter.fillRect(QRect(0, 0, width(), 1), Palette::line());
    // The ring is set 2 pixels inside the row, as painting outside the widget's rectangle would be
    // clipped.
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), Radius::control);
}

}

using projects_detail::ProjectRow;

ProjectsView::ProjectsView(std::shared_ptr<InboxModel> model, bool compact, std::function<void()> onNew,
                           std::function<void(const Project&)> onOpen, WallClock clock, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_compact(compact), m_onNew(std::move(onNew)),
      m_onOpen(std::move(onOpen)), m_clock(std::move(clock)) {
    Styling::fillBackground(*this, Palette::background());
    setAccessibleName(Styling::text(ProjectText::projectsTitle));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content takes the viewport's width, so wrapped texts fold and rows stretch to fit; with
    // the horizontal bar off, anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the page scrolls; Tab goes to its controls
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    Styling::fillBackground(*content, Palette::background());
    scroll->setWidget(content);

    int side = m_compact ? Space::pt16 : Space::pt40;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(side, m_compact ? Space::pt12 : Space::pt28, side, Space::pt24);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::pt2);
    titles->addWidget(Styling::label(Styling::text(ProjectText::projectsTitle), Fonts::pageTitle(), Palette::text(),
                                     Styling::Wrap::no, content));
    m_count = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::no, content);
    titles->addWidget(m_count);
    header->addLayout(titles);
    header->addStretch(1);
    m_new = new TessarontButton(Styling::text(m_compact ? ProjectText::newProjectShort : ProjectText::newProject),
                                m_compact ? ButtonKind::secondary : ButtonKind::primary,
                                m_compact ? ButtonSize::small : ButtonSize::regular, ButtonWidth::hug, content);
    m_new->setIcon(LucideIcons::icon(Lucide::plus, 16, m_compact ? Palette::text() : Palette::onAccent()));
    m_new->setIconSize({16, 16});
    connect(m_new, &QAbstractButton::clicked, this, [this] {
        if (m_onNew)
            m_onNew();
    });
    header->addWidget(m_new, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    if (!m_compact) {
        layout->addSpacing(Space::pt20);
        layout->addWidget(new ExplanationBox(content));
    }
    layout->addSpacing(m_compact ? Space::pt16 : Space::pt24);

    // The rows stand in one bordered box in the wide form, apart in the compact one.
    m_box = m_compact ? new QWidget(content) : new Card(content);
    m_rowLayout = new QVBoxLayout(m_box);
    // In the wide form the rows start inside the border's width, so their hover fill and dividers
    // do not run over it.
    m_rowLayout->setContentsMargins(m_compact ? QMargins() : Insets::all(Border::width));
    m_rowLayout->setSpacing(m_compact ? Space::pt4 : 0);
    layout->addWidget(m_box);
    m_status = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, content);
    layout->addWidget(m_status);
    layout->addStretch(1);

    // A showing loads the inbox unless it is fresh (loaded a moment ago, or loading now); hiding
    // calls the load of that showing off. The view owns it.
    new ViewShowing(*this, m_model->work(), [this](WorkScope& showing) {
        // A page's changes can be newer than a load made a moment ago, so the flag overrides
        // freshness. It holds for one showing: it is cleared whether or not a load was started.
        if (m_reloadAtShow || !m_model->fresh())
            m_model->load({}, showing.token());
        m_reloadAtShow = false;
    });
    // Hidden (another section, a project page in its place), it renders when shown again.
    m_render = new DeferredRender(*this, [this] { render(); });
    m_subscription = m_model->observe([this] { m_render->request(); });
    // The model may already hold projects from an earlier load; this request shows them without
    // waiting for the next change.
    m_render->request();
}

ProjectsView::~ProjectsView() = default;

// Works in a fixed order: match projects to existing rows, delete the rows left over, then put the
// layout in the state's order. With rows a, b, c and a state of c, a, d, it reuses c and a,
// creates d and deletes b.
void ProjectsView::render() {
    const auto& state = m_model->state();
    setIfChanged(*m_count, Styling::text(projectCountText(std::int64_t(state.projects.size()))));

    // Starts with every present row; each one matched to a project is taken out, so what remains
    // at the end belongs to projects that are gone.
    std::map<std::string, ProjectRow*> kept;
    for (auto* row : m_rows)
        kept.emplace(row->id(), row);
    std::vector<ProjectRow*> rows;
    // Read once, so that all rows of a render measure their times from the same moment.
    auto now = m_clock.now();
    const auto& zone = m_clock.zone();
    for (const auto& project : state.projects) {
        // A repeated id has no row left in kept and would otherwise get a second one; the first
        // entry wins.
        if (std::any_of(rows.begin(), rows.end(), [&](ProjectRow* row) { return row->id() == project.id; }))
            continue; // one row per id
        ProjectRow* row = nullptr;
        if (auto found = kept.find(project.id); found != kept.end()) {
            row = found->second;
            kept.erase(found);
        } else {
            row = new ProjectRow(project.id, m_box);
            // The click keeps the id, not the project: the loop's reference points into a state
            // that later loads may replace. Looking it up at click time hands over current data,
            // and a project no longer listed opens nothing.
            connect(row, &QAbstractButton::clicked, this, [this, id = project.id] {
                for (const auto& shown : m_model->state().projects)
                    if (shown.id == id && m_onOpen) {
                        m_onOpen(shown);
                        // Opening a project may change the model's state, so the loop must not go
                        // on over it.
                        return;
                    }
            });
        }
        auto open = state.projectOpenCount(project.id);
        auto chip = ActivityText::projectChip(project, state.activity, open);
        // The row is not yet in rows here, so the first one sees an empty list and gets no
        // divider; in the wide form those after it do.
        row->set(Styling::text(project.name), Styling::text(monogram(project.name)),
                 Styling::text(ActivityText::projectLine(project, state.activity, open, now, zone)),
                 Styling::text(chip.label), chip.tone, !m_compact && !rows.empty());
        rows.push_back(row);
    }
    // Deleting a row also takes it out of the layout. This has to come before the ordering below,
    // which compares layout positions with indexes in rows.
    for (auto& [id, row] : kept)
        delete row;
    // After step i the first i + 1 places are right. With a, c in the layout and c, a wanted, c is
    // found at 1, moves to 0, and a is then already at 1. A new row has index -1 and is simply
    // inserted. Rows in place are not touched.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (m_rowLayout->indexOf(rows[i]) != int(i)) {
            m_rowLayout->removeWidget(rows[i]);
            m_rowLayout->insertWidget(int(i), rows[i]);
        }
    m_rows = std::move(rows);
    // Without rows the wide form would show an empty card above the status line.
    m_box->setVisible(!m_rows.empty());

    // An action that outlived its project's page failed: its words show over the list as well.
    bool failed = state.error().has_value() || state.notice.has_value();
    // The first match wins: a notice goes before everything, then loading while there is nothing
    // to list, then the load's error, and last the words for an empty list.
    QString status = state.notice                               ? Styling::text(*state.notice)
                     : state.loading() && state.projects.empty() ? Styling::text(FrameText::loading)
                     : state.error()                            ? Styling::text(*state.error())
                                                                : Styling::text(ProjectText::noProjects);
    setIfChanged(*m_status, status);
    Styling::setLabelColour(*m_status, failed ? Palette::danger() : Palette::secondaryText());
    // Next to rows only a notice is shown. A failed reload leaves the earlier rows standing
    // without its error text, which appears only when the list is empty.
    m_status->setVisible(m_rows.empty() || state.notice.has_value());
}

}
