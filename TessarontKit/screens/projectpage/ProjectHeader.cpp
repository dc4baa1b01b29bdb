/*
 * Draws the top of the project page: a breadcrumb back to the list, the title with its status
 * line, the pause switch and the action buttons. Clicks are passed on through the Actions
 * callbacks, and an empty callback is skipped. render() sets the texts, the switch and which
 * buttons the current tab shows. m_paused holds the project's pause state from the last render,
 * and m_rendering marks changes of the switch made by the code, so that these are not taken for
 * requests.
 */
#include "TessarontKit/screens/projectpage/ProjectHeader.h"

#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/screens/controls/ElidedLine.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ToggleSwitch.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessaront {

namespace {

constexpr int iconSide = 14;
constexpr int gap = Space::pt4;
// Room around the breadcrumb for its focus ring.
constexpr int ringRoom = int(FocusRing::width);

// "‹ Projects › <name>": a link without chrome back to the project list.
class BackLink : public QAbstractButton {
public:
    // The button's own text stays unset because paintEvent() draws everything. The empty name set
    // here gives the link a valid accessible name before the first render.
    explicit BackLink(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // Makes the link reachable with Tab as well as by click; the focus ring in paintEvent()
        // depends on it.
        setFocusPolicy(Qt::StrongFocus);
        setFont(Fonts::caption());
        setName({});
    }
    // The name is part of the width, so a new one needs both a new layout pass and a repaint. The
    // accessible name is set here because the painted text is invisible to a screen reader.
    void setName(const QString& name) {
        m_name = name;
        setAccessibleName(Styling::text(ProjectPageText::breadcrumbSeparator) + name);
        updateGeometry();
        update();
    }
    // Adds up what paintEvent() lays out: ring room, icon, gap, "Projects", gap, icon, gap, name,
    // ring room. A change to one of the two methods needs the same change in the other.
    QSize sizeHint() const override {
        QFontMetrics metrics(font());
        int width = 2 * iconSide + 3 * gap + metrics.horizontalAdvance(Styling::text(ProjectPageText::breadcrumbProjects)) +
                    metrics.horizontalAdvance(m_name) + 2 * ringRoom;
        return {width, std::max(iconSide, metrics.height()) + 2 * ringRoom};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFontMetrics metrics(font());
        painter.setFont(font());
        // x moves to the right past each part. With "Projects" 50 wide and a name of 80, the hint
        // is 28 + 130 plus three gaps and twice the ring room, and the name starts at 28 + 50 plus
        // three gaps and one ring room. That leaves it 80 and the right ring room, so it fits
        // uncut.
        int x = ringRoom;
        int iconTop = (height() - iconSide) / 2;
        painter.drawPixmap(x, iconTop, LucideIcons::image(Lucide::chevronLeft, iconSide, Palette::secondaryText(), devicePixelRatioF()));
        x += iconSide + gap;
        QString projects = Styling::text(ProjectPageText::breadcrumbProjects);
        painter.setPen(Palette::secondaryText());
        painter.drawText(QRect(x, 0, metrics.horizontalAdvance(projects), height()), Qt::AlignVCenter, projects);
        x += metrics.horizontalAdvance(projects) + gap;
        painter.drawPixmap(x, iconTop, LucideIcons::image(Lucide::chevronRight, iconSide, Palette::secondaryText(), devicePixelRatioF()));
        x += iconSide + gap;
        painter.setPen(Palette::text());
        // The name gets whatever width is left and is cut with an ellipsis when the link is
        // narrower than its hint.
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_name, Qt::ElideRight, width() - x));
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::tight);
    }

private:
    QString m_name;
};

// Makes one of the header's buttons. The plus icon is an image with a fixed colour, so the colour
// has to be chosen here to suit the button's kind.
TessarontButton* button(const QString& text, ButtonKind kind, QWidget* parent, bool plus = false) {
    auto* made = new TessarontButton(text, kind, ButtonSize::regular, ButtonWidth::hug, parent);
    if (plus) {
        made->setIcon(LucideIcons::icon(Lucide::plus, 16, kind == ButtonKind::primary ? Palette::onAccent() : Palette::text()));
        made->setIconSize({16, 16});
    }
    return made;
}

}

