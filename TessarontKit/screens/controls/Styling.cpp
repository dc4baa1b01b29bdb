#include "TessarontKit/screens/controls/Styling.h"

#include "TessarontKit/screens/controls/FieldFrame.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"

#include <QLabel>
#include <QPainterPath>
#include <QPainter>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tessaront::Styling {

namespace {

// A wrapping label that keeps the heights it measured, and never widens what holds it for one
// long word. Qt's label lays its text out again for every height-for-width question, and a page
// of wrapped labels in nested layouts is asked the same widths many times over in one relayout;
// the answers hold while what they depend on stays. Qt's label is as wide as its longest word at
// least: an address or a path from the service would widen the page past the window, so a word
// longer than a dozen letters breaks where the line ends instead (shown without a selection there).
class MeasuredLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override {
        auto hint = QLabel::minimumSizeHint();
        int longWord = fontMetrics().averageCharWidth() * 12;
        if (wordWrap() && measured().longestWord > longWord)
            hint.setWidth(std::min(hint.width(), longWord + chrome()));
        return hint;
    }

    int heightForWidth(int width) const override {
        if (!wordWrap())
            return QLabel::heightForWidth(width);
        auto& known = measured().heights;
        for (const auto& [at, height] : known)
            if (at == width)
                return height;
        int height = breaksWords(width) ? brokenHeight(width) : QLabel::heightForWidth(width);
        if (known.size() == 4)
            known.erase(known.begin());
        known.emplace_back(width, height);
        return height;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!breaksWords(width())) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        auto area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
        QTextLayout layout;
        lay(layout, area.width());
        layout.draw(&painter, area.topLeft());
    }

private:
    // What the label measured for its present text, font and margins.
    struct Measured {
        int longestWord = 0;
        std::vector<std::pair<int, int>> heights; // width, height
    };
    Measured& measured() const {
        Inputs now{text(), font(), contentsMargins(), margin(), indent(), alignment()};
        if (!(now == m_inputs) || !m_measured) {
            m_inputs = now;
            Measured fresh;
            QFontMetrics metrics(font());
            for (const auto& word : text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                fresh.longestWord = std::max(fresh.longestWord, metrics.horizontalAdvance(word));
            m_measured = std::move(fresh);
        }
        return *m_measured;
    }
    // What a label takes beside its words: its margins.
    int chrome() const {
        auto margins = contentsMargins();
        return margins.left() + margins.right() + 2 * margin();
    }
    // Whether a word is longer than a line at width.
    bool breaksWords(int width) const { return wordWrap() && width - chrome() < measured().longestWord; }
    // The words at width, a word longer than the line broken where it ends.
    void lay(QTextLayout& layout, int width) const {
        layout.setText(text());
        layout.setFont(font());
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }
    int brokenHeight(int width) const {
        QTextLayout layout;
        lay(layout, width - chrome());
        auto margins = contentsMargins();
        return int(std::ceil(layout.boundingRect().height())) + margins.top() + margins.bottom() + 2 * margin();
    }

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
    mutable std::optional<Measured> m_measured;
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
