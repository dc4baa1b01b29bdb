// RunnerCardView: the card shown in place of a connection's tool groups while it is not ready:
// where the reading stands on the computer that runs the agents, and there the sign-in, the
// start command to allow (shown whole, with hidden characters made visible, before it can be
// allowed) and the key form. It renders a RunnerCardModel and updates in place.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontKit/connections/RunnerCard.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace tessaront {

class FormField;
class ConnectionPanel;
class TessarontButton;

class RunnerCardView : public QWidget {
public:
    // computer: the name of the computer that runs the agents ("your computer" when unknown).
    RunnerCardView(std::shared_ptr<RunnerCardModel> model, QString computer, QWidget* parent = nullptr);

    const std::shared_ptr<RunnerCardModel>& model() const { return m_model; }
    void setComputer(const QString& computer);

    TessarontButton* allowButton() const { return m_allow; }
    TessarontButton* saveButton() const { return m_save; }
    TessarontButton* signInButton() const { return m_signIn; }
    QTextEdit* commandBox() const { return m_command; }
    QLineEdit* keyField() const { return m_key; }
    // Whether the whole command has been on screen since it was shown.
    bool commandSeenWhole() const { return m_commandSeen; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void checkCommandSeen();
    void fitCommand();

    std::shared_ptr<RunnerCardModel> m_model;
    QString m_computer;
    Subscription m_subscription;

    QWidget* m_headerRow;
    QLabel* m_header;
    QLabel* m_failureTitle;
    std::vector<QLabel*> m_lines;
    QWidget* m_signedInRow;
    QLabel* m_signedIn;
    QLabel* m_signInError;
    TessarontButton* m_signIn;
    QWidget* m_elsewhereDivider;
    QLabel* m_elsewhereTitle;
    QLabel* m_elsewhereText;
    QLabel* m_commandNote;
    QTextEdit* m_command;
    TessarontButton* m_allow;
    QWidget* m_keyDivider;
    QLabel* m_keyTitle;
    QLabel* m_keyNote;
    QLabel* m_keyLabel;
    QLineEdit* m_key;
    QLabel* m_keyLater;
    FormField* m_header_;
    FormField* m_env;
    QLabel* m_formError;
    QLabel* m_saved;
    TessarontButton* m_save;
    std::string m_shownCommand;
    bool m_commandSeen = false;
};

}
