#include "TessarontKit/screens/controls/SheetHost.h"

#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// A window-modal dialog whose Return is the sheet's default button. QDialog's own Return looks
// only for push buttons, which the screens' buttons are not.
class SheetDialog : public QDialog {
public:
    SheetDialog(QWidget& window, QAbstractButton* defaultButton, std::function<bool()> mayCancel)
        : QDialog(&window), m_default(defaultButton), m_mayCancel(std::move(mayCancel)) {}

    // Cancels whatever the sheet says (a sign-out, the window hidden).
    void dismiss() {
        m_forced = true;
        reject();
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
    bool m_forced = false;
};

}

SheetHost::SheetHost(QWidget& window) : m_window(window) {}

SheetHost::~SheetHost() {
    if (m_dialog) {
        QObject::disconnect(m_dialog, nullptr, nullptr, nullptr);
        delete m_dialog;
    }
}

std::optional<SheetHost::Presentation> SheetHost::present(Sheet sheet) {
    if (m_dialog) {
        delete sheet.content;
        return std::nullopt;
    }
    auto* dialog = new SheetDialog(m_window, sheet.defaultButton, std::move(sheet.mayCancel));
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

    auto presentation = ++m_last;
    m_dialog = dialog;
    m_shown = presentation;
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, closed = std::move(sheet.closed)](int) {
        if (m_dialog == dialog) {
            m_dialog = nullptr;
            m_shown = 0;
        }
        dialog->deleteLater();
        if (closed)
            closed();
    });
    dialog->open();
    return presentation;
}

std::optional<SheetHost::Presentation> SheetHost::current() const {
    if (!m_dialog)
        return std::nullopt;
    return m_shown;
}

bool SheetHost::close(Presentation presentation) {
    if (!m_dialog || presentation != m_shown)
        return false;
    m_dialog->accept();
    return true;
}

void SheetHost::dismiss() {
    if (auto* dialog = static_cast<SheetDialog*>(m_dialog.data()))
        dialog->dismiss();
}

}
