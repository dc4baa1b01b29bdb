// UpdateSheet: what "Check for Updates…" answers, as a sheet of the window's sheet host: the
// title and what happened with OK, or the question whether a ready version goes in now with
// Later and Install Now. Each button closes the sheet it is on and only that one.
#pragma once

#include "TessarontKit/screens/controls/SheetFrame.h"
#include "TessarontKit/screens/controls/SheetHost.h"

#include <functional>
#include <string>

class QAbstractButton;

namespace tessaront {

class UpdateSheet : public SheetFrame {
public:
    // The sheet's width on the host.
    static constexpr int width = 480;

    // Tells text; OK (the default button) closes the sheet.
    UpdateSheet(const QString& text, std::function<void()> close, QWidget* parent = nullptr);
    // Asks whether version goes in now: Install Now (the default button) runs install, Later
    // leaves the version waiting; both close the sheet.
    UpdateSheet(const std::string& version, std::function<void()> install, std::function<void()> close,
                QWidget* parent = nullptr);

    QAbstractButton* defaultButton() const { return m_default; }

    // Shows the sheet that make builds (given the action that closes it) on host; an empty
    // handle while another sheet is shown.
    static SheetHost::Handle present(SheetHost& host, const std::function<UpdateSheet*(std::function<void()>)>& make);

private:
    void addText(const QString& text);

    QAbstractButton* m_default = nullptr;
};

}
