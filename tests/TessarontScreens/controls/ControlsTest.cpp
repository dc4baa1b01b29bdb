// The shared look: the path language of the icons, the icon names and outlines, the mark's
// scaling, the palette, the button's opacity and size rules, status chips;
// the application theme on Qt's stock widgets, the focus ring on the primary button's fill, the
// icons' kept pictures, the wrapped label's kept heights and its long words broken at the line's end,
// the cut line's selection.
#include "TessarontScreens/controls/ElidedLine.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/MarkMono.h"
#include "TessarontScreens/controls/MarkView.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/PathData.h"
#include "TessarontScreens/controls/StatusChip.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/controls/Theme.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaront {
namespace {

// The path's elements as text, so two paths compare by what they draw.
std::string describe(const QPainterPath& path) {
    std::string text;
    for (int i = 0; i < path.elementCount(); ++i) {
        auto element = path.elementAt(i);
        const char* kind = element.isMoveTo() ? "M" : element.isLineTo() ? "L" : element.isCurveTo() ? "C" : "c";
        text += kind + std::to_string(int(element.x)) + "," + std::to_string(int(element.y)) + " ";
    }
    return text;
}

TEST(PathData, RestrictedSyntax) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"letters glued to numbers", "M1 2 L3 4", "M1,2 L3,4 "},
        {"letters apart from numbers", "M 1 2 L 3 4", "M1,2 L3,4 "},
        {"several spaces act as one", "M1  2   L3 4", "M1,2 L3,4 "},
        {"commas are no separators", "M1,2 L3,4", ""},
        {"too many numbers drop the segment", "M1 2 L3 4 5 6", "M1,2 "},
        {"lower-case commands draw nothing", "m1 2 l3 4", ""},
        {"a cubic needs six numbers", "M0 0 C1 1 2 2 3 3", "M0,0 C1,1 c2,2 c3,3 "},
        {"a cubic with five numbers is dropped", "M0 0 C1 1 2 2 3", "M0,0 "},
        {"H, V, S, Q and T are not understood", "M0 0 H5 V5 Q1 1 2 2 L9 9", "M0,0 L9,9 "},
        {"a token that is not a number is ignored", "M1 # 2 L3 4", "M1,2 L3,4 "},
        {"a letter token starts a command of its own", "M1 x 2 L3 4", "M0,0 L3,4 "},
        {"no numbers before the first letter", "5 5 M1 2", "M1,2 "},
        {"exponents and signs read", "M1e1 +2 L-3 4.5", "M10,2 L-3,4 "},
        {"the empty text", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(parsePathData(c.text)), c.expected);
    }
}

TEST(PathData, CloseWithNumbersStillCloses) {
    auto path = parsePathData("M0 0 L10 0 L10 10 Z 4 5 L0 10");
    // Closing returns to (0, 0); the line after it starts there.
    EXPECT_EQ(describe(path), "M0,0 L10,0 L10,10 L0,0 M0,0 L0,10 ");
}

TEST(Lucide, RawValues) {
    // Each icon is listed once, under a name and an outline of its own.
    std::set<std::string> names;
    std::set<std::vector<std::string>> outlines;
    for (auto icon : LucideIcons::all()) {
        EXPECT_TRUE(names.insert(std::string(LucideIcons::rawValue(icon))).second) << LucideIcons::rawValue(icon);
        auto paths = LucideIcons::paths(icon);
        EXPECT_TRUE(outlines.insert({paths.begin(), paths.end()}).second) << LucideIcons::rawValue(icon);
    }
    EXPECT_EQ(LucideIcons::fromRawValue("chevron-down"), Lucide::chevronDown);
    EXPECT_EQ(LucideIcons::fromRawValue("chevron_down"), std::nullopt);
    EXPECT_EQ(LucideIcons::fromRawValue("chevronDown"), std::nullopt);
    EXPECT_EQ(LucideIcons::fromRawValue("Inbox"), std::nullopt);
    for (auto icon : LucideIcons::all())
        EXPECT_EQ(LucideIcons::fromRawValue(LucideIcons::rawValue(icon)), icon) << LucideIcons::rawValue(icon);
}

