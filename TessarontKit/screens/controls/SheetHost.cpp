#include "TessarontKit/screens/controls/SheetHost.h"

#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <utility>

namespace tessaront {

namespace {

// A window-modal dialog whose Return is the sheet's default button. QDialog's own Return looks
// only for push buttons, which the screens' buttons are not. It keeps the sheet's closed action,
// which a quiet end drops.
class SheetDialog : public QDialog {
public:
    SheetDialog(QWidget& window, QAbstractButton* defaultButton, std::function<bool()> mayCancel,
                std::function<void()> closed)
        : QDialog(&window), m_default(defaultButton), m_mayCancel(std::move(mayCancel)), m_closed(std::move(closed)) {}

    // Cancels whatever the sheet says (a sign-out, the window hidden).
    void dismiss() {
        m_forced = true;
        reject();
    }
    // Ends the sheet without its closed action.
    void endQuietly() {
        m_closed = nullptr;
        if (!m_ended)
            dismiss();
    }
    bool ended() const { return m_ended; }
    QWidget* content() const { return m_content; }
    void setContent(QWidget* content) { m_content = content; }
    // The presentation finished: once, however it did.
    void finishedNow() {
        m_ended = true;
        if (auto closed = std::exchange(m_closed, nullptr))
            closed();
    }

    void reject() override {
        if (!m_forced && m_mayCancel && !m_mayCancel())
            return;
        QDialog::reject();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QDialog::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_default && m_default->isEnabled() && m_default->isVisible())
                m_default->click();
            event->accept();
            return;
        case Qt::Key_Escape:
            reject();
            event->accept();
            return;
        default: QDialog::keyPressEvent(event);
        }
    }

private:
    QPointer<QAbstractButton> m_default;
    std::function<bool()> m_mayCancel;
    std::function<void()> m_closed;
    QPointer<QWidget> m_content;
    bool m_forced = false;
    bool m_ended = false;
};

SheetDialog* sheetDialog(QDialog* dialog) { return static_cast<SheetDialog*>(dialog); }

}

SheetHost::Handle::Handle(Handle&& other) noexcept : m_dialog(std::exchange(other.m_dialog, nullptr)) {}

SheetHost::Handle& SheetHost::Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        reset();
        m_dialog = std::exchange(other.m_dialog, nullptr);
    }
    return *this;
}

SheetHost::Handle::~Handle() { reset(); }

bool SheetHost::Handle::shown() const { return m_dialog && !sheetDialog(m_dialog)->ended(); }

QWidget* SheetHost::Handle::content() const { return shown() ? sheetDialog(m_dialog)->content() : nullptr; }

void SheetHost::Handle::close() const {
    if (shown())
        m_dialog->accept();
}

std::function<void()> SheetHost::Handle::closer() const {
    return [dialog = m_dialog] {
        if (dialog && !sheetDialog(dialog)->ended())
            dialog->accept();
    };
}

void SheetHost::Handle::reset() {
    if (auto dialog = std::exchange(m_dialog, nullptr))
        endQuietly(dialog);
}

void SheetHost::endQuietly(QDialog* dialog) { sheetDialog(dialog)->endQuietly(); }

SheetHost::SheetHost(QWidget& window) : m_window(window) {}

SheetHost::~SheetHost() {
    if (m_dialog) {
        QObject::disconnect(m_dialog, nullptr, nullptr, nullptr);
        delete m_dialog;
    }
}

SheetHost::Handle SheetHost::present(Sheet sheet) {
    if (m_dialog) {
        delete sheet.content;
        return {};
    }
    auto* dialog = new SheetDialog(m_window, sheet.defaultButton, std::move(sheet.mayCancel), std::move(sheet.closed));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(sheet.title);
    dialog->setAccessibleName(sheet.title);
    dialog->setFixedWidth(sheet.width);
    Styling::fillBackground(*dialog, Palette::background());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    if (sheet.content)
        layout->addWidget(sheet.content);
    dialog->setContent(sheet.content);

    m_dialog = dialog;
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog](int) {
        if (dialog->ended())
            return;
        if (m_dialog == dialog)
            m_dialog = nullptr;
        dialog->deleteLater();
        dialog->finishedNow();
    });
    dialog->open();
    return Handle(dialog);
}

void SheetHost::dismiss() {
    if (m_dialog)
        sheetDialog(m_dialog)->dismiss();
}

}
