// MenuButton: a pull-down menu behind a small bordered button (its label and a chevron on the
// surface colour, 32 high). The entries are plain actions that report their position; the
// button marks none as the current choice. Space, Return or a click opens the menu. Given less
// than its ideal width, it cuts its label with an ellipsis; the accessible name keeps the whole.
#pragma once

#include <QAbstractButton>

#include <functional>

class QMenu;

namespace tessaront {

class MenuButton : public QAbstractButton {
public:
    // name: what the menu chooses ("Project"), read by assistive technology before the label.
    MenuButton(const QString& name, std::function<void(int position)> onChoose, QWidget* parent = nullptr);

    // The label shown on the button.
    void setLabel(const QString& label);
    // The menu's entries in order; rebuilt only when they change.
    void setEntries(const QStringList& entries);
    const QStringList& entries() const { return m_entries; }
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void popUp();

    QString m_name;
    std::function<void(int)> m_onChoose;
    QMenu* m_menu = nullptr;
    QStringList m_entries;
};

}
