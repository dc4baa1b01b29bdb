// TessarontButton: the one button look of the application, in four kinds and two sizes. The
// whole frame takes clicks; disabled it is drawn at half opacity, pressed at 0.8.
#pragma once

#include <QAbstractButton>

class QPainter;

namespace tessaront {

enum class ButtonKind { primary, secondary, danger, quiet };
enum class ButtonSize { regular, small };
// hug: as wide as the label and its margins; fill: as wide as the container offers.
enum class ButtonWidth { hug, fill };

class TessarontButton : public QAbstractButton {
public:
    // Every button names all three; the accessible name is the label.
    TessarontButton(const QString& text, ButtonKind kind, ButtonSize size, ButtonWidth width, QWidget* parent = nullptr);

    ButtonKind kind() const { return m_kind; }
    // Changes the label and the accessible name with it.
    void setLabel(const QString& text);
    // The opacity the button is drawn with now.
    double drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What a button of this look needs and how it is drawn, for lists that paint their buttons
    // instead of holding widgets (a card of a long list).
    static QFont fontOf(ButtonSize size);
    static QSize measure(const QString& text, int iconSide, ButtonSize size);
    struct Look {
        ButtonKind kind = ButtonKind::secondary;
        ButtonSize size = ButtonSize::regular;
        double opacity = 1.0;
        bool focused = false;
    };
    static void paint(QPainter& painter, const QRect& bounds, const QString& text, const QIcon& icon, int iconSide,
                      const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int sideMargin() const;
    int minimumHeight() const;
    double cornerRadius() const;

    ButtonKind m_kind;
    ButtonSize m_size;
};

}
