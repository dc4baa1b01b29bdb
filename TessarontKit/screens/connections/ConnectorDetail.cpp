/*
 * Lays out a fixed header above a body that set() switches between two group cards with a note,
 * for a ready connection, and a runner card for one in any other state. The header and the group
 * cards live as long as the detail, while the runner card is made and dropped as connections come
 * and go. set() also keeps a copy of the connection for the header's buttons. Services are stored
 * for the next runner card and passed to the present one, so they may change before or after a
 * card is made.
 */
#include "TessarontKit/screens/connections/ConnectorDetail.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/controls/ElidedLine.h"
#include "TessarontKit/screens/connections/GroupCard.h"
#include "TessarontKit/screens/connections/RunnerCardView.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

ConnectorDetail::ConnectorDetail(ConnectionActions actions, ConnectionsTab::ThisComputer thisComputer, WallClock clock,
                                 QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_thisComputer(thisComputer), m_clock(std::move(clock)) {
    setAccessibleName(Styling::text(ConnectionText::detailName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt16);

    auto* header = new QHBoxLayout;
    header->setSpacing(Space::pt12);
    auto* words = new QVBoxLayout;
    words->setSpacing(Space::pt2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(Space::pt6);
    m_name = new ElidedLine(this);
    Styling::styleLabel(*m_name, {}, Fonts::headline(), Palette::text(), Styling::Wrap::no);
    nameRow->addWidget(m_name);
    m_chip = new KindChip(ConnectorKind::rest, this);
    nameRow->addWidget(m_chip);
    nameRow->addStretch(1);
    words->addLayout(nameRow);
    m_summary = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
    words->addWidget(m_summary);
    header->addLayout(words, 1);
    // Takes a pointer to the member of ConnectionActions, so one helper serves the three buttons.
    // The action and m_connector are read at the click and not at construction: a button acts on
    // the connection set last, and does nothing when its action is empty.
    auto button = [&](std::string_view title, std::function<void(const Connector&)> ConnectionActions::*action) {
        auto* made = new TessarontButton(Styling::text(title), ButtonKind::quiet, ButtonSize::small,
                                         ButtonWidth::hug, this);
        connect(made, &QAbstractButton::clicked, this, [this, action] {
            if (m_actions.*action)
                (m_actions.*action)(m_connector);
        });
        header->addWidget(made, 0, Qt::AlignVCenter);
    };
    button(ConnectionText::edit, &ConnectionActions::edit);
    button(ConnectionText::refreshTools, &ConnectionActions::refresh);
    button(ConnectionText::remove, &ConnectionActions::remove);
    layout->addLayout(header);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(Space::pt16);
    m_readOnly = new GroupCard(ToolGroup::readOnly, Styling::text(ConnectionText::readOnlyGroup), m_actions, m_body);
    m_write = new GroupCard(ToolGroup::write, Styling::text(ConnectionText::writeGroup), m_actions, m_body);
    body->addWidget(m_readOnly);
    body->addWidget(m_write);
    m_note = new QWidget(m_body);
    auto* note = new QHBoxLayout(m_note);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(Space::pt6);
    auto* shield = new QLabel(m_note);
    shield->setPixmap(LucideIcons::image(Lucide::shieldCheck, 14, Palette::secondaryText(), devicePixelRatioF()));
    note->addWidget(shield, 0, Qt::AlignTop);
    note->addWidget(Styling::label(Styling::text(ConnectionText::changedToolNote),
                                   Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, m_note),
                    1);
    body->addWidget(m_note);
    layout->addWidget(m_body);
    layout->addStretch(1);
}

// The summary is written with the clock's time at this call, so it stays as it is until the next
// set().
void ConnectorDetail::set(const Connector& connector, const std::optional<std::string>& computer) {
    m_connector = connector;
    Styling::setLabelText(*m_name, Styling::text(connector.name));
    m_chip->setKind(connector.kind);
    Styling::setLabelText(*m_summary, Styling::text(ConnectionText::summary(connector, computer, m_clock.now(),
                                                                            m_clock.zone())));

    bool ready = connector.status == ConnectorStatus::ready;
    m_readOnly->setVisible(ready);
    m_write->setVisible(ready);
    m_note->setVisible(ready);
    // The group cards are filled just for a ready connection; hidden ones keep what they last
    // showed.
    if (ready) {
        m_readOnly->set(connector);
        m_write->set(connector);
    }
    // The card is the connection's while it is not ready and its id and source stay; a new
    // source (or a return from ready) starts a fresh card that reads this computer again.
    std::string identity = connector.id + "\n" + connector.source;
    if (m_card && (ready || identity != m_cardIdentity)) {
        // Deletion waits for the event loop, since this call may come from the card's own handler.
        // Hiding takes the old card out of the layout at once, and the null pointer lets the next
        // step make a new one.
        m_card->deleteLater();
        m_card->hide();
        m_card = nullptr;
    }
    auto computerName = Styling::text(ConnectionText::computerName(computer));
    // Three cases are left here: not ready without a card makes one, a kept card is updated in
    // place, and a ready connection has no card by now, so neither branch runs.
    if (!ready && !m_card) {
        auto model = m_thisComputer.card(connector, m_thisComputer.keys, m_thisComputer.signer);
        m_card = new RunnerCardView(model, computerName, m_body);
        m_cardIdentity = identity;
        // The cast holds because the constructor gave m_body a QVBoxLayout; layout() returns the
        // base class, which has no insertWidget.
        static_cast<QVBoxLayout*>(m_body->layout())->insertWidget(0, m_card);
        // Loads once for each new card, after its view is in place. A kept card just gets the new
        // connection and computer name.
        model->load();
    } else if (m_card) {
        m_card->model()->setConnector(connector);
        m_card->setComputer(computerName);
    }
}

// With no card showing, the pointers wait in m_thisComputer until set() makes the next one.
void ConnectorDetail::setServices(ConnectorKeys* keys, ConnectorSignIn* signer) {
    m_thisComputer.keys = keys;
    m_thisComputer.signer = signer;
    if (m_card)
        m_card->model()->setServices(keys, signer);
}

// Any group other than readOnly gives the write card.
GroupCard* ConnectorDetail::group(const ToolGroup& group) const {
    return group == ToolGroup::readOnly ? m_readOnly : m_write;
}

}
