#include "TessarontKit/screens/computers/ConnectThisComputerView.h"

#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaront {

namespace {

constexpr int columnWidth = 480;

// A rounded surface box with a one-point border in the line colour.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Styling::paintCard(painter, rect());
    }
};

// The small capsule of a row: a dot in the colour, then the label, on the colour at 14 %.
class Chip : public QWidget {
public:
    Chip(const QString& label, const QColor& colour, QWidget* parent) : QWidget(parent), m_label(label), m_colour(colour) {
        setFont(Fonts::system(12, QFont::Medium));
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetrics metrics(font());
        return {8 + 6 + 5 + metrics.horizontalAdvance(m_label) + 8, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, Palette::withOpacity(m_colour, 0.14));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(8, (height() - 6) / 2.0, 6, 6));
        painter.setPen(m_colour);
        painter.setFont(font());
        painter.drawText(QRect(19, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QString m_label;
    QColor m_colour;
};

QColor toneColour(ConnectModel::ExecutorRow::Tone tone) {
    switch (tone) {
    case ConnectModel::ExecutorRow::Tone::success: return Palette::success();
    case ConnectModel::ExecutorRow::Tone::warning: return Palette::warning();
    case ConnectModel::ExecutorRow::Tone::secondary: break;
    }
    return Palette::secondaryText();
}

QWidget* cardRow(const QString& title, const QString& detail, QWidget* chip, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Styling::label(title, Fonts::system(14, QFont::Medium), Palette::text(), Styling::Wrap::no, row));
    texts->addWidget(Styling::label(detail, Fonts::system(13), Palette::secondaryText(), Styling::Wrap::yes, row));
    layout->addLayout(texts, 1);
    if (chip) {
        chip->setParent(row);
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    }
    return row;
}

}

ConnectThisComputerView::ConnectThisComputerView(std::shared_ptr<ConnectModel> model, QString machineName,
                                                 QString systemLine, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    Styling::fillBackground(*scroll->viewport(), Palette::background());
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    Styling::fillBackground(*page, Palette::background());
    auto* centring = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    column->setMaximumWidth(columnWidth + 48);
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    scroll->setWidget(page);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 48, 24, 48);
    layout->setSpacing(20);
    if (onBack) {
        auto* back = new TessarontButton("Settings", ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, column);
        back->setIcon(LucideIcons::icon(Lucide::chevronLeft, 16, Palette::text()));
        back->setIconSize({16, 16});
        connect(back, &QAbstractButton::clicked, this, [onBack] { onBack(); });
        layout->addWidget(back, 0, Qt::AlignLeft);
    } else {
        layout->addWidget(Styling::label("STEP 2 OF 2", Fonts::system(11, QFont::DemiBold, 0.5), Palette::secondaryText(),
                                         Styling::Wrap::no, column));
    }
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(Styling::label("Connect this computer", Fonts::system(26, QFont::DemiBold), Palette::text(),
                                     Styling::Wrap::yes, column));
    header->addWidget(Styling::label("Agents run here, with your repositories and your Claude Code or Codex subscription, "
                                     "while Tessaront is open. Closing the window keeps it in the tray; Quit stops the agents.",
                                     Fonts::system(15), Palette::secondaryText(), Styling::Wrap::yes, column));
    layout->addLayout(header);

    auto* card = new Card(column);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 4, 0, 4);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(cardRow(machineName, "This computer, " + systemLine, nullptr, card));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardLayout->addLayout(m_rows);
    layout->addWidget(card);

    m_connect = new TessarontButton({}, ButtonKind::primary, ButtonSize::regular, ButtonWidth::fill, column);
    connect(m_connect, &QAbstractButton::clicked, this, [this] { m_model->connect(); });
    layout->addWidget(m_connect);

    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(16);
    loginRow->addWidget(Styling::label("Open Tessaront at login, so agents keep working after a restart", Fonts::system(13),
                                       Palette::secondaryText(), Styling::Wrap::yes, column),
                        1);
    m_openAtLogin = new ToggleSwitch("Open Tessaront at login", column);
    connect(m_openAtLogin, &QAbstractButton::clicked, this, [this](bool on) { m_model->setOpenAtLogin(on); });
    loginRow->addWidget(m_openAtLogin, 0, Qt::AlignVCenter);
    layout->addLayout(loginRow);

    auto* box = new Card(column);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 12, 16, 12);
    m_message = Styling::label({}, Fonts::system(13), Palette::secondaryText(), Styling::Wrap::yes, box);
    boxLayout->addWidget(m_message);
    layout->addWidget(box);
    layout->addStretch(1);

    m_subscription = m_model->observe([this] { render(); });
    render();
}

ConnectThisComputerView::~ConnectThisComputerView() = default;

void ConnectThisComputerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model->appeared();
}

void ConnectThisComputerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model->disappeared();
}

void ConnectThisComputerView::render() {
    while (auto* item = m_rows->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto* card = m_rows->parentWidget();
    if (const auto& status = m_model->status()) {
        for (const auto& executor : status->executors) {
            auto row = ConnectModel::executorRow(executor);
            m_rows->addWidget(cardRow(QString::fromStdString(row.title), QString::fromStdString(row.detail),
                                      new Chip(QString::fromStdString(row.chip), toneColour(row.tone), nullptr), card));
        }
    } else {
        auto* looking = new QWidget(card);
        auto* layout = new QHBoxLayout(looking);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(Styling::label(QString::fromUtf8(ComputersText::lookingForTools.data(),
                                                           qsizetype(ComputersText::lookingForTools.size())),
                                         Fonts::system(13), Palette::secondaryText(), Styling::Wrap::yes, looking));
        m_rows->addWidget(looking);
    }

    m_connect->setLabel(QString::fromStdString(m_model->buttonLabel()));
    m_connect->setEnabled(m_model->buttonEnabled());
    m_openAtLogin->setChecked(m_model->state().openAtLogin);

    Styling::setLabelText(*m_message, QString::fromStdString(m_model->message()));
    QPalette colours = m_message->palette();
    colours.setColor(QPalette::WindowText, m_model->messageIsError() ? Palette::danger() : Palette::secondaryText());
    m_message->setPalette(colours);
}

}
