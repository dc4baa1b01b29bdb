#include "TessarontKit/screens/app/SidebarView.h"

#include "TessarontKit/shell/SidebarModel.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/MarkView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaront {

namespace {

Lucide iconOf(SidebarSection section) {
    switch (section) {
    case SidebarSection::inbox: return Lucide::inbox;
    case SidebarSection::projects: return Lucide::folder;
    case SidebarSection::journal: return Lucide::scrollText;
    case SidebarSection::summary: return Lucide::chartLine;
    case SidebarSection::settings: return Lucide::settings;
    }
    return Lucide::inbox;
}

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// One section row: icon, title, and the count badge on the Inbox row; the whole rectangle clicks.
class SectionRow : public QAbstractButton {
public:
    SectionRow(SidebarSection section, bool current, std::optional<std::string> badge, QWidget* parent)
        : QAbstractButton(parent), m_section(section), m_current(current), m_badge(std::move(badge)) {
        setText(qt(SidebarSections::title(section)));
        setAccessibleName(m_badge ? text() + ", " + qt(*m_badge) : text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {216, 34}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_current) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(shape, Palette::surface());
        }
        QColor colour = m_current ? Palette::text() : Palette::secondaryText();
        painter.save();
        painter.translate(12, (height() - 18) / 2.0);
        painter.setPen(colour);
        LucideIcons::drawIcon(iconOf(m_section), painter, 18);
        painter.restore();
        painter.setPen(colour);
        painter.setFont(Fonts::system(15));
        painter.drawText(QRect(40, 0, width() - 52, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_badge) {
            QFont font = Fonts::system(12, QFont::DemiBold);
            QFontMetrics metrics(font);
            QString number = qt(*m_badge);
            int badgeWidth = metrics.horizontalAdvance(number) + 14;
            int badgeHeight = metrics.height() + 2;
            QRectF capsule(width() - 12 - badgeWidth, (height() - badgeHeight) / 2.0, badgeWidth, badgeHeight);
            QPainterPath shape;
            shape.addRoundedRect(capsule, badgeHeight / 2.0, badgeHeight / 2.0);
            painter.fillPath(shape, Palette::accent());
            painter.setPen(Palette::onAccent());
            painter.setFont(font);
            painter.drawText(capsule, Qt::AlignCenter, number);
        }
    }

private:
    SidebarSection m_section;
    bool m_current;
    std::optional<std::string> m_badge;
};

// One computer: the laptop icon, its name and its status line, on a bordered surface card.
class ComputerCard : public QAbstractButton {
public:
    ComputerCard(const SidebarModel::Card& card, QWidget* parent)
        : QAbstractButton(parent), m_name(QString::fromStdString(card.machineName)), m_line(QString::fromStdString(card.line)) {
        setAccessibleName(m_name + ", " + m_line);
        setText(m_name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(12 + 18 + 18 + 12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {216, 60}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Styling::paintCard(painter, rect());
        painter.save();
        painter.translate(12, (height() - 18) / 2.0);
        painter.setPen(Palette::secondaryText());
        LucideIcons::drawIcon(Lucide::laptop, painter, 18);
        painter.restore();
        int x = 12 + 18 + 10;
        int textWidth = width() - x - 12;
        QFont name = Fonts::system(13, QFont::Medium);
        painter.setFont(name);
        painter.setPen(Palette::text());
        painter.drawText(QRect(x, 12, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(name).elidedText(m_name, Qt::ElideRight, textWidth));
        QFont line = Fonts::system(13);
        painter.setFont(line);
        painter.setPen(Palette::secondaryText());
        painter.drawText(QRect(x, 30, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(line).elidedText(m_line, Qt::ElideRight, textWidth));
    }

private:
    QString m_name;
    QString m_line;
};

// Later, not now: the row being clicked may be one of them.
void clear(QVBoxLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}

SidebarView::SidebarView(std::shared_ptr<SidebarModel> model, QWidget* parent) : QWidget(parent), m_model(std::move(model)) {
    setFixedWidth(width);
    Styling::fillBackground(*this, Palette::sidebar());
    setAccessibleName("Sidebar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 20, 12, 20);
    header->setSpacing(8);
    header->addWidget(new MarkView(22, this));
    header->addWidget(Styling::label("Tessaront", Fonts::system(17, QFont::DemiBold), Palette::text(), Styling::Wrap::no, this));
    header->addStretch(1);
    layout->addLayout(header);

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    layout->addLayout(m_rows);
    layout->addStretch(1);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    layout->addLayout(m_cards);

    m_subscriptions.push_back(m_model->observe([this] { render(); }));
    render();
}

SidebarView::~SidebarView() = default;

void SidebarView::render() {
    clear(m_rows);
    for (auto section : SidebarSections::all()) {
        bool current = section == m_model->state().section;
        auto badge = section == SidebarSection::inbox ? m_model->badge() : std::nullopt;
        auto* row = new SectionRow(section, current, badge, this);
        connect(row, &QAbstractButton::clicked, this, [this, section] { m_model->select(section); });
        m_rows->addWidget(row);
    }
    clear(m_cards);
    for (const auto& card : m_model->state().cards) {
        auto* shown = new ComputerCard(card, this);
        connect(shown, &QAbstractButton::clicked, this, [this] { m_model->select(SidebarSection::settings); });
        m_cards->addWidget(shown);
    }
}

}
