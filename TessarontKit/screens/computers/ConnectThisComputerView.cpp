/*
 * Connects the computer the application runs on: it shows the machine, a row for each executor in
 * its status, the connect button, the open-at-login switch and a message. Clicks go to the model,
 * and the model's notices come back to render, which copies its answers into the widgets. The
 * model holds the state; what the view keeps between passes is the list of tool rows, which
 * renderTools matches to the status by executor id so that a row changes in place.
 */
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"

#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/Chip.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/ScrollingPage.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ToggleSwitch.h"
#include "TessarontKit/screens/controls/ViewShowing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace connect_detail {

constexpr int columnWidth = 480;

// The secondary tone leaves the switch and shares the final return. There is no default case, so a
// compiler that checks enum switches can point out a tone added later.
QColor toneColour(ConnectModel::ExecutorRow::Tone tone) {
    switch (tone) {
    case ConnectModel::ExecutorRow::Tone::success: return Palette::success();
    case ConnectModel::ExecutorRow::Tone::warning: return Palette::warning();
    case ConnectModel::ExecutorRow::Tone::secondary: break;
    }
    return Palette::secondaryText();
}

// One row of the computer card: a title over a detail line, with a chip at the right end when
// the row has one. Its texts change in place.
class CardRow : public QWidget {
public:
    // The id is the key by which renderTools finds the row again. Without a chip m_chip stays null
    // for the life of the row, as in the machine's own row.
    CardRow(std::string id, bool withChip, QWidget* parent) : QWidget(parent), m_id(std::move(id)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::row);
        layout->setSpacing(Space::pt12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::pt2);
        m_title = Styling::label({}, Fonts::calloutMedium(), Palette::text(), Styling::Wrap::no, this);
        m_detail = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
        texts->addWidget(m_title);
        texts->addWidget(m_detail);
        layout->addLayout(texts, 1);
        if (withChip) {
            m_chip = new Chip({}, Palette::secondaryText(), this);
            layout->addWidget(m_chip, 0, Qt::AlignVCenter);
        }
    }

    const std::string& id() const { return m_id; }

    // Each label is compared before it is set, so a pass over an unchanged row leaves its texts
    // alone.
    void set(const QString& title, const QString& detail) {
        if (m_title->text() != title)
            Styling::setLabelText(*m_title, title);
        if (m_detail->text() != detail)
            Styling::setLabelText(*m_detail, detail);
    }
    void set(const ConnectModel::ExecutorRow& row) {
        set(QString::fromStdString(row.title), QString::fromStdString(row.detail));
        // A row built without a chip takes the title and detail and drops the chip's text and
        // tone.
        if (m_chip)
            m_chip->set(QString::fromStdString(row.chip), toneColour(row.tone));
    }

private:
    std::string m_id;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    Chip* m_chip = nullptr;
};

}

using connect_detail::CardRow;

// Builds the page from top to bottom, then starts the showing, the subscription and the first
// render. That order matters, because render uses the button, switch, message and tool layout
// without checking them.
ConnectThisComputerView::ConnectThisComputerView(std::shared_ptr<ConnectModel> model, QString machineName,
                                                 QString systemLine, std::function<void()> onBack, QWidget* parent,
                                                 std::function<void()> onConnected)
    : QWidget(parent), m_model(std::move(model)), m_onConnected(std::move(onConnected)) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollingPage(connect_detail::columnWidth, this);
    outer->addWidget(m_page);
    auto* column = m_page->column();
    auto* layout = m_page->columnLayout();
    layout->setSpacing(Space::pt20);

    if (onBack) {
        auto* back = new TessarontButton(Styling::text(ComputersText::backToSettings), ButtonKind::quiet, ButtonSize::small,
                                         ButtonWidth::hug, column);
        back->setIcon(LucideIcons::icon(Lucide::chevronLeft, 16, Palette::text()));
        back->setIconSize({16, 16});
        connect(back, &QAbstractButton::clicked, this, [onBack] { onBack(); });
        layout->addWidget(back, 0, Qt::AlignLeft);
    } else {
        layout->addWidget(new SectionLabel(Styling::text(ComputersText::stepLabel), column));
    }
    auto* header = new QVBoxLayout;
    header->setSpacing(Space::pt8);
    header->addWidget(Styling::label(Styling::text(ComputersText::title), Fonts::largeTitle(), Palette::text(),
                                     Styling::Wrap::yes, column));
    header->addWidget(Styling::label(Styling::text(ComputersText::explanation), Fonts::body(), Palette::secondaryText(),
                                     Styling::Wrap::yes, column));
    layout->addLayout(header);

    auto* card = new Card(column);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, Space::pt4, 0, Space::pt4);
    cardLayout->setSpacing(0);
    // The machine's row has an empty id and is not put in m_tools, so renderTools neither matches
    // nor removes it. Its texts are set here once.
    auto* computer = new CardRow({}, false, card);
    computer->set(machineName, QString::fromStdString(ComputersText::thisComputer(systemLine.toStdString())));
    cardLayout->addWidget(computer);
    m_looking = new QWidget(card);
    auto* looking = new QHBoxLayout(m_looking);
    looking->setContentsMargins(Insets::row);
    looking->addWidget(Styling::label(Styling::text(ComputersText::lookingForTools), Fonts::caption(),
                                      Palette::secondaryText(), Styling::Wrap::yes, m_looking));
    cardLayout->addWidget(m_looking);
    // The tool rows get a layout of their own, so their indexes start at 0 whatever stands above
    // them in the card. renderTools relies on this when it compares an index with a place in
    // m_tools.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardLayout->addLayout(m_rows);
    layout->addWidget(card);

    m_connect = new TessarontButton({}, ButtonKind::primary, ButtonSize::regular, ButtonWidth::fill, column);
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        // The model may finish after this view is destroyed. The QPointer then reads null and the
        // callback does nothing, where a captured this would dangle.
        QPointer<ConnectThisComputerView> self(this);
        m_model->connect([self] {
            if (self && self->m_onConnected)
                self->m_onConnected();
        });
    });
    layout->addWidget(m_connect);

    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(Space::pt16);
    loginRow->addWidget(Styling::label(Styling::text(ComputersText::openAtLoginNote), Fonts::caption(),
                                       Palette::secondaryText(), Styling::Wrap::yes, column),
                        1);
    m_openAtLogin = new ToggleSwitch(Styling::text(ComputersText::openAtLoginTitle), column);
    // Listens to clicked and not toggled: Qt emits clicked for a press but not for setChecked, so
    // the setChecked in render does not come back here as a request to the model.
    connect(m_openAtLogin, &QAbstractButton::clicked, this, [this](bool on) { m_model->setOpenAtLogin(on); });
    loginRow->addWidget(m_openAtLogin, 0, Qt::AlignVCenter);
    layout->addLayout(loginRow);

    auto* box = new Card(column);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(Insets::row);
    m_message = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, box);
    boxLayout->addWidget(m_message);
    layout->addWidget(box);
    layout->addStretch(1);

    // This computer's status is worked out afresh within each showing. The view owns it.
    new ViewShowing(*this, m_model->work(), [this](WorkScope& showing) { m_model->appeared(showing); });
    m_subscription = m_model->observe([this] { render(); });
    // Fills the button's empty label, the switch and the message from the model's present state,
    // without waiting for a notice.
    render();
}

