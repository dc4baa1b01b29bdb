/*
 * Shows the project's connections as a column of pressable rows beside one detail, or a line of
 * text when there are none. Project, selection and computer are stored as the page hands them in,
 * and render() then brings rows and detail in line with them. The busy flag and the services go
 * straight to the detail without a render. A click on a row stores nothing here: it calls onSelect
 * with the row's id, and the choice shows once the page answers through setSelected().
 */
#include "TessarontKit/screens/connections/ConnectionsTab.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/connections/ConnectorDetail.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

// One row of the list: plug icon, name with its kind chip, status text, status dot.
class ConnectionRow : public ChoicePanel {
public:
    explicit ConnectionRow(QWidget* parent)
        : ChoicePanel({}, {Qt::transparent, Palette::surface(), std::nullopt, std::nullopt, 10}, parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::sides(Space::pt12, Space::pt8));
        layout->setSpacing(Space::pt10);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(18, 18);
        layout->addWidget(m_icon);
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setSpacing(Space::pt6);
        m_name = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::no, this);
        top->addWidget(m_name);
        m_chip = new KindChip(ConnectorKind::rest, this);
        top->addWidget(m_chip);
        top->addStretch(1);
        column->addLayout(top);
        m_status = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        column->addWidget(m_status);
        layout->addLayout(column, 1);
        layout->addSpacing(Space::pt4);
        m_dot = new ConnectionDot(Palette::success(), this);
        layout->addWidget(m_dot);
        // Presses on the icon, the words or the dot must reach the row, as the row is the button.
        // findChildren sees just the widgets made so far, so this comes after the last of them.
        for (auto* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(const Connector& connector, bool selected) {
        auto name = Styling::text(connector.name);
        auto status = Styling::text(ConnectionText::statusText(connector));
        setAccessibleName(name);
        setAccessibleDescription(Styling::text(ConnectionText::kindChip(connector.kind)) + QStringLiteral(", ") + status);
        setChecked(selected);
        auto colour = selected ? Palette::text() : Palette::secondaryText();
        // The icon is painted for one colour and one pixel ratio, so it is made again on each
        // call, where the name is merely recoloured.
        m_icon->setPixmap(LucideIcons::image(Lucide::plug, 18, colour, devicePixelRatioF()));
        Styling::setLabelText(*m_name, name);
        Styling::setLabelColour(*m_name, colour);
        m_chip->setKind(connector.kind);
        Styling::setLabelText(*m_status, status);
        m_dot->setColour(connectionColour(ConnectionText::statusTone(connector)));
    }

private:
    QLabel* m_icon;
    QLabel* m_name;
    KindChip* m_chip;
    QLabel* m_status;
    ConnectionDot* m_dot;
};

