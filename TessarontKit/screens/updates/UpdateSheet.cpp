#include "TessarontKit/screens/updates/UpdateSheet.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/updates/UpdateText.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace tessaront {

namespace {

TessarontButton* button(std::string_view text, ButtonKind kind, QWidget* parent,
                        std::function<void()> action) {
    auto* made = new TessarontButton(Styling::text(text), kind, ButtonSize::regular, ButtonWidth::hug, parent);
    QObject::connect(made, &QAbstractButton::clicked, parent, [action = std::move(action)] { action(); });
    return made;
}

}

UpdateSheet::UpdateSheet(const QString& text, std::function<void()> close, QWidget* parent) : SettingsSheetFrame(parent) {
    addText(text);
    auto* ok = button(UpdateText::done, ButtonKind::primary, this, std::move(close));
    addFooter({ok}, ok);
}

UpdateSheet::UpdateSheet(const std::string& version, std::function<void()> install, std::function<void()> close,
                         QWidget* parent)
    : SettingsSheetFrame(parent) {
    addText(Styling::text(UpdateText::ready(version)));
    auto* later = button(UpdateText::later, ButtonKind::quiet, this, close);
    auto* now = button(UpdateText::install, ButtonKind::primary, this, [install = std::move(install), close] {
        close();
        install();
    });
    addFooter({later, now}, now);
}

void UpdateSheet::addText(const QString& text) {
    body()->addWidget(Styling::label(Styling::text(UpdateText::title), Fonts::system(22, QFont::DemiBold), Palette::text(),
                                     Styling::Wrap::yes, this));
    body()->addWidget(Styling::label(text, Fonts::system(15), Palette::text(), Styling::Wrap::yes, this));
}

std::optional<SheetHost::Presentation> UpdateSheet::present(SheetHost& host,
                                                            const std::function<UpdateSheet*(std::function<void()>)>& make) {
    if (host.current())
        return std::nullopt;
    // The close of the sheet names its own presentation, known once it is shown.
    auto presentation = std::make_shared<std::optional<SheetHost::Presentation>>();
    auto* sheet = make([host = &host, presentation] {
        if (*presentation)
            host->close(**presentation);
    });
    *presentation = host.present(SheetHost::Sheet{sheet, Styling::text(UpdateText::title), sheet->defaultButton(), 480, {}});
    return *presentation;
}

}
