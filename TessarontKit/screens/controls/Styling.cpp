#include "TessarontKit/screens/controls/Styling.h"

#include "TessarontKit/screens/controls/FieldFrame.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"

#include <QLabel>
#include <QPainterPath>
#include <QPainter>
#include <QLineEdit>

#include <utility>
#include <vector>

namespace tessaront::Styling {

namespace {

// A label that keeps the heights it measured. Qt's label lays its text out again for every
// height-for-width question, and a page of wrapped labels in nested layouts is asked the same
// widths many times over in one relayout; the answers hold while what they depend on stays.
class MeasuredLabel final : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        if (!wordWrap())
            return QLabel::heightForWidth(width);
        Inputs now{text(), font(), contentsMargins(), margin(), indent(), alignment()};
        if (!(now == m_inputs)) {
            m_inputs = now;
            m_known.clear();
        }
        for (const auto& [known, height] : m_known)
            if (known == width)
                return height;
        int height = QLabel::heightForWidth(width);
        if (m_known.size() == 4)
            m_known.erase(m_known.begin());
        m_known.emplace_back(width, height);
        return height;
    }

private:
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        bool operator==(const Inputs&) const = default;
    };
    mutable Inputs m_inputs;
    mutable std::vector<std::pair<int, int>> m_known;
};

}

QLabel* label(const QString& text, const QFont& font, const QColor& colour, Wrap wrap, QWidget* parent,
              Qt::Alignment alignment) {
    QLabel* shown = wrap == Wrap::yes ? new MeasuredLabel(parent) : new QLabel(parent);
    styleLabel(*shown, text, font, colour, wrap, alignment);
    return shown;
}

void styleLabel(QLabel& label, const QString& text, const QFont& font, const QColor& colour, Wrap wrap,
                Qt::Alignment alignment) {
    label.setTextFormat(Qt::PlainText);
    label.setFont(font);
    label.setWordWrap(wrap == Wrap::yes);
    label.setAlignment(alignment);
    setLabelColour(label, colour);
    setLabelText(label, text);
}

void setLabelColour(QLabel& label, const QColor& colour) {
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, colour);
    label.setPalette(colours);
}

void setLabelText(QLabel& label, const QString& text) {
    label.setText(text);
    label.setAccessibleName(text);
}

QString text(std::string_view words) { return QString::fromUtf8(words.data(), qsizetype(words.size())); }

void fillBackground(QWidget& widget, const QColor& colour) {
    widget.setAutoFillBackground(true);
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, colour);
    widget.setPalette(colours);
}

void styleInput(QLineEdit& input) {
    input.setFont(Fonts::callout());
    input.setMinimumHeight(36);
    FieldFrame::apply(input, {{0, Space::pt10}});
}

void paintCard(QPainter& painter, const QRect& bounds) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), Radius::card, Radius::card);
    painter.fillPath(shape, Palette::surface());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
}

}