// The detail gets copies of the actions and of m_thisComputer, while the clock is moved on, as the
// tab keeps none. render() comes last because it uses the stack, the list and the detail without
// checking them.
ConnectionsTab::ConnectionsTab(ConnectionActions actions, std::function<void(const std::string&)> onSelect,
                               ThisComputer thisComputer, WallClock clock, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_onSelect(std::move(onSelect)),
      m_thisComputer(std::move(thisComputer)) {
    setAccessibleName(Styling::text(ConnectionText::connectionsName));
    m_stack = new QStackedLayout(this);
    m_empty = Styling::label(Styling::text(ConnectionText::noConnections),
                             Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, this,
                             Qt::AlignLeft | Qt::AlignTop);
    m_stack->addWidget(m_empty);
    m_content = new QWidget(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::pt12);
    auto* listBox = new QWidget(m_content);
    listBox->setAccessibleName(Styling::text(ConnectionText::connectionListName));
    listBox->setFixedWidth(240);
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(Space::pt4);
    m_list->addStretch(1);
    row->addWidget(listBox, 0, Qt::AlignTop);
    m_detail = new ConnectorDetail(m_actions, m_thisComputer, std::move(clock), m_content);
    row->addWidget(m_detail, 1, Qt::AlignTop);
    m_stack->addWidget(m_content);
    render();
}

void ConnectionsTab::setProject(const Project& project) {
    m_project = project;
    render();
}

// The same id again returns early. setProject() has no such check, as a project can bring new
// content under the same ids.
void ConnectionsTab::setSelected(const std::optional<std::string>& selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    render();
}

void ConnectionsTab::setComputer(const std::optional<std::string>& computer) {
    m_computer = computer;
    render();
}

// The list stays pressable while busy. The flag is kept because render() sets the detail's enabled
// state again.
void ConnectionsTab::setBusy(bool busy) {
    m_busy = busy;
    m_detail->setEnabled(!busy);
}

// The detail works on its own copy of these pointers, so both copies are set.
void ConnectionsTab::setServices(ConnectorKeys* keys, ConnectorSignIn* signer) {
    m_thisComputer.keys = keys;
    m_thisComputer.signer = signer;
    m_detail->setServices(keys, signer);
}

// The callback holds running and keys by reference and is called long after this returns, so both
// must live as long as the subscription.
void ConnectionsTab::followRunner(const Observable<bool>& running, ConnectorKeys& keys, ConnectorSignIn* signer) {
    auto follow = [this, &running, &keys, signer] {
        if (running.get())
            setServices(&keys, signer);
        else
            setServices(nullptr, nullptr);
    };
    m_running = running.observe(follow);
    // Applies the present value at once, so a runner that already runs need not change first.
    follow();
}

// The fallback to the first connection leaves m_selected alone. With connections a, b, c: selected
// b gives b, selected x or nothing gives a, and if x is added later it is shown then.
std::optional<std::string> ConnectionsTab::shownId() const {
    const auto& list = m_project.connectors;
    if (list.empty())
        return std::nullopt;
    if (m_selected)
        for (const auto& each : list)
            if (each.id == *m_selected)
                return each.id;
    return list.front().id;
}

void ConnectionsTab::render() {
    const auto& list = m_project.connectors;
    m_stack->setCurrentWidget(list.empty() ? static_cast<QWidget*>(m_empty) : m_content);
    auto shown = shownId();

    // Rows kept by id, laid out again in the project's order.
    std::map<std::string, ConnectionRow*> kept;
    // Deleting a layout item leaves its widget alive: the rows stay children of the list box and
    // are found again through m_rows. The end stretch goes too and is added back after the loop.
    while (m_list->count() > 0) {
        auto* item = m_list->takeAt(0);
        delete item;
    }
    for (const auto& connector : list) {
        if (kept.contains(connector.id))
            continue; // a repeated id is listed once
        ConnectionRow* row;
        // A reused row leaves m_rows, so what remains there after the loop has lost its
        // connection. With rows a, b and a new list b, c, b: b moves over, c is made, the second b
        // is skipped and a is dropped.
        if (auto found = m_rows.find(connector.id); found != m_rows.end()) {
            row = found->second;
            m_rows.erase(found);
        } else {
            row = new ConnectionRow(m_list->parentWidget());
            // Copied for the callback, because connector refers into m_project, which the next
            // setProject() overwrites.
            auto id = connector.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                if (m_onSelect)
                    m_onSelect(id);
            });
        }
        // Checked by the shown id and not by m_selected, so the first row is marked when the
        // fallback applies.
        row->set(connector, shown && connector.id == *shown);
        m_list->addWidget(row);
        row->show();
        kept.emplace(connector.id, row);
    }
    m_list->addStretch(1);
    // A render can start inside a row's own clicked signal, by way of onSelect and setSelected(),
    // so a dropped row is deleted later by the event loop and not under its running handler.
    for (auto& [id, row] : m_rows)
        row->deleteLater();
    m_rows = std::move(kept);

    if (shown) {
        // The search succeeds whenever shown is set, as shownId() took the id from this same list.
        // Without connections the detail keeps its last one, out of sight behind the empty text.
        auto found = std::find_if(list.begin(), list.end(), [&](const Connector& c) { return c.id == *shown; });
        m_detail->set(*found, m_computer);
    }
    m_detail->setEnabled(!m_busy);
}

}
