// DeleteSheet: the settings page's sheet that deletes the account, with what goes with it.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/settings/SettingsSheetFrame.h"

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;

namespace tessaront {

class SettingsModel;

// Shares ownership of the settings model, and takes its error and busy state from there instead of
// keeping them itself.
class DeleteSheet : public SettingsSheetFrame {
public:
    // projects and computers are the counts named in the warning. onDeleted may be empty.
    DeleteSheet(std::shared_ptr<SettingsModel> model, std::int64_t projects, std::int64_t computers,
                std::function<void()> onDeleted, std::function<void()> onClose, QWidget* parent = nullptr);
    TessarontButton* deleteButton() const { return m_delete; }
    TessarontButton* cancelButton() const { return m_cancel; }
    QLabel* warning() const { return m_warning; }

private:
    void render();

    std::shared_ptr<SettingsModel> m_model;
    // Declared after m_model, so it is destroyed first, while the model is still held.
    Subscription m_subscription;
    QLabel* m_warning = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_delete = nullptr;
};

}
