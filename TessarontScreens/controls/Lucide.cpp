/*
 * Turns an icon's enum value into a name, an outline, strokes on a painter, a cached picture or a
 * QIcon. Drawing runs from icon() to image(), which looks in Qt's pixmap cache and on a miss hands
 * drawIcon() to pathImage(); drawIcon() parses the texts from paths() and strokes them. Names go
 * another way: fromRawValue() searches all() by comparing rawValue(). A new icon therefore needs
 * an enumerator, an entry in all() with its array size raised, and a case in each of the two
 * switches.
 */
#include "TessarontScreens/controls/Lucide.h"

#include "TessarontScreens/controls/PathData.h"

#include <QPainter>
#include <QPen>
#include <QPixmapCache>


namespace tessaront::LucideIcons {

const std::array<Lucide, 22>& all() {
    // The size is written out here and in the header's declaration, and both must match the enum.
    // Too many entries fail to compile, but too few would go unnoticed: the empty places would be
    // filled with value 0, which is inbox, and the icon left out could not be found by name.
    static const std::array<Lucide, 22> icons{
        Lucide::inbox,        Lucide::folder,        Lucide::scrollText,   Lucide::chartLine,     Lucide::settings,
        Lucide::check,        Lucide::circleCheck,   Lucide::x,            Lucide::plus,          Lucide::chevronLeft,
        Lucide::chevronRight, Lucide::chevronDown,   Lucide::copy,         Lucide::triangleAlert, Lucide::laptop,
        Lucide::target,       Lucide::externalLink,  Lucide::link,         Lucide::gitPullRequest, Lucide::shieldCheck,
        Lucide::plug,         Lucide::fileText,
    };
    return icons;
}

std::string_view rawValue(Lucide icon) {
    // There is no default case, so a compiler that checks switches over enums can point out an
    // enumerator without a name. The views refer to string literals and stay valid for the whole
    // run.
    switch (icon) {
    case Lucide::inbox: return "inbox";
    case Lucide::folder: return "folder";
    case Lucide::scrollText: return "scroll-text";
    case Lucide::chartLine: return "chart-line";
    case Lucide::settings: return "settings";
    case Lucide::check: return "check";
    case Lucide::circleCheck: return "circle-check";
    case Lucide::x: return "x";
    case Lucide::plus: return "plus";
    case Lucide::chevronLeft: return "chevron-left";
    case Lucide::chevronRight: return "chevron-right";
    case Lucide::chevronDown: return "chevron-down";
    case Lucide::copy: return "copy";
    case Lucide::triangleAlert: return "triangle-alert";
    case Lucide::laptop: return "laptop";
    case Lucide::target: return "target";
    case Lucide::externalLink: return "external-link";
    case Lucide::link: return "link";
    case Lucide::gitPullRequest: return "git-pull-request";
    case Lucide::shieldCheck: return "shield-check";
    case Lucide::plug: return "plug";
    case Lucide::fileText: return "file-text";
    }
    // Reached only by a number cast to Lucide that matches no enumerator.
    return {};
}

std::optional<Lucide> fromRawValue(std::string_view raw) {
    // A linear search, short enough for 22 names. The comparison is exact: "chevron-down" is
    // found, while "chevronDown" and "Chevron-Down" give none.
    for (auto icon : all())
        if (rawValue(icon) == raw)
            return icon;
    return std::nullopt;
}

// Circles, arcs and rounded corners are written as cubic curves (a quarter circle of radius r
// with its control points 0.5523 r from its ends).
std::vector<std::string_view> paths(Lucide icon) {
    // Coordinates run from 0 to 24 with y pointing down. As an example of the curves, the folder's
    // first corner goes from (20, 20) to (22, 18) with radius 2, so its control points lie 2 x
    // 0.5523 = 1.105 from the ends, at (21.105, 20) and (22, 19.105). Every text starts with its
    // own M, as each is parsed into a separate path.
    switch (icon) {
    case Lucide::inbox:
        return {"M22 12 L16 12 L14 15 L10 15 L8 12 L2 12",
                "M5.45 5.11 L2 12 L2 18 C2 19.105 2.895 20 4 20 L20 20 C21.105 20 22 19.105 22 18 L22 12 L18.55 5.11 C18.212 4.43 17.519 4 16.76 4 L7.24 4 C6.481 4 5.788 4.43 5.45 5.11 Z"};
    case Lucide::folder:
        return {"M20 20 C21.105 20 22 19.105 22 18 L22 8 C22 6.895 21.105 6 20 6 L12.1 6 C11.42 6.007 10.784 5.668 10.41 5.1 L9.6 3.9 C9.23 3.338 8.603 3 7.93 3 L4 3 C2.895 3 2 3.895 2 5 L2 18 C2 19.105 2.895 20 4 20 Z"};
    case Lucide::scrollText:
        return {"M15 12 L10 12",
                "M15 8 L10 8",
                "M19 17 L19 5 C19 3.895 18.105 3 17 3 L4 3",
                "M8 21 L20 21 C21.105 21 22 20.105 22 19 L22 18 C22 17.448 21.552 17 21 17 L11 17 C10.448 17 10 17.448 10 18 L10 19 C10 20.105 9.105 21 8 21 C6.895 21 6 20.105 6 19 L6 5 C6 3.895 5.105 3 4 3 C2.895 3 2 3.895 2 5 L2 7 C2 7.552 2.448 8 3 8 L6 8"};
    case Lucide::chartLine:
        return {"M3 3 L3 19 C3 20.105 3.895 21 5 21 L21 21",
                "M19 9 L14 14 L10 10 L7 13"};
    case Lucide::settings:
        return {"M12.22 2 L11.78 2 C10.675 2 9.78 2.895 9.78 4 L9.78 4.18 C9.779 4.894 9.398 5.553 8.78 5.91 L8.35 6.16 C7.731 6.517 6.969 6.517 6.35 6.16 L6.2 6.08 C5.244 5.529 4.023 5.855 3.47 6.81 L3.25 7.19 C2.699 8.146 3.025 9.367 3.98 9.92 L4.13 10.02 C4.745 10.375 5.126 11.03 5.13 11.74 L5.13 12.25 C5.133 12.967 4.751 13.631 4.13 13.99 L3.98 14.08 C3.025 14.633 2.699 15.854 3.25 16.81 L3.47 17.19 C4.023 18.145 5.244 18.471 6.2 17.92 L6.35 17.84 C6.969 17.483 7.731 17.483 8.35 17.84 L8.78 18.09 C9.398 18.447 9.779 19.106 9.78 19.82 L9.78 20 C9.78 21.105 10.675 22 11.78 22 L12.22 22 C13.325 22 14.22 21.105 14.22 20 L14.22 19.82 C14.221 19.106 14.602 18.447 15.22 18.09 L15.65 17.84 C16.269 17.483 17.031 17.483 17.65 17.84 L17.8 17.92 C18.756 18.471 19.977 18.145 20.53 17.19 L20.75 16.8 C21.301 15.844 20.975 14.623 20.02 14.07 L19.87 13.99 C19.249 13.631 18.867 12.967 18.87 12.25 L18.87 11.75 C18.867 11.033 19.249 10.369 19.87 10.01 L20.02 9.92 C20.975 9.367 21.301 8.146 20.75 7.19 L20.53 6.81 C19.977 5.855 18.756 5.529 17.8 6.08 L17.65 6.16 C17.031 6.517 16.269 6.517 15.65 6.16 L15.22 5.91 C14.602 5.553 14.221 4.894 14.22 4.18 L14.22 4 C14.22 2.895 13.325 2 12.22 2 Z",
                "M15 12 C15 13.657 13.657 15 12 15 C10.343 15 9 13.657 9 12 C9 10.343 10.343 9 12 9 C13.657 9 15 10.343 15 12 Z"};
    case Lucide::check:
        return {"M20 6 L9 17 L4 12"};
    // The circle has radius 10 about (12, 12) and is made of four quarter curves; 12 + 5.523 gives
    // the 17.523.
    case Lucide::circleCheck:
        return {"M22 12 C22 17.523 17.523 22 12 22 C6.477 22 2 17.523 2 12 C2 6.477 6.477 2 12 2 C17.523 2 22 6.477 22 12 Z",
                "M9 12 L11 14 L15 10"};
    case Lucide::x:
        return {"M18 6 L6 18",
                "M6 6 L18 18"};
    case Lucide::plus:
        return {"M5 12 L19 12",
                "M12 5 L12 19"};
    case Lucide::chevronLeft:
        return {"M15 18 L9 12 L15 6"};
    // The left chevron mirrored about x = 12, so a pair of them sits evenly.
    case Lucide::chevronRight:
        return {"M9 18 L15 12 L9 6"};
    case Lucide::chevronDown:
        return {"M6 9 L12 15 L18 9"};
    // Nothing is filled, so the front sheet cannot hide the one behind; the second outline is left
    // open and stops where the front sheet would cover it.
    case Lucide::copy:
        return {"M10 8 L20 8 C21.105 8 22 8.895 22 10 L22 20 C22 21.105 21.105 22 20 22 L10 22 C8.895 22 8 21.105 8 20 L8 10 C8 8.895 8.895 8 10 8 Z",
                "M4 16 C2.9 16 2 15.1 2 14 L2 4 C2 2.9 2.9 2 4 2 L14 2 C15.1 2 16 2.9 16 4"};
    // The last text is a line only 0.01 long. The round caps set in drawIcon() turn it into the
    // dot of the exclamation mark; with flat caps it would all but vanish.
    case Lucide::triangleAlert:
        return {"M21.73 18 L13.73 4 C13.375 3.373 12.71 2.986 11.99 2.986 C11.27 2.986 10.605 3.373 10.25 4 L2.25 18 C1.891 18.622 1.893 19.388 2.254 20.008 C2.616 20.628 3.282 21.006 4 21 L20 21 C20.714 20.999 21.374 20.618 21.731 19.999 C22.087 19.38 22.087 18.618 21.73 18",
                "M12 9 L12 13",
                "M12 17 L12.01 17"};
    case Lucide::laptop:
        return {"M18 5 C19.105 5 20 5.895 20 7 L20 15.526 C20 15.837 20.072 16.145 20.212 16.423 L21.28 18.55 C21.437 18.861 21.42 19.231 21.237 19.527 C21.053 19.823 20.728 20.002 20.38 20 L3.62 20 C3.272 20.002 2.947 19.823 2.763 19.527 C2.58 19.231 2.563 18.861 2.72 18.55 L3.788 16.423 C3.928 16.145 4 15.837 4 15.526 L4 7 C4 5.895 4.895 5 6 5 Z",
                "M20.054 15.987 L3.946 15.987"};
    case Lucide::target:
        return {"M22 12 C22 17.523 17.523 22 12 22 C6.477 22 2 17.523 2 12 C2 6.477 6.477 2 12 2 C17.523 2 22 6.477 22 12 Z",
                "M18 12 C18 15.314 15.314 18 12 18 C8.686 18 6 15.314 6 12 C6 8.686 8.686 6 12 6 C15.314 6 18 8.686 18 12 Z",
                "M14 12 C14 13.105 13.105 14 12 14 C10.895 14 10 13.105 10 12 C10 10.895 10.895 10 12 10 C13.105 10 14 10.895 14 12 Z"};
    // The box is left open between (11, 6) and (18, 13) to make room for the arrow.
    case Lucide::externalLink:
        return {"M15 3 L21 3 L21 9",
                "M10 14 L21 3",
                "M18 13 L18 19 C18 20.105 17.105 21 16 21 L5 21 C3.895 21 3 20.105 3 19 L3 8 C3 6.895 3.895 6 5 6 L11 6"};
    case Lucide::link:
        return {"M9 17 L7 17 C4.239 17 2 14.761 2 12 C2 9.239 4.239 7 7 7 L9 7",
                "M15 7 L17 7 C19.761 7 22 9.239 22 12 C22 14.761 19.761 17 17 17 L15 17",
                "M8 12 L16 12"};
    case Lucide::gitPullRequest:
        return {"M21 18 C21 19.657 19.657 21 18 21 C16.343 21 15 19.657 15 18 C15 16.343 16.343 15 18 15 C19.657 15 21 16.343 21 18 Z",
                "M9 6 C9 7.657 7.657 9 6 9 C4.343 9 3 7.657 3 6 C3 4.343 4.343 3 6 3 C7.657 3 9 4.343 9 6 Z",
                "M13 6 L16 6 C17.105 6 18 6.895 18 8 L18 15",
                "M6 9 L6 21"};
    case Lucide::shieldCheck:
        return {"M20 13 C20 18 16.5 20.5 12.34 21.95 C12.122 22.024 11.886 22.02 11.67 21.94 C7.5 20.5 4 18 4 13 L4 6 C4 5.448 4.448 5 5 5 C7 5 9.5 3.8 11.24 2.28 C11.678 1.906 12.322 1.906 12.76 2.28 C14.51 3.81 17 5 19 5 C19.552 5 20 5.448 20 6 Z",
                "M9 12 L11 14 L15 10"};
    case Lucide::plug:
        return {"M12 22 L12 17",
                "M9 8 L9 2",
                "M15 8 L15 2",
                "M18 8 L18 13 C18 15.209 16.209 17 14 17 L10 17 C7.791 17 6 15.209 6 13 L6 8 Z"};
    // Z closes the sheet with the slanting edge from (20, 7) back to (15, 2), and the second text
    // adds the fold inside it.
    case Lucide::fileText:
        return {"M15 2 L6 2 C4.895 2 4 2.895 4 4 L4 20 C4 21.105 4.895 22 6 22 L18 22 C19.105 22 20 21.105 20 20 L20 7 Z",
                "M14 2 L14 6 C14 7.105 14.895 8 16 8 L20 8",
                "M10 9 L8 9",
                "M16 13 L8 13",
                "M16 17 L8 17"};
    }
    return {};
}

void drawIcon(Lucide icon, QPainter& painter, double size) {
    painter.save();
    // Scaling the painter scales the stroke too: at size 12 the factor is 0.5 and the 2-unit line
    // comes out 1 point wide.
    painter.scale(size / 24.0, size / 24.0);
    // Only the colour of the caller's pen is kept; its width and dashes are dropped. Antialiasing
    // is left as the caller has set it.
    QPen pen(painter.pen().color());
    pen.setWidthF(2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // With a brush set, drawPath() would also fill the open outlines, closing them with a straight
    // edge.
    painter.setBrush(Qt::NoBrush);
    // Parsed again at every drawing: the texts are short, and image() keeps what it drew.
    for (auto text : paths(icon))
        painter.drawPath(parsePathData(text));
    painter.restore();
}

QPixmap image(Lucide icon, double size, const QColor& color, double devicePixelRatio) {
    // Painted lists ask for the same few pictures for every row of every frame, and lists of
    // widgets for every row they build: each is drawn once and then taken from Qt's cache.
    auto key = QStringLiteral("tessaront-lucide:%1:%2:%3:%4")
                   .arg(int(icon))
                   .arg(size)
                   .arg(color.rgba(), 0, 16)
                   .arg(devicePixelRatio);
    // The key holds everything that changes the pixels, so a new parameter that affects the
    // drawing must join it or wrong pictures would be returned. The eleventh enumerator after
    // inbox, chevronDown, at size 16 in opaque black at ratio 2 has the key
    // tessaront-lucide:11:16:ff000000:2.
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = pathImage(size, color, devicePixelRatio, [icon, size](QPainter& painter) { drawIcon(icon, painter, size); });
    // The cache has a size limit and may drop entries; the next call then simply draws again. The
    // picture is returned from the local variable, so the result does not depend on the insert
    // succeeding.
    QPixmapCache::insert(key, picture);
    return picture;
}

QIcon icon(Lucide which, double size, const QColor& color) {
    QIcon result;
    // QIcon chooses between these two pictures by the screen's ratio; a screen at 1.5 gets one of
    // them adapted, not a drawing of its own. The colour is fixed in the pixels, so a changed
    // colour needs a new icon.
    for (double ratio : {1.0, 2.0})
        result.addPixmap(image(which, size, color, ratio));
    return result;
}

}
