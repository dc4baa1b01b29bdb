// SheetHost: shows the main window's sheets, one at a time, as window-modal dialogs over the
// window, each at its width and at the height of its whole content (up to the window's height,
// scrolling only beyond it), following the content as it changes. Return presses the sheet's
// default button (while it is enabled), Escape cancels. Each presentation has a number of its own;
// work a sheet started (a save) closes it through that number, so a save that ends after its sheet
// was closed never closes a newer one.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

namespace tessaront {

class SheetHost {
public:
    using Presentation = std::uint64_t;

    struct Sheet {
        // The sheet's content; the dialog owns it from the presentation on.
        QWidget* content = nullptr;
        // The sheet's title: the dialog's window title and accessible name.
        QString title;
        // What Return presses; none: Return does nothing.
        QAbstractButton* defaultButton = nullptr;
        // The sheet's width; its height is its content's.
        int width = 560;
        // Runs once when the sheet goes away, however it was dismissed.
        std::function<void()> closed;
        // Whether Escape or the window's own close may cancel the sheet now; none: always. A
        // sheet whose work runs, or which shows what must not be lost, closes only through its
        // own buttons (and a dismiss()).
        std::function<bool()> mayCancel;
    };

    // window: what the sheets are modal to; it outlives the host.
    explicit SheetHost(QWidget& window);
    // Closes the sheet shown, if any.
    ~SheetHost();
    SheetHost(const SheetHost&) = delete;
    SheetHost& operator=(const SheetHost&) = delete;

    // Shows sheet and gives its presentation; none while another sheet is shown (the content is
    // then deleted, and closed does not run).
    std::optional<Presentation> present(Sheet sheet);
    // The presentation shown now; none while no sheet is shown.
    std::optional<Presentation> current() const;
    // Closes the sheet of presentation when it is still the one shown, as done (accepted); false,
    // and nothing closed, when that sheet went away already.
    bool close(Presentation presentation);
    // Cancels the sheet shown, if any (a sign-out, the window hidden).
    void dismiss();
    // The dialog shown now, if any.
    QDialog* dialog() const { return m_dialog; }

private:
    QWidget& m_window;
    QPointer<QDialog> m_dialog;
    Presentation m_shown = 0; // 0: none
    Presentation m_last = 0;
};

}
