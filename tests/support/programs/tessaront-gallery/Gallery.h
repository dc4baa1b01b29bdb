// Gallery: writes one PNG per named state of a screen. Each screen family draws its states in a
// file of its own here, registered with a GalleryPages entry, and lists its picture names in a
// <family>.pictures file beside it; the test build checks that the gallery wrote those and no others.
#pragma once

#include "TessarontScreens/controls/SheetHost.h"

#include <QApplication>
#include <QDialog>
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
        // A layout that sets a child's height from its width settles over more than one round.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        QImage picture = widget.grab().toImage();
        QString path = QDir(m_folder).filePath(name + ".png");
        bool saved = picture.save(path) && !QImage(path).isNull();
        widget.hide();
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_failed = m_failed || !saved;
        return saved;
    }
    // Writes the sheet host's sheet at the size the host gave it, as it shows in the application.
    bool writeSheet(const QString& name, const SheetHost& host) {
        auto* dialog = host.dialog();
        if (!dialog) {
            std::printf("FAILED %s: no sheet\n", qPrintable(name));
            m_failed = true;
            return false;
        }
        // Shown, the sheet hears of its content's change, and the host fits it: each round lets
        // one step through (the content's layout, the sheet's, the fit, the size the platform
        // gives back).
        dialog->show();
        for (int round = 0; round < 6; ++round)
            QApplication::processEvents();
        return write(name, *dialog, dialog->size());
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

// A window of the main window's size with the sheet host over it, where a sheet is presented as
// the application presents it: its picture then shows it at the size the host gives it, clipped
// where the application would clip it.
class SheetStage {
public:
    SheetStage() : m_host(m_window) {
        m_window.resize(1280, 800);
        m_window.show();
        QApplication::processEvents();
    }
    ~SheetStage() { close(); }

    // Presents content at width in place of the sheet shown before; the host owns it from here.
    void present(QWidget* content, int width = 560) {
        close();
        m_shown = m_host.present({content, {}, nullptr, width, {}});
    }
    bool write(Gallery& gallery, const QString& name) { return gallery.writeSheet(name, m_host); }

private:
    // The sheet shown goes, and with it its content.
    void close() {
        m_shown.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget m_window;
    SheetHost m_host;
    SheetHost::Handle m_shown;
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
