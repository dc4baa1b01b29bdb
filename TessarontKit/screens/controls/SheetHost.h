// SheetHost: shows the main window's sheets, one at a time, as window-modal dialogs over the
// window, each at its width and at the height of its whole content (up to the window's height,
// scrolling only beyond it), following the content as it changes. Return presses the sheet's
// default button (while it is enabled), Escape cancels. Each presentation is a handle its owner
// keeps: destroying the handle closes its sheet, and work a sheet started (a save) closes it
// through its own handle, so a save that ends after its sheet was closed never closes a newer one.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace tessaront {

class SheetHost {
public:
    struct Sheet {
        // The sheet's content; the dialog owns it from the presentation on.
        QWidget* content = nullptr;
        // The sheet's title: the dialog's window title and accessible name.
        QString title;
        // What Return presses; none: Return does nothing.
        QAbstractButton* defaultButton = nullptr;
        // The sheet's width; its height is its content's.
        int width = 560;
        // Runs once when the sheet goes away by itself or by the person (its close, Escape, the
        // window, a dismiss()); not when its owner lets go of the handle.
        std::function<void()> closed;
        // Whether Escape or the window's own close may cancel the sheet now; none: always. A
        // sheet whose work runs, or which shows what must not be lost, closes only through its
        // own buttons (and a dismiss()).
        std::function<bool()> mayCancel;
    };

    // One presentation. Move-only; an empty handle holds no sheet. Destroying it, or reset(),
    // closes its sheet without the closed action: its owner is going, or no longer wants it.
    class Handle {
    public:
        Handle() = default;
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&& other) noexcept;
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle();

        // The sheet is still shown.
        bool shown() const;
        explicit operator bool() const { return shown(); }
        // The sheet's content while it is shown.
        QWidget* content() const;
        // Closes the sheet as done (a save that succeeded) while it is shown; closed runs.
        void close() const;
        // The close for the sheet's own buttons and for work it started: it closes this
        // presentation only, also once the handle moved or went.
        std::function<void()> closer() const;
        // Closes the sheet now without its closed action, and holds none any more.
        void reset();

    private:
        friend class SheetHost;
        explicit Handle(QDialog* dialog) : m_dialog(dialog) {}
        QPointer<QDialog> m_dialog;
    };

    // window: what the sheets are modal to; it outlives the host.
    explicit SheetHost(QWidget& window);
    // Closes the sheet shown, if any.
    ~SheetHost();
    SheetHost(const SheetHost&) = delete;
    SheetHost& operator=(const SheetHost&) = delete;

    // Shows sheet; an empty handle while another sheet is shown (the content is then deleted,
    // and closed does not run).
    [[nodiscard]] Handle present(Sheet sheet);
    // A sheet is shown now.
    bool showing() const { return m_dialog != nullptr; }
    // Cancels the sheet shown, if any (a sign-out, the window hidden); its closed action runs.
    void dismiss();
    // The dialog shown now, if any.
    QDialog* dialog() const { return m_dialog; }

private:
    // Ends the presentation of dialog without its closed action.
    static void endQuietly(QDialog* dialog);

    QWidget& m_window;
    QPointer<QDialog> m_dialog;
};

}