TEST(Lucide, OutlinesKeepToTheSyntaxAndTheGrid) {
    struct Count {
        Lucide icon;
        std::size_t strokes;
    } counts[] = {
        {Lucide::inbox, 2},         {Lucide::folder, 1},       {Lucide::scrollText, 4},    {Lucide::chartLine, 2},
        {Lucide::settings, 2},      {Lucide::check, 1},        {Lucide::circleCheck, 2},   {Lucide::x, 2},
        {Lucide::plus, 2},          {Lucide::chevronLeft, 1},  {Lucide::chevronRight, 1},  {Lucide::chevronDown, 1},
        {Lucide::copy, 2},          {Lucide::triangleAlert, 3}, {Lucide::laptop, 2},        {Lucide::target, 3},
        {Lucide::externalLink, 3},  {Lucide::link, 3},         {Lucide::gitPullRequest, 4}, {Lucide::shieldCheck, 2},
        {Lucide::plug, 4},          {Lucide::fileText, 5},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(std::string(LucideIcons::rawValue(c.icon)));
        auto texts = LucideIcons::paths(c.icon);
        EXPECT_EQ(texts.size(), c.strokes);
        for (auto text : texts) {
            // Every token is a letter of M, L, C, Z with its number glued on, or a number.
            auto path = parsePathData(text);
            EXPECT_GT(path.elementCount(), 1) << text;
            auto bounds = path.boundingRect();
            EXPECT_GE(bounds.left(), 0.5);
            EXPECT_GE(bounds.top(), 0.5);
            EXPECT_LE(bounds.right(), 23.5);
            EXPECT_LE(bounds.bottom(), 23.5);
        }
    }
}

// The darkest column of pixels a vertical stroke covers in an image, counted across one row.
int coveredPixels(const QImage& image, int row) {
    int covered = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, row)) > 127)
            ++covered;
    return covered;
}

