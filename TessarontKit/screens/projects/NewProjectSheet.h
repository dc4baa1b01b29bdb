// NewProjectSheet: the content of the new-project sheet over the model it is given, a fresh one
// for each showing. Step one takes the name and the repository folder and creates the project;
// step two shows the webhook address and the secret, which "Copy secret" hands to the given copy
// (the application's secret clipboard). The sheet's button row is shared by both steps: its
// primary button (Return) creates, then is "Done"; its quiet one cancels, then copies. While a
// call runs every control is disabled; while it runs or once the project exists the sheet cannot
// be cancelled (mayCancel), only closed by its own buttons.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/projects/NewProjectModel.h"
#include "TessarontKit/screens/projects/RepositoryField.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QStackedWidget;

namespace tessaront {

class FormField;
class TessarontButton;

class NewProjectSheet : public QWidget {
public:
    // Puts the secret on the clipboard (the application's secret clipboard, which takes it off
    // again).
    using Copy = std::function<void(const std::string& secret)>;
    struct Services {
        std::unique_ptr<NewProjectModel> model;
        // The computer the repository lives on: the account's only computer, if it has one.
        std::optional<std::string> computer;
        // Chooses the repository's folder; none: the desktop's folder chooser.
        RepositoryField::Chooser chooser = {};
        // None: "Copy secret" copies nothing.
        Copy copy = {};
    };

    NewProjectSheet(Services services, std::function<void()> onClose, QWidget* parent = nullptr);
    ~NewProjectSheet() override;

    NewProjectModel& model() { return *m_model; }
    // Whether Escape may close the sheet now: no call runs and nothing was created yet.
    bool mayCancel() const;
    TessarontButton* primaryButton() const { return m_primary; }
    TessarontButton* quietButton() const { return m_quiet; }
    FormField* nameField() const { return m_name; }
    RepositoryField* repositoryField() const { return m_repository; }
    QLabel* errorLabel() const { return m_error; }
    // The second step's address and secret; none before the project exists.
    QLabel* addressValue() const { return m_address; }
    QLabel* secretValue() const { return m_secret; }
    bool showsSecondStep() const;

private:
    void render();
    void buildSecondStep();

    std::unique_ptr<NewProjectModel> m_model;
    std::function<void()> m_onClose;
    Copy m_copy;
    QStackedWidget* m_steps = nullptr;
    QWidget* m_first = nullptr;
    QWidget* m_second = nullptr;
    FormField* m_name = nullptr;
    RepositoryField* m_repository = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_secret = nullptr;
    TessarontButton* m_quiet = nullptr;
    TessarontButton* m_primary = nullptr;
    Subscription m_subscription;
};

}
