/*
 * Builds the two forms of the update sheet and puts one on a sheet host. Both constructors lay out
 * the same title and text, add their buttons to the footer and record the default button, which
 * present() passes on to the host. The buttons need a close action before the host can supply one,
 * so present() hands the sheet a closer that is filled in once the sheet is shown.
 */
#include "TessarontKit/screens/updates/UpdateSheet.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/updates/UpdateText.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace tessaront {

namespace {

// parent is also the context object of the connection, so Qt drops the connection, and the action
// held in it, when the sheet is destroyed.
TessarontButton* button(std::string_view text, ButtonKind kind, QWidget* parent,
                        std::function<void()> action) {
    auto* made = new TessarontButton(Styling::text(text), kind, ButtonSize::regular, ButtonWidth::hug, parent);
    QObject::connect(made, &QAbstractButton::clicked, parent, [action = std::move(action)] { action(); });
    return made;
}

// Between the title, the text and the buttons.
constexpr int spacing = Space::pt18;

}

UpdateSheet::UpdateSheet(const QString& text, std::function<void()> close, QWidget* parent) : SheetFrame(spacing, parent) {
    addText(text);
    // OK is the only way on: the sheet has no Cancel.
    auto* ok = button(UpdateText::done, ButtonKind::primary, this, std::move(close));
    addFooter(std::nullopt)->addTrailing(ok);
    m_default = ok;
}

UpdateSheet::UpdateSheet(const std::string& version, std::function<void()> install, std::function<void()> close,
                         QWidget* parent)
    : SheetFrame(spacing, parent) {
    addText(Styling::text(UpdateText::ready(version)));
    auto* later = button(UpdateText::later, ButtonKind::quiet, this, close);
    // close is copied here and into Later, since either button may be the one pressed. It runs
    // before install, so the sheet has been told to go by the time the installation starts.
    auto* now = button(UpdateText::install, ButtonKind::primary, this, [install = std::move(install), close] {
        close();
        install();
    });
    // Later stands where Cancel stands in other sheets, so the footer makes no Cancel of its own.
    auto* footer = addFooter(std::nullopt);
    footer->addTrailing(later);
    footer->addTrailing(now);
    m_default = now;
}

void UpdateSheet::addText(const QString& text) {
    body()->addWidget(Styling::label(Styling::text(UpdateText::title), Fonts::title2(), Palette::text(),
                                     Styling::Wrap::yes, this));
    body()->addWidget(Styling::label(text, Fonts::body(), Palette::text(), Styling::Wrap::yes, this));
}

SheetHost::Handle UpdateSheet::present(SheetHost& host, const std::function<UpdateSheet*(std::function<void()>)>& make) {
    // Checked before make is called, so no sheet is built that no host would take.
    if (host.showing())
        return {};
    // The close of the sheet is its own presentation's, known once it is shown.
    auto closer = std::make_shared<std::function<void()>>();
    // The buttons and this function share one cell through the shared pointer. While the cell is
    // still empty a press does nothing.
    auto* sheet = make([closer] {
        if (*closer)
            (*closer)();
    });
    auto handle = host.present(SheetHost::Sheet{sheet, Styling::text(UpdateText::title), sheet->defaultButton(), width, {}});
    *closer = handle.closer();
    return handle;
}

}