TEST(Lucide, StrokeWidthScalesWithTheSize) {
    test::offscreenApplication();
    // plus: a vertical stroke at x = 12 from y = 5 to 19; across row 8 only that stroke is seen.
    struct Case {
        double size;
        int width;
    } cases[] = {{12, 1}, {24, 2}, {48, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto image = LucideIcons::image(Lucide::plus, c.size, Qt::black).toImage();
        EXPECT_EQ(image.width(), int(c.size));
        EXPECT_EQ(coveredPixels(image, int(c.size * 8 / 24)), c.width);
    }
}

TEST(Lucide, AKeptPictureIsOnlyReusedForTheSameIconSizeColourAndRatio) {
    test::offscreenApplication();
    auto first = LucideIcons::image(Lucide::plus, 24, Qt::black);
    EXPECT_EQ(LucideIcons::image(Lucide::plus, 24, Qt::black).cacheKey(), first.cacheKey());
    struct Case { const char* name; QPixmap picture; } others[] = {
        {"another icon", LucideIcons::image(Lucide::check, 24, Qt::black)},
        {"another size", LucideIcons::image(Lucide::plus, 12, Qt::black)},
        {"another colour", LucideIcons::image(Lucide::plus, 24, Qt::red)},
        {"another ratio", LucideIcons::image(Lucide::plus, 24, Qt::black, 2.0)},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_NE(other.picture.toImage(), first.toImage());
    }
    EXPECT_EQ(QColor(LucideIcons::image(Lucide::plus, 24, Qt::red).toImage().pixel(12, 12)).red(), 255);
}

TEST(Styling, AWrappedLabelsHeightFollowsItsTextFontMarginsAndWidth) {
    test::offscreenApplication();
    const QString words = QStringLiteral("Checks the signup funnel and the pricing page every Monday morning");
    std::unique_ptr<QLabel> shown(Styling::label(words, Fonts::callout(), Qt::black, Styling::Wrap::yes, nullptr));
    // Qt's own label with the same settings is the measure.
    QLabel reference;
    Styling::styleLabel(reference, words, Fonts::callout(), Qt::black, Styling::Wrap::yes);
    auto agree = [&](const char* step, int width) {
        SCOPED_TRACE(step);
        EXPECT_EQ(shown->heightForWidth(width), reference.heightForWidth(width));
        EXPECT_EQ(shown->heightForWidth(width), reference.heightForWidth(width)) << "asked again";
    };
    agree("wide", 400);
    agree("narrow", 120);
    // Twice the words (a blank between: "morningChecks" would be one word longer than the line,
    // which the label breaks and Qt's does not).
    Styling::setLabelText(*shown, words + ' ' + words);
    Styling::setLabelText(reference, words + ' ' + words);
    agree("a longer text", 120);
    shown->setFont(Fonts::title3());
    reference.setFont(Fonts::title3());
    agree("a larger font", 120);
    shown->setContentsMargins(0, 10, 0, 10);
    reference.setContentsMargins(0, 10, 0, 10);
    agree("margins", 120);
    shown->setText(words);
    reference.setText(words);
    agree("set without the helper", 400);
}

// A word longer than a line with nowhere to break (a tool's name, a key) no longer sets how narrow
// a wrapped label can be: it breaks where the line ends, and the label's height counts the lines
// it breaks into. Ordinary words keep Qt's measure.
TEST(Styling, AWrappedLabelBreaksAWordLongerThanItsLine) {
    test::offscreenApplication();
    const QString name = QStringLiteral("retrieve_customer_payment_method_with_its_billing_details");
    std::unique_ptr<QLabel> shown(
        Styling::label(QStringLiteral("Calls ") + name, Fonts::body(), Qt::black, Styling::Wrap::yes, nullptr));
    QFontMetrics metrics(shown->font());
    int nameWidth = metrics.horizontalAdvance(name);
    EXPECT_LT(shown->minimumSizeHint().width(), nameWidth / 3);
    int narrow = nameWidth / 3;
    // The name alone takes at least three lines at a third of its width, after "Calls".
    EXPECT_GE(shown->heightForWidth(narrow), 4 * metrics.height());
    shown->resize(narrow, shown->heightForWidth(narrow));
    QImage picture(shown->size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    shown->render(&picture);
    int lastInk = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QColor(picture.pixel(x, y)).lightness() < 128)
                lastInk = y;
    EXPECT_GT(lastInk, 3 * metrics.height()) << "the broken lines are drawn, not cut off";

    std::unique_ptr<QLabel> words(Styling::label(QStringLiteral("Checks the signup funnel every Monday"), Fonts::body(),
                                                 Qt::black, Styling::Wrap::yes, nullptr));
    QLabel reference;
    Styling::styleLabel(reference, words->text(), Fonts::body(), Qt::black, Styling::Wrap::yes);
    EXPECT_EQ(words->minimumSizeHint(), reference.minimumSizeHint()) << "ordinary words: Qt's measure";
}

// A selectable line shows what the mouse selected while its text fits; cut, it ends in an ellipsis.
TEST(ElidedLine, ShowsItsSelectionWhileWholeAndAnEllipsisWhenCut) {
    test::offscreenApplication();
    const QString text = QStringLiteral("ssh://build-7.internal:2222/srv/checkout");
    struct Case {
        const char* name;
        bool roomy;
    };
    for (const Case& each : {Case{"whole", true}, Case{"cut", false}}) {
        SCOPED_TRACE(each.name);
        ElidedLine line;
        Styling::styleLabel(line, text, Fonts::caption(), Qt::black, Styling::Wrap::no);
        line.setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto palette = line.palette();
        palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
        palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(255, 0, 0));
        line.setPalette(palette);
        int wide = line.fontMetrics().horizontalAdvance(text);
        line.resize(each.roomy ? wide + 20 : wide / 2, 28);
        line.setSelection(0, int(text.size()));
        QImage picture(line.size(), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        line.render(&picture);
        int highlighted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (QColor(picture.pixel(x, y)) == QColor(255, 0, 0))
                    ++highlighted;
        EXPECT_EQ(highlighted > wide, each.roomy) << "the selection's highlight";
        EXPECT_EQ(line.text(), text) << "the text stays whole";
    }
}

TEST(Mark, ScalesToTheSmallerSideAtTheTopLeft) {
    test::offscreenApplication();
    auto draw = [](int width, int height) {
        QImage image(width == 0 ? 1 : width, height == 0 ? 1 : height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        MarkView::paintMark(painter, width, height);
        return image;
    };
    // The bowl's lowest point is (60, 104) of 120: in a 200 by 100 frame at y = 104 * 100 / 120.
    auto wide = draw(200, 100);
    auto paintedRows = [](const QImage& image, int x) {
        int last = -1;
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 127)
                last = y;
        return last;
    };
    EXPECT_NEAR(paintedRows(wide, 50), 104 * 100 / 120, 1);
    // Nothing right of the mark's square.
    for (int x = 100; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            ASSERT_EQ(qAlpha(wide.pixel(x, y)), 0) << x << "," << y;
    auto square = draw(56, 56);
    EXPECT_NEAR(paintedRows(square, 28), 104 * 56 / 120, 1);
    // A frame without area draws nothing and does not fail.
    auto empty = draw(0, 40);
    EXPECT_EQ(qAlpha(empty.pixel(0, 0)), 0);
}

TEST(Mark, MonochromeDrawsInTheGivenColour) {
    test::offscreenApplication();
    auto image = MarkMono::image(120, QColor(255, 0, 0)).toImage();
    // Inside the bowl and inside the triangle; outside at the top left corner.
    EXPECT_EQ(image.pixelColor(60, 95), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 45), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

// The contrast of two colours, as the web's accessibility guidelines measure it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& colour) {
        auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    double first = luminance(a), second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TEST(Palette, TextAndStatusColoursStayReadableOnEverySurface) {
    const std::pair<const char*, QColor> surfaces[] = {
        {"sidebar", Palette::sidebar()}, {"background", Palette::background()}, {"surface", Palette::surface()}};
    const std::pair<const char*, QColor> inks[] = {
        {"text", Palette::text()},       {"secondaryText", Palette::secondaryText()}, {"accent", Palette::accent()},
        {"warning", Palette::warning()}, {"danger", Palette::danger()},               {"success", Palette::success()}};
    for (const auto& [surfaceName, surface] : surfaces) {
        EXPECT_EQ(surface.alphaF(), 1.0f) << surfaceName;
        for (const auto& [inkName, ink] : inks) {
            SCOPED_TRACE(std::string(inkName) + " on " + surfaceName);
            EXPECT_EQ(ink.alphaF(), 1.0f);
            EXPECT_GE(contrast(ink, surface), 4.5);
        }
    }
    EXPECT_GE(contrast(Palette::onAccent(), Palette::accent()), 4.5);
    // The layers lighten as they come forward (the sidebar behind the page, cards over it), and a
    // line stands out from each of them.
    EXPECT_LT(Palette::sidebar().lightness(), Palette::background().lightness());
    EXPECT_LT(Palette::background().lightness(), Palette::surface().lightness());
    EXPECT_LT(Palette::surface().lightness(), Palette::line().lightness());
    EXPECT_EQ(Palette::withOpacity(Palette::danger(), 0.16).alpha(), 41);
}

TEST(TessarontButton, OpacityFollowsEnabledAndPressed) {
    test::offscreenApplication();
    TessarontButton button("Save", ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug);
    EXPECT_EQ(button.drawnOpacity(), 1.0);
    button.setDown(true);
    EXPECT_EQ(button.drawnOpacity(), 0.8);
    button.setEnabled(false);
    EXPECT_EQ(button.drawnOpacity(), 0.5); // disabled does not dim further while pressed
    button.setDown(false);
    EXPECT_EQ(button.drawnOpacity(), 0.5);
    EXPECT_EQ(button.accessibleName(), "Save");
}

TEST(TessarontButton, SizesAndFill) {
    test::offscreenApplication();
    QWidget container;
    container.resize(600, 100);
    auto* layout = new QHBoxLayout(&container);
    auto* filling = new TessarontButton("Fill", ButtonKind::secondary, ButtonSize::regular, ButtonWidth::fill, &container);
    layout->addWidget(filling);
    container.show();
    QApplication::processEvents();
    EXPECT_GT(filling->width(), 500);

    TessarontButton regular("Quiet", ButtonKind::quiet, ButtonSize::regular, ButtonWidth::hug);
    TessarontButton small("Quiet", ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug);
    QFontMetrics regularMetrics(regular.font()), smallMetrics(small.font());
    EXPECT_EQ(regular.sizeHint().height(), 36);
    EXPECT_EQ(small.sizeHint().height(), 28);
    EXPECT_EQ(regular.sizeHint().width(), regularMetrics.horizontalAdvance("Quiet") + 32);
    EXPECT_EQ(small.sizeHint().width(), smallMetrics.horizontalAdvance("Quiet") + 20);

    // A quiet button takes clicks over its whole frame, not only on its glyphs.
    int clicks = 0;
    QObject::connect(&regular, &QAbstractButton::clicked, [&] { ++clicks; });
    regular.resize(regular.sizeHint());
    regular.show();
    QTest::mouseClick(&regular, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
}

TEST(StatusChip, OpenAndOtherStatuses) {
    test::offscreenApplication();
    struct Case {
        const char* status;
        const char* label;
        bool icon;
        QColor colour;
    } cases[] = {
        {"open", "NEEDS YOU", true, Palette::warning()},
        {"answered", "ANSWERED", false, Palette::secondaryText()},
        {"snoozed_by_you", "SNOOZED_BY_YOU", false, Palette::secondaryText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Escalation escalation;
        escalation.status = EscalationStatus(c.status);
        StatusChip chip(escalation);
        EXPECT_EQ(chip.label(), c.label);
        EXPECT_EQ(chip.showsIcon(), c.icon);
        EXPECT_EQ(chip.colour(), c.colour);
        EXPECT_EQ(chip.accessibleName(), c.label);
    }
}

// The mean brightness (0 to 255) of a widget's picture.
double brightness(QWidget& widget) {
    auto image = widget.grab().toImage();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / std::max(1, image.width() * image.height());
}

TEST(Theme, StockWidgetsTakeTheApplicationsColours) {
    test::offscreenApplication(); // applies the theme as the executable does
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    EXPECT_TRUE(QApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) << "a desktop file dialog keeps its own colours";

    QScrollBar bar(Qt::Vertical);
    bar.resize(14, 200);
    QComboBox combo;
    combo.addItems({"UTC", "Europe/Berlin"});
    combo.resize(200, 30);
    QListWidget list;
    list.addItems({"one", "two", "three"});
    list.resize(200, 120);
    QMenu menu;
    menu.addAction("Quit");
    menu.resize(menu.sizeHint());
    QMessageBox box(QMessageBox::Warning, "Quit", "Stop the agents and quit?", QMessageBox::Ok | QMessageBox::Cancel);
    QFileDialog files;
    struct Case {
        const char* name;
        QWidget* widget;
    } cases[] = {{"scroll bar", &bar}, {"combo box", &combo}, {"list view", &list}, {"menu", &menu}, {"message box", &box},
                 {"file dialog", &files}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn dark like the screens, not in the light default of the platform.
        EXPECT_LT(brightness(*c.widget), 90);
        EXPECT_EQ(c.widget->palette().color(QPalette::Window), Palette::background());
        EXPECT_EQ(c.widget->palette().color(QPalette::Text), Palette::text());
    }
    EXPECT_EQ(list.palette().color(QPalette::Base), Palette::sidebar());
    EXPECT_EQ(list.palette().color(QPalette::Highlight), Palette::accent());
    EXPECT_EQ(list.palette().color(QPalette::HighlightedText), Palette::onAccent());
    EXPECT_EQ(Theme::palette().color(QPalette::Disabled, QPalette::Text), Palette::withOpacity(Palette::text(), 0.5));
}

// The keyboard focus ring of a primary button shows on its accent fill, not only at its edge.
TEST(TessarontButton, TheFocusRingShowsOnThePrimaryFill) {
    test::offscreenApplication();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new TessarontButton("Back", ButtonKind::quiet, ButtonSize::regular, ButtonWidth::hug, &window);
    auto* primary = new TessarontButton("Sign in", ButtonKind::primary, ButtonSize::regular, ButtonWidth::fill, &window);
    layout->addWidget(before);
    layout->addWidget(primary);
    window.resize(400, 80);
    layout->activate();
    auto quiet = before->grab().toImage();
    auto unfocused = primary->grab().toImage();
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    // The focus the window hands out as it opens shows no ring: no key has moved it yet.
    ASSERT_TRUE(before->hasFocus());
    EXPECT_EQ(before->grab().toImage(), quiet);

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(primary->hasFocus());
    auto focused = primary->grab().toImage();
    // Inside the fill, from 2 to 5 points in from the left edge at mid height: the ring darkens
    // the accent clearly somewhere there.
    int row = focused.height() / 2;
    int darkest = 255;
    for (int x = 2; x <= 5; ++x) {
        EXPECT_GT(qGray(unfocused.pixel(x, row)), 200) << "not the fill at " << x;
        darkest = std::min(darkest, qGray(focused.pixel(x, row)));
    }
    EXPECT_LT(darkest, qGray(Palette::accent().rgb()) - 100);
}

}
}
