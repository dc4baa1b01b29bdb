// Checks of what the screens show, for the widget tests: a shown widget by its accessible name,
// the Tab stops of a window with a picture of each with and without the keyboard focus, how
// clearly two pictures differ, and the widgets that stick out sideways. Header only: the support library itself has no Qt.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tessaront::test {

// The first visible widget of type Widget under root with that accessible name.
template <typename Widget>
Widget* named(QWidget& root, const QString& name) {
    for (auto* widget : root.findChildren<Widget*>())
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// How many pixels of two pictures of one size differ by at least threshold in some channel.
inline int clearlyDifferent(const QImage& a, const QImage& b, int threshold = 40) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            int most = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
            if (most >= threshold)
                ++count;
        }
    return count;
}

struct TabStop {
    QWidget* widget;
    QImage focused;   // while the Tab key had just put the focus on it
    QImage unfocused; // after the next Tab took it away
};

// Presses Tab in window (active, shown) until the focus comes round to the first stop again, at
// most limit times, and takes a picture of each stop while it has the focus and after it lost it.
inline std::vector<TabStop> tabThrough(QWidget& window, int limit = 60) {
    std::vector<TabStop> stops;
    auto press = [&window] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_Tab);
        QApplication::processEvents();
        return QApplication::focusWidget();
    };
    QWidget* focus = press();
    for (int i = 0; focus && i < limit; ++i) {
        if (!stops.empty() && focus == stops.front().widget)
            break;
        stops.push_back({focus, focus->grab().toImage(), {}});
        focus = press();
        stops.back().unfocused = stops.back().widget->grab().toImage();
    }
    return stops;
}

// Tabs through window and expects each stop to look clearly different with the focus than without
// it (more than minimumPixels pixels); the stops' accessible names, sorted.
inline QStringList expectEveryTabStopShowsFocus(QWidget& window, int minimumPixels) {
    QStringList names;
    for (const auto& stop : tabThrough(window)) {
        names << stop.widget->accessibleName();
        SCOPED_TRACE(stop.widget->accessibleName().toStdString());
        EXPECT_GT(clearlyDifferent(stop.focused, stop.unfocused), minimumPixels);
    }
    names.sort();
    return names;
}

// The visible widgets under root that stick out sideways: beyond root's width, or beyond the
// widget that holds them (so cut off there, as a page wider than its scroll area is), each as its
// class, its accessible name and where it lies in root.
inline QStringList stickingOut(QWidget& root) {
    QStringList found;
    for (auto* widget : root.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&root) || widget->width() <= 0)
            continue;
        QRect place(widget->mapTo(&root, QPoint(0, 0)), widget->size());
        auto* holder = widget->parentWidget();
        bool outOfRoot = place.left() < 0 || place.right() > root.width() - 1;
        bool outOfHolder = holder && (widget->x() < 0 || widget->geometry().right() > holder->width() - 1);
        if (outOfRoot || outOfHolder)
            found << QStringLiteral("%1 \"%2\" at %3..%4 in %5")
                         .arg(QString::fromLatin1(widget->metaObject()->className()), widget->accessibleName().left(40))
                         .arg(place.left())
                         .arg(place.right())
                         .arg(QString::fromLatin1(holder ? holder->metaObject()->className() : "nothing"));
    }
    return found;
}

// The room a section's page has beside the sidebar of a main window at its least size (960x600).
constexpr int leastPageWidth = 960 - 240 - 1;

// Resizes window to the least page's room and expects it to take that width, with nothing of it
// sticking out sideways. settle: runs what the resize set going.
inline void expectFitsTheLeastPage(QWidget& window, const std::function<void()>& settle) {
    window.resize(leastPageWidth, 600);
    settle();
    EXPECT_LE(window.minimumSizeHint().width(), leastPageWidth);
    EXPECT_EQ(window.width(), leastPageWidth);
    auto out = stickingOut(window);
    EXPECT_TRUE(out.isEmpty()) << out.join(QStringLiteral("\n")).toStdString();
}

}

