#include "TessarontKit/screens/controls/SheetHost.h"

#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <algorithm>
#include <utility>
#include <vector>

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

// A scroll area that shows a page of the sheet rather than a list of its own: it fills with its
// widget and sets no height of its own. The sheet counts it at the height of the whole page.
bool scrollsAPage(const QScrollArea& area) {
    return area.widgetResizable() && area.widget() && area.maximumHeight() == QWIDGETSIZE_MAX;
}

// The height widget takes at width, its words wrapped.
int heightAt(QWidget& widget, int width) {
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

// Places the children of widget at its present size now, and theirs, down to the page scroll
// areas, so that those know their width before the sheet is first shown. Laying out does not ask
// for another layout, so measuring never sets off a refit of its own.
void layOutNow(QWidget& widget, std::vector<QScrollArea*>& pages) {
    if (auto* area = qobject_cast<QScrollArea*>(&widget); area && scrollsAPage(*area)) {
        pages.push_back(area);
        return;
    }
    if (auto* layout = widget.layout())
        layout->setGeometry(widget.rect());
    for (auto* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden())
            layOutNow(*child, pages);
}

// The least size of content: what its layout needs, and what the sheet sets itself (an answer
// sheet is 240 high at least, however little its text field holds).
QSize leastSize(const QWidget& content) { return content.minimumSizeHint().expandedTo(content.minimumSize()); }

// The height content needs at width with nothing scrolled: its own layout's height, where each
// page scroll area counts with the whole page it scrolls instead of the few lines a scroll area
// asks for.
int fittingHeight(QWidget& content, int width) {
    content.resize(width, std::max(content.height(), 1));
    std::vector<QScrollArea*> pages;
    layOutNow(content, pages);
    int height = heightAt(content, width);
    for (auto* area : pages) {
        int page = heightAt(*area->widget(), area->maximumViewportSize().width()) + 2 * area->frameWidth();
        height += std::max(0, page - QWidgetItem(area).sizeHint().height());
    }
    return std::max(height, leastSize(content).height());
}

// Keeps a sheet at its width and at the height of its content, never taller than the window it
// lies over: measured before it is shown, and again whenever its content asks for a new layout
// (a second step, a message that appears) or the window changes its size.
class SheetFit : public QObject {
public:
    SheetFit(QDialog& dialog, QWidget& content, QWidget& window, int width)
        : QObject(&dialog), m_dialog(dialog), m_content(&content), m_window(&window), m_width(width) {
        dialog.installEventFilter(this);
        window.installEventFilter(this);
        // A page's own layout asks its scroll area, not the sheet, when it changes.
        for (auto* area : content.findChildren<QScrollArea*>())
            if (scrollsAPage(*area))
                area->widget()->installEventFilter(this);
        fit();
    }
    ~SheetFit() override {
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        bool changed = event->type() == QEvent::LayoutRequest || (watched == m_window && event->type() == QEvent::Resize);
        if (changed && !m_pending) {
            // After the layout that was asked for: the sizes it measures are the new ones.
            m_pending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_pending = false;
                fit();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fit() {
        if (!m_content)
            return;
        int room = m_window ? m_window->height() : QWIDGETSIZE_MAX;
        // Never narrower than the content can be: a sheet that clipped its buttons would be worse
        // than one wider than its width.
        auto least = leastSize(*m_content);
        int width = std::max(m_width, least.width());
        QSize size(width, std::min(fittingHeight(*m_content, width), std::max(room, least.height())));
        if (m_dialog.minimumSize() != size || m_dialog.maximumSize() != size)
            m_dialog.setFixedSize(size);
    }

    QDialog& m_dialog;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_window;
    int m_width;
    bool m_pending = false;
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
    Styling::fillBackground(*dialog, Palette::background());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The sheet's size is the fit's, not the layout's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (sheet.content) {
        layout->addWidget(sheet.content);
        new SheetFit(*dialog, *sheet.content, m_window, sheet.width);
    } else {
        dialog->setFixedWidth(sheet.width);
    }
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
