// ProjectsView: the Projects section while no project is open: the heading with the number of
// projects and the new-project button, a line on what a project is, and one row per project of
// the inbox state (its monogram, its name, what its roles do now and a status pill). It has no
// model of its own: it renders the inbox model's state, asks it to load each time it is shown,
// and keeps its rows by project id. Clicking anywhere on a row opens that project.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/service/WallClock.h"

#include "TessarontKit/journal/JournalTone.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessaront {

class InboxModel;
class StatusPill;
class TessarontButton;
struct Project;

namespace projects_detail {
class ProjectRow;
}

class DeferredRender;

class ProjectsView : public QWidget {
public:
    // compact: the narrow layout (the main window uses the wide one).
    ProjectsView(std::shared_ptr<InboxModel> model, bool compact, std::function<void()> onNew,
                 std::function<void(const Project&)> onOpen, WallClock clock, QWidget* parent = nullptr);
    ~ProjectsView() override;

    TessarontButton* newButton() const { return m_new; }
    // The rows shown, in order.
    std::vector<projects_detail::ProjectRow*> rows() const { return m_rows; }
    // The line shown in place of an empty list ("Loading…", the failure, "No projects yet.").
    QLabel* statusLine() const { return m_status; }
    QLabel* countLine() const { return m_count; }
    // The next showing loads the inbox even when it is fresh (a project page closed, whose
    // changes it then shows).
    void reloadAtNextShow() { m_reloadAtShow = true; }

private:
    void render();

    std::shared_ptr<InboxModel> m_model;
    bool m_compact;
    std::function<void()> m_onNew;
    std::function<void(const Project&)> m_onOpen;
    WallClock m_clock;
    TessarontButton* m_new = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    std::vector<projects_detail::ProjectRow*> m_rows;
    bool m_reloadAtShow = false;
    DeferredRender* m_render = nullptr;
    Subscription m_subscription;
};

namespace projects_detail {

// One project: a button over its whole rectangle (its labels take no clicks of their own), named
// by the project's name.
class ProjectRow : public QAbstractButton {
public:
    ProjectRow(std::string id, QWidget* parent);

    const std::string& id() const { return m_id; }
    // Shows the texts, changing only what changed; dividerAbove: a line stands above the row.
    void set(const QString& name, const QString& monogram, const QString& line, const QString& pill, JournalTone tone,
             bool dividerAbove);
    QString nameText() const;
    QString monogramText() const;
    QString lineText() const;
    QString pillText() const;
    bool dividerAbove() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_id;
    QLabel* m_monogram = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_line = nullptr;
    StatusPill* m_pill = nullptr;
    bool m_divider = false;
};

}

}
