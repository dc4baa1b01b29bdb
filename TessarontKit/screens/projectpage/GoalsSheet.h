// GoalsSheet: the sheet's content in which the project's name, its goal with metric, target and
// deadline, the run limits, what is always decided by the person and the repository are edited.
// It edits the page's goals form through onChange (numbers stay text; the page's save checks
// them) and keeps only the text of the next "Always decided by you" item itself, which Return in
// its field adds (Return elsewhere saves). Inert while busy.
#pragma once

#include "TessarontKit/projects/GoalsForm.h"
#include "TessarontKit/screens/controls/SheetFrame.h"
#include "TessarontKit/screens/projects/RepositoryField.h"

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace tessaront {

class FormField;
class TextChips;
class TessarontButton;

class GoalsSheet : public SheetFrame {
public:
    struct Actions {
        std::function<void(GoalsForm)> onChange;
        std::function<void()> onSave;
        std::function<void()> onClose;
    };

    // computer: the name of this computer, when known. chooser: none, the desktop's.
    GoalsSheet(const std::optional<std::string>& computer, Actions actions, RepositoryField::Chooser chooser = {},
               QWidget* parent = nullptr);

    void render(const GoalsForm& form, bool busy, const std::optional<std::string>& error);

    FormField* nameField() const { return m_name; }
    FormField* goalField() const { return m_goal; }
    FormField* metricField() const { return m_metric; }
    FormField* targetField() const { return m_target; }
    FormField* deadlineField() const { return m_deadline; }
    FormField* runsPerDayField() const { return m_runsPerDay; }
    FormField* parallelRunsField() const { return m_parallelRuns; }
    TextChips* reservedChips() const { return m_reserved; }
    FormField* addingField() const { return m_adding; }
    TessarontButton* addButton() const { return m_add; }
    RepositoryField* repositoryField() const { return m_repository; }
    QLabel* errorLabel() const { return m_error; }
    TessarontButton* cancelButton() const { return m_cancel; }
    TessarontButton* primaryButton() const { return m_primary; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(const std::function<void(GoalsForm&)>& edit);
    void addItem();

    Actions m_actions;
    GoalsForm m_form;
    FormField* m_name = nullptr;
    FormField* m_goal = nullptr;
    FormField* m_metric = nullptr;
    FormField* m_target = nullptr;
    FormField* m_deadline = nullptr;
    FormField* m_runsPerDay = nullptr;
    FormField* m_parallelRuns = nullptr;
    TextChips* m_reserved = nullptr;
    FormField* m_adding = nullptr;
    TessarontButton* m_add = nullptr;
    RepositoryField* m_repository = nullptr;
    QLabel* m_error = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_primary = nullptr;
};

}
