// RoleSheet: the sheet's content in which a role from the library joins the project, or one of
// its roles gets another schedule, events, autonomy or agent. It edits the page's role form
// through onChange and reports Save, Remove and Cancel; the page owns the form, the busy state
// and the error line, and renders them into the sheet. The whole sheet is inert while busy.
#pragma once

#include "TessarontKit/projects/RoleForm.h"
#include "TessarontKit/screens/controls/SheetFrame.h"

#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QMenu;

namespace tessaront {

class FormField;
class Segmented;
class TessarontButton;

class RoleSheet : public SheetFrame {
public:
    struct Actions {
        std::function<void(RoleForm)> onChange;
        std::function<void()> onSave;
        std::function<void()> onRemove;
        std::function<void()> onClose;
    };

    // form: the form the sheet opens with; adding or editing is fixed by it.
    RoleSheet(const RoleForm& form, Actions actions, QWidget* parent = nullptr);

    void render(const Project& project, const RoleForm& form, bool busy, const std::optional<std::string>& error);

    bool adding() const { return m_adding; }
    QAbstractButton* rolePicker() const { return m_picker; }
    QMenu* roleMenu() const { return m_menu; }
    FormField* scheduleField() const { return m_schedule; }
    FormField* eventsField() const { return m_events; }
    Segmented* autonomyPicker() const { return m_autonomy; }
    Segmented* executorPicker() const { return m_executor; }
    QLabel* errorLabel() const { return m_error; }
    TessarontButton* removeButton() const { return m_remove; }
    TessarontButton* cancelButton() const { return m_cancel; }
    TessarontButton* primaryButton() const { return m_primary; }

private:
    void change(const std::function<void(RoleForm&)>& edit);

    Actions m_actions;
    bool m_adding = true;
    RoleForm m_form;
    Project m_project;
    QAbstractButton* m_picker = nullptr;
    QMenu* m_menu = nullptr;
    FormField* m_schedule = nullptr;
    FormField* m_events = nullptr;
    Segmented* m_autonomy = nullptr;
    Segmented* m_executor = nullptr;
    QLabel* m_error = nullptr;
    TessarontButton* m_remove = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_primary = nullptr;
};

}
