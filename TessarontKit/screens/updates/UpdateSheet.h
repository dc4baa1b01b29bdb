// UpdateSheet: what "Check for Updates…" answers, as a sheet of the window's sheet host: the
// title and what happened with OK, or the question whether a ready version goes in now with
// Later and Install Now. Each button closes the sheet it is on and only that one.
#pragma once

#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/settings/SettingsSheets.h"

#include <functional>
#include <optional>
#include <string>

namespace tessaront {

class UpdateSheet : public SettingsSheetFrame {
public:
    // Tells text; OK (the default button) closes the sheet.
    UpdateSheet(const QString& text, std::function<void()> close, QWidget* parent = nullptr);
    // Asks whether version goes in now: Install Now (the default button) runs install, Later
    // leaves the version waiting; both close the sheet.
    UpdateSheet(const std::string& version, std::function<void()> install, std::function<void()> close,
                QWidget* parent = nullptr);

    // Shows the sheet that make builds (given the action that closes it) on host; none while
    // another sheet is shown.
    static std::optional<SheetHost::Presentation> present(SheetHost& host,
                                                          const std::function<UpdateSheet*(std::function<void()>)>& make);

private:
    void addText(const QString& text);
};

}
