// Gallery: writes one PNG per named state of a screen. Each screen family draws its states in a
// file of its own here, registered with a GalleryPages entry, and lists its picture names in a
// <family>.pictures file beside it, which the test build checks were all written.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <vector>

namespace tessaront {

class Gallery {
public:
    explicit Gallery(QString folder) : m_folder(std::move(folder)) {}

    // Lays out widget at size, draws it and writes name.png; false when the file is not there after.
    bool write(const QString& name, QWidget& widget, QSize size) {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        QImage picture = widget.grab().toImage();
        QString path = QDir(m_folder).filePath(name + ".png");
        bool saved = picture.save(path) && !QImage(path).isNull();
        widget.hide();
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_failed = m_failed || !saved;
        return saved;
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

// The draw functions of the screen families, run after the built-in ones in the order of their
// names. Register one at namespace scope: `const GalleryPages::Entry entry{"projects", drawProjects};`
namespace GalleryPages {

struct Page {
    const char* name;
    std::function<void(Gallery&)> draw;
};

inline std::vector<Page>& all() {
    static std::vector<Page> pages;
    return pages;
}

struct Entry {
    Entry(const char* name, std::function<void(Gallery&)> draw) { all().push_back({name, std::move(draw)}); }
};

}

}