ProjectHeader::ProjectHeader(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt24);

    // Kept in the member through its base type, as BackLink is known only inside this .cpp;
    // render() casts it back.
    auto* back = new BackLink(this);
    m_back = back;
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_actions.back)
            m_actions.back();
    });
    layout->addWidget(m_back, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    row->setSpacing(Space::pt12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::pt4);
    m_title = Styling::label({}, Fonts::pageTitle(), Palette::text(), Styling::Wrap::yes, this);
    // One line, cut with an ellipsis where the row has no room for it.
    m_status = new ElidedLine(this);
    Styling::styleLabel(*m_status, {}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::no);
    titles->addWidget(m_title);
    titles->addWidget(m_status);
    row->addLayout(titles, 1);
    row->addSpacing(Space::pt12);
    row->addWidget(Styling::label(Styling::text(ProjectPageText::pauseProject), Fonts::callout(), Palette::secondaryText(),
                                  Styling::Wrap::no, this));
    m_pause = new ToggleSwitch(Styling::text(ProjectPageText::pauseProject), this);
    // The switch shows the stored project: a click asks for the change and the next render puts
    // the switch where the project is.
    // A click and assistive technology's toggle alike flip the checked state first; either is
    // the request, and the switch goes back until the stored project says otherwise.
    connect(m_pause, &QAbstractButton::toggled, this, [this](bool on) {
        // Setting the switch from code also emits toggled, and this test stops that. With a
        // running project a click arrives as on = true; setChecked(false) below then emits
        // toggled(false), which returns here, and setPaused(true) is called once.
        if (m_rendering || on == m_paused)
            return;
        m_rendering = true;
        m_pause->setChecked(m_paused);
        m_rendering = false;
        // Passes on the value that was asked for; the switch itself already shows the stored state
        // again.
        if (m_actions.setPaused)
            m_actions.setPaused(on);
    });
    row->addWidget(m_pause, 0, Qt::AlignVCenter);

    // Connects a button to one callback of m_actions and returns the button, so that making,
    // connecting and storing fit in one expression. The member pointer is captured by value
    // because this helper ends with the constructor, and the callback is looked up at the click.
    auto forward = [this](TessarontButton* made, std::function<void()> Actions::*action) {
        connect(made, &QAbstractButton::clicked, this, [this, action] {
            if (m_actions.*action)
                (m_actions.*action)();
        });
        return made;
    };
    m_runNow = forward(button(Styling::text(ProjectPageText::runNow), ButtonKind::quiet, this), &Actions::runNow);
    m_addRole = forward(button(Styling::text(ProjectPageText::addRole), ButtonKind::secondary, this, true), &Actions::addRole);
    m_editGoals = forward(button(Styling::text(ProjectPageText::editGoals), ButtonKind::secondary, this), &Actions::editGoals);
    m_versionHistory =
        forward(button(Styling::text(ProjectPageText::versionHistory), ButtonKind::secondary, this), &Actions::versionHistory);
    m_addConnection =
        forward(button(Styling::text(ProjectPageText::addConnection), ButtonKind::secondary, this, true), &Actions::addConnection);
    // All five buttons stay in the row for good. A hidden widget takes no room in a Qt layout, so
    // switching tabs only needs setVisible() in render().
    for (auto* made : {m_runNow, m_addRole, m_editGoals, m_versionHistory, m_addConnection})
        row->addWidget(made, 0, Qt::AlignVCenter);
    layout->addLayout(row);
}

// Shows the project as it is stored. While busy is true, the switch, Run now and Add role do not
// respond.
void ProjectHeader::render(const Project& project, ProjectTab tab, bool busy) {
    auto name = QString::fromStdString(project.name);
    // The cast is valid because the constructor puts nothing but a BackLink into m_back.
    static_cast<BackLink*>(m_back)->setName(name);
    if (m_title->text() != name)
        Styling::setLabelText(*m_title, name);
    auto status = QString::fromStdString(ProjectPageText::statusLine(project));
    if (m_status->text() != status)
        Styling::setLabelText(*m_status, status);

    // Stored before the switch is moved, because the toggled handler compares against m_paused and
    // puts the switch back to it.
    m_paused = ProjectPageText::paused(project);
    m_rendering = true;
    m_pause->setChecked(m_paused);
    m_rendering = false;
    m_pause->setEnabled(!busy);

    // A missing role list and an empty one count the same: there is nothing to run.
    bool hasRoles = project.roles && !project.roles->empty();
    m_runNow->setVisible(tab == ProjectTab::team);
    // Run now needs an idle page, a project that is not paused and at least one role. A paused
    // project with two roles still shows the button on the team tab, but disabled.
    m_runNow->setEnabled(!busy && !m_paused && hasRoles);
    m_addRole->setVisible(tab == ProjectTab::team);
    m_addRole->setEnabled(!busy);
    m_editGoals->setVisible(tab == ProjectTab::goals);
    m_versionHistory->setVisible(tab == ProjectTab::instructions);
    m_addConnection->setVisible(tab == ProjectTab::connections);
}

}
