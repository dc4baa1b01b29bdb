// tessaront-icons: draws the application's icon at every size of the icon theme into
// <folder>/<size>x<size>/apps/tessaront.png, on the offscreen platform.
// Usage: tessaront-icons <folder>
#include "Tessaront/platform/AppIcon.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: tessaront-icons <folder>\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::filesystem::path folder = argv[1];
    for (int size : tessaront::AppIcon::sizes) {
        auto apps = folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(apps);
        auto file = apps / (std::string(tessaront::AppIcon::name) + ".png");
        if (!tessaront::AppIcon::draw(size).save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "tessaront-icons: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
