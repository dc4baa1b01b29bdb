// NameSheet: the settings page's sheet for the account's name.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/settings/SettingsSheetFrame.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tessaront {

class FormField;
class SettingsModel;

class NameSheet : public SettingsSheetFrame {
public:
    // Compared with Graphemes::count of the text as typed, before the model trims it, so outer
    // spaces count too.
    static constexpr std::size_t longestName = 80;
    NameSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, QWidget* parent = nullptr);
    FormField* field() const { return m_field; }
    TessarontButton* saveButton() const { return m_save; }
    TessarontButton* cancelButton() const { return m_cancel; }

private:
    void render();
    void save();

    std::shared_ptr<SettingsModel> m_model;
    // Run by Cancel and after a successful save; save's completion skips it when empty.
    std::function<void()> m_onClose;
    Subscription m_subscription;
    // The field's text in UTF-8, replaced on every edit; save reads this and not the field.
    std::string m_name;
    FormField* m_field = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_save = nullptr;
};

}
