// InstructionSheet: the sheet where one scope of a project's standing instructions is edited, its
// versions listed and an older text brought back into the editor. It keeps no state: the page
// hands it its form, busy flag and error, and it hands every change back. Return starts a new
// line and Ctrl+Return saves.
#pragma once

#include "TessarontKit/projects/InstructionText.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tessaront {

class SheetFooter;
class TessarontButton;

namespace instruction_detail {
class VersionRow;
}

class InstructionSheet : public QWidget {
public:
    struct Actions {
        std::function<void(const InstructionForm& form)> onForm;
        std::function<void()> onSave;
        std::function<void()> onClose;
    };

    explicit InstructionSheet(Actions actions, QWidget* parent = nullptr);

    void set(const InstructionForm& form, bool busy, const std::optional<std::string>& error);

    TessarontButton* saveButton() const { return m_save; }
    TessarontButton* cancelButton() const { return m_cancel; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* versionsBlock() const { return m_versionsBlock; }
    std::vector<instruction_detail::VersionRow*> versionRows() const { return m_versions; }

private:
    Actions m_actions;
    InstructionForm m_form;
    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_versionsBlock = nullptr;
    QVBoxLayout* m_versionLayout = nullptr;
    std::vector<instruction_detail::VersionRow*> m_versions;
    SheetFooter* m_footer = nullptr;
    QLabel* m_error = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_save = nullptr;
    bool m_setting = false;
};

namespace instruction_detail {

// One saved version in the sheet: its line, its text, and "Current" or Restore.
class VersionRow : public QWidget {
public:
    VersionRow(std::int64_t version, std::function<void()> onRestore, QWidget* parent);
    std::int64_t version() const { return m_version; }
    void set(const Instruction& instruction, bool current);
    QString lineText() const;
    QString text() const;
    bool isCurrent() const;
    TessarontButton* restoreButton() const { return m_restore; }

private:
    std::int64_t m_version;
    QLabel* m_line = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_current = nullptr;
    TessarontButton* m_restore = nullptr;
};

}

}
