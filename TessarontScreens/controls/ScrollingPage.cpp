#include "TessarontScreens/controls/ScrollingPage.h"

#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Styling.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaront {

ScrollingPage::ScrollingPage(int columnWidth, Padding padding, QWidget* parent) : QWidget(parent) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area itself is no Tab stop: it would take the focus and show nothing. Tabbing onto a
    // control below the fold scrolls it into view all the same.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    Styling::fillBackground(*m_scroll->viewport(), Palette::background());
    outer->addWidget(m_scroll);

    auto* page = new QWidget(m_scroll);
    Styling::fillBackground(*page, Palette::background());
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(columnWidth + 2 * padding.sides);
    centring->addStretch(1);
    centring->addWidget(m_column, 100);
    centring->addStretch(1);
    m_scroll->setWidget(page);

    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(padding.sides, padding.ends, padding.sides, padding.ends);
    m_layout->setSpacing(0);
}

}