ConnectThisComputerView::~ConnectThisComputerView() = default;

// Can run at any time and any number of times: it reads everything from the model and adds nothing
// to what an earlier pass left.
void ConnectThisComputerView::render() {
    renderTools();

    m_connect->setLabel(QString::fromStdString(m_model->buttonLabel()));
    m_connect->setEnabled(m_model->buttonEnabled());
    // The model has the last word: if a click moved the switch but the model kept its old value,
    // the next pass moves it back.
    m_openAtLogin->setChecked(m_model->state().openAtLogin);

    auto message = QString::fromStdString(m_model->message());
    if (m_message->text() != message)
        Styling::setLabelText(*m_message, message);
    // Kept outside the text check, because the same words can turn from a plain message into an
    // error.
    Styling::setLabelColour(*m_message, m_model->messageIsError() ? Palette::danger() : Palette::secondaryText());
}

// Matches the rows to the status. With rows a, b, c and a status of c, a, d, the rows c and a are
// taken over, d is made and b is left to be removed. With no status the wanted list is empty, so
// the old rows go and the looking line shows instead.
void ConnectThisComputerView::renderTools() {
    const auto& status = m_model->status();
    m_looking->setVisible(!status.has_value());
    std::vector<CardRow*> next;
    if (status) {
        for (const auto& executor : status->executors) {
            auto id = executor.executor.rawValue();
            auto found = std::find_if(m_tools.begin(), m_tools.end(), [&](CardRow* row) { return row->id() == id; });
            CardRow* row = nullptr;
            if (found != m_tools.end()) {
                row = *found;
                // Taking the row out does two things: what remains in m_tools afterwards is
                // exactly what the status no longer names, and an id listed twice gets a second
                // row instead of one widget in two places.
                m_tools.erase(found);
            } else {
                // The nested layout has no widget of its own, so parentWidget gives the card that
                // holds it, and the new row becomes the card's child.
                row = new CardRow(id, true, m_rows->parentWidget());
            }
            row->set(ConnectModel::executorRow(executor));
            next.push_back(row);
        }
    }
    for (auto* gone : m_tools) {
        // removeWidget ends only the layout's hold on the row, which stays a visible child of the
        // card. It is hidden at once and deleted when control returns to the event loop, so code
        // still running on it is not cut off.
        m_rows->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_tools = std::move(next);
    // Puts the rows in the status's order, moving only those out of place. With a, c in the layout
    // and c, a, d wanted, c is at 1 and moves to 0, a is then already at 1, and d, not yet in the
    // layout, gives -1 and is inserted at 2. Places below i are settled, so an insert at i does
    // not disturb them.
    for (int i = 0; i < int(m_tools.size()); ++i) {
        if (m_rows->indexOf(m_tools[i]) != i) {
            m_rows->removeWidget(m_tools[i]);
            m_rows->insertWidget(i, m_tools[i]);
        }
        // A child created after its parent is on screen starts hidden, so a new row needs this;
        // for a row already visible it changes nothing.
        m_tools[i]->show();
    }
}

}
