// The application's icon as kept in resources/icons: every PNG of the theme is its size and is
// the icon as drawn now (scripts/draw-icons.sh draws them again after a change), the scalable SVG
// holds the mark's own path data, and the desktop entry names the icon by its theme name.
#include "Tessaront/platform/AppIcon.h"
#include "TessarontScreens/controls/MarkMono.h"
#include "tests/support/OffscreenApplication.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tessaront {
namespace {

const std::filesystem::path theme = std::filesystem::path(TESSARONT_SOURCE_DIR) / "resources/icons/hicolor";

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(AppIcon, EveryKeptSizeIsTheIconAsDrawn) {
    test::offscreenApplication();
    for (int size : AppIcon::sizes) {
        auto name = std::to_string(size) + "x" + std::to_string(size);
        SCOPED_TRACE(name);
        QImage kept(QString::fromStdString((theme / name / "apps/tessaront.png").string()));
        ASSERT_FALSE(kept.isNull()) << "missing or unreadable";
        ASSERT_EQ(kept.size(), QSize(size, size));
        kept = kept.convertToFormat(QImage::Format_ARGB32);
        auto drawn = AppIcon::draw(size).convertToFormat(QImage::Format_ARGB32);
        // Room for a rasteriser that rounds an edge pixel otherwise, not for another drawing.
        EXPECT_LE(largestDifference(kept, drawn), 8) << "run scripts/draw-icons.sh";
        // Transparent around the tile, the tile itself opaque.
        EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(kept.pixel(size / 2, size / 2)), 255);
    }
    // No size lies in the theme that the list leaves out.
    for (const auto& entry : std::filesystem::directory_iterator(theme)) {
        auto name = entry.path().filename().string();
        if (name == "scalable")
            continue;
        EXPECT_TRUE(std::ranges::any_of(AppIcon::sizes, [&](int size) {
            return name == std::to_string(size) + "x" + std::to_string(size);
        })) << name;
    }
}

TEST(AppIcon, TheScalableIconDrawsTheMarksPathData) {
    QFile file(QString::fromStdString((theme / "scalable/apps/tessaront.svg").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    std::vector<std::string> paths;
    QString viewBox;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (svg.name() == QLatin1String("svg"))
            viewBox = svg.attributes().value("viewBox").toString();
        if (svg.name() == QLatin1String("path"))
            paths.push_back(svg.attributes().value("d").toString().toStdString());
    }
    ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_EQ(viewBox, "0 0 128 128");
    ASSERT_EQ(paths.size(), 3u);
    // The bowl is drawn with exact arcs there; the triangle and the line are the mark's own.
    EXPECT_EQ(paths[1], MarkMono::triangle);
    EXPECT_EQ(paths[2], MarkMono::line);
}

TEST(AppIcon, TheDesktopEntryNamesTheIcon) {
    std::ifstream entry(std::filesystem::path(TESSARONT_SOURCE_DIR) / "Tessaront/tessaront.desktop");
    std::string line;
    std::vector<std::string> icons;
    while (std::getline(entry, line))
        if (line.starts_with("Icon="))
            icons.push_back(line.substr(5));
    EXPECT_EQ(icons, std::vector<std::string>{AppIcon::name});
}

}
}
