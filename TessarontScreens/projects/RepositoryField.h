// RepositoryField: the labelled path of a repository folder on this computer: a monospaced text
// field for a typed path and "Choose…", which opens the desktop's folder chooser in the typed
// folder (when it is one). A chosen folder's absolute path replaces the text, then its name is
// handed on. Nothing here checks that the folder holds a git repository or that a typed path
// exists.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tessaront {

class TessarontButton;

class RepositoryField : public QWidget {
public:
    // Opens the chooser starting in a folder (none: its own default); the chosen folder's
    // absolute path, none when cancelled.
    using Chooser = std::function<std::optional<QString>(const std::optional<QString>& start)>;

    struct Actions {
        // Every change of the text, typed or chosen.
        std::function<void(const QString& path)> onEdited;
        // After a folder was chosen and its path written: the folder's name.
        std::function<void(const QString& path, const QString& name)> onChoose;
    };

    // chooser: none, the desktop's folder chooser.
    RepositoryField(const QString& label, const std::optional<QString>& hint, Actions actions, Chooser chooser = {},
                    QWidget* parent = nullptr);

    QString path() const;
    // Shows path without calling onEdited; the cursor stays when the text is the same.
    void setPath(const QString& path);
    void setLabel(const QString& label);
    QLineEdit* pathField() const { return m_path; }
    TessarontButton* chooseButton() const { return m_choose; }
    QLabel* hintLabel() const { return m_hint; }

    // What "Choose…" does.
    void choose();

    // The desktop's folder chooser: directories only, starting in start.
    static std::optional<QString> desktopChooser(QWidget* parent, const std::optional<QString>& start);

private:
    Actions m_actions;
    Chooser m_chooser;
    QLabel* m_label = nullptr;
    QLineEdit* m_path = nullptr;
    TessarontButton* m_choose = nullptr;
    QLabel* m_hint = nullptr;
    bool m_setting = false;
};

}
